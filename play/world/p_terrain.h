// Terrains: what a floor picture does to the things on it (how far they
// sink in, whether it is a liquid, its friction), and the splash of a thing
// entering a liquid.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FSector;

struct FTerrainRecord
{
	fixed_t footclip;    // how far FLOORCLIP actors sink in
	uint8_t liquid;      // no landing sound; splashes
	fixed_t friction;    // 0: the sector's own
	int32_t moveFactor;  // 0: the sector's own
};

// The terrain of a floor texture id.
const FTerrainRecord &P_TerrainOfFlat(int textureId);
// The splash of the terrain under the actor on the sector at height z
// (FloorSpawnZ: the actor's own Z); whether the terrain is a liquid.
bool P_TerrainSplash(AActor *actor, FSector *sector, fixed_t z);
