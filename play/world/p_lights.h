// Light specials that set the light of tagged sectors at once.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

// Each tagged sector's light becomes fraction (16.16, clamped to 0..1) of
// the way from the dimmest of it and its neighbours to its brightest
// neighbour (0 without one). Doors with a light tag call it as they move.
void P_LightFractionByTag(int32_t tag, fixed_t fraction);
