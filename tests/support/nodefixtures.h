// Small maps for the tests of the node and blockmap builders, drawn as loops
// of points in map units, and the brute-force answers those tests compare the
// builders against.
//
// A loop's inside is on its right: clockwise for a sector's outline,
// anticlockwise around a hole. An edge drawn again in the opposite direction
// becomes the back side of the line drawn first.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "maps/p_blockmap.h"
#include "maps/p_nodebuild.h"

struct FNodeFixture
{
	std::string Name;
	FNodeBuildInput Input;
	std::vector<uint8_t> PolyLines;  // per line: part of a polyobject

	// `polySpecial` 1 puts the start-line special on the loop's first line,
	// 5 the explicit-line special on every line; both mark the loop's lines
	// as a polyobject's.
	void AddLoop(int32_t sector, const std::vector<std::pair<int, int>> &points, int32_t polySpecial = 0);
	// A single one-sided line, for blockmap layouts that are not rooms.
	void AddLine(std::pair<int, int> from, std::pair<int, int> to, int32_t sector = 0);

private:
	int32_t VertexAt(std::pair<int, int> point);
};

FNodeFixture SquareRoomFixture();
FNodeFixture TwoRoomsWithDoorFixture();
FNodeFixture RingRoundPillarFixture();
FNodeFixture PolyobjectFixture();
// cells x cells squares, every other one cut along a diagonal into two sectors.
FNodeFixture LargeGridFixture(int cells);

// The sector around a point (16.16) by the nearest line a ray to the east
// meets, ignoring polyobject lines; -1 outside every sector. `onLine` is set
// for a point on a line, where the sector is ambiguous. The point must lie on
// the half-unit grid; `valid` is cleared when it does not.
struct FSectorProbe
{
	int32_t Sector = -1;
	bool OnLine = false;
	bool Valid = true;
};
FSectorProbe BruteForceSectorAt(const FNodeFixture &fixture, int64_t x, int64_t y);

// Whether the closed segment and the closed square [left, left + size] x
// [bottom, bottom + size] share a point, by clipping (all in map units).
bool SegmentTouchesSquare(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t left, int64_t bottom, int64_t size);

// The line numbers of one blockmap cell, the leading word skipped.
std::vector<int32_t> BlockmapCellLines(const FBlockmap &blockmap, int32_t column, int32_t row);

// A BLOCKMAP lump of the grid: origin in map units, one fresh list per cell.
std::string BlockmapLump(const FBlockmap &blockmap);
