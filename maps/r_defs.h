// The level records other modules touch: sectors (their object pointers and
// floor plane), lines and their sides, and the map-thing record of a spot on
// the map.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
class ASkyViewpoint;

// A sloped plane a*x + b*y + c*z + d = 0; InvC is 1/c, kept so that a height
// at a point costs one multiplication instead of a division.
struct FSectorPlane
{
	fixed_t A, B, C, D, InvC;
};

struct FSector
{
	FSectorPlane FloorPlane;
	// Object pointers: nulled or substituted by the object system when their
	// targets go away.
	AActor *SoundTarget;
	ASkyViewpoint *FloorSkyBox;
	ASkyViewpoint *CeilingSkyBox;
};

// One side of a line: the face a wall texture or a decal goes on.
struct FSide
{
	FSector *Sector;  // the sector this side faces
};

// A line of the map, with its sides as indices into the level's sides.
struct FLine
{
	int32_t SideFront;
	int32_t SideBack;  // -1 for a one-sided line
};

// A thing spot as the map gives it; the respawn code writes Type of a player
// start before spawning a player there.
struct FThingRecord
{
	int16_t X;      // map units
	int16_t Y;
	int16_t Height;
	int16_t Angle;  // degrees
	int16_t Type;   // editor number
};
