// The level's blockmap: the map's BLOCKMAP lump when it passes its checks,
// else one built from the lines; then the thing-link heads of every cell.
#include "maps/p_loadmap.h"

#include <cstring>

#include "console/c_print.h"
#include "maps/p_blockmap.h"
#include "platform/i_error.h"

// Fills Level.Blockmap in two stages: a local blockmap is read or built first, and only a finished
// one is copied into the level's arrays. The building path works from Level.Vertices,
// Level.Sectors and Level.Lines, so these must be in place before the load.
bool ForceBuiltBlockmap = false;

namespace
{
TLevelArray<int32_t> CopyOf(const std::vector<int32_t> &words)
{
	TLevelArray<int32_t> copy(words.size());
	// An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
	if (!words.empty())
		memcpy(copy.data(), words.data(), words.size() * sizeof(int32_t));
	return copy;
}

// Vertices and lines are pushed in level order with none skipped, so index i means the same
// element here and in the level.
FNodeBuildInput BlockmapInput()
{
	FNodeBuildInput input;
	for (int32_t i = 0; i < Level.Vertices.Size(); ++i)
		input.Vertices.push_back({Level.Vertices[i].X, Level.Vertices[i].Y});
	for (int32_t i = 0; i < Level.Lines.Size(); ++i)
	{
		const FLine &line = Level.Lines[i];
		FNodeBuildLine built;
		// Subtracting the array's start turns a pointer into an index: a line starting at
		// &Level.Vertices[7] gives 7.
		built.V1 = int32_t(line.StartVertex - Level.Vertices.data());
		built.V2 = int32_t(line.EndVertex - Level.Vertices.data());
		built.FrontSector = int32_t(line.FrontSector - Level.Sectors.data());
		// One-sided lines have no back sector; -1 marks that, since 0 is a real sector.
		built.BackSector = line.BackSector != nullptr ? int32_t(line.BackSector - Level.Sectors.data()) : -1;
		built.Special = line.Special;
		input.Lines.push_back(built);
	}
	return input;
}
}  // namespace

void P_LoadMapBlockmap(const FMapRecord &record, const char *mapName, FMapLoadResult &result)
{
	FBlockmap blockmap;
	bool read = false;
	if (record.Lumps[ML_BLOCKMAP].Present && !ForceBuiltBlockmap)
	{
		const std::vector<uint8_t> bytes = P_ReadMapLump(record, ML_BLOCKMAP);
		read = P_ReadBlockmapLump(bytes.data(), bytes.size(), Level.Lines.Size(), blockmap);
		if (!read)
			C_PrintAtLevel(PL_WARNING, "%s: the BLOCKMAP lump is bad; building the blockmap.\n", mapName);
	}
	if (!read && !P_BuildBlockmap(BlockmapInput(), blockmap))
		I_RaiseError("Map %s: %s lump: %s\n", mapName, "BLOCKMAP", "cannot build the blockmap");
	result.BlockmapBuilt = !read;
	// Widened before multiplying, so the product is formed in size_t: 300 columns by 200 rows give
	// 60000 cells.
	const size_t cells = size_t(blockmap.Columns) * size_t(blockmap.Rows);
	FLevelBlockmap &level = Level.Blockmap;
	level.OriginX = blockmap.OriginX;
	level.OriginY = blockmap.OriginY;
	level.Columns = blockmap.Columns;
	level.Rows = blockmap.Rows;
	level.CellStarts = CopyOf(blockmap.CellStarts);
	level.LineLists = CopyOf(blockmap.LineLists);
	level.ThingLinks = TLevelArray<FBlockLink *>(cells);
}
