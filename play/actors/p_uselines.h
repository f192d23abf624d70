// Using: what a player's use button and a puzzle item reach straight ahead
// of the user — a line or thing with a use special, a thing to talk to, or
// a wall that says no.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FPlayer;

// How far a use and a puzzle item reach, in 16.16.
constexpr fixed_t UseRange = 128 * FRACUNIT;
constexpr fixed_t PuzzleRange = 64 * FRACUNIT;
// The special of puzzle lines and things: args[0] the item, args[1] the
// script, args[2..4] its arguments.
constexpr int32_t PuzzleItemSpecial = 129;

// The player's use action from its body.
void P_UseLines(FPlayer *player);
// Looks for the puzzle line or thing of itemNumber ahead of the user and
// starts its script; true when one was found.
bool P_TracePuzzleUse(AActor *user, int32_t itemNumber);
