// Smoothing between tics: sector heights, vertices and texture offsets that
// movers change are drawn part of the way from their value at the start of
// the tic to their current one, and the view follows its camera the same
// way. Only drawing sees the in-between values: FInterpolationScope writes
// them for one frame and puts the simulation's values back when it ends,
// also when an error leaves the frame early.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
class FArchive;

enum EInterpolationKind : int
{
	INTERP_FloorHeight = 0,    // an FSector's floor plane
	INTERP_CeilingHeight = 1,  // an FSector's ceiling plane
	INTERP_Vertex = 2,         // an FVertex
	INTERP_FloorOffsets = 3,   // an FSector's floor texture offsets
	INTERP_CeilingOffsets = 4, // an FSector's ceiling texture offsets
	INTERP_SideOffsets = 5,    // an FSide's texture offsets
};

// Starts smoothing the value; a record that exists already is kept. The
// object is the level element of the kind.
void R_AddInterpolation(int kind, void *object);
// Stops smoothing it; nothing when it was not smoothed.
void R_RemoveInterpolation(int kind, void *object);
// Once per play tic, before anything moves: every record notes the value
// it starts the tic from.
void R_UpdateInterpolations();
// Drops every record (the level goes away).
void R_ClearInterpolations();
// The number of records, for the savegame and the tests.
int R_InterpolationCount();

// For one frame: writes start + (current - start) x fraction (16.16) into
// every smoothed value, and restores the current values when it goes.
class FInterpolationScope
{
public:
	explicit FInterpolationScope(fixed_t fraction);
	~FInterpolationScope();
	FInterpolationScope(const FInterpolationScope &) = delete;
	FInterpolationScope &operator=(const FInterpolationScope &) = delete;

private:
	bool Active;
};

// The view of one frame: where the camera is drawn from.
struct FViewPosition
{
	fixed_t X, Y, Z;
	angle_t Angle;
	int32_t Pitch;
};

// The camera's position at this frame, between the position it had at the
// previous tic and the one it has now (given with the game tic it belongs
// to), by the fraction. A new camera, a reset or a jump of more than one tic
// gives the current position.
FViewPosition R_InterpolateView(const AActor *camera, const FViewPosition &current, int gameTic,
	fixed_t fraction);
