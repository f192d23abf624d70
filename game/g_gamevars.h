// Game-wide console variables read by several modules.
#pragma once

#include "console/c_cvars.h"

// Turns on C_DebugPrint and other debugging messages.
EXTERN_CVAR(Bool, developer)
