// The rooms of the scroller, pusher and level-special tests: an extended
// map whose lines carry arguments, a pusher marker class, things that feel
// the wind, and a writer and reader of one thinker.
#pragma once

#include <string>
#include <vector>

#include "play/world/a_pointpusher.h"
#include "tests/core/archive_support.h"
#include "tests/play/world/mover_rooms.h"

class DThinker;

// Scroll map, extended, floors 0 and ceilings 128:
//   room (0,0)-(256,256), tag RoomTag, the push flag set; a pillar
//     (140,20)-(150,60) stands in it;
//   control (256,0)-(384,128), tag ControlTag, east of the room;
//   water (384,0)-(512,128), floor 64, the pool's height transfer;
//   pool (0,256)-(256,512), tag PoolTag, the push flag set.
// special and args go on the room's wall (256,256)-(256,128), 128 long and
// one-sided;
// the pool's north wall (0,512)-(256,512) and the water's east wall
// (512,128)-(512,0) have id TargetId.
FMapFixture ScrollRoomsMap(int16_t roomSpecial = 0x1000, int16_t lineSpecial = 0,
                           std::vector<uint8_t> args = {});
constexpr int ScrollRoom = 0, ScrollControl = 1, ScrollWater = 2, ScrollPool = 3;
constexpr int RoomTag = 1, ControlTag = 2, PoolTag = 3, TargetId = 9;

// A point pusher and a point puller marker with defaults the fixture can
// build.
class ATestPushMarker : public APointPusher
{
	DECLARE_OBJECT_CLASS(ATestPushMarker, APointPusher)
};
class ATestPullMarker : public APointPuller
{
	DECLARE_OBJECT_CLASS(ATestPullMarker, APointPuller)
};
extern FActorClassInfo TestPushMarkerInfo, TestPullMarkerInfo;

// A level of the scroll map with the markers' classes.
class FScrollLevel : public FMoverLevel
{
public:
	explicit FScrollLevel(const FMapFixture &map);
	// A walker that feels the wind (WINDTHRUST), at rest.
	AActor *SpawnWindy(double x, double y, fixed_t z = FloorSpawnZ);
	// The line from (x1, y1) to (x2, y2).
	static int32_t LineIndex(int x1, int y1, int x2, int y2);
};

// The class names of the thinkers of the stat, in list order.
std::vector<std::string> ThinkerClasses(int statnum);
