// Stairs: a chain of neighbouring sectors whose floors rise (or sink) one
// step height further each, as floors of their own. The steps of a running
// stair lock their sectors against other stairs until the last one stops.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

struct FLine;

// Which way the steps go; any value but up builds down.
enum EStairDirection : int32_t
{
	STAIRS_Up = 0,
	STAIRS_Down = 1,
};

// How the next step is found from the current one.
enum EStairMode : int32_t
{
	// Across the lines the step faces, to the same floor texture unless
	// textures are ignored.
	STAIRS_ByLines = 0,
	// To the neighbour with the other of specials 26 and 27.
	STAIRS_AlternateSpecials = 1,
	// As 1, every step arriving in the same tic.
	STAIRS_SyncSpecials = 2,
};

// A sector's StairLock: free, a step of a running stair still moving, or a
// step that has stopped while others of its stair still move.
constexpr int8_t StairLockFree = 0;
constexpr int8_t StairLockMoving = -2;
constexpr int8_t StairLockStopped = -1;

// The sector specials mode 1 and 2 alternate between.
constexpr int StairSpecialA = 26;
constexpr int StairSpecialB = 27;
// The crush a mode 0 stair gets at exactly StairCrushSpeed.
constexpr int32_t StairCrush = 10;
constexpr fixed_t StairCrushSpeed = 4 * FRACUNIT;
// The tics per step of a speed too slow for the count to be worked out:
// the most a 16-bit count holds.
constexpr int32_t StairTicsPerStepMax = 32767;

// Builds a stair from each tagged sector (tag 0: the sector behind the line).
// stepHeight and speed are 16.16, delay and reset tics (0: none). True when
// one was built.
bool EV_StartStairs(int32_t tag, EStairDirection direction, FLine *line, fixed_t stepHeight, fixed_t speed,
	int32_t delay, int32_t reset, bool ignoreTexture, EStairMode mode);
