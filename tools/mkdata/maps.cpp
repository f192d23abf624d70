// The maps. MAP01 is a small level of several rooms in the classic form
// without node, blockmap or reject lumps, so the engine builds all three: a
// start room with a secret niche (its floor an animated liquid) and a window,
// a door to a courtyard under the sky, and a lift up to a raised room with
// the exit switch; a switch on the courtyard's far wall lowers the lift too. MAP02 is one
// convex room, so a single subsector holds every seg and no node is needed.
// MAP03 and MAP04 are one route each, in the classic and the extended form:
// every gate opens only when the mover before it worked.
// Corners go clockwise, which puts a room on the right of every wall, the
// side a one-sided line's front faces.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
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

// The classic sector type of a floor that hurts and ends the level.
constexpr int16_t ExitFloorSector = 11;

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

// MAP43: the player's room A with a classic teleporter line (crossed from
// A, repeatable, any tag-1 destination) as its north wall, open to room A'
// beyond it, and room B, tagged 1 and reachable only by the teleporter, with
// the destination facing east. Player 1 faces the line, the others beside.
constexpr int16_t ClassicTeleportLine = 97;
constexpr int16_t TeleportTag = 1;
constexpr int16_t TeleportDestinationThing = 14;
FClassicMap TeleportMap()
{
	auto room = [](std::vector<FMapVertex> corners, int16_t tag) {
		FMapPolygon polygon;
		polygon.Corners = std::move(corners);
		polygon.Sector = {0, 128, FloorFlatName, CeilingFlatName, 192, 0, tag};
		return polygon;
	};
	FMapPolygon start = room({{-256, -256}, {-256, -96}, {256, -96}, {256, -256}}, 0);
	start.Edges.resize(start.Corners.size());
	start.Edges[1].Special = ClassicTeleportLine;  // (-256, -96) - (256, -96), its front in A
	start.Edges[1].Tag = TeleportTag;
	FMapPolygon beyond = room({{-256, -96}, {-256, 256}, {256, 256}, {256, -96}}, 0);
	FMapPolygon away = room({{1024, -128}, {1024, 128}, {1280, 128}, {1280, -128}}, TeleportTag);
	FClassicMap map = MapFromPolygons({start, beyond, away}, WallPictureName);
	map.Things = {{0, -192, 90, 1, AllSkills}, {-64, -192, 90, 2, AllSkills}, {64, -192, 90, 3, AllSkills},
		{-128, -192, 90, 4, AllSkills}, {1088, 0, 0, TeleportDestinationThing, AllSkills}};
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

// The route maps: one straight hall from west to east, 128 wide, each piece
// a sector of its own. From the start room a door (used) leads to a corridor
// where a crossed line lowers a lift 64 above the corridor, the only way up
// to a ledge; a line crossed on the ledge raises the floor of a pit 64 deep
// to the ledge's height; beyond the pit, on the last room's east wall, a
// one-shot switch sets the last room's light. MAP03 carries the first game's
// classic line types, MAP04 the extended specials with their activation in
// the line flags and a sliding door.
constexpr int16_t RouteWidth = 128;
constexpr int16_t RouteLiftTag = 1, RoutePitTag = 2, RouteLastRoomTag = 3;
constexpr int16_t RouteLedgeHeight = 64;
constexpr int16_t RouteLight = 160;
// The first game's classic types the package translates to the specials
// the route needs: the door behind the line, the crossed lift, the crossed
// floor raised to its nearest neighbour and the light switch (the first
// game has no one-shot light switch: this one is used once).
constexpr int16_t ClassicUseDoor = 1, ClassicCrossedLift = 88, ClassicCrossedRaiseFloor = 119,
	ClassicLightSwitch = 138;
// The extended specials and their arguments: door_animated (tag, tics per
// frame, wait), plat_downwaitupstay (tag, speed, delay),
// floor_raisetonearest (tag, speed), light_changetovalue (tag, value).
constexpr uint8_t ExtendedSlidingDoor = 14, ExtendedLift = 62, ExtendedRaiseFloor = 25, ExtendedLightChange = 112;
constexpr uint8_t RouteDoorFrameTics = 3, RouteDoorWait = 150, RouteLiftSpeed = 32, RouteLiftDelay = 105,
	RouteFloorSpeed = 8, RouteLightValue = 255;
// Activation in the extended line flags: use (1) in bits 10-12; crossing
// is 0.
constexpr int16_t ExtendedUseLine = 0x0400;
struct FRoutePiece
{
	int16_t West, East;
	int16_t Floor, Ceiling;
	int16_t Tag;
};

// West to east. The lines between pieces 0|1 (the door), 2|3 (the lift's
// line), 5|6 (the pit's line) and the east wall of the last piece (the
// switch) carry the route's specials.
constexpr FRoutePiece RoutePieces[] = {
	{0, 256, 0, 128, 0},            // start room
	{256, 288, 0, 0, 0},            // door
	{288, 448, 0, 128, 0},          // corridor
	{448, 576, 0, 128, 0},          // corridor beyond the lift's line
	{576, 704, RouteLedgeHeight, 192, RouteLiftTag},  // lift
	{704, 736, RouteLedgeHeight, 192, 0},             // ledge
	{736, 960, RouteLedgeHeight, 192, 0},             // ledge beyond the pit's line
	{960, 1088, 0, 192, RoutePitTag},                 // pit
	{1088, 1344, RouteLedgeHeight, 192, RouteLastRoomTag},  // last room
};
constexpr size_t RouteDoorPiece = 0, RouteLiftLinePiece = 2, RoutePitLinePiece = 5, RouteLastPiece = 8;
// Edge 2 of a piece is its east wall (corners clockwise from the south-west).
constexpr size_t EastEdge = 2;

void SetEdge(FMapEdge &edge, bool extended, int16_t classicType, uint8_t special, int16_t flags,
	std::initializer_list<uint8_t> args, int16_t classicTag)
{
	if (!extended)
	{
		edge.Special = classicType;
		edge.Tag = classicTag;
		return;
	}
	edge.Special = special;
	edge.Flags = flags;
	std::copy(args.begin(), args.end(), edge.Args);
}

FClassicMap RouteMap(bool extended)
{
	std::vector<FMapPolygon> pieces;
	for (const FRoutePiece &piece : RoutePieces)
	{
		FMapPolygon polygon;
		polygon.Corners = {{piece.West, 0}, {piece.West, RouteWidth}, {piece.East, RouteWidth}, {piece.East, 0}};
		polygon.Sector = {piece.Floor, piece.Ceiling, FloorFlatName, CeilingFlatName, RouteLight, 0, piece.Tag};
		polygon.Edges.resize(polygon.Corners.size());
		pieces.push_back(std::move(polygon));
	}
	SetEdge(pieces[RouteDoorPiece].Edges[EastEdge], extended, ClassicUseDoor, ExtendedSlidingDoor, ExtendedUseLine,
		{0, RouteDoorFrameTics, RouteDoorWait}, 0);
	SetEdge(pieces[RouteLiftLinePiece].Edges[EastEdge], extended, ClassicCrossedLift, ExtendedLift, 0,
		{RouteLiftTag, RouteLiftSpeed, RouteLiftDelay}, RouteLiftTag);
	SetEdge(pieces[RoutePitLinePiece].Edges[EastEdge], extended, ClassicCrossedRaiseFloor, ExtendedRaiseFloor, 0,
		{RoutePitTag, RouteFloorSpeed}, RoutePitTag);
	FMapEdge &switchEdge = pieces[RouteLastPiece].Edges[EastEdge];
	SetEdge(switchEdge, extended, ClassicLightSwitch, ExtendedLightChange, ExtendedUseLine,
		{RouteLastRoomTag, RouteLightValue}, RouteLastRoomTag);
	switchEdge.Middle = SwitchPictureNames[0];

	FClassicMap map = MapFromPolygons(pieces, WallPictureName);
	map.Extended = extended;
	// Player 1 in the middle of the start room's west half, facing the door;
	// the others beside and behind it.
	const FMapThing starts[] = {{64, 64, 0, 1, AllSkills}, {64, 24, 0, 2, AllSkills}, {24, 104, 0, 3, AllSkills},
		{24, 24, 0, 4, AllSkills}};
	for (FMapThing thing : starts)
	{
		if (extended)
			thing.Flags = ExtendedEveryGame;
		map.Things.push_back(thing);
	}
	if (!extended)
		return map;
	// The sliding door shows its own picture above the start room's face.
	for (const FMapLinedef &line : map.Linedefs)
	{
		if (line.Special == ExtendedSlidingDoor)
			map.Sidedefs[size_t(line.Front)].Upper = SlidingDoorPictureName;
	}
	return map;
}

// MAP42: one room of low friction (extended sector type 79, tag 1) whose
// north wall carries a floor scroller special (223) that only carries: the
// things on the floor move half a unit a tic to the east, the flat stays.
constexpr int16_t IceSector = 79;
constexpr int16_t ConveyorTag = 1;
constexpr uint8_t ExtendedFloorScroller = 223;
// Tag, no control or acceleration, carrying only, x speed 128 + 16 (16 x
// 1/32 of a unit), y speed 128 (none).
constexpr uint8_t ConveyorArgs[5] = {ConveyorTag, 0, 1, 144, 128};
// Edge 1 of a room whose corners go clockwise from the south-west.
constexpr size_t NorthEdge = 1;

FClassicMap ConveyorMap()
{
	FRoom room;
	room.Corners = {{-256, -256}, {-256, 256}, {256, 256}, {256, -256}};
	room.Sector = {0, 128, FloorFlatName, CeilingFlatName, 160, IceSector, ConveyorTag};
	room.Starts = PlayerStarts(-128, -128, 32);
	for (FMapThing &start : room.Starts)
		start.Flags = ExtendedEveryGame;
	FClassicMap map = RoomMap(room);
	map.Extended = true;
	FMapLinedef &north = map.Linedefs[NorthEdge];
	north.Special = ExtendedFloorScroller;
	std::copy(std::begin(ConveyorArgs), std::end(ConveyorArgs), north.Args);
	return map;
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
	if (name == "MAP41")
	{
		// One room whose whole floor is the classic exit floor: it hurts
		// whoever stands on it and ends the level once health is low.
		FRoom room;
		room.Corners = {{-256, -256}, {-256, 256}, {256, 256}, {256, -256}};
		room.Sector = {0, 128, FloorFlatName, CeilingFlatName, 160, ExitFloorSector, 0};
		room.Starts = PlayerStarts(0, 0, 64);
		return RoomMap(room);
	}
	if (name == "MAP42")
		return ConveyorMap();
	if (name == "MAP03" || name == "MAP04")
		return RouteMap(name == "MAP04");
	if (name == "MAP06")
		return BuildItemMap();
	if (name == "MAP43")
		return TeleportMap();
	if (name == "MAP44")
		return BuildPolyobjectDoorMap();
	if (name == "MAP45")
		return BuildExitMap();
	if (name == "MAP46")
		return DoorMap();
	if (name == "MAP86")
		return AmbientMap();
	if (name == "MAP91")
		return BuildPathMap();
	if (name == "MAP92")
		return BuildDecalMap();
	if (name == "MAP31" || name == "MAP32")
		return BuildBenchmarkMap(name == "MAP31");
	throw std::invalid_argument("no map " + name);
}
