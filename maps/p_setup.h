// Loading a map into the current level and releasing it again, with the level
// data the rest of the game reads: sectors and the player and deathmatch starts.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "maps/r_defs.h"

class FileReader;

// Where a located map's lumps are. A record that owns its file was opened just
// for this map: whoever frees the record closes the file first.
struct FMapRecord
{
	bool OwnsFile;
	FileReader *File;
};

// Start-up of the play simulation.
void P_InitPlaySim();

// Finds a map by lump name or "file:" path; returns a new record the caller
// frees, or null when there is no such map.
FMapRecord *P_LocateMap(const char *mapName);

// Loads the map into the level and spawns the players at the start position.
void P_PrepareLevel(const char *mapName, int32_t startPosition);

// Frees every array of the current level.
void P_ReleaseLevelData();

// Cleared by the demo start while the demo's first map is set up.
extern bool DemoStartSetupFlag;

// The current level's sectors; null and 0 with no level loaded.
extern FSector *LevelSectors;
extern int32_t LevelSectorCount;
// The current level's line sides; null and 0 with no level loaded.
extern FSide *LevelSides;
extern int32_t LevelSideCount;

// One start per player number 1-8.
extern FThingRecord PlayerStartSpots[MAXPLAYERS];
extern FThingRecord *DeathmatchSpots;
extern int32_t DeathmatchSpotCount;
