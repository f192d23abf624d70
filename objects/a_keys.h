// Keys and locks: the lock definitions of LOCKDEFS.
#pragma once

#include <vector>

class FObjectClass;

// (Re)reads every LOCKDEFS lump.
void P_ReadLockDefs();
// Frees every lock definition.
void P_ClearLockDefs();
// The key classes the locks know whose default key number is not 0.
std::vector<FObjectClass *> P_NumberedKeyClasses();

class AActor;

// Whether the activator (may be null) may open lock number lock; when not,
// the lock's message and sound go to the activator. remote: the lock is
// opened from afar (a tagged door), which changes the message.
bool P_TryLock(AActor *activator, int lock, bool remote);
