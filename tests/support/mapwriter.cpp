// Binary maps in both forms, and maps made from room outlines.
#include "tests/support/mapwriter.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "tests/support/bytewriter.h"
#include "tests/support/wadwriter.h"

namespace
{
// Turns a map held as arrays of records into the lumps of a WAD, and makes such maps from room
// outlines. AddClassicMap writes the marker and then each lump through one lambda, which hands the
// bytes to the damage hook first. Records runs a writer over each array, and the field's type
// picks the Put overload, so the width of a field in its struct decides its width in the lump.
// MapFromPolygons makes the vertices, lines and sides that the fixtures at the end start from.
void Put(std::string &out, int16_t value) { AppendLE16(out, uint16_t(value)); }
void Put(std::string &out, uint16_t value) { AppendLE16(out, value); }

template <class T, class F>
std::string Records(const std::vector<T> &records, F write)
{
	std::string out;
	for (const T &record : records)
		write(out, record);
	return out;
}
}  // namespace

void AddClassicMap(FWadWriter &wad, const std::string &name, const FClassicMap &map)
{
	// Takes the bytes by value, so the hook edits a private copy and the map stays as it was. The
	// marker lump is written directly and never reaches the hook.
	auto lump = [&](const std::string &lumpName, std::string data) {
		if (map.Damage)
			map.Damage(lumpName, data);
		wad.Lump(lumpName, data);
	};
	wad.Lump(name);
	const bool extended = map.Extended;
	lump("THINGS", Records(map.Things, [extended](std::string &out, const FMapThing &thing) {
		if (!extended)
		{
			Put(out, thing.X);
			Put(out, thing.Y);
			Put(out, thing.Angle);
			Put(out, thing.Type);
			Put(out, thing.Flags);
			return;
		}
		// The extended record is seven 16-bit fields, the special and five argument bytes: 14 + 1
		// + 5 = 20 bytes. The short form above is five fields, 10 bytes.
		Put(out, thing.TID);
		Put(out, thing.X);
		Put(out, thing.Y);
		Put(out, thing.Height);
		Put(out, thing.Angle);
		Put(out, thing.Type);
		Put(out, thing.Flags);
		out += char(thing.Special);
		for (uint8_t arg : thing.Args)
			out += char(arg);
	}));
	lump("LINEDEFS", Records(map.Linedefs, [extended](std::string &out, const FMapLinedef &line) {
		Put(out, line.Start);
		Put(out, line.End);
		Put(out, line.Flags);
		if (extended)
		{
			// One special byte and five argument bytes take the place of the two 16-bit fields
			// below, so the line grows from 14 to 16 bytes. The Tag isn't written in this form.
			out += char(line.Special);
			for (uint8_t arg : line.Args)
				out += char(arg);
		}
		else
		{
			Put(out, line.Special);
			Put(out, line.Tag);
		}
		Put(out, line.Front);
		Put(out, line.Back);
	}));
	lump("SIDEDEFS", Records(map.Sidedefs, [](std::string &out, const FMapSidedef &side) {
		Put(out, side.XOffset);
		Put(out, side.YOffset);
		out += FixedField(side.Upper, 8);
		out += FixedField(side.Lower, 8);
		out += FixedField(side.Middle, 8);
		Put(out, side.Sector);
	}));
	lump("VERTEXES", Records(map.Vertexes, [](std::string &out, const FMapVertex &vertex) {
		Put(out, vertex.X);
		Put(out, vertex.Y);
	}));
	// With NodeLumps off the three node lumps are left out altogether, which differs from writing
	// them empty.
	if (map.NodeLumps)
		lump("SEGS", Records(map.Segs, [](std::string &out, const FMapSeg &seg) {
		Put(out, seg.Start);
		Put(out, seg.End);
		Put(out, seg.Angle);
		Put(out, seg.Linedef);
		Put(out, seg.Side);
		Put(out, seg.Offset);
	}));
	if (map.NodeLumps)
		lump("SSECTORS", Records(map.Subsectors, [](std::string &out, const FMapSubsector &subsector) {
		Put(out, subsector.SegCount);
		Put(out, subsector.FirstSeg);
	}));
	if (map.NodeLumps)
		lump("NODES", Records(map.Nodes, [](std::string &out, const FMapNode &node) {
		Put(out, node.X);
		Put(out, node.Y);
		Put(out, node.DX);
		Put(out, node.DY);
		for (const auto &box : node.Box)
			for (int16_t edge : box)
				Put(out, edge);
		Put(out, node.Child[0]);
		Put(out, node.Child[1]);
	}));
	lump("SECTORS", Records(map.Sectors, [](std::string &out, const FMapSector &sector) {
		Put(out, sector.FloorHeight);
		Put(out, sector.CeilingHeight);
		out += FixedField(sector.FloorFlat, 8);
		out += FixedField(sector.CeilingFlat, 8);
		Put(out, sector.Light);
		Put(out, sector.Special);
		Put(out, sector.Tag);
	}));
	// An optional that holds an empty string still writes an empty lump; only one without a value
	// leaves the lump out.
	if (map.Reject)
		lump("REJECT", *map.Reject);
	if (map.Blockmap)
		lump("BLOCKMAP", *map.Blockmap);
	if (map.Extended)
		lump("BEHAVIOR", map.Behavior);
}

std::string BuildMapWad(const std::string &name, const FClassicMap &map)
{
	FWadWriter wad;
	AddClassicMap(wad, name, map);
	return wad.Build();
}

// Works in one pass over the rooms in their given order. The first room to use an edge makes the
// line and owns its front side; a later room that runs the same edge the other way becomes its
// back. The order of the rooms therefore decides which way lines face and how they are numbered.
FClassicMap MapFromPolygons(const std::vector<FMapPolygon> &rooms, const std::string &wallTexture)
{
	constexpr int16_t Blocking = 0x0001;
	constexpr int16_t TwoSided = 0x0004;
	FClassicMap map;
	std::map<std::pair<int16_t, int16_t>, uint16_t> vertexAt;
	std::map<std::pair<uint16_t, uint16_t>, size_t> lineAlong;  // directed edge -> line
	std::vector<bool> middleGiven;  // per side: its edge named a middle texture
	auto vertex = [&](const FMapVertex &corner) {
		const auto key = std::make_pair(corner.X, corner.Y);
		const auto found = vertexAt.find(key);
		if (found != vertexAt.end())
			return found->second;
		// Vertex and side numbers are 16 bits wide, and side 0xFFFF means no side, so a map must
		// stay below those counts.
		const uint16_t index = uint16_t(map.Vertexes.size());
		map.Vertexes.push_back(corner);
		vertexAt[key] = index;
		return index;
	};
	for (size_t r = 0; r < rooms.size(); ++r)
	{
		const FMapPolygon &room = rooms[r];
		// SectorOf counts sectors, not rooms. The two numbers drift apart once an outline without
		// a sector of its own has gone by.
		if (room.SectorOf < 0)
			map.Sectors.push_back(room.Sector);
		const size_t sector = room.SectorOf < 0 ? map.Sectors.size() - 1 : size_t(room.SectorOf);
		const size_t count = room.Corners.size();
		for (size_t i = 0; i < count; ++i)
		{
			const uint16_t a = vertex(room.Corners[i]);
			// The remainder closes the outline: with four corners, edge 3 runs from corner 3 back
			// to corner 0.
			const uint16_t b = vertex(room.Corners[(i + 1) % count]);
			const FMapEdge edge = i < room.Edges.size() ? room.Edges[i] : FMapEdge();
			FMapSidedef side;
			side.Sector = uint16_t(sector);
			const uint16_t sideIndex = uint16_t(map.Sidedefs.size());
			// Only an edge with both end points the same matches. In the door map the west room
			// makes (256,160) to (256,96), and the door's edge (256,96) to (256,160) finds it
			// here.
			const auto back = lineAlong.find({b, a});
			if (back != lineAlong.end())
			{
				FMapLinedef &line = map.Linedefs[back->second];
				line.Back = sideIndex;
				// Blocking is cleared before the later edge's flags are added, so a plain line
				// goes from 1 to 4, and only the later edge can make the line block again.
				line.Flags = int16_t((line.Flags & ~Blocking) | TwoSided | edge.Flags);
				FMapSidedef &front = map.Sidedefs[line.Front];
				// The front side got the wall texture as its middle while the line was one-sided.
				// It has to go now that the line is an opening, unless the edge asked for that
				// texture itself.
				if (!middleGiven[line.Front])
					front.Middle.assign(1, '-');
				front.Upper.assign(wallTexture);
				front.Lower.assign(wallTexture);
				side.Upper.assign(wallTexture);
				side.Lower.assign(wallTexture);
				if (edge.Middle.empty())
					side.Middle.assign(1, '-');
				else
					side.Middle.assign(edge.Middle);
				// The first edge's special wins. The later edge supplies one only where the line
				// has none, and its tag and arguments come with it so that the three stay
				// together.
				if (edge.Special != 0 && line.Special == 0)
				{
					line.Special = edge.Special;
					line.Tag = edge.Tag;
					std::copy(std::begin(edge.Args), std::end(edge.Args), line.Args);
				}
				map.Sidedefs.push_back(side);
				// middleGiven is indexed by side number, so each side added needs an entry here
				// too.
				middleGiven.push_back(!edge.Middle.empty());
				continue;
			}
			FMapLinedef line;
			line.Start = a;
			line.End = b;
			line.Flags = int16_t(Blocking | edge.Flags);
			line.Special = edge.Special;
			line.Tag = edge.Tag;
			std::copy(std::begin(edge.Args), std::end(edge.Args), line.Args);
			line.Front = sideIndex;
			side.Middle.assign(edge.Middle.empty() ? wallTexture : edge.Middle);
			// Taken before the line is added, when the size is still the index the new line will
			// get.
			lineAlong[{a, b}] = map.Linedefs.size();
			map.Linedefs.push_back(line);
			map.Sidedefs.push_back(side);
			middleGiven.push_back(!edge.Middle.empty());
		}
	}
	map.NodeLumps = false;
	return map;
}


namespace
{
constexpr const char *FixtureWall = "WALL";
constexpr const char *FixtureFlat = "FLAT";

// The corners run clockwise from the bottom left, so edges 0 to 3 are the left, top, right and
// bottom walls.
FMapPolygon Box(int16_t left, int16_t bottom, int16_t right, int16_t top, int16_t floor, int16_t ceiling)
{
	FMapPolygon room;
	room.Corners = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
	room.Sector = {floor, ceiling, FixtureFlat, FixtureFlat, 160, 0, 0};
	return room;
}

FMapFixture Fixture(const std::string &name, std::vector<FMapPolygon> rooms)
{
	FMapFixture fixture{name, rooms, MapFromPolygons(rooms, FixtureWall)};
	FMapThing start;
	// The start lies 32 units right of and above the first room's first corner, so that corner has
	// to be a bottom left one with room beyond it.
	start.X = int16_t(rooms[0].Corners[0].X + 32);
	start.Y = int16_t(rooms[0].Corners[0].Y + 32);
	start.Type = 1;
	start.Flags = 7;
	fixture.Map.Things.push_back(start);
	return fixture;
}
}  // namespace

FMapFixture SquareRoomMap() { return Fixture("square room", {Box(0, 0, 256, 256, 0, 128)}); }

FMapFixture TwoRoomsWithDoorMap()
{
	FMapPolygon west = Box(0, 0, 256, 256, 0, 128);
	// The facing walls are cut at 96 and 160, because the door's sides are only joined to whole
	// edges with the same ends.
	west.Corners = {{0, 0}, {0, 256}, {256, 256}, {256, 160}, {256, 96}, {256, 0}};
	west.Edges.resize(6);
	west.Edges[3].Special = 1;
	west.Sector.Light = 200;
	west.Sector.Tag = 3;
	FMapPolygon east = Box(288, 0, 544, 256, 16, 144);
	east.Corners = {{288, 0}, {288, 96}, {288, 160}, {288, 256}, {544, 256}, {544, 0}};
	east.Edges.resize(6);
	east.Edges[1].Special = 1;
	east.Sector.Special = 9;
	FMapPolygon door = Box(256, 96, 288, 160, 0, 0);
	// The door comes last, so the lines it shares have the rooms in front and keep the special set
	// on the rooms' edges.
	return Fixture("two rooms and a door", {west, east, door});
}

FMapFixture RingRoundPillarMap()
{
	FMapPolygon outer = Box(0, 0, 512, 512, 0, 128);
	FMapPolygon pillar;
	pillar.Corners = {{192, 192}, {320, 192}, {320, 320}, {192, 320}};
	// The pillar's edges run back along no earlier edge, so they stay one-sided walls whose front
	// is the outer room's sector.
	pillar.SectorOf = 0;
	return Fixture("ring round a pillar", {outer, pillar});
}

FMapFixture SharedSidesMap()
{
	FMapFixture fixture = Fixture("shared sides", {Box(0, 0, 256, 256, 0, 128)});
	for (FMapLinedef &line : fixture.Map.Linedefs)
		line.Front = 0;
	fixture.Map.Sidedefs.resize(1);
	return fixture;
}

// Needs at least one cell, since Fixture reads the first room. Each cell adds four sides, so 127
// cells a side, with 64516 sides, is the most that 16-bit side numbers can hold.
FMapFixture LargeGridMap(int cells)
{
	std::vector<FMapPolygon> rooms;
	for (int row = 0; row < cells; ++row)
	{
		for (int column = 0; column < cells; ++column)
		{
			const int16_t left = int16_t(column * 128), bottom = int16_t(row * 128);
			// The heights cycle through 0, 8 and 16, so cells that share a wall differ by 8 or 16
			// units.
			rooms.push_back(Box(left, bottom, int16_t(left + 128), int16_t(bottom + 128), int16_t((row + column) % 3 * 8),
			                    128));
		}
	}
	return Fixture("large grid", rooms);
}
