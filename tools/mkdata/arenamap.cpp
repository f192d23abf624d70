// MAP94, the deathmatch arena (extended form): one square room 1024 units
// across, centred on the origin, with four square pillars of 64 units half
// way to its corners to hide behind. The four deathmatch starts and player
// starts 1-4 stand near the walls facing the middle; a shotgun, a chaingun,
// their ammunition and a medikit lie between the pillars.
#include "tools/mkdata/mkdata.h"

#include <algorithm>

namespace
{
constexpr int16_t ArenaHalf = 512;
constexpr int16_t PillarOffset = 256;
constexpr int16_t PillarHalf = 32;
constexpr int16_t StartOffset = 416;
constexpr int16_t DeathmatchStart = 11;
constexpr int16_t ShotgunThing = 2001, ChaingunThing = 2002, ClipThing = 2007, ShellsThing = 2008, MedikitThing = 2012;

// Clockwise, the room on the right of every edge.
std::vector<FMapVertex> Square(int16_t cx, int16_t cy, int16_t half)
{
	return {{int16_t(cx - half), int16_t(cy - half)}, {int16_t(cx - half), int16_t(cy + half)},
		{int16_t(cx + half), int16_t(cy + half)}, {int16_t(cx + half), int16_t(cy - half)}};
}
}  // namespace

FClassicMap BuildArenaMap()
{
	std::vector<FMapPolygon> rooms(1);
	rooms[0].Corners = Square(0, 0, ArenaHalf);
	rooms[0].Sector = {0, 160, FloorFlatName, CeilingFlatName, 192, 0, 0};
	for (int16_t sx : {int16_t(-1), int16_t(1)})
		for (int16_t sy : {int16_t(-1), int16_t(1)})
		{
			FMapPolygon hole;
			hole.Corners = Square(int16_t(sx * PillarOffset), int16_t(sy * PillarOffset), PillarHalf);
			std::reverse(hole.Corners.begin(), hole.Corners.end());
			hole.SectorOf = 0;
			rooms.push_back(hole);
		}
	FClassicMap map = MapFromPolygons(rooms, WallPictureName);
	map.Extended = true;
	// West, north, east, south, each facing the middle.
	const struct
	{
		int16_t x, y, angle;
	} starts[] = {{-StartOffset, 0, 0}, {0, StartOffset, 270}, {StartOffset, 0, 180}, {0, -StartOffset, 90}};
	for (int16_t i = 0; i < 4; ++i)
	{
		map.Things.push_back(ExtendedThing(starts[i].x, starts[i].y, starts[i].angle, int16_t(i + 1)));
		map.Things.push_back(ExtendedThing(int16_t(starts[i].x / 2), int16_t(starts[i].y / 2), starts[i].angle,
			DeathmatchStart));
	}
	map.Things.push_back(ExtendedThing(-128, 128, 0, ShotgunThing));
	map.Things.push_back(ExtendedThing(-160, 128, 0, ShellsThing));
	map.Things.push_back(ExtendedThing(128, -128, 0, ChaingunThing));
	map.Things.push_back(ExtendedThing(160, -128, 0, ClipThing));
	map.Things.push_back(ExtendedThing(0, 0, 0, MedikitThing));
	return map;
}
