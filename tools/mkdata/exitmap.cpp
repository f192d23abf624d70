// MAP45, in the classic form: the player's room A and room A' beyond it,
// the line between them the first game's walk-over exit (crossed from A).
// Player 1 stands in A facing the line, the other starts beside; a
// deathmatch start stands on player 1's spot, so a deathmatch begins there
// too. Walking north leaves the level; a deathmatch forbidding exits kills
// whoever tries.
#include "tools/mkdata/mkdata.h"

#include <utility>
#include <vector>

namespace
{
constexpr int16_t EverySkill = 0x0007;
constexpr int16_t ClassicWalkOverExit = 52;
constexpr int16_t DeathmatchStartThing = 11;
constexpr int16_t FacingNorth = 90;
constexpr int16_t RoomLight = 192;
constexpr int16_t StartY = -192;

FMapPolygon Room(std::vector<FMapVertex> corners)
{
	FMapPolygon room;
	room.Corners = std::move(corners);
	room.Sector = {0, 128, FloorFlatName, CeilingFlatName, RoomLight, 0, 0};
	return room;
}
}  // namespace

FClassicMap BuildExitMap()
{
	FMapPolygon start = Room({{-256, -256}, {-256, -128}, {256, -128}, {256, -256}});
	start.Edges.resize(start.Corners.size());
	start.Edges[1].Special = ClassicWalkOverExit;  // (-256, -128) - (256, -128), its front in A
	FMapPolygon beyond = Room({{-256, -128}, {-256, 256}, {256, 256}, {256, -128}});
	FClassicMap map = MapFromPolygons({start, beyond}, WallPictureName);
	map.Things = {{0, StartY, FacingNorth, 1, EverySkill}, {-64, StartY, FacingNorth, 2, EverySkill},
		{64, StartY, FacingNorth, 3, EverySkill}, {-128, StartY, FacingNorth, 4, EverySkill},
		{0, StartY, FacingNorth, DeathmatchStartThing, EverySkill}};
	return map;
}
