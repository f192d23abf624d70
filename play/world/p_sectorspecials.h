// The line specials that build stairs and pillars, move a sector's floor and
// ceiling together by a distance, and force a lightning flash: each turns the
// line's arguments into the starter's units and reports what it did.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"

// generic_stairs' flags argument: which way the steps go, and whether the
// chain may cross to other floor textures.
constexpr int32_t GenericStairsUp = 0x01;
constexpr int32_t GenericStairsIgnoreTexture = 0x02;


QUORL_LINE_SPECIAL(LS_StairsBuildDown);                 // 26
QUORL_LINE_SPECIAL(LS_StairsBuildUp);                   // 27
QUORL_LINE_SPECIAL(LS_StairsBuildDownSync);             // 31
QUORL_LINE_SPECIAL(LS_StairsBuildUpSync);               // 32
QUORL_LINE_SPECIAL(LS_GenericStairs);                   // 204
QUORL_LINE_SPECIAL(LS_StairsBuildUpTesk);               // 217
QUORL_LINE_SPECIAL(LS_PillarBuild);                     // 29
QUORL_LINE_SPECIAL(LS_PillarOpen);                      // 30
QUORL_LINE_SPECIAL(LS_PillarBuildAndCrush);             // 94
QUORL_LINE_SPECIAL(LS_FloorAndCeilingLowerByValue);     // 95
QUORL_LINE_SPECIAL(LS_FloorAndCeilingRaiseByValue);     // 96
QUORL_LINE_SPECIAL(LS_LightForceLightning);             // 109

