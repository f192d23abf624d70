// Loading a map into the current level (maps/p_level.h) and releasing it
// again, and finding the map to load.
#pragma once

#include <cstdint>
#include <string>

#include "core/basictypes.h"
#include "maps/p_level.h"

class FileReader;

// The lumps that make up a map, in the order a map WAD lists them.
enum EMapLump
{
	ML_THINGS,
	ML_LINEDEFS,
	ML_SIDEDEFS,
	ML_VERTEXES,
	ML_SEGS,
	ML_SSECTORS,
	ML_NODES,
	ML_SECTORS,
	ML_REJECT,
	ML_BLOCKMAP,
	ML_BEHAVIOR,
	ML_COUNT
};

// The lump names, indexed by EMapLump.
extern const char *const MapLumpNames[ML_COUNT];

// Where one map lump lies: in the record's own reader at Offset, or, when the
// record has no reader, the lump LumpNum of the lump directory.
struct FMapLumpInfo
{
	bool Present;
	int32_t Offset;
	int32_t Size;
	int32_t LumpNum;
};

// Where a located map's lumps are. A record that owns its file was opened just
// for this map: P_CloseMapRecord (or whoever frees the record) closes it.
struct FMapRecord
{
	bool OwnsFile = false;
	FileReader *File = nullptr;  // null when the lumps are in the lump directory
	std::string Name;
	int32_t MarkerLump = -1;  // the marker in the lump directory, -1 for a file
	bool Extended = false;    // has a script lump
	bool BuildEngineMap = false;  // a ".map" file, which cannot be loaded
	FMapLumpInfo Lumps[ML_COUNT] = {};
};

// Start-up of the play simulation; registers P_Shutdown as an exit function.
void P_InitPlaySim();
// Releases the level and frees the particle pool.
void P_Shutdown();

// Finds a map by lump name or "file:" path; returns a new record the caller
// frees with P_CloseMapRecord, or null when there is no such map.
FMapRecord *P_LocateMap(const char *mapName);
void P_CloseMapRecord(FMapRecord *record);
// A "file:" map is found only after the local user named its path, with the
// `open` command or on the command line.
void P_RegisterMapFile(const char *path);
void P_ForgetMapFiles();

// Loads the map into the level and spawns the players at the start position.
void P_PrepareLevel(const char *mapName, int32_t startPosition);

// Stops what still points into the level (sound sequences, scripts,
// dialogues, thinkers), then resets the level: every array empty, every
// count 0, the starts cleared. Harmless with none loaded.
void P_ReleaseLevelData();

// Kept for the demo start, which clears it while the demo's first map is set
// up; the level set-up leaves it alone.
extern bool DemoStartSetupFlag;

// Forces a built blockmap even when the map has a good one (-blockmap).
extern bool ForceBuiltBlockmap;
