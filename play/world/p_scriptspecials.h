// The line specials that start, pause and end map scripts. A level number
// of 0, or one that names no level, means the current level; the locked
// forms open their lock first.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"

// The map a script special's level number names.
const char *P_ScriptSpecialMapName(int32_t levelNumber);

QUORL_LINE_SPECIAL(LS_ScriptExecute);            // 80
QUORL_LINE_SPECIAL(LS_ScriptSuspend);            // 81
QUORL_LINE_SPECIAL(LS_ScriptTerminate);          // 82
QUORL_LINE_SPECIAL(LS_ScriptLockedExecute);      // 83
QUORL_LINE_SPECIAL(LS_ScriptExecuteWithResult);  // 84
QUORL_LINE_SPECIAL(LS_ScriptLockedExecuteDoor);  // 85
QUORL_LINE_SPECIAL(LS_ScriptExecuteAlways);      // 226
