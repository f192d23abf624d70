// Keys and locks: the lock definitions of LOCKDEFS.
#pragma once

// (Re)reads every LOCKDEFS lump.
void P_ReadLockDefs();
// Frees every lock definition.
void P_ClearLockDefs();

class AActor;

// Whether the activator (may be null) may open lock number lock; when not,
// the lock's message and sound go to the activator. remote: the lock is
// opened from afar (a tagged door), which changes the message.
bool P_TryLock(AActor *activator, int lock, bool remote);
