// MAP91, the map of sector actions and paths (extended form): a start room
// with a straight path of two interpolation points and a path follower on
// it, a side room (sector 1, tag 1) whose enter action brightens it to 200
// and whose exit action dims it back to 128, and a closed box room with a sky
// viewpoint that no sector names. Player 1 starts in the start room's west
// end facing east, towards the side room.
#include "tools/mkdata/mkdata.h"

#include <utility>

namespace
{
constexpr int16_t SectorEnterAction = 9998, SectorExitAction = 9997;
constexpr int16_t InterpolationPoint = 9070, PathFollower = 9071, SkyViewpoint = 9080;
constexpr uint8_t LightChangeToValue = 112;
constexpr uint8_t SideRoomTag = 1;
constexpr uint8_t SideRoomLight = 128, SideRoomLitLight = 200;
constexpr uint8_t PathStartTid = 10, PathEndTid = 11, FollowerTid = 20;
constexpr uint8_t PathTravelEighths = 16;
constexpr uint8_t StraightPath = 1;

FMapPolygon Room(std::vector<FMapVertex> corners, int16_t light, int16_t tag)
{
	FMapPolygon polygon;
	polygon.Corners = std::move(corners);
	polygon.Sector = {0, 128, FloorFlatName, CeilingFlatName, light, 0, tag};
	return polygon;
}

FMapThing Thing(int16_t x, int16_t y, int16_t type, uint16_t tid = 0)
{
	FMapThing thing;
	thing.X = x;
	thing.Y = y;
	thing.Type = type;
	thing.Flags = ExtendedEveryGame;
	thing.TID = tid;
	return thing;
}

FMapThing LightAction(int16_t x, int16_t type, uint8_t light)
{
	FMapThing action = Thing(x, 128, type);
	action.Special = LightChangeToValue;
	action.Args[0] = SideRoomTag;
	action.Args[1] = light;
	return action;
}
}  // namespace

FClassicMap BuildPathMap()
{
	const FMapPolygon start = Room({{0, 0}, {0, 256}, {512, 256}, {512, 0}}, 160, 0);
	const FMapPolygon side = Room({{512, 0}, {512, 256}, {768, 256}, {768, 0}}, SideRoomLight, SideRoomTag);
	const FMapPolygon box = Room({{0, 512}, {0, 640}, {128, 640}, {128, 512}}, 160, 0);
	FClassicMap map = MapFromPolygons({start, side, box}, WallPictureName);
	map.Extended = true;
	for (int16_t player = 1; player <= 4; ++player)
		map.Things.push_back(Thing(64, int16_t(64 + 32 * (player - 1)), player));

	map.Things.push_back(LightAction(640, SectorEnterAction, SideRoomLitLight));
	map.Things.push_back(LightAction(672, SectorExitAction, SideRoomLight));

	FMapThing first = Thing(128, 224, InterpolationPoint, PathStartTid);
	first.Args[1] = PathTravelEighths;
	first.Args[3] = PathEndTid;
	map.Things.push_back(first);
	map.Things.push_back(Thing(384, 224, InterpolationPoint, PathEndTid));
	FMapThing follower = Thing(128, 224, PathFollower, FollowerTid);
	follower.Args[0] = PathStartTid;
	follower.Args[2] = StraightPath;
	map.Things.push_back(follower);

	map.Things.push_back(Thing(64, 576, SkyViewpoint));
	return map;
}
