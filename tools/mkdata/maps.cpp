// The maps. MAP01 is a small level of several rooms in the classic form
// without node, blockmap or reject lumps, so the engine builds all three: a
// start room with a secret niche (its floor an animated liquid) and a window,
// a door to a courtyard under the sky, and a lift up to a raised room with
// the exit switch; a switch on the courtyard's far wall lowers the lift too. MAP02 is one
// convex room, so a single subsector holds every seg and no node is needed.
// Corners go clockwise, which puts a room on the right of every wall, the
// side a one-sided line's front faces.
#include "tools/mkdata/mkdata.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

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

// Classic line types: a door opened by use, a lift lowered by use, the exit
// switch; sector type 9 marks a secret.
constexpr int16_t DoorLine = 1;
constexpr int16_t LiftLine = 62;
constexpr int16_t ExitSwitchLine = 11;
constexpr int16_t SecretSector = 9;
constexpr int16_t LiftTag = 1;

// MAP02's things beside the starts: a point pusher and puller, a deathmatch
// start, a thing of no class in front of player 1, one of no class on the
// hard skills only, and one outside single player.
constexpr int16_t HardSkillsOnly = 0x0004;
constexpr int16_t NotInSinglePlayer = 0x0017;
std::vector<FMapThing> SecondMapThings()
{
	return {
		{-128, -128, 0, 5001, AllSkills},
		{128, -128, 0, 5002, AllSkills},
		{0, -128, 0, 11, AllSkills},
		{-432, 128, 0, 30000, AllSkills},
		{0, 128, 0, 30001, HardSkillsOnly},
		{128, 128, 0, 30002, NotInSinglePlayer},
	};
}

// MAP46: a start room, a closed door sector and a room behind it; player 1
// faces the door's line, the other starts behind it. The map where a door's
// sounds are heard and measured.
FClassicMap DoorMap()
{
	auto room = [](std::vector<FMapVertex> corners) {
		FMapPolygon polygon;
		polygon.Corners = std::move(corners);
		polygon.Sector = {0, 128, FloorFlatName, CeilingFlatName, 192, 0, 0};
		return polygon;
	};
	FMapPolygon start = room({{-128, -128}, {-128, 128}, {48, 128}, {48, 64}, {48, -64}, {48, -128}});
	start.Edges.resize(start.Corners.size());
	start.Edges[3].Special = DoorLine;  // (48, 64) - (48, -64)
	FMapPolygon door = room({{48, -64}, {48, 64}, {80, 64}, {80, -64}});
	door.Sector.CeilingHeight = 0;
	FMapPolygon beyond = room({{80, -128}, {80, -64}, {80, 64}, {80, 128}, {256, 128}, {256, -128}});
	FClassicMap map = MapFromPolygons({start, door, beyond}, WallPictureName);
	for (int16_t player = 1; player <= 4; ++player)
		map.Things.push_back({int16_t(-32 * (player - 1)), 0, 0, player, AllSkills});
	return map;
}

// MAP86: one room, player 1 at its centre facing east and ambient sound 1
// (thing type 14001) 256 units east of it. The map where an ambient sound is
// heard on its period.
constexpr int16_t FirstAmbientSoundThing = 14001;
FClassicMap AmbientMap()
{
	FRoom room;
	room.Corners = {{-512, -384}, {-512, 384}, {512, 384}, {512, -384}};
	room.Sector = {0, 128, FloorFlatName, CeilingFlatName, 192, 0, 0};
	room.Starts = {{0, 0, 0, 1, AllSkills}, {256, 0, 0, FirstAmbientSoundThing, AllSkills}};
	return RoomMap(room);
}

FClassicMap FirstMap()
{
	auto room = [](std::vector<FMapVertex> corners, int16_t floor, int16_t ceiling, const char *ceilingFlat,
	               int16_t light) {
		FMapPolygon polygon;
		polygon.Corners = std::move(corners);
		polygon.Sector = {floor, ceiling, FloorFlatName, ceilingFlat, light, 0, 0};
		return polygon;
	};
	FMapPolygon start = room({{0, 0}, {0, 512}, {128, 512}, {256, 512}, {512, 512}, {512, 320}, {512, 192},
		{512, 128}, {512, 64}, {512, 0}}, 0, 128, CeilingFlatName, 192);
	start.Edges.resize(start.Corners.size());
	start.Edges[5].Special = DoorLine;       // (512, 320) - (512, 192)
	start.Edges[7].Middle = WallPictureName; // the window's grate
	FMapPolygon niche = room({{128, 512}, {128, 576}, {256, 576}, {256, 512}}, 0, 128, CeilingFlatName, 160);
	niche.Sector.Special = SecretSector;
	// Straight ahead of the starts: its floor of animated liquid is in the
	// first view.
	niche.Sector.FloorFlat = LiquidFlatNames[0];
	FMapPolygon window = room({{512, 64}, {512, 128}, {544, 128}, {544, 64}}, 48, 96, CeilingFlatName, 192);
	FMapPolygon yard = room({{544, 0}, {544, 64}, {544, 128}, {544, 192}, {544, 320}, {544, 512}, {736, 512},
		{864, 512}, {1056, 512}, {1056, 320}, {1056, 192}, {1056, 0}}, 0, 256, "F_SKY1", 255);
	yard.Edges.resize(yard.Corners.size());
	yard.Edges[3].Special = DoorLine;  // (544, 192) - (544, 320)
	yard.Edges[6].Special = LiftLine;  // (736, 512) - (864, 512)
	yard.Edges[6].Tag = LiftTag;
	// A switch on the east wall that lowers the same lift.
	yard.Edges[9].Special = LiftLine;  // (1056, 320) - (1056, 192)
	yard.Edges[9].Tag = LiftTag;
	yard.Edges[9].Middle = SwitchPictureNames[0];
	FMapPolygon door = room({{512, 192}, {512, 320}, {544, 320}, {544, 192}}, 0, 0, CeilingFlatName, 160);
	FMapPolygon lift = room({{736, 512}, {736, 576}, {864, 576}, {864, 512}}, 64, 192, CeilingFlatName, 192);
	lift.Sector.Tag = LiftTag;
	FMapPolygon upper = room({{672, 576}, {672, 832}, {928, 832}, {928, 576}, {864, 576}, {736, 576}}, 64, 192,
		CeilingFlatName, 192);
	upper.Edges.resize(upper.Corners.size());
	upper.Edges[1].Special = ExitSwitchLine;  // (672, 832) - (928, 832)

	FClassicMap map = MapFromPolygons({start, niche, window, yard, door, lift, upper}, WallPictureName);
	map.Things = PlayerStarts(256, 256, 64);
	return map;
}
}  // namespace

FClassicMap BuildMap(const std::string &name)
{
	if (name == "MAP01")
		return FirstMap();
	if (name == "MAP02")
	{
		// A long hall open to the sky.
		FRoom room;
		room.Corners = {{-512, -192}, {-512, 192}, {512, 192}, {512, -192}};
		room.Sector = {0, 192, FloorFlatName, "F_SKY1", 255, 0, 0};
		room.Starts = PlayerStarts(-384, 0, 48);
		FClassicMap map = RoomMap(room);
		for (const FMapThing &thing : SecondMapThings())
			map.Things.push_back(thing);
		return map;
	}
	if (name == "MAP46")
		return DoorMap();
	if (name == "MAP86")
		return AmbientMap();
	if (name == "MAP31" || name == "MAP32")
		return BuildBenchmarkMap(name == "MAP31");
	throw std::invalid_argument("no map " + name);
}
