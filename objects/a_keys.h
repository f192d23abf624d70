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
