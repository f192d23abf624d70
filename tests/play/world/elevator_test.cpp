// Elevators and waggles: each elevator type's course of both planes per tic
// and its end, blocking by a thing too tall for the room, the starts that
// find nothing to move; the waggle's wave, growth, hold and exact return;
// heights whose growth count is 0; and savegame round trips and refusals.
#include "play/world/p_elevators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "maps/p_level.h"
#include "play/actors/p_mobj.h"
#include "play/world/p_lnspec.h"
#include "render/r_interpolate.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"

namespace
{
// A shaft (128,0)-(256,128), floor 0, ceiling 60, tag 9, between a west
// room (floor -40) and an east room (floor 40), both ceilings 200 and tag 0.
constexpr int ShaftWest = 0, Shaft = 1, ShaftEast = 2;
constexpr int ShaftTag = 9;

FMapFixture ShaftMap()
{
	auto room = [](std::vector<FMapVertex> corners, int16_t floor, int16_t ceiling, int16_t tag) {
		FMapPolygon polygon;
		polygon.Corners = std::move(corners);
		polygon.Sector = {floor, ceiling, "FLAT", "FLAT", 160, 0, tag};
		return polygon;
	};
	std::vector<FMapPolygon> rooms = {
		room({{0, 0}, {0, 128}, {128, 128}, {128, 0}}, -40, 200, 0),
		room({{128, 0}, {128, 128}, {256, 128}, {256, 0}}, 0, 60, ShaftTag),
		room({{256, 0}, {256, 128}, {384, 128}, {384, 0}}, 40, 200, 0),
	};
	return {"elevator shaft", rooms, MapFromPolygons(rooms, "WALL")};
}

std::string Heights(const FSector &sector)
{
	auto whole = [](double v) { return std::to_string(int(v)); };
	return whole(FloorAt(sector)) + "/" + whole(CeilingAt(sector));
}

// Both heights after each tic; "done" once both links are free, checked
// before the clean-up of the tic so that a start later in the same tic would
// find the planes free.
std::string Course(FSector &sector, int tics)
{
	std::string text;
	for (int tic = 0; tic < tics; ++tic)
	{
		DThinker::TickAllThinkers();
		text += (text.empty() ? "" : " ") + Heights(sector);
		const bool free = sector.FloorMover == nullptr && sector.CeilingMover == nullptr;
		DObject::DestroyPendingObjects();
		if (free)
			return text + " done";
	}
	return text;
}

enum ELineChoice
{
	NoLine,
	EastWall,     // front sector: the east room, floor 40
	WestWall,     // front sector: the west room, floor -40
	ShaftWall,    // front sector: the shaft itself
	FrontlessWall,
};

FLine *PickLine(ELineChoice choice)
{
	switch (choice)
	{
	case NoLine: return nullptr;
	case EastWall: return &FLevelFixture::LineBetween(384, 0, 384, 128);
	case WestWall: return &FLevelFixture::LineBetween(0, 0, 0, 128);
	case ShaftWall: return &FLevelFixture::LineBetween(128, 0, 256, 0);
	case FrontlessWall:
	{
		FLine &line = FLevelFixture::LineBetween(0, 0, 0, 128);
		line.FrontSector = nullptr;
		return &line;
	}
	}
	return nullptr;
}
}  // namespace

TEST(Elevators, EachTypeMovesBothPlanesAndFreesThemOnArrival)
{
	struct Case
	{
		const char *Name;
		EElevatorType Type;
		ELineChoice Line;
		double Height;
		bool TallThing;
		bool Starts;
		const char *Course;
	} const cases[] = {
		{"raise to nearest", ELEV_RaiseToNearest, NoLine, 0, false, true, "16/76 32/92 40/100 done"},
		{"lower to nearest", ELEV_LowerToNearest, NoLine, 0, false, true, "-16/44 -32/28 -40/20 done"},
		{"move to a higher floor", ELEV_MoveToFloor, EastWall, 0, false, true, "16/76 32/92 40/100 done"},
		{"move to a lower floor", ELEV_MoveToFloor, WestWall, 0, false, true, "-16/44 -32/28 -40/20 done"},
		{"move to the own floor", ELEV_MoveToFloor, ShaftWall, 0, false, true, "0/60 done"},
		{"move to floor, no line", ELEV_MoveToFloor, NoLine, 0, false, false, ""},
		{"move to floor, no front", ELEV_MoveToFloor, FrontlessWall, 0, false, false, ""},
		{"raise by value", ELEV_RaiseByValue, NoLine, 24, false, true, "16/76 24/84 done"},
		{"lower by value", ELEV_LowerByValue, NoLine, 24, false, true, "-16/44 -24/36 done"},
		// A walker 56 high in a room of 60: the leading plane cannot take
		// its step, so the other one never moves, and it tries again.
		{"up into a tall thing", ELEV_RaiseToNearest, NoLine, 0, true, true, "0/60 0/60 0/60 0/60"},
		{"down onto a tall thing", ELEV_LowerToNearest, NoLine, 0, true, true, "0/60 0/60 0/60 0/60"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(ShaftMap());
		FSector &shaft = level.Sector(Shaft);
		if (c.TallThing)
			level.Spawn<ALevelWalker>(192, 64);
		FSequenceRecordingScope recording;
		ASSERT_EQ(EV_StartElevator(PickLine(c.Line), c.Type, Units(16), Units(c.Height), ShaftTag), c.Starts);
		if (!c.Starts)
		{
			EXPECT_EQ(shaft.FloorMover, nullptr);
			EXPECT_TRUE(SequenceRecorder.Calls.empty());
			continue;
		}
		DSectorEffect *elevator = shaft.FloorMover;
		ASSERT_NE(elevator, nullptr);
		EXPECT_EQ(shaft.CeilingMover, elevator);
		EXPECT_EQ(R_InterpolationCount(), 2);
		ASSERT_EQ(SequenceRecorder.Calls.size(), 1u);
		EXPECT_EQ(SequenceRecorder.Calls[0].Name, "Floor");
		EXPECT_EQ(Course(shaft, 4), c.Course);
		if (shaft.FloorMover == nullptr)
		{
			EXPECT_EQ(R_InterpolationCount(), 0);
		}
	}
}

// Tag 0 picks the sectors tagged 0, and a sector with either plane taken
// is passed over.
TEST(Elevators, TagZeroAndBusyPlanes)
{
	FMoverLevel level(ShaftMap());
	ASSERT_TRUE(EV_StartElevator(nullptr, ELEV_RaiseByValue, Units(8), Units(8), 0));
	EXPECT_NE(level.Sector(ShaftWest).FloorMover, nullptr);
	EXPECT_NE(level.Sector(ShaftEast).FloorMover, nullptr);
	EXPECT_EQ(level.Sector(Shaft).FloorMover, nullptr);
	ASSERT_TRUE(EV_BeginWaggle(ShaftTag, 8, 8, 0, 1, MOVE_Ceiling));
	EXPECT_FALSE(EV_StartElevator(nullptr, ELEV_RaiseByValue, Units(8), Units(8), ShaftTag));
	EXPECT_EQ(level.Sector(Shaft).FloorMover, nullptr);
}

// Height 64 and speed 64: the amplitude grows for 62 tics to 1.0, then the
// floor lies on the bob wave, one entry a tic, for ever.
TEST(Waggles, AFullWaveFollowsTheBobTableForEver)
{
	FMoverLevel level(ShaftMap());
	FSector &shaft = level.Sector(Shaft);
	ASSERT_TRUE(LS_FloorWaggle(nullptr, nullptr, false, ShaftTag, 64, 64, 0, 0));
	auto *waggle = static_cast<DWaggleBase *>(shaft.FloorMover);
	ASSERT_NE(waggle, nullptr);
	EXPECT_EQ(waggle->amplitudeStep, 65536 / 61);
	for (int tic = 1; tic <= 62; ++tic)
		RunTic();
	EXPECT_EQ(waggle->stage, WGLSTATE_Stable);
	EXPECT_EQ(waggle->amplitude, FRACUNIT);
	for (int tic = 63; tic <= 62 + 3 * 64; ++tic)
	{
		RunTic();
		ASSERT_EQ(shaft.FloorPlane.HeightAt(0, 0), BobWave[tic & 63]) << "tic " << tic;
		ASSERT_EQ(shaft.FloorTexZ, BobWave[tic & 63]) << "tic " << tic;
	}
	EXPECT_EQ(shaft.FloorMover, waggle);
}

// A ceiling swinging down onto a walker too tall for the low point keeps to
// its wave: a waggle squeezes what is in its way and goes on.
TEST(Waggles, AThingInTheWayDoesNotHoldTheWave)
{
	FMoverLevel level(ShaftMap());
	FSector &shaft = level.Sector(Shaft);
	level.Spawn<ALevelWalker>(192, 64);
	ASSERT_TRUE(EV_BeginWaggle(ShaftTag, 64, 64, 0, 0, MOVE_Ceiling));
	fixed_t lowest = shaft.CeilingPlane.HeightAt(0, 0);
	for (int tic = 1; tic <= 62 + 64; ++tic)
	{
		RunTic();
		lowest = std::min(lowest, shaft.CeilingPlane.HeightAt(0, 0));
		if (tic > 62)
		{
			ASSERT_EQ(shaft.CeilingPlane.HeightAt(0, 0), Units(60) + BobWave[tic & 63]) << "tic " << tic;
		}
	}
	EXPECT_LT(lowest, Units(56));
	EXPECT_NE(shaft.CeilingMover, nullptr);
}

// Height 255 grows by 1865 a tic and reaches its full amplitude on tic 141;
// a timer of 2 holds for 70 tics; the plane ends exactly where it started,
// with its flat, and frees its link. Heights -85 to -87 (a growth count of
// 0) and a negative timer end as well.
TEST(Waggles, GrowHoldAndEndExactlyAtTheStart)
{
	struct Case
	{
		const char *Name;
		EMovePlane Plane;
		int32_t Height, Speed, Offset, Timer;
		fixed_t Step;
		int GrowTics;
	} const cases[] = {
		{"height 255 floor", MOVE_Floor, 255, 24, 5, 2, 1865, 141},
		{"height 40 ceiling", MOVE_Ceiling, 40, 17, 0, 2, 40960 / 51, 52},
		{"height -85", MOVE_Floor, -85, 8, 0, 1, -87040, 1},
		{"height -86", MOVE_Ceiling, -86, 8, 0, 1, -88064, 1},
		{"height -87", MOVE_Floor, -87, 8, 0, 1, -89088, 1},
		{"negative timer", MOVE_Floor, 16, 8, 0, -3, 16384 / 41, 42},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(ShaftMap());
		FSector &shaft = level.Sector(Shaft);
		const bool ceiling = c.Plane == MOVE_Ceiling;
		const fixed_t startD = ceiling ? shaft.CeilingPlane.D : shaft.FloorPlane.D;
		const fixed_t startTexZ = ceiling ? shaft.CeilingTexZ : shaft.FloorTexZ;
		ASSERT_TRUE(EV_BeginWaggle(ShaftTag, c.Height, c.Speed, c.Offset, c.Timer, c.Plane));
		auto *waggle = static_cast<DWaggleBase *>(ceiling ? shaft.CeilingMover : shaft.FloorMover);
		ASSERT_NE(waggle, nullptr);
		EXPECT_EQ(waggle->amplitudeStep, c.Step);
		int grown = 0, tics = 0;
		bool moved = false;
		while ((ceiling ? shaft.CeilingMover : shaft.FloorMover) != nullptr && tics < 2000)
		{
			RunTic();
			++tics;
			if (grown == 0 && waggle->stage != WGLSTATE_Expand)
				grown = tics;
			moved = moved || (ceiling ? shaft.CeilingPlane.D : shaft.FloorPlane.D) != startD;
		}
		ASSERT_LT(tics, 2000);
		EXPECT_EQ(grown, c.GrowTics);
		EXPECT_TRUE(moved);
		EXPECT_EQ(ceiling ? shaft.CeilingPlane.D : shaft.FloorPlane.D, startD);
		EXPECT_EQ(ceiling ? shaft.CeilingTexZ : shaft.FloorTexZ, startTexZ);
		EXPECT_EQ(R_InterpolationCount(), 0);
	}
}

// A plane whose link is taken gets no waggle; the other plane of the same
// sector may have one.
TEST(Waggles, OnePerPlane)
{
	FMoverLevel level(ShaftMap());
	FSector &shaft = level.Sector(Shaft);
	ASSERT_TRUE(EV_BeginWaggle(ShaftTag, 8, 8, 0, 0, MOVE_Floor));
	EXPECT_FALSE(EV_BeginWaggle(ShaftTag, 8, 8, 0, 0, MOVE_Floor));
	ASSERT_TRUE(LS_CeilingWaggle(nullptr, nullptr, false, ShaftTag, 8, 8, 0, 0));
	EXPECT_NE(dynamic_cast<DFloorWaggle *>(shaft.FloorMover), nullptr);
	EXPECT_NE(dynamic_cast<DCeilingWaggle *>(shaft.CeilingMover), nullptr);
}

// Read back mid-course, elevators and waggles go on as the originals did.
TEST(ElevatorArchive, MidCourseCopiesGoOnIdentically)
{
	for (const bool elevator : {true, false})
	{
		SCOPED_TRACE(elevator ? "elevator" : "waggle");
		FMoverLevel level(ShaftMap());
		FSector &shaft = level.Sector(Shaft);
		if (elevator)
			ASSERT_TRUE(EV_StartElevator(nullptr, ELEV_LowerToNearest, Units(3), 0, ShaftTag));
		else
			ASSERT_TRUE(EV_BeginWaggle(ShaftTag, 30, 40, 7, 1, MOVE_Floor));
		for (int tic = 0; tic < 5; ++tic)
			RunTic();
		const FBytes bytes = WriteSectorEffect(shaft.FloorMover);
		const FSectorPlane floor = shaft.FloorPlane, ceiling = shaft.CeilingPlane;
		const fixed_t floorTexZ = shaft.FloorTexZ, ceilingTexZ = shaft.CeilingTexZ;
		std::vector<std::string> first;
		for (int tic = 0; tic < 200; ++tic)
		{
			RunTic();
			first.push_back(std::to_string(shaft.FloorPlane.D) + "/" + std::to_string(shaft.CeilingPlane.D));
		}
		EXPECT_EQ(shaft.FloorMover, nullptr);

		DThinker::ClearAllThinkers();
		shaft.FloorPlane = floor;
		shaft.CeilingPlane = ceiling;
		shaft.FloorTexZ = floorTexZ;
		shaft.CeilingTexZ = ceilingTexZ;
		DObject *copy = ReadSectorEffect(bytes);
		ASSERT_NE(copy, nullptr);
		shaft.FloorMover = static_cast<DSectorEffect *>(copy);
		if (elevator)
			shaft.CeilingMover = shaft.FloorMover;
		std::vector<std::string> second;
		for (int tic = 0; tic < 200; ++tic)
		{
			RunTic();
			second.push_back(std::to_string(shaft.FloorPlane.D) + "/" + std::to_string(shaft.CeilingPlane.D));
		}
		EXPECT_EQ(second, first);
	}
}

TEST(ElevatorArchive, ValuesOutOfRangeAreRefused)
{
	struct Case
	{
		const char *Name;
		bool Elevator;
		int32_t Value;
		const char *Message;
	} const cases[] = {
		{"type 5", true, 5, "Savegame: Elevator with type 5\n"},
		{"direction 0", true, 0, "Savegame: Elevator with direction 0\n"},
		{"direction 2", true, 2, "Savegame: Elevator with direction 2\n"},
		{"stage 0", false, 0, "Savegame: FloorWaggle with stage 0\n"},
		{"stage 4", false, 4, "Savegame: FloorWaggle with stage 4\n"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMoverLevel level(ShaftMap());
		FSector &shaft = level.Sector(Shaft);
		FBytes bytes;
		if (c.Elevator)
		{
			ASSERT_TRUE(EV_StartElevator(nullptr, ELEV_RaiseToNearest, Units(8), 0, ShaftTag));
			auto *mover = static_cast<DElevator *>(shaft.FloorMover);
			if (std::string(c.Name).starts_with("type"))
				mover->type = EElevatorType(c.Value);
			else
				mover->direction = c.Value;
			bytes = WriteSectorEffect(mover);
		}
		else
		{
			ASSERT_TRUE(EV_BeginWaggle(ShaftTag, 8, 8, 0, 0, MOVE_Floor));
			auto *waggle = static_cast<DWaggleBase *>(shaft.FloorMover);
			waggle->stage = EWaggleStage(c.Value);
			bytes = WriteSectorEffect(waggle);
		}
		EXPECT_EQ(SectorEffectRefusal(bytes), c.Message);
	}
}
