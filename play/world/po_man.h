// Polyobjects: groups of map lines that move and turn as one body.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

struct FPolyobject
{
	int32_t Tag;
	angle_t Angle;
	fixed_t SpotX, SpotY, SpotZ;  // the reference point
};

// The level's polyobjects; null and 0 with none.
extern FPolyobject *Polyobjects;
extern int32_t PolyobjectCount;

// Builds the level's polyobjects from their lines and spots; once per level,
// after the map things are placed.
void PO_Init();
bool PO_RotatePolyobj(int tag, angle_t angle);
bool PO_MovePolyobj(int tag, fixed_t dx, fixed_t dy, bool force);
