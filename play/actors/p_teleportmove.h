// Placements outside the ordinary try-move: the floor and ceiling under a
// new actor's whole box, the teleport move with its telefrag rule, the
// telefrag around a spawning player, and whether a blocking line cuts the
// straight path from an actor to a point.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/actors/p_map.h"

class AActor;
struct FSector;

// What the last floor search found over its box, copied by its caller.
struct FFloorSearch
{
	fixed_t FoundBox[4];  // top, bottom, left, right
	AActor *FoundThing;
	fixed_t FoundFloorZ;    // highest floor over the box
	fixed_t FoundCeilingZ;  // lowest ceiling over it
	fixed_t FoundDropoffZ;  // lowest floor under it
	FSector *FoundFloorSector;
	// The sector at the spot itself and its pictures; lines change only the
	// floor sector.
	int32_t FoundFloorTexture;
	int32_t FoundCeilingTexture;
	FSector *FoundCeilingSector;
	// The teleport's destination height and whether it may telefrag.
	fixed_t TeleportZ;
	bool TeleportStomp;
};
extern FFloorSearch FloorSearch;

// True when a blocking line's infinite extension separates the actor from
// (x, y) and its box overlaps the path's.
bool P_IsPathBlockedByLine(AActor *actor, fixed_t x, fixed_t y);
