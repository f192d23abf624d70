// The level's blockmap: the map's BLOCKMAP lump when it passes its checks,
// else one built from the lines; then the thing-link heads of every cell.
#include <cstring>

#include "console/c_print.h"
#include "maps/p_blockmap.h"
#include "maps/p_loadmap.h"
#include "platform/i_error.h"

bool ForceBuiltBlockmap = false;

namespace
{
FNodeBuildInput BlockmapInput()
{
	FNodeBuildInput input;
	for (int32_t i = 0; i < LevelVertexCount; ++i)
		input.Vertices.push_back({LevelVertices[i].X, LevelVertices[i].Y});
	for (int32_t i = 0; i < LevelLineCount; ++i)
	{
		const FLine &line = LevelLines[i];
		FNodeBuildLine built;
		built.V1 = int32_t(line.StartVertex - LevelVertices);
		built.V2 = int32_t(line.EndVertex - LevelVertices);
		built.FrontSector = int32_t(line.FrontSector - LevelSectors);
		built.BackSector = line.BackSector != nullptr ? int32_t(line.BackSector - LevelSectors) : -1;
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
		read = P_ReadBlockmapLump(bytes.data(), bytes.size(), LevelLineCount, blockmap);
		if (!read)
			C_PrintAtLevel(PL_WARNING, "%s: the BLOCKMAP lump is bad; building the blockmap.\n", mapName);
	}
	if (!read && !P_BuildBlockmap(BlockmapInput(), blockmap))
		I_RaiseError("Map %s: %s lump: %s\n", mapName, "BLOCKMAP", "cannot build the blockmap");
	result.BlockmapBuilt = !read;
	const size_t cells = size_t(blockmap.Columns) * size_t(blockmap.Rows);
	BlockmapOriginX = blockmap.OriginX;
	BlockmapOriginY = blockmap.OriginY;
	BlockmapColumns = blockmap.Columns;
	BlockmapRows = blockmap.Rows;
	BlockmapCellStarts = new int32_t[blockmap.CellStarts.size() + 1]();
	memcpy(BlockmapCellStarts, blockmap.CellStarts.data(), blockmap.CellStarts.size() * sizeof(int32_t));
	BlockmapLineLists = new int32_t[blockmap.LineLists.size() + 1]();
	memcpy(BlockmapLineLists, blockmap.LineLists.data(), blockmap.LineLists.size() * sizeof(int32_t));
	BlockmapThingLinks = new FBlockLink *[cells > 0 ? cells : 1]();
}
