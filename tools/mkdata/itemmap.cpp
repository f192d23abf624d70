// MAP06, the map of the first game's pickups and locked doors: one long hall
// with every pickup, key and weapon of the package in one row along its
// south half, in the order the player meets them walking east from the hall's
// west end: the weapons and ammunition, then a strip of hurting floor across
// the hall (so that the health pickups after it are wanted), the health
// pickups, armour, power-ups and spheres, and the keys last. Six locked doors
// in the north wall (the repeatable blue, yellow and red door, then the blue,
// yellow and red door that stays open) each close a closet. A few monsters
// wait in a sealed pen away from the hall, in ambush, so that the pickups can
// be walked over undisturbed.
#include "tools/mkdata/mkdata.h"

#include <utility>

namespace
{
constexpr int16_t AllSkills = 0x0007;
constexpr int16_t Ambush = 0x0008;

// The things of the row by the first game's editor numbers, west of the
// strip and east of it.
constexpr int16_t WestRowThings[] = {
	2005, 2001, 82, 2002, 2003, 2004, 2006,              // chainsaw ... BFG
	2007, 2048, 2008, 2049, 2010, 2046, 2047, 17, 8,     // clip ... cell pack, backpack
};
constexpr int16_t EastRowThings[] = {
	2011, 2012, 2014,                                    // stimpack, medikit, health bonus
	2018, 2019, 2015,                                    // green and blue armour, bonus
	2022, 2023, 2024, 2025, 2045, 2026,                  // invulnerability ... area map
	2013, 83,                                            // the two spheres
	5, 6, 13, 40, 39, 38,                                // blue, yellow, red card; blue, yellow, red skull
};
// Zombie, shotgun guy, imp, demon.
constexpr int16_t PenMonsters[] = {3004, 9, 3001, 3002};

constexpr int16_t HallWidth = 2432, HallDepth = 512;
constexpr int16_t RowY = 128, RowStartX = 160, RowStep = 48;
constexpr int16_t StartX = 64;
constexpr int16_t DoorWest = 128, DoorStep = 160, DoorWidth = 64, DoorDepth = 16, ClosetDepth = 128;
// The classic locked doors: blue, yellow, red that close again, then blue,
// yellow, red that stay open.
constexpr int16_t DoorLines[] = {26, 27, 28, 32, 34, 33};
// The strip: the classic floor that takes 20 health every 32 tics, wide
// enough that walking across it always costs one hit.
constexpr int16_t StripWest = 1008, StripEast = 1360;
constexpr int16_t StripSector = 16;
constexpr int16_t EastRowStartX = StripEast + 32;
constexpr int16_t PenWest = 2688, PenSize = 256;

FMapPolygon Room(std::vector<FMapVertex> corners, int16_t ceiling)
{
	FMapPolygon polygon;
	polygon.Corners = std::move(corners);
	polygon.Sector = {0, ceiling, FloorFlatName, CeilingFlatName, 192, 0, 0};
	return polygon;
}

int16_t DoorX(size_t door)
{
	return int16_t(DoorWest + DoorStep * int(door));
}

// The hall west of the strip, its corners clockwise from the south-west,
// the north wall broken at every door so that each door's opening is an edge
// of its own.
FMapPolygon WestHall()
{
	std::vector<FMapVertex> corners = {{0, 0}, {0, HallDepth}};
	std::vector<size_t> doorEdges;
	for (size_t door = 0; door < std::size(DoorLines); ++door)
	{
		corners.push_back({DoorX(door), HallDepth});
		doorEdges.push_back(corners.size() - 1);
		corners.push_back({int16_t(DoorX(door) + DoorWidth), HallDepth});
	}
	corners.push_back({StripWest, HallDepth});
	corners.push_back({StripWest, 0});
	FMapPolygon hall = Room(std::move(corners), 128);
	hall.Edges.resize(hall.Corners.size());
	for (size_t door = 0; door < doorEdges.size(); ++door)
		hall.Edges[doorEdges[door]].Special = DoorLines[door];
	return hall;
}

void AddRow(FClassicMap &map, const int16_t *things, size_t count, int16_t west)
{
	for (size_t index = 0; index < count; ++index)
		map.Things.push_back({int16_t(west + RowStep * int(index)), RowY, 0, things[index], AllSkills});
}
}  // namespace

FClassicMap BuildItemMap()
{
	FMapPolygon strip = Room({{StripWest, 0}, {StripWest, HallDepth}, {StripEast, HallDepth}, {StripEast, 0}}, 128);
	strip.Sector.Special = StripSector;
	strip.Sector.FloorFlat = LiquidFlatNames[0];
	std::vector<FMapPolygon> rooms = {WestHall(), strip,
		Room({{StripEast, 0}, {StripEast, HallDepth}, {HallWidth, HallDepth}, {HallWidth, 0}}, 128)};
	for (size_t door = 0; door < std::size(DoorLines); ++door)
	{
		const int16_t west = DoorX(door), east = int16_t(west + DoorWidth);
		const int16_t inner = HallDepth + DoorDepth, back = int16_t(inner + ClosetDepth);
		rooms.push_back(Room({{west, HallDepth}, {west, inner}, {east, inner}, {east, HallDepth}}, 0));
		rooms.push_back(Room({{west, inner}, {west, back}, {east, back}, {east, inner}}, 128));
	}
	const int16_t penEast = PenWest + PenSize;
	rooms.push_back(Room({{PenWest, 0}, {PenWest, PenSize}, {penEast, PenSize}, {penEast, 0}}, 128));

	FClassicMap map = MapFromPolygons(rooms, WallPictureName);
	// Player 1 at the west end of the row facing east, the others behind it.
	for (int16_t player = 1; player <= 4; ++player)
		map.Things.push_back({StartX, int16_t(RowY + 48 * (player - 1)), 0, player, AllSkills});
	AddRow(map, WestRowThings, std::size(WestRowThings), RowStartX);
	AddRow(map, EastRowThings, std::size(EastRowThings), EastRowStartX);
	for (size_t index = 0; index < std::size(PenMonsters); ++index)
		map.Things.push_back({int16_t(PenWest + 64 + 128 * int(index % 2)), int16_t(64 + 128 * int(index / 2)), 90,
			PenMonsters[index], int16_t(AllSkills | Ambush)});
	return map;
}
