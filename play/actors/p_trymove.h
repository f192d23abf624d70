// Try-move: the one way an actor changes its x, y under the collision rules;
// the slope walk that bends a move along a sloped floor; the friction of the
// floor under an actor; the probe of a vertical step for an actor in the way.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;

// Set by every try-move once the gap at the destination is known to fit the
// mover: a floating monster may then rise or sink to get past.
extern bool MoveFloatOk;

// Friction (16.16, per tic) and move factors of the floors.
constexpr fixed_t DefaultFriction = 0xE800;
constexpr fixed_t FlightFriction = 0xEB00;
constexpr int32_t DefaultMoveFactor = 0x800;

// Moves the thing to (x, y) when the rules allow it. dropoff lets it walk off
// ledges; onfloor keeps it on the floor plane it stands on (slopes).
bool P_AttemptMove(AActor *thing, fixed_t x, fixed_t y, bool dropoff, bool onfloor);
// Bends a planned move along the sloped floor under the thing, or pushes it
// down a steep one; the onfloor argument of the try-move that follows.
bool P_AdjustMoveForSlope(AActor *thing, fixed_t &xmove, fixed_t &ymove);
// The friction of the floor the thing stands on, and its move factor.
fixed_t P_ThingFriction(AActor *thing, int32_t &moveFactor);
// The move factor, raised on muddy floors by the thing's speed; and the
// friction.
int32_t P_ThingMoveFactor(AActor *thing, fixed_t &friction);
// The solid actor the thing's next vertical step would overlap, or null.
AActor *P_ProbeVerticalMove(AActor *thing);
