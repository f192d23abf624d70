// MAP06, the map of the first game's pickups and locked doors: one long hall
// with every pickup, key and weapon of the package in one row along its
// south half, in the order the player meets them walking east from the start
// (weapons, ammunition, health, armour, power-ups, then the keys last), and
// six locked doors in its north wall (the repeatable blue, yellow and red
// door, then the blue, yellow and red door that stays open), each before a
// closet. A few monsters wait in a sealed pen away from the hall, in ambush,
// so that the pickups can be walked over undisturbed.
#include "tools/mkdata/mkdata.h"

#include <utility>

namespace
{
constexpr int16_t AllSkills = 0x0007;
constexpr int16_t Ambush = 0x0008;

// The things of the row by the first game's editor numbers.
constexpr int16_t RowThings[] = {
	2005, 2001, 82, 2002, 2003, 2004, 2006,              // chainsaw ... BFG
	2007, 2048, 2008, 2049, 2010, 2046, 2047, 17, 8,     // clip ... cell pack, backpack
	2011, 2012, 2014, 2013, 83,                          // stimpack, medikit, bonus, the two spheres
	2018, 2019, 2015,                                    // green and blue armour, bonus
	2022, 2023, 2024, 2025, 2045, 2026,                  // invulnerability ... area map
	5, 6, 13, 40, 39, 38,                                // blue, yellow, red card; blue, yellow, red skull
};
// Zombie, shotgun guy, imp, demon.
constexpr int16_t PenMonsters[] = {3004, 9, 3001, 3002};

constexpr int16_t HallWidth = 2048, HallDepth = 512;
constexpr int16_t RowY = 128, RowStartX = 160, RowStep = 48;
constexpr int16_t StartX = 64;
constexpr int16_t DoorWest = 128, DoorStep = 160, DoorWidth = 64, DoorDepth = 16, ClosetDepth = 128;
// The classic locked doors: blue, yellow, red that close again, then blue,
// yellow, red that stay open.
constexpr int16_t DoorLines[] = {26, 27, 28, 32, 34, 33};
constexpr int16_t PenWest = 2304, PenSize = 256;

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

// The hall's corners clockwise from the south-west, the north wall broken
// at every door so that each door's opening is an edge of its own.
FMapPolygon Hall()
{
	std::vector<FMapVertex> corners = {{0, 0}, {0, HallDepth}};
	std::vector<size_t> doorEdges;
	for (size_t door = 0; door < std::size(DoorLines); ++door)
	{
		corners.push_back({DoorX(door), HallDepth});
		doorEdges.push_back(corners.size() - 1);
		corners.push_back({int16_t(DoorX(door) + DoorWidth), HallDepth});
	}
	corners.push_back({HallWidth, HallDepth});
	corners.push_back({HallWidth, 0});
	FMapPolygon hall = Room(std::move(corners), 128);
	hall.Edges.resize(hall.Corners.size());
	for (size_t door = 0; door < doorEdges.size(); ++door)
		hall.Edges[doorEdges[door]].Special = DoorLines[door];
	return hall;
}
}  // namespace

FClassicMap BuildItemMap()
{
	std::vector<FMapPolygon> rooms = {Hall()};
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
	for (size_t index = 0; index < std::size(RowThings); ++index)
		map.Things.push_back({int16_t(RowStartX + RowStep * int(index)), RowY, 0, RowThings[index], AllSkills});
	for (size_t index = 0; index < std::size(PenMonsters); ++index)
		map.Things.push_back({int16_t(PenWest + 64 + 128 * int(index % 2)), int16_t(64 + 128 * int(index / 2)), 90,
			PenMonsters[index], int16_t(AllSkills | Ambush)});
	return map;
}
