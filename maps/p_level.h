// The current level: every array of its geometry, the blockmap, the reject
// table, the starts and the sound zones, in one owned object. Map loading
// fills it and P_ReleaseLevelData empties it again (its one reset); every
// module that walks the map reads it. Elements keep their addresses for the
// level's life, so the pointers between them (and the ones thinkers, the
// renderer and the object system hold) stay good until the release.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "maps/p_levelarray.h"
#include "maps/r_defs.h"

struct FReverbEnvironment;

// 128-unit cells from the origin (16.16). Each cell's line list in LineLists
// starts at the word CellStarts gives: a leading word that walkers skip, line
// numbers, -1. ThingLinks and PolyLinks hold one head per cell.
struct FLevelBlockmap
{
	fixed_t OriginX = 0, OriginY = 0;
	int32_t Columns = 0, Rows = 0;
	TLevelArray<int32_t> CellStarts;
	TLevelArray<int32_t> LineLists;
	TLevelArray<FBlockLink *> ThingLinks;
	TLevelArray<FPolyLink *> PolyLinks;
};

struct FLevel
{
	TLevelArray<FVertex> Vertices;
	TLevelArray<FSector> Sectors;
	TLevelArray<FSide> Sides;
	TLevelArray<FLine> Lines;
	TLevelArray<FSeg> Segs;
	TLevelArray<FSubsector> Subsectors;
	TLevelArray<FNode> Nodes;  // empty when the map is one subsector
	// Behind every sector's Lines: each sector's run of line pointers.
	TLevelArray<FLine *> SectorLines;

	FLevelBlockmap Blockmap;
	// The stamp of the current walk over sectors and lines (their WalkStamp
	// fields), so a walk visits each once without clearing marks first.
	int32_t WalkStamp = 0;

	// One bit per sector pair (row: the looking sector); empty when the map
	// has none.
	TLevelArray<uint8_t> RejectMatrix;

	// One start per player number 1-8.
	FThingRecord PlayerStartSpots[MAXPLAYERS] = {};
	TLevelArray<FThingRecord> DeathmatchSpots;

	// Sectors joined across two-sided lines share a sound zone, with one reverb
	// environment each.
	TLevelArray<FReverbEnvironment *> ZoneEnvironments;
};

extern FLevel &Level;

// The bucket of a tag (a sector's Tag, a line's Id) in the tag and id chains
// over count elements: the tag taken as an unsigned 32-bit number, so that -1
// goes to 0xFFFFFFFF % count. The chains' builder and every walk of them use
// this one rule. count must be positive.
inline uint32_t P_TagChainBucket(int32_t tag, int32_t count)
{
	return uint32_t(tag) % uint32_t(count);
}
