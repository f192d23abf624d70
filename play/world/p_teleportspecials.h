// The teleport line specials: each hands its arguments to a chooser of
// p_teleport.h and reports whether anything moved.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"

QUORL_LINE_SPECIAL(LS_Teleport);                // 70
QUORL_LINE_SPECIAL(LS_TeleportNoFog);           // 71
QUORL_LINE_SPECIAL(LS_TeleportZombieChanger);   // 39
QUORL_LINE_SPECIAL(LS_TeleportOther);           // 76
QUORL_LINE_SPECIAL(LS_TeleportGroup);           // 77
QUORL_LINE_SPECIAL(LS_TeleportInSector);        // 78
QUORL_LINE_SPECIAL(LS_TeleportLine);            // 215
