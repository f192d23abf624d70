// The jump and check actions: each tests a condition and, when it holds,
// jumps to one of its state arguments, in an actor's own states, a player's
// weapon layer or an item's state chain alike.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

// One degree as a 32-bit angle, as the field-of-view argument counts it.
constexpr double JumpAngleUnitsPerDegree = 11930464.0;
// A field of view at or past a full turn limits nothing, as 0 does.
constexpr double FullFieldOfViewDegrees = 360.0;

// The half-width of a field of view given in degrees, or 0 when the field
// limits nothing. Scripts may pass anything: NaN and negatives are 0, and
// past a full turn is a full turn.
angle_t DEF_HalfFieldOfView(double degrees);
