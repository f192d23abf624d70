// The maps: one convex room each, so a single subsector holds every seg and
// no node is needed. The room's corners go clockwise, which puts the room on
// the right of every wall, the side a one-sided line's front faces.
#include "tools/mkdata/mkdata.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace
{
constexpr int16_t BlocksEverything = 0x0001;
constexpr int16_t AllSkills = 0x0007;

struct FRoom
{
	std::vector<FMapVertex> Corners;  // clockwise
	FMapSector Sector;
	std::vector<FMapThing> Starts;
};

// The binary angle of the direction from one vertex to another.
uint16_t SegAngle(const FMapVertex &from, const FMapVertex &to)
{
	const double turns = std::atan2(double(to.Y - from.Y), double(to.X - from.X)) / (2 * std::numbers::pi);
	return uint16_t(std::lround(turns * 65536.0) & 0xFFFF);
}

FClassicMap RoomMap(const FRoom &room)
{
	FClassicMap map;
	map.Vertexes = room.Corners;
	map.Sectors.push_back(room.Sector);
	map.Things = room.Starts;
	const uint16_t count = uint16_t(room.Corners.size());
	for (uint16_t i = 0; i < count; ++i)
	{
		const uint16_t next = uint16_t((i + 1) % count);
		FMapLinedef line;
		line.Start = i;
		line.End = next;
		line.Flags = BlocksEverything;
		line.Front = i;
		map.Linedefs.push_back(line);

		FMapSidedef side;
		side.Middle = WallPictureName;
		map.Sidedefs.push_back(side);

		FMapSeg seg;
		seg.Start = i;
		seg.End = next;
		seg.Angle = SegAngle(room.Corners[i], room.Corners[next]);
		seg.Linedef = i;
		map.Segs.push_back(seg);
	}
	map.Subsectors.push_back({count, 0});
	return map;
}

// Player starts 1-4 around a point, facing north.
std::vector<FMapThing> PlayerStarts(int16_t x, int16_t y, int16_t spread)
{
	const int16_t offsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
	std::vector<FMapThing> starts;
	for (int16_t player = 1; player <= 4; ++player)
	{
		const int16_t *offset = offsets[player - 1];
		starts.push_back({int16_t(x + offset[0] * spread), int16_t(y + offset[1] * spread), 90, player, AllSkills});
	}
	return starts;
}
}  // namespace

FClassicMap BuildMap(const std::string &name)
{
	if (name == "MAP01")
	{
		// An octagon with a plain ceiling.
		FRoom room;
		room.Corners = {{-128, -320}, {-320, -128}, {-320, 128}, {-128, 320},
			{128, 320}, {320, 128}, {320, -128}, {128, -320}};
		room.Sector = {0, 128, FloorFlatName, CeilingFlatName, 192, 0, 0};
		room.Starts = PlayerStarts(0, 0, 64);
		return RoomMap(room);
	}
	if (name == "MAP02")
	{
		// A long hall open to the sky.
		FRoom room;
		room.Corners = {{-512, -192}, {-512, 192}, {512, 192}, {512, -192}};
		room.Sector = {0, 192, FloorFlatName, "F_SKY1", 255, 0, 0};
		room.Starts = PlayerStarts(-384, 0, 48);
		return RoomMap(room);
	}
	throw std::invalid_argument("no map " + name);
}
