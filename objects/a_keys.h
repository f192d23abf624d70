// Keys and locks: the lock definitions of LOCKDEFS.
#pragma once

// (Re)reads every LOCKDEFS lump.
void P_ReadLockDefs();
// Frees every lock definition.
void P_ClearLockDefs();
