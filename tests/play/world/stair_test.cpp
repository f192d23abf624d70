// Stairs: the steps each way of finding the next one gives, their heights,
// speeds, timing, crush and resets; the locks that keep a second stair off a
// running one; the scan order of the compatibility flag; a ring of sectors
// that the walk would go round for ever; and a waiting step in a savegame.
#include "play/world/p_stairs.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "game/d_gameflags.h"
#include "maps/p_level.h"
#include "play/world/p_floors.h"
#include "tests/core/archive_support.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr int StairTag = 3, OtherTag = 4;
constexpr uint32_t CompatStairsBit = 0x2;
constexpr int FlatTexture = 20;

FMapPolygon Room(std::vector<FMapVertex> corners, int16_t floor, int16_t tag)
{
	FMapPolygon room;
	room.Corners = std::move(corners);
	room.Sector = {floor, 256, "FLAT", "FLAT", 160, 0, tag};
	return room;
}

FMapPolygon Box(int16_t left, int16_t right, int16_t tag)
{
	return Room({{left, 0}, {left, 128}, {right, 128}, {right, 0}}, 0, tag);
}

// Six rooms in a row west to east, each listed before the next, so that every
// line between two faces east from the western room. The first carries the
// stair tag, the third the other tag.
FMapFixture RowMap()
{
	std::vector<FMapPolygon> rooms;
	for (int i = 0; i < 6; ++i)
		rooms.push_back(Box(int16_t(64 * i), int16_t(64 * i + 64), i == 0 ? StairTag : i == 2 ? OtherTag : 0));
	return {"stair row", rooms, MapFromPolygons(rooms, "WALL")};
}

class FRowLevel : public FMoverLevel
{
public:
	FRowLevel() : FMoverLevel(RowMap())
	{
		for (int i = 0; i < 6; ++i)
			Sector(i).FloorTexture = FlatTexture;
	}
	// Specials 26 and 27 by turns from the first room.
	void AlternateSpecials()
	{
		for (int i = 0; i < 6; ++i)
			Sector(i).Special = uint16_t(i % 2 == 0 ? StairSpecialA : StairSpecialB);
	}
};

DFloor *FloorOf(FSector &sector)
{
	return static_cast<DFloor *>(sector.FloorMover);
}

double DestinationOf(FSector &sector)
{
	const DFloor *floor = FloorOf(sector);
	if (floor == nullptr)
		return -1000;
	FSectorPlane plane = sector.FloorPlane;
	plane.D = floor->destDist;
	return plane.HeightAt(0, 0) / 65536.0;
}

// The destinations of the sectors' steps, "-" for a sector without one.
std::string Destinations(FMoverLevel &level, int count)
{
	std::string text;
	for (int i = 0; i < count; ++i)
	{
		const double dest = DestinationOf(level.Sector(i));
		text += (i == 0 ? "" : " ") + (dest == -1000 ? std::string("-") : std::to_string(int(dest)));
	}
	return text;
}

std::string Floors(FMoverLevel &level, int count)
{
	std::string text;
	for (int i = 0; i < count; ++i)
		text += (i == 0 ? "" : " ") + std::to_string(int(FloorAt(level.Sector(i))));
	return text;
}

std::string Locks(FMoverLevel &level, int count)
{
	std::string text;
	for (int i = 0; i < count; ++i)
		text += (i == 0 ? "" : " ") + std::to_string(int(level.Sector(i).StairLock));
	return text;
}

bool Stairs(int32_t tag, double stepHeight, double speed, EStairMode mode, int32_t delay = 0, int32_t reset = 0,
	EStairDirection direction = STAIRS_Up, bool ignoreTexture = false, FLine *line = nullptr)
{
	return EV_StartStairs(tag, direction, line, Units(stepHeight), Units(speed), delay, reset, ignoreTexture, mode);
}

void RunTics(int tics)
{
	for (int tic = 0; tic < tics; ++tic)
		RunTic();
}
}  // namespace

// Step 8 at 1.0: 8 tics of movement, then the delay; the first step is
// silent and unlocked, the others locked and linked in order.
TEST(StairsByLines, StepsRiseAStepEachMovingAndPausingInTurn)
{
	FRowLevel level;
	FSequenceRecordingScope sounds;
	ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_ByLines, 35));
	EXPECT_EQ(Destinations(level, 6), "8 16 24 32 40 48");
	EXPECT_EQ(Locks(level, 6), "0 -2 -2 -2 -2 -2");
	std::vector<const FSector *> sounded;
	for (const FSequenceCall &call : SequenceRecorder.Calls)
		sounded.push_back(call.Sector);
	std::vector<const FSector *> steps;
	for (int i = 1; i < 6; ++i)
	{
		steps.push_back(&level.Sector(i));
		EXPECT_EQ(level.Sector(i).PrevStairSector, i - 1) << i;
		EXPECT_EQ(level.Sector(i - 1).NextStairSector, i) << i;
	}
	EXPECT_EQ(sounded, steps);
	EXPECT_EQ(level.Sector(0).PrevStairSector, -1);
	EXPECT_EQ(level.Sector(5).NextStairSector, -1);
	EXPECT_EQ(FloorOf(level.Sector(2))->ticsPerStep, 8);
	EXPECT_EQ(FloorOf(level.Sector(2))->type, FLOOR_BuildStair);

	const std::string course = RunAndDescribe(level.Sector(2), false, 400, [](DSectorEffect *mover) {
		return std::string(static_cast<DFloor *>(mover)->pauseLeft != 0 ? "paused" : "moving");
	});
	EXPECT_EQ(course, "moving x8, paused x35, moving x8, paused x35, moving x8, done");
	EXPECT_EQ(FloorAt(level.Sector(2)), 24);
	RunTics(400);
	EXPECT_EQ(Floors(level, 6), "8 16 24 32 40 48");
	EXPECT_EQ(Locks(level, 6), "0 0 0 0 0 0");
}

// Ticks per step: step height x 65536 / speed, shifted down; a speed too
// small for the quotient gives the largest count. Crush only in mode 0 at
// exactly 4.0.
TEST(StairStarts, TicsPerStepAndCrushFollowHeightSpeedAndMode)
{
	struct Case
	{
		fixed_t StepHeight, Speed;
		EStairMode Mode;
		int32_t TicsPerStep, Crush;
	} const cases[] = {
		{Units(8), Units(1), STAIRS_ByLines, 8, -1},
		{Units(8), Units(3), STAIRS_ByLines, 2, -1},
		{Units(8), Units(4), STAIRS_ByLines, 2, StairCrush},
		{Units(8), Units(4) + 1, STAIRS_ByLines, 1, -1},
		{Units(8), Units(4), STAIRS_AlternateSpecials, 2, -1},
		{Units(8), Units(4), STAIRS_SyncSpecials, 2, -1},
		{Units(8), -Units(1), STAIRS_ByLines, -8, -1},
		{Units(8), 16, STAIRS_ByLines, StairTicsPerStepMax, -1},
		{Units(8), -16, STAIRS_ByLines, -StairTicsPerStepMax - 1, -1},
		{Units(8), 17, STAIRS_ByLines, 30840, -1},
		{0, Units(1), STAIRS_ByLines, 0, -1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.StepHeight << " at " << c.Speed << " mode " << c.Mode);
		FRowLevel level;
		level.AlternateSpecials();
		ASSERT_TRUE(EV_StartStairs(StairTag, STAIRS_Up, nullptr, c.StepHeight, c.Speed, 0, 0, false, c.Mode));
		for (int i : {0, 1})
		{
			ASSERT_NE(FloorOf(level.Sector(i)), nullptr) << i;
			EXPECT_EQ(FloorOf(level.Sector(i))->ticsPerStep, c.TicsPerStep);
			EXPECT_EQ(FloorOf(level.Sector(i))->stepLeft, c.TicsPerStep);
			EXPECT_EQ(FloorOf(level.Sector(i))->crush, c.Crush);
		}
	}
	FRowLevel level;
	EXPECT_FALSE(Stairs(StairTag, 8, 0, STAIRS_ByLines));
	EXPECT_FALSE(EV_StartStairs(StairTag, STAIRS_Up, nullptr, Units(8), Units(1), 0, 0, false, EStairMode(3)));
	EXPECT_EQ(level.Sector(0).FloorMover, nullptr);
}

// Down builds each step a step height lower; tag 0 starts behind the line,
// once; another texture ends the stair unless textures are ignored.
TEST(StairsByLines, DirectionLineAndTextureShapeTheStair)
{
	struct Case
	{
		const char *Why;
		EStairDirection Direction;
		bool ManualFromFirstLine;
		int OtherTextureAt;  // -1 none
		bool IgnoreTexture;
		const char *Want;
	} const cases[] = {
		{"down", STAIRS_Down, false, -1, false, "-8 -16 -24 -32 -40 -48"},
		{"any value but up builds down", EStairDirection(5), false, -1, false, "-8 -16 -24 -32 -40 -48"},
		{"behind the line", STAIRS_Up, true, -1, false, "- 8 16 24 32 40"},
		{"another texture ends it", STAIRS_Up, false, 3, false, "8 16 24 - - -"},
		{"textures ignored", STAIRS_Up, false, 3, true, "8 16 24 32 40 48"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FRowLevel level;
		if (c.OtherTextureAt >= 0)
			level.Sector(c.OtherTextureAt).FloorTexture = FlatTexture + 1;
		FLine *line = c.ManualFromFirstLine ? &FLevelFixture::LineBetween(64, 0, 64, 128) : nullptr;
		ASSERT_TRUE(Stairs(c.ManualFromFirstLine ? 0 : StairTag, 8, 1, STAIRS_ByLines, 0, 0, c.Direction,
			c.IgnoreTexture, line));
		EXPECT_EQ(Destinations(level, 6), c.Want);
		if (c.ManualFromFirstLine)
		{
			EXPECT_FALSE(Stairs(0, 8, 1, STAIRS_ByLines, 0, 0, STAIRS_Up, false, line));
		}
	}
	FRowLevel level;
	EXPECT_FALSE(Stairs(0, 8, 1, STAIRS_ByLines));
	EXPECT_FALSE(Stairs(0, 8, 1, STAIRS_ByLines, 0, 0, STAIRS_Up, false, &FLevelFixture::LineBetween(0, 0, 0, 128)));
}

namespace
{
// A start room whose east side leads to a north and a south room (in that
// line order), both leading to an east room.
enum
{
	ForkStart = 0,
	ForkNorth = 1,
	ForkSouth = 2,
	ForkEast = 3,
};

FMapFixture ForkMap()
{
	std::vector<FMapPolygon> rooms = {
		Room({{0, 0}, {0, 128}, {64, 128}, {64, 64}, {64, 0}}, 0, StairTag),
		Room({{64, 64}, {64, 128}, {128, 128}, {128, 64}}, 0, OtherTag),
		Room({{64, 0}, {64, 64}, {128, 64}, {128, 0}}, 0, 0),
		Room({{128, 0}, {128, 64}, {128, 128}, {192, 128}, {192, 0}}, 0, 0),
	};
	return {"stair fork", rooms, MapFromPolygons(rooms, "WALL")};
}
}  // namespace

// A neighbour of the right texture that is busy still counts its step
// height: the next step is two step heights above the one before.
TEST(StairsByLines, ABusyNeighbourIsPassedOverButAddsItsStep)
{
	for (bool northBusy : {false, true})
	{
		SCOPED_TRACE(northBusy);
		FMoverLevel level(ForkMap());
		if (northBusy)
		{
			ASSERT_TRUE(EV_StartFloor(FLOOR_RaiseByValue, nullptr, OtherTag, Units(1), Units(64), -1, 0));
		}
		ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_ByLines));
		EXPECT_EQ(Destinations(level, 4), northBusy ? "8 64 24 32" : "8 16 - 24");
	}
}

// Mode 1 looks for 27 from 26 and for 26 from 27, never back where it came
// from; the first step may go either way.
TEST(StairsBySpecials, StepsAlternateAndNeverTurnBack)
{
	struct Case
	{
		int Tag;
		const char *Want;
	} const cases[] = {
		{StairTag, "8 16 24 32 40 48"},
		{OtherTag, "24 16 8 - - -"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Tag);
		FRowLevel level;
		level.AlternateSpecials();
		ASSERT_TRUE(Stairs(c.Tag, 8, 1, STAIRS_AlternateSpecials));
		EXPECT_EQ(Destinations(level, 6), c.Want);
	}
}

// Mode 2: each step's speed is the given one times its way in step sizes,
// so that all arrive together; a step that starts beyond its destination
// still moves towards it, and a step height of 0 keeps the given speed.
TEST(StairsBySpecials, SynchronisedStepsAllArriveTogether)
{
	struct Case
	{
		const char *Why;
		double StepHeight;
		int16_t Floors[5];
		double Speeds[5];
	} const cases[] = {
		{"level floors", 8, {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}},
		{"40 below, 40 above, at, 8 below", 8, {0, -24, 64, 32, 32}, {1, 5, 5, 0, 1}},
		{"step height 0", 0, {0, -24, 64, 32, 32}, {1, 1, 1, 1, 1}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FRowLevel level;
		level.AlternateSpecials();
		for (int i = 0; i < 5; ++i)
			level.Sector(i).FloorPlane.D = -Units(c.Floors[i]);
		ASSERT_TRUE(Stairs(StairTag, c.StepHeight, 1, STAIRS_SyncSpecials));
		for (int i = 0; i < 5; ++i)
			EXPECT_EQ(FloorOf(level.Sector(i))->speed, Units(c.Speeds[i])) << i;
	}
	{
		// 30002 step sizes to go at 64 units a tic saturates.
		FRowLevel level;
		level.AlternateSpecials();
		level.Sector(1).FloorPlane.D = Units(30000);
		ASSERT_TRUE(Stairs(StairTag, 1, 64, STAIRS_SyncSpecials));
		EXPECT_EQ(FloorOf(level.Sector(1))->speed, INT32_MAX);
	}
	FRowLevel level;
	level.AlternateSpecials();
	ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_SyncSpecials));
	RunTics(7);
	EXPECT_EQ(Floors(level, 6), "7 14 21 28 35 42");
	RunTic();
	EXPECT_EQ(Floors(level, 6), "8 16 24 32 40 48");
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(level.Sector(i).FloorMover, nullptr) << i;
}

// Reset 0 leaves the steps where they arrived; reset 105 sends each back to
// its start three seconds after it started, and the locks go only then.
TEST(StairResets, StepsStayOrGoBackAfterTheReset)
{
	for (int32_t reset : {0, 105})
	{
		SCOPED_TRACE(reset);
		FRowLevel level;
		ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_ByLines, 0, reset));
		RunTics(104);
		EXPECT_EQ(Floors(level, 6), "8 16 24 32 40 48");
		EXPECT_EQ(Locks(level, 6), reset == 0 ? "0 0 0 0 0 0" : "0 -2 -2 -2 -2 -2");
		EXPECT_EQ(level.Sector(5).FloorMover == nullptr, reset == 0);
		RunTics(8);
		EXPECT_EQ(Floors(level, 6), reset == 0 ? "8 16 24 32 40 48" : "0 8 16 24 32 40");
		RunTics(40);
		EXPECT_EQ(Floors(level, 6), reset == 0 ? "8 16 24 32 40 48" : "0 0 0 0 0 0");
		EXPECT_EQ(Locks(level, 6), "0 0 0 0 0 0");
		EXPECT_EQ(level.Sector(5).FloorMover, nullptr);
	}
}

// A finished step keeps its lock while later steps run, so a second stair
// stops there; once the last step is done the same sectors build again.
TEST(StairLocks, ASecondStairSkipsLockedStepsUntilTheLastStepIsDone)
{
	FRowLevel level;
	ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_ByLines));
	RunTics(20);
	EXPECT_EQ(Locks(level, 6), "0 -1 -2 -2 -2 -2");
	ASSERT_EQ(level.Sector(0).FloorMover, nullptr);
	ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_ByLines));
	EXPECT_EQ(Destinations(level, 6), "16 - 24 32 40 48");
	EXPECT_EQ(level.Sector(1).FloorMover, nullptr);
	EXPECT_FALSE(Stairs(OtherTag, 8, 1, STAIRS_ByLines));
	RunTics(40);
	EXPECT_EQ(Locks(level, 6), "0 0 0 0 0 0");
	ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_ByLines));
	EXPECT_EQ(Destinations(level, 6), "24 32 40 48 56 64");
}

namespace
{
// Three rooms west to east listed west, east, middle: the middle room is
// behind the west room's line but in front of no line, so a stair from the
// west room ends in the middle, the last index of the level.
FMapFixture OutOfOrderMap()
{
	std::vector<FMapPolygon> rooms = {Box(0, 64, StairTag), Box(128, 192, StairTag), Box(64, 128, 0)};
	return {"stair rooms out of order", rooms, MapFromPolygons(rooms, "WALL")};
}
}  // namespace

// The tag goes on after the start sector, or, with compat_stairs, in index
// order after the last step built.
TEST(StairStarts, CompatStairsGoesOnAfterTheLastStep)
{
	for (bool compat : {false, true})
	{
		SCOPED_TRACE(compat);
		FMoverLevel level(OutOfOrderMap());
		level.State.Hold(EffectiveCompatFlags, compat ? CompatStairsBit : 0u);
		ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_ByLines));
		EXPECT_EQ(Destinations(level, 3), compat ? "8 - 16" : "8 8 16");
	}
}

namespace
{
// A centre room in a ring of four whose specials go 26, 27, 26, 27 around
// it: the north room over the whole top, the south room under the whole
// bottom, west and east rooms between them.
enum
{
	RingNorth = 0,
	RingEast = 1,
	RingSouth = 2,
	RingWest = 3,
	RingCentre = 4,
};

FMapFixture RingMap()
{
	std::vector<FMapPolygon> rooms = {
		Room({{0, 128}, {0, 192}, {192, 192}, {192, 128}, {128, 128}, {64, 128}}, 0, StairTag),
		Room({{128, 64}, {128, 128}, {192, 128}, {192, 64}}, 0, 0),
		Room({{0, 0}, {0, 64}, {64, 64}, {128, 64}, {192, 64}, {192, 0}}, 0, 0),
		Room({{0, 64}, {0, 128}, {64, 128}, {64, 64}}, 0, 0),
		Room({{64, 64}, {64, 128}, {128, 128}, {128, 64}}, 0, OtherTag),
	};
	return {"stair ring", rooms, MapFromPolygons(rooms, "WALL")};
}
}  // namespace

// Round the ring every room gets a step; then the walk runs on through rooms
// that are all busy, and ends instead of going round for ever.
TEST(StairsBySpecials, ARingOfBusySectorsEndsTheWalk)
{
	for (EStairMode mode : {STAIRS_AlternateSpecials, STAIRS_SyncSpecials})
	{
		SCOPED_TRACE(mode);
		FMoverLevel level(RingMap());
		const uint16_t specials[] = {26, 27, 26, 27, 0};
		for (int i = 0; i < 5; ++i)
			level.Sector(i).Special = specials[i];
		ASSERT_TRUE(Stairs(StairTag, 8, 1, mode));
		EXPECT_EQ(Destinations(level, 5), "8 16 24 32 -");
		// From the centre every neighbour is busy or locked.
		ASSERT_TRUE(Stairs(OtherTag, 8, 1, mode));
		EXPECT_EQ(DestinationOf(level.Sector(RingCentre)), 8);
	}
}

// A step waiting for its reset, read back, waits out the rest and goes back
// as before.
TEST(StairArchive, AWaitingStepGoesOnAsBefore)
{
	FRowLevel level;
	FSector &first = level.Sector(0);
	ASSERT_TRUE(Stairs(StairTag, 8, 1, STAIRS_ByLines, 0, 30));
	RunTics(12);
	ASSERT_EQ(FloorOf(first)->type, FLOOR_WaitStair);
	const FBytes bytes = WriteSectorEffect(first.FloorMover);
	const fixed_t at = first.FloorPlane.D;
	std::vector<fixed_t> before;
	for (int tic = 0; tic < 40; ++tic, RunTic())
		before.push_back(first.FloorPlane.D);
	EXPECT_EQ(first.FloorMover, nullptr);

	DThinker::ClearAllThinkers();
	first.FloorPlane.D = at;
	DObject *copy = ReadSectorEffect(bytes);
	ASSERT_NE(dynamic_cast<DFloor *>(copy), nullptr);
	first.FloorMover = static_cast<DSectorEffect *>(copy);
	std::vector<fixed_t> after;
	for (int tic = 0; tic < 40; ++tic, RunTic())
		after.push_back(first.FloorPlane.D);
	EXPECT_EQ(after, before);
	EXPECT_EQ(first.FloorMover, nullptr);
}
