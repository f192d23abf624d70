// Sliding along walls and bouncing off them. A slider finds the nearest wall
// in its way with three traces from the corners of its box, moves up to it
// and turns the rest of the move along it (or, on ice, bounces back); a
// bouncing missile turns off the wall it hits, or off the floor or ceiling
// when no wall is in the way.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FIntercept;
struct FLine;

// Valid during one slide or bounce.
struct FSlideState
{
	AActor *SlideThing;
	// The nearest blocking line found and its fraction along the trace (just
	// beyond 1.0 when none), and the one it replaced.
	fixed_t BestSlideFraction;
	FLine *BestSlideLine;
	fixed_t SecondSlideFraction;
	FLine *SecondSlideLine;
	// The rest of the move, being clipped against the wall.
	fixed_t SlideMoveX, SlideMoveY;
};
extern FSlideState SlideState;

// No blocking line was found: a fraction just beyond the whole trace.
constexpr fixed_t NoSlideFraction = 0x10001;

// Slides the thing along the walls in the way of the move (tryx, tryy), one
// of numsteps steps of its tic's move: its momentum becomes the clipped move
// times numsteps.
void P_SlideAlongWalls(AActor *thing, fixed_t tryx, fixed_t tryy, int32_t numsteps);
// Bounces a wall-bouncing thing off the wall or plane it ran into; false for
// things that do not bounce off walls.
bool P_BounceOffWall(AActor *thing);
// The intercept callbacks of the two traces (lines only).
bool PTR_SlideTraverse(const FIntercept &in);
bool PTR_BounceTraverse(const FIntercept &in);
// Turns SlideMoveX, SlideMoveY along the line, or bounces them off it.
void P_HitSlideLine(FLine *line);
