// The benchmark map: one large level the size of the games' largest, so the
// renderer, the loader and the node builder are measured on something that
// big. MAP31 carries its own nodes, MAP32 is the same map without them.
//
// The map is a grid of square cells of 192 units, every wall cut into lines
// of 64 units, so that partitions along the 64-unit grid never cut a line and
// the tree can be written down directly instead of searched for: the grid is
// halved along cell edges down to single cells; a plain cell is one
// subsector, a cell round a pillar five (the pillar and the four strips
// round it). Cells vary their floor and ceiling heights (with runs of stairs),
// light, flats and texture offsets; blocks of cells are open to the sky, and
// every third cell has a pillar: a full-height column, or a platform whose
// faces carry a masked middle texture.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace
{
constexpr int CellSize = 192;
constexpr int Step = 64;  // the length of every line
constexpr int CellColumns = 38;
constexpr int CellRows = 32;
constexpr int OriginX = -CellColumns * CellSize / 2;
constexpr int OriginY = -CellRows * CellSize / 2;
constexpr int16_t AllSkills = 0x0007;

struct FCell
{
	int Column, Row;
	int X, Y;  // south-west corner
	bool Pillar;
};

bool HasPillar(int column, int row)
{
	return (column * 5 + row * 2) % 3 == 0;
}

FMapSector CellSector(int column, int row)
{
	FMapSector sector;
	// Runs of stairs climb along every fifth row; elsewhere the floor rolls.
	const bool stairs = row % 5 == 2;
	sector.FloorHeight = int16_t(stairs ? (column % 12) * 16 : ((column * 3 + row * 5) % 7) * 12 - 24);
	sector.CeilingHeight = int16_t(sector.FloorHeight + 128 + ((column + row * 2) % 5) * 32);
	const char *const floors[] = {FloorFlatName, "GRNROCK", LiquidFlatNames[0], "SLIME16"};
	sector.FloorFlat = floors[(column + row * 3) % 4 == 2 ? 2 + (column % 2) : (column + row) % 2];
	// Blocks of cells under the open sky.
	const bool sky = (column / 4 + row / 3) % 4 == 0;
	sector.CeilingFlat = sky ? "F_SKY1" : ((column + row) % 3 == 0 ? "GRNROCK" : CeilingFlatName);
	if (sky)
		sector.CeilingHeight = int16_t(sector.FloorHeight + 256);
	sector.Light = int16_t(sky ? 240 : 96 + ((column * 11 + row * 7) % 10) * 16);
	return sector;
}

// The corners of a square, clockwise from its south-west corner, with a
// vertex every Step units.
std::vector<FMapVertex> SquareOutline(int x, int y, int size)
{
	std::vector<FMapVertex> corners;
	const int steps = size / Step;
	for (int i = 0; i < steps; ++i)
		corners.push_back({int16_t(x), int16_t(y + i * Step)});
	for (int i = 0; i < steps; ++i)
		corners.push_back({int16_t(x + i * Step), int16_t(y + size)});
	for (int i = 0; i < steps; ++i)
		corners.push_back({int16_t(x + size), int16_t(y + size - i * Step)});
	for (int i = 0; i < steps; ++i)
		corners.push_back({int16_t(x + size - i * Step), int16_t(y)});
	return corners;
}

std::vector<FCell> Cells()
{
	std::vector<FCell> cells;
	for (int row = 0; row < CellRows; ++row)
		for (int column = 0; column < CellColumns; ++column)
			cells.push_back({column, row, OriginX + column * CellSize, OriginY + row * CellSize, HasPillar(column, row)});
	return cells;
}

FClassicMap MapWithoutNodes()
{
	std::vector<FMapPolygon> rooms;
	int sectors = 0;
	for (const FCell &cell : Cells())
	{
		FMapPolygon room;
		room.Corners = SquareOutline(cell.X, cell.Y, CellSize);
		room.Sector = CellSector(cell.Column, cell.Row);
		rooms.push_back(room);
		const int cellSector = sectors++;
		if (!cell.Pillar)
			continue;
		// The hole in the cell, anticlockwise, then the pillar in it.
		FMapPolygon hole;
		hole.Corners = SquareOutline(cell.X + Step, cell.Y + Step, Step);
		std::reverse(hole.Corners.begin(), hole.Corners.end());
		hole.SectorOf = cellSector;
		rooms.push_back(hole);
		FMapPolygon pillar;
		pillar.Corners = SquareOutline(cell.X + Step, cell.Y + Step, Step);
		pillar.Sector = room.Sector;
		const bool platform = (cell.Column + cell.Row) % 4 == 1;
		pillar.Sector.FloorHeight = int16_t(platform ? room.Sector.FloorHeight + 24 : room.Sector.CeilingHeight);
		pillar.Sector.Light = int16_t(room.Sector.Light > 144 ? room.Sector.Light - 48 : room.Sector.Light);
		if (platform)
		{
			pillar.Edges.resize(pillar.Corners.size());
			for (FMapEdge &edge : pillar.Edges)
				edge.Middle = WallPictureName;
		}
		rooms.push_back(pillar);
		++sectors;
	}
	FClassicMap map = MapFromPolygons(rooms, WallPictureName);
	for (size_t i = 0; i < map.Sidedefs.size(); ++i)
		map.Sidedefs[i].XOffset = int16_t((i * 37) % 128);
	// The starts in the south-west corner of a middle cell, clear of any
	// pillar.
	const int startX = OriginX + (CellColumns / 2) * CellSize + Step / 2;
	const int startY = OriginY + (CellRows / 2) * CellSize + Step / 2;
	for (int16_t player = 1; player <= 4; ++player)
	{
		const int dx = (player - 1) % 2 * 32 - 16, dy = (player - 1) / 2 * 32 - 16;
		map.Things.push_back({int16_t(startX + dx), int16_t(startY + dy), 90, player, AllSkills});
	}
	map.NodeLumps = false;
	return map;
}

// ---- The tree ----------------------------------------------------------------

// A rectangle of the map, [Left, Right) x [Bottom, Top), split along a grid
// line or a leaf.
struct FRegion
{
	int Left, Bottom, Right, Top;
	bool Vertical = false;  // the split: x = At going north, else y = At going east
	int At = 0;
	std::unique_ptr<FRegion> East, West;  // vertical: east, west; horizontal: south, north
	int Leaf = -1;
};

std::unique_ptr<FRegion> MakeRegion(int left, int bottom, int right, int top)
{
	auto region = std::make_unique<FRegion>();
	region->Left = left;
	region->Bottom = bottom;
	region->Right = right;
	region->Top = top;
	return region;
}

void Split(FRegion &region, bool vertical, int at)
{
	region.Vertical = vertical;
	region.At = at;
	if (vertical)
	{
		region.East = MakeRegion(at, region.Bottom, region.Right, region.Top);
		region.West = MakeRegion(region.Left, region.Bottom, at, region.Top);
		return;
	}
	region.East = MakeRegion(region.Left, region.Bottom, region.Right, at);
	region.West = MakeRegion(region.Left, at, region.Right, region.Top);
}

// A cell round a pillar: the west and east strips, then the strips south and
// north of the pillar, and the pillar itself.
void SplitPillarCell(FRegion &cell)
{
	Split(cell, true, cell.Left + Step);
	FRegion &rest = *cell.East;
	Split(rest, true, rest.Left + Step);
	FRegion &middle = *rest.West;
	Split(middle, false, middle.Bottom + 2 * Step);
	Split(*middle.East, false, middle.Bottom + Step);
}

void SplitGrid(FRegion &region, const std::map<std::pair<int, int>, bool> &pillars)
{
	const int columns = (region.Right - region.Left) / CellSize;
	const int rows = (region.Top - region.Bottom) / CellSize;
	if (columns == 1 && rows == 1)
	{
		if (pillars.at({region.Left, region.Bottom}))
			SplitPillarCell(region);
		return;
	}
	if (columns >= rows)
		Split(region, true, region.Left + columns / 2 * CellSize);
	else
		Split(region, false, region.Bottom + rows / 2 * CellSize);
	SplitGrid(*region.East, pillars);
	SplitGrid(*region.West, pillars);
}

// Doubled coordinates: a point one half unit beside a line's middle lies
// strictly inside one leaf.
FRegion &LeafAt(FRegion &region, int x2, int y2)
{
	if (!region.East)
		return region;
	const bool east = region.Vertical ? x2 > 2 * region.At : y2 < 2 * region.At;
	return LeafAt(east ? *region.East : *region.West, x2, y2);
}

struct FTreeWriter
{
	FClassicMap &Map;
	std::vector<std::vector<FMapSeg>> LeafSegs;

	void NumberLeaves(FRegion &region)
	{
		if (region.East)
		{
			NumberLeaves(*region.East);
			NumberLeaves(*region.West);
			return;
		}
		region.Leaf = int(LeafSegs.size());
		LeafSegs.emplace_back();
	}

	// Child number of the region: a subsector or a node, children first.
	uint16_t Write(const FRegion &region)
	{
		if (!region.East)
			return uint16_t(FMapNode::SubsectorBit | region.Leaf);
		FMapNode node;
		node.X = int16_t(region.Vertical ? region.At : region.Left);
		node.Y = int16_t(region.Vertical ? region.Bottom : region.At);
		node.DX = int16_t(region.Vertical ? 0 : region.Right - region.Left);
		node.DY = int16_t(region.Vertical ? region.Top - region.Bottom : 0);
		const FRegion *children[2] = {region.East.get(), region.West.get()};
		for (int c = 0; c < 2; ++c)
		{
			const FRegion &child = *children[c];
			node.Box[c][0] = int16_t(child.Top);
			node.Box[c][1] = int16_t(child.Bottom);
			node.Box[c][2] = int16_t(child.Left);
			node.Box[c][3] = int16_t(child.Right);
		}
		node.Child[0] = Write(*region.East);
		node.Child[1] = Write(*region.West);
		Map.Nodes.push_back(node);
		return uint16_t(Map.Nodes.size() - 1);
	}
};

uint16_t BinaryAngle(int dx, int dy)
{
	if (dx > 0)
		return 0x0000;
	if (dy > 0)
		return 0x4000;
	if (dx < 0)
		return 0x8000;
	return 0xC000;
}

void AddNodes(FClassicMap &map)
{
	std::map<std::pair<int, int>, bool> pillars;
	for (const FCell &cell : Cells())
		pillars[{cell.X, cell.Y}] = cell.Pillar;
	std::unique_ptr<FRegion> tree =
		MakeRegion(OriginX, OriginY, OriginX + CellColumns * CellSize, OriginY + CellRows * CellSize);
	FRegion &root = *tree;
	SplitGrid(root, pillars);
	FTreeWriter writer{map, {}};
	writer.NumberLeaves(root);

	// Every line side becomes one seg of the leaf on its right.
	for (size_t l = 0; l < map.Linedefs.size(); ++l)
	{
		const FMapLinedef &line = map.Linedefs[l];
		for (int side = 0; side < 2; ++side)
		{
			if (side == 1 && line.Back == FMapLinedef::NoSide)
				continue;
			const uint16_t from = side == 0 ? line.Start : line.End;
			const uint16_t to = side == 0 ? line.End : line.Start;
			const FMapVertex a = map.Vertexes[from], b = map.Vertexes[to];
			const int dx = b.X - a.X, dy = b.Y - a.Y;
			const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0, sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
			// The right of the direction (dx, dy) is (dy, -dx).
			const FRegion &leaf = LeafAt(root, a.X + b.X + sy, a.Y + b.Y - sx);
			writer.LeafSegs[size_t(leaf.Leaf)].push_back(
				{from, to, BinaryAngle(dx, dy), uint16_t(l), int16_t(side), 0});
		}
	}
	for (const std::vector<FMapSeg> &segs : writer.LeafSegs)
	{
		if (segs.empty())
			throw std::logic_error("benchmark map: a subsector without segs");
		map.Subsectors.push_back({uint16_t(segs.size()), uint16_t(map.Segs.size())});
		map.Segs.insert(map.Segs.end(), segs.begin(), segs.end());
	}
	if (map.Segs.size() > 0xFFFF || map.Vertexes.size() > 0xFFFF)
		throw std::logic_error("benchmark map: too large for the classic lumps");
	writer.Write(root);
	map.NodeLumps = true;
}
}  // namespace

FClassicMap BuildBenchmarkMap(bool withNodes)
{
	FClassicMap map = MapWithoutNodes();
	if (withNodes)
		AddNodes(map);
	return map;
}
