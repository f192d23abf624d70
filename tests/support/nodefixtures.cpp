// Fixture maps and brute-force geometry for the node and blockmap tests.
#include "tests/support/nodefixtures.h"

#include <algorithm>

#include "tests/support/bytewriter.h"

// Builds small maps as input for the node builder and holds plain, exact geometry to compare
// results with. AddLoop and AddLine add to Input.Lines and PolyLines together, so the two stay in
// step, and both get their vertex numbers from VertexAt, which searches for an equal point before
// adding one. BruteForceSectorAt tests a point against the lines one by one, skipping those marked
// in PolyLines. The blockmap helpers read the cell lists and pack them into a lump.
int32_t FNodeFixture::VertexAt(std::pair<int, int> point)
{
	fixed_t x = fixed_t(point.first) * FRACUNIT, y = fixed_t(point.second) * FRACUNIT;
	for (size_t i = 0; i < Input.Vertices.size(); ++i)
	{
		if (Input.Vertices[i].X == x && Input.Vertices[i].Y == y)
			return int32_t(i);
	}
	Input.Vertices.push_back({x, y});
	return int32_t(Input.Vertices.size() - 1);
}

// Makes one line per edge with the sector on its front, the right-hand side, so a room's points
// run clockwise. An edge that runs back along an earlier line becomes that line's back instead of
// a new one.
void FNodeFixture::AddLoop(int32_t sector, const std::vector<std::pair<int, int>> &points, int32_t polySpecial)
{
	for (size_t i = 0; i < points.size(); ++i)
	{
		int32_t from = VertexAt(points[i]), to = VertexAt(points[(i + 1) % points.size()]);
		bool joined = false;
		for (FNodeBuildLine &line : Input.Lines)
		{
			// A line that already has a back is passed over, and a polyobject's loop never joins,
			// so a body keeps all its lines even where it touches others.
			if (line.V1 == to && line.V2 == from && line.BackSector < 0 && polySpecial == 0)
			{
				line.BackSector = sector;
				joined = true;
				break;
			}
		}
		if (joined)
			continue;
		// A special of 1 goes on the first line of the loop only, and 5 goes on each line.
		// PolyLines still marks the whole body, including lines whose special is 0.
		int32_t special = polySpecial == 5 || (polySpecial == 1 && i == 0) ? polySpecial : 0;
		Input.Lines.push_back({from, to, sector, -1, special});
		PolyLines.push_back(polySpecial != 0);
	}
}

// Adds a one-sided line as it stands, without looking for one to join. The braces evaluate in
// order, so a new start point is numbered before a new end point.
void FNodeFixture::AddLine(std::pair<int, int> from, std::pair<int, int> to, int32_t sector)
{
	Input.Lines.push_back({VertexAt(from), VertexAt(to), sector, -1, 0});
	PolyLines.push_back(0);
}

FNodeFixture SquareRoomFixture()
{
	FNodeFixture fixture;
	fixture.Name = "square room";
	fixture.AddLoop(0, {{0, 0}, {0, 256}, {256, 256}, {256, 0}});
	return fixture;
}

FNodeFixture TwoRoomsWithDoorFixture()
{
	FNodeFixture fixture;
	fixture.Name = "two rooms with a door";
	// The points at 96 and 160 split the wall so that the door's edge matches a whole line.
	fixture.AddLoop(0, {{0, 0}, {0, 256}, {256, 256}, {256, 160}, {256, 96}, {256, 0}});
	fixture.AddLoop(1, {{256, 96}, {256, 160}, {288, 160}, {288, 96}});
	fixture.AddLoop(2, {{288, 0}, {288, 96}, {288, 160}, {288, 256}, {544, 256}, {544, 0}});
	return fixture;
}

FNodeFixture RingRoundPillarFixture()
{
	FNodeFixture fixture;
	fixture.Name = "ring round a pillar";
	fixture.AddLoop(0, {{0, 0}, {-40, 300}, {0, 512}, {512, 512}, {560, 200}, {512, 0}});
	// The pillar is a hole: its outline runs anticlockwise.
	fixture.AddLoop(0, {{256, 120}, {390, 250}, {260, 380}, {130, 262}});
	return fixture;
}

FNodeFixture PolyobjectFixture()
{
	FNodeFixture fixture;
	fixture.Name = "polyobject";
	// An L-shaped room: the walls at its inner corner, carried on, cross both
	// bodies, which would be split if they were walls.
	fixture.AddLoop(0, {{0, 0}, {0, 512}, {256, 512}, {256, 256}, {512, 256}, {512, 0}});
	// Two bodies facing outwards, at slants no wall shares.
	fixture.AddLoop(0, {{220, 90}, {300, 110}, {290, 170}, {210, 140}}, 1);
	fixture.AddLoop(0, {{60, 230}, {150, 240}, {110, 300}}, 5);
	return fixture;
}

FNodeFixture LargeGridFixture(int cells)
{
	FNodeFixture fixture;
	fixture.Name = "large grid";
	constexpr int size = 64;
	int32_t sector = 0;
	for (int row = 0; row < cells; ++row)
	{
		for (int column = 0; column < cells; ++column)
		{
			int x = column * size, y = row * size;
			std::pair<int, int> a{x, y}, b{x, y + size}, c{x + size, y + size}, d{x + size, y};
			// Squares with an even sum stay whole; the others are cut from a to c into two
			// sectors. The triangles run that diagonal in opposite directions, so it becomes one
			// two-sided line. Two cells a side give 2 + 4 = 6 sectors.
			if ((row + column) % 2 == 0)
			{
				fixture.AddLoop(sector++, {a, b, c, d});
				continue;
			}
			fixture.AddLoop(sector++, {a, b, c});
			fixture.AddLoop(sector++, {a, c, d});
		}
	}
	return fixture;
}

namespace {

// a/b < c/d for b, d > 0.
bool FractionLess(int64_t a, int64_t b, int64_t c, int64_t d)
{
	// Cross-multiplying avoids rounding, but a negative denominator would turn the comparison
	// round, so callers make theirs positive first.
	return a * d < c * b;
}

}  // namespace

FSectorProbe BruteForceSectorAt(const FNodeFixture &fixture, int64_t x, int64_t y)
{
	FSectorProbe probe;
	constexpr int64_t half = FRACUNIT / 2;
	// Coordinates are handled in half map units to stay exact: 1.5 units becomes 3. A point off
	// that grid is reported as not valid instead of being rounded.
	if (x % half != 0 || y % half != 0)
	{
		probe.Valid = false;
		return probe;
	}
	int64_t px = x / half, py = y / half;

	// The ray runs just above the point's row, so a vertex on the row counts
	// for the lines that leave it upwards; of several lines through one point
	// of the ray the one leaning furthest west comes first.
	int32_t best = -1;
	int64_t bestNum = 0, bestDen = 1, bestDx = 0, bestDy = 1;
	const FNodeBuildInput &map = fixture.Input;
	for (size_t i = 0; i < map.Lines.size(); ++i)
	{
		if (fixture.PolyLines[i])
			continue;
		const FNodeBuildVertex &va = map.Vertices[size_t(map.Lines[i].V1)];
		const FNodeBuildVertex &vb = map.Vertices[size_t(map.Lines[i].V2)];
		int64_t ax = va.X / half, ay = va.Y / half, bx = vb.X / half, by = vb.Y / half;
		// Positive when the point is to the left of the line from V1 to V2, and zero when it is on
		// the line carried on, which is why the ends are checked next.
		int64_t cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
		if (cross == 0 && px >= std::min(ax, bx) && px <= std::max(ax, bx) && py >= std::min(ay, by) &&
			py <= std::max(ay, by))
		{
			probe.OnLine = true;
			return probe;
		}
		// Passes only lines with one end above the row and the other on or below it, which also
		// drops level lines and keeps dy from being zero.
		if ((ay > py) == (by > py))
			continue;
		int64_t dx = bx - ax, dy = by - ay;
		// Turning both signs leaves the slope as it was and gives FractionLess the positive
		// denominator it needs.
		if (dy < 0)
		{
			dx = -dx;
			dy = -dy;
		}
		int64_t num = ax * dy + (py - ay) * dx;  // where the ray meets the line, over dy
		// The ray runs east, so a line met at or west of the point doesn't count.
		if (!FractionLess(px, 1, num, dy))
			continue;
		bool nearer = best < 0 || FractionLess(num, dy, bestNum, bestDen) ||
					  (num * bestDen == bestNum * dy && FractionLess(dx, dy, bestDx, bestDy));
		if (!nearer)
			continue;
		best = int32_t(i);
		bestNum = num;
		bestDen = dy;
		bestDx = dx;
		bestDy = dy;
	}
	// No line to the east means the point is outside the map, and the probe keeps its initial
	// sector.
	if (best < 0)
		return probe;
	const FNodeBuildLine &line = map.Lines[size_t(best)];
	const FNodeBuildVertex &va = map.Vertices[size_t(line.V1)];
	const FNodeBuildVertex &vb = map.Vertices[size_t(line.V2)];
	int64_t ax = va.X / half, ay = va.Y / half, bx = vb.X / half, by = vb.Y / half;
	int64_t cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
	// The left of a line is its back. For a point at (10, 10) and a wall from (256, 256) down to
	// (256, 0) the cross product is negative, which gives the front sector.
	probe.Sector = cross > 0 ? line.BackSector : line.FrontSector;
	return probe;
}

// Cuts the segment down to the part within the square's width and then its height, and asks
// whether anything is left. The borders belong to the square.
bool SegmentTouchesSquare(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t left, int64_t bottom, int64_t size)
{
	// The part of t in [0, 1] inside both slabs, as fractions over positive
	// denominators.
	int64_t lowNum = 0, lowDen = 1, highNum = 1, highDen = 1;
	const int64_t starts[2] = {x1, y1}, deltas[2] = {x2 - x1, y2 - y1}, mins[2] = {left, bottom};
	for (int axis = 0; axis < 2; ++axis)
	{
		int64_t start = starts[axis], delta = deltas[axis], low = mins[axis], high = mins[axis] + size;
		// The segment doesn't move along this axis, so it is either outside for its whole length
		// or not limited here. A single point works this way on both axes.
		if (delta == 0)
		{
			if (start < low || start > high)
				return false;
			continue;
		}
		int64_t enterNum = low - start, leaveNum = high - start, den = delta;
		if (den < 0)
		{
			// Moving backwards, the segment enters at the high border. From 10 by -10 through 4 to
			// 6, the numerators -6 and -4 become 4 and 6 over 10.
			std::swap(enterNum, leaveNum);
			enterNum = -enterNum;
			leaveNum = -leaveNum;
			den = -den;
		}
		if (FractionLess(lowNum, lowDen, enterNum, den))
		{
			lowNum = enterNum;
			lowDen = den;
		}
		if (FractionLess(leaveNum, den, highNum, highDen))
		{
			highNum = leaveNum;
			highDen = den;
		}
	}
	// Equal bounds leave one point, so a segment that only grazes a corner counts as touching.
	return !FractionLess(highNum, highDen, lowNum, lowDen);
}

std::vector<int32_t> BlockmapCellLines(const FBlockmap &blockmap, int32_t column, int32_t row)
{
	std::vector<int32_t> lines;
	// The first entry of each list is a filler, which BlockmapLump writes as 0, so reading starts
	// one past it and runs to -1 or the end of the array.
	size_t at = size_t(blockmap.CellStarts[size_t(column + row * blockmap.Columns)]) + 1;
	while (at < blockmap.LineLists.size() && blockmap.LineLists[at] != -1)
		lines.push_back(blockmap.LineLists[at++]);
	return lines;
}

std::string BlockmapLump(const FBlockmap &blockmap)
{
	std::string lump;
	// A negative origin wraps into 16 bits: -40 is stored as 0xFFD8.
	AppendLE16(lump, uint16_t(blockmap.OriginX / FRACUNIT));
	AppendLE16(lump, uint16_t(blockmap.OriginY / FRACUNIT));
	AppendLE16(lump, uint16_t(blockmap.Columns));
	AppendLE16(lump, uint16_t(blockmap.Rows));
	size_t cells = size_t(blockmap.Columns) * size_t(blockmap.Rows);
	std::string lists;
	// Offsets count 16-bit words from the start of the lump, after four header words and one word
	// per cell. With 2 x 2 cells the first list is at word 8, and if it has three lines the next
	// is at 8 + 3 + 2 = 13.
	size_t next = 4 + cells;
	for (int32_t row = 0; row < blockmap.Rows; ++row)
	{
		for (int32_t column = 0; column < blockmap.Columns; ++column)
		{
			// The offset is stored in 16 bits, so the lists must start within the first 65536
			// words.
			AppendLE16(lump, uint16_t(next));
			std::vector<int32_t> lines = BlockmapCellLines(blockmap, column, row);
			AppendLE16(lists, 0);
			for (int32_t line : lines)
				AppendLE16(lists, uint16_t(line));
			AppendLE16(lists, 0xFFFF);
			next += lines.size() + 2;
		}
	}
	return lump + lists;
}
