// The rooms of the scroller, pusher and level-special tests.
#include "tests/play/world/scroll_rooms.h"

#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/farchive.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "tests/core/error_support.h"

// Builds the level that the scroller, pusher and level-special tests share. ScrollRoomsMap lays
// the rooms out as polygons and turns them into an extended map; FScrollLevel sets up such a map
// and hands the two marker classes to the fixture, so that tests can spawn them as sources for
// point pushers. The other helpers spawn a thing the wind moves, look up a line's index and list
// the thinkers of a stat.
DEFINE_OBJECT_CLASS(ATestPushMarker)
DEFINE_OBJECT_CLASS(ATestPullMarker)

namespace
{
void MarkerDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOBLOCKMAP));
}

constexpr int16_t LineIdentify = 121;

// Edges[i] runs from Corners[i] to the next corner, so the edges are sized to match the corners
// before a caller sets a special on one.
FMapPolygon Room(std::vector<FMapVertex> corners, int16_t floor, int16_t special, int16_t tag)
{
	FMapPolygon room;
	room.Corners = std::move(corners);
	room.Sector = {floor, 128, "FLAT", "FLAT", 160, special, tag};
	room.Edges.resize(room.Corners.size());
	return room;
}
}  // namespace

FActorClassInfo TestPushMarkerInfo = TestClassInfo(ATestPushMarker::StaticClass, MarkerDefaults);
FActorClassInfo TestPullMarkerInfo = TestClassInfo(ATestPullMarker::StaticClass, MarkerDefaults);

FMapFixture ScrollRoomsMap(int16_t roomSpecial, int16_t lineSpecial, std::vector<uint8_t> args)
{
	// The extra corner at (256,128) splits the east wall: the lower half borders the control room
	// and the upper half stays one-sided.
	FMapPolygon room = Room({{0, 0}, {0, 256}, {256, 256}, {256, 128}, {256, 0}}, 0, roomSpecial, RoomTag);
	room.Edges[2].Special = lineSpecial;  // (256,256)-(256,128)
	for (size_t i = 0; i < args.size() && i < 5; ++i)
		room.Edges[2].Args[i] = args[i];
	FMapPolygon pillar;
	pillar.Corners = {{140, 20}, {150, 20}, {150, 60}, {140, 60}};
	pillar.SectorOf = ScrollRoom;
	FMapPolygon control = Room({{256, 0}, {256, 128}, {384, 128}, {384, 0}}, 0, 0, ControlTag);
	FMapPolygon water = Room({{384, 0}, {384, 128}, {512, 128}, {512, 0}}, 64, 0, 0);
	// Extended lines take an id from the identifying special.
	water.Edges[2].Special = LineIdentify;  // the east wall, (512,128)-(512,0)
	water.Edges[2].Args[0] = TargetId;
	FMapPolygon pool = Room({{0, 256}, {0, 512}, {256, 512}, {256, 256}}, 0, 0x1000, PoolTag);
	pool.Edges[1].Special = LineIdentify;  // the north wall, (0,512)-(256,512)
	pool.Edges[1].Args[0] = TargetId;
	// The order fixes the sector numbers: the pillar shares the room's sector 0, so control, water
	// and pool come out as 1, 2 and 3.
	std::vector<FMapPolygon> rooms = {room, pillar, control, water, pool};
	FMapFixture fixture{"scroll rooms", rooms, MapFromPolygons(rooms, "WALL")};
	fixture.Map.Extended = true;
	return fixture;
}

FScrollLevel::FScrollLevel(const FMapFixture &map) : FMoverLevel(map)
{
	UseClass(TestPushMarkerInfo);
	UseClass(TestPullMarkerInfo);
	// The carry amounts go with the level state the fixture puts back.
	State.OnExit([] {
		delete[] LevelState.SectorScrolls;
		LevelState.SectorScrolls = nullptr;
	});
}

AActor *FScrollLevel::SpawnWindy(double x, double y, fixed_t z)
{
	AActor *thing = Spawn<ALevelWalker>(x, y, z);
	thing->flagword2 |= AActor::MF2_WINDTHRUST;
	return thing;
}

int32_t FScrollLevel::LineIndex(int x1, int y1, int x2, int y2)
{
	// LineBetween returns a reference into Level.Lines, so the pointer difference is the index.
	return int32_t(&LineBetween(x1, y1, x2, y2) - Level.Lines.begin());
}

std::vector<std::string> ThinkerClasses(int statnum)
{
	std::vector<std::string> names;
	FThinkerWalker walker(&DThinker::StaticClass, statnum);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
		names.push_back(thinker->FetchClass()->TypeName.GetText());
	return names;
}
