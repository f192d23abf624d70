// Explosions: the damage and thrust an exploding actor deals to every
// shootable thing within reach of it, and how much of that its own source
// takes (splashfactor).
#pragma once

#include <cstdint>

#include "console/c_cvars.h"

class AActor;

// Scales what an explosion does to its own source: its damage by the value,
// its thrust by the reciprocal. A value that is not a positive finite
// number is reset to 1.0.
EXTERN_CVAR(Float, splashfactor)
// 1 / splashfactor, kept by the variable's callback.
extern float SplashInverse;

// Damages and thrusts each shootable thing within distance (whole map units)
// of the spot, on behalf of source. Without doDamage it only pushes things
// horizontally and marks the non-players BLASTED. The source is spared
// unless hurtSource. Nothing happens for a distance of 0 or less.
void P_BlastRadius(AActor *spot, AActor *source, int32_t damage, int32_t distance, const char *damageType,
                   bool hurtSource, bool doDamage);
