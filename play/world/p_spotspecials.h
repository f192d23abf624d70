// The line specials that spawn, fire, move and hurt things at map spots:
// each hands its arguments to the map-spot operations, which do the work for
// scripts and thing specials alike.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"

QUORL_LINE_SPECIAL(LS_ThingSpawn);                  // 135
QUORL_LINE_SPECIAL(LS_ThingSpawnNoFog);             // 137
QUORL_LINE_SPECIAL(LS_ThingSpawnFacing);            // 139
QUORL_LINE_SPECIAL(LS_ThingMove);                   // 125
QUORL_LINE_SPECIAL(LS_ThingProjectile);             // 134
QUORL_LINE_SPECIAL(LS_ThingProjectileGravity);      // 136
QUORL_LINE_SPECIAL(LS_ThingProjectileIntercept);    // 175
QUORL_LINE_SPECIAL(LS_ThingProjectileAimed);        // 178
QUORL_LINE_SPECIAL(LS_ThingDamage);                 // 119
