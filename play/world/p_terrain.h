// Terrains: what a floor picture does to the things on it (how far they
// sink in, whether it is a liquid, its friction, its damage), and the splash
// of a thing entering a liquid. The tables come from the TERRAIN lumps, read
// once at start-up.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/name.h"
#include "core/tarray.h"

class AActor;
class FObjectClass;
struct FSector;

// A terrain's splash number when it has none.
constexpr int32_t NoSplash = -1;
// The shift of a chunk's side velocity that means "none".
constexpr uint8_t NoChunkVelocity = 255;

struct FSplashRecord
{
	FNameRef name;
	uint32_t smallsound = 0;  // sound ids; 0: none
	uint32_t sound = 0;
	FObjectClass *smallclass = nullptr;  // spawned for light actors
	FObjectClass *baseclass = nullptr;   // spawned at the surface
	FObjectClass *chunkclass = nullptr;  // thrown up
	uint8_t chunkxvelshift = 8;
	uint8_t chunkyvelshift = 8;
	uint8_t chunkzvelshift = 8;
	fixed_t chunkbasezvel = FRACUNIT;
	fixed_t smallclip = 12 * FRACUNIT;  // extra foot clip of the small actor
	uint8_t noalert = 0;                // a player's splash wakes nobody
};

struct FTerrainRecord
{
	FNameRef name;
	int32_t splash = NoSplash;
	int32_t damageamount = 0;  // to a player standing on it; 0: none
	FNameRef damagetype;
	int32_t damagetimemask = 0;  // hurts on level tics t with (t & mask) == 0
	fixed_t footclip = 0;        // how far FLOORCLIP actors sink in
	float stepvolume = 0;
	int32_t walkingsteptime = 0;  // tics
	int32_t runningsteptime = 0;
	uint32_t leftstepsounds = 0;
	uint32_t rightstepsounds = 0;
	uint8_t liquid = 0;      // no landing sound; splashes
	fixed_t friction = 0;    // 0: the sector's own
	int32_t moveFactor = 0;  // 0: the sector's own
};

// The tables built from the TERRAIN lumps; terrain 0 is always "Solid".
struct FTerrainTables
{
	TArray<FSplashRecord> SplashTable;
	TArray<FTerrainRecord> TerrainTable;
	// Terrain number by texture id; sized when read, so ids registered later
	// fall outside it and are Solid.
	TArray<uint16_t> FlatTerrainMap;

	// Back to the state before any lump: only Solid, every flat on it.
	void Reset(int textureCount);
};

extern FTerrainTables Terrains;

// The terrain of a floor texture id.
const FTerrainRecord &P_TerrainOfFlat(int textureId);
// The splash of the terrain under the actor on the sector at height z
// (FloorSpawnZ: the actor's own Z); whether the terrain is a liquid.
bool P_TerrainSplash(AActor *actor, FSector *sector, fixed_t z);
