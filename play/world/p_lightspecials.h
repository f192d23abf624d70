// The light line specials: each passes the line's arguments to its starter
// (p_lights.h) and reports success whatever the starter found to do.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"


QUORL_LINE_SPECIAL(LS_LightRaiseByValue);   // 110
QUORL_LINE_SPECIAL(LS_LightLowerByValue);   // 111
QUORL_LINE_SPECIAL(LS_LightChangeToValue);  // 112
QUORL_LINE_SPECIAL(LS_LightFade);           // 113
QUORL_LINE_SPECIAL(LS_LightGlow);           // 114
QUORL_LINE_SPECIAL(LS_LightFlicker);        // 115
QUORL_LINE_SPECIAL(LS_LightStrobe);         // 116
QUORL_LINE_SPECIAL(LS_LightStop);           // 117
QUORL_LINE_SPECIAL(LS_LightStrobeClassic);  // 232
QUORL_LINE_SPECIAL(LS_LightMinNeighbor);    // 233
QUORL_LINE_SPECIAL(LS_LightMaxNeighbor);    // 234

