// Keys and locks: the lock definitions of LOCKDEFS (objects/inventory/).
#pragma once

#include "objects/inventory/a_keys.h"
