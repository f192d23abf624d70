// The blockmap: a grid of 128-unit cells over the map, each with the list of
// lines that touch it, so movement and sight checks look only at nearby
// lines. Built from the map's lines, or taken from the map's BLOCKMAP lump
// when that lump passes its checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/basictypes.h"
#include "maps/p_nodebuild.h"

// One cell is 128 map units: cell coordinates are 16.16 offsets >> 23.
constexpr int BLOCKMAP_CELL_SHIFT = FRACBITS + 7;

struct FBlockmap
{
	fixed_t OriginX = 0, OriginY = 0;  // lower left corner of cell (0, 0)
	int32_t Columns = 0, Rows = 0;
	// Per cell (column + row * Columns): word offset of its list in LineLists.
	std::vector<int32_t> CellStarts;
	// Each list: one leading word that readers skip, line numbers, then -1.
	std::vector<int32_t> LineLists;

	bool operator==(const FBlockmap &) const = default;
};

// Builds the grid from the smallest vertex coordinates up; every line is
// listed, in line order, in each cell it touches, edges and corners included.
// False, leaving `out` empty, when the map has no vertices or a line names a
// vertex it does not have.
bool P_BuildBlockmap(const FNodeBuildInput &map, FBlockmap &out);

// Takes a BLOCKMAP lump (16-bit little-endian words: origin x, y in map units,
// columns, rows, an unsigned word offset per cell, then the lists ended by
// 0xFFFF). False, leaving `out` empty, when a count is zero, the table or a
// list runs past the lump, or a list names a line number of `lineCount` or more.
bool P_ReadBlockmapLump(const uint8_t *data, size_t size, int32_t lineCount, FBlockmap &out);
