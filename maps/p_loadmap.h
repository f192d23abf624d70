// Inside map loading: reading a located map's lumps into the level arrays,
// the checks on them, and the data derived from them afterwards. The level
// set-up drives these in its order; tests call them on their own maps.
#pragma once

#include <cstdint>
#include <vector>

#include "maps/p_setup.h"
#include "maps/p_level.h"

// What a load found besides the level's arrays.
struct FMapLoadResult
{
	std::vector<FThingRecord> Things;  // in map order, ready to place
	bool NodesBuilt = false;
	bool BlockmapBuilt = false;
	bool RejectLoaded = false;
};

// Reads the map into the level arrays (freeing any level first): vertices,
// sectors, sides, lines, nodes (read or built), blockmap, reject, line lists
// and boxes, tag and id chains, side neighbours, sound zones, things. Bad data
// raises "Map %s: %s lump: %s\n" with the arrays freed again.
void P_LoadMapGeometry(const FMapRecord &record, FMapLoadResult &result);

// The level's one reset: frees every array of it (geometry, blockmap, reject
// table, starts, zones) and zeroes what is left.
void P_FreeMapGeometry();

// One lump of a located map, whole; empty when absent or unreadable.
std::vector<uint8_t> P_ReadMapLump(const FMapRecord &record, EMapLump lump);

// The derived data, on arrays already in place.
void P_GroupLines();
void P_BuildTagChains();
void P_FindSideNeighbours();
void P_BuildSoundZones();

// The blockmap: the map's lump when it passes its checks and no built one is
// forced, else built from the lines.
void P_LoadMapBlockmap(const FMapRecord &record, const char *mapName, FMapLoadResult &result);
