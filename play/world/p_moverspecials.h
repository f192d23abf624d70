// The line specials that start doors and platforms: each turns the line's
// arguments into the starter's units and reports what the starter did.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"


QUORL_LINE_SPECIAL(LS_DoorClose);               // 10
QUORL_LINE_SPECIAL(LS_DoorOpen);                // 11
QUORL_LINE_SPECIAL(LS_DoorRaise);               // 12
QUORL_LINE_SPECIAL(LS_DoorLockedRaise);         // 13
QUORL_LINE_SPECIAL(LS_GenericDoor);             // 202
QUORL_LINE_SPECIAL(LS_DoorCloseWaitOpen);       // 249
QUORL_LINE_SPECIAL(LS_DoorAnimated);            // 14
QUORL_LINE_SPECIAL(LS_PlatPerpetualRaise);      // 60
QUORL_LINE_SPECIAL(LS_PlatStop);                // 61
QUORL_LINE_SPECIAL(LS_PlatDownWaitUpStay);      // 62
QUORL_LINE_SPECIAL(LS_PlatDownByValue);         // 63
QUORL_LINE_SPECIAL(LS_PlatUpWaitDownStay);      // 64
QUORL_LINE_SPECIAL(LS_PlatUpByValue);           // 65
QUORL_LINE_SPECIAL(LS_PlatUpNearestWaitDownStay);  // 172
QUORL_LINE_SPECIAL(LS_GenericLift);             // 203
QUORL_LINE_SPECIAL(LS_PlatDownWaitUpStayLip);   // 206
QUORL_LINE_SPECIAL(LS_PlatPerpetualRaiseLip);   // 207
QUORL_LINE_SPECIAL(LS_PlatRaiseAndStayTx0);     // 228
QUORL_LINE_SPECIAL(LS_PlatUpByValueStayTx);     // 230
QUORL_LINE_SPECIAL(LS_PlatToggleCeiling);       // 231

