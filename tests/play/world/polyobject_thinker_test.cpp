// Polyobject thinkers: the turn, slide and door starters with their speed
// arithmetic, smoothing, mirror chains and their bound, doors that reopen
// or push on, the busy test, the line specials, and savegames.
#include "play/world/po_actions.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <functional>
#include <vector>

#include "core/dthinker.h"
#include "core/farchive.h"
#include "maps/p_level.h"
#include "maps/p_saveg.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_specials.h"
#include "play/world/po_man.h"
#include "render/r_tables.h"
#include "render/r_interpolate.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/play/world/polyobject_rooms.h"

namespace
{
// The tag must exist in the current level, as the result of the lookup is dereferenced unchecked.
FPolyobject &Poly(int32_t tag)
{
	return *PO_FindByTag(tag);
}

// The cast is unchecked, so T must be the class of the thinker started last on this polyobject. An
// idle one gives null.
template <typename T>
T *MoverOf(int32_t tag)
{
	return static_cast<T *>(Poly(tag).Mover);
}

int CountThinkers(FObjectClass &type)
{
	int count = 0;
	FThinkerWalker walker(&type, STAT_POLYOBJECT);
	while (walker.Next() != nullptr)
		++count;
	return count;
}

// Tics until the polyobject is idle; -1 when it never is within the limit.
int RunUntilIdle(int32_t tag, int limit = 400)
{
	// The test comes before the tic, so a polyobject that is already idle gives 0. The largest
	// count that can be returned is limit - 1: one that finishes in the very last tic still gives
	// -1.
	for (int tic = 0; tic < limit; ++tic)
	{
		if (!PO_IsBusy(tag))
			return tic;
		RunTic();
	}
	return -1;
}

// Three closed rooms side by side, each with a slab whose start spot is 64
// units in from the room's south-west corner plus (64, 64); mirrors as given.
FMapFixture ChainMap(uint8_t mirror1, uint8_t mirror2, uint8_t mirror3)
{
	// Rooms are 768 units apart and so are the start spots, which puts each spot 64 units east and
	// north of its room's centre: (64, 64), (832, 64) and (1600, 64). The slabs themselves are
	// drawn at Y 2000, clear of all three rooms.
	std::vector<FMapPolygon> rooms = {TestRoom(-256, -256, 256, 256, 0), TestRoom(512, -256, 1024, 256, 0),
	                                  TestRoom(1280, -256, 1792, 256, 0)};
	const uint8_t mirrors[] = {mirror1, mirror2, mirror3};
	std::vector<FSlab> slabs;
	for (int i = 0; i < 3; ++i)
	{
		FSlab slab;
		slab.Tag = int16_t(i + 1);
		slab.Mirror = mirrors[i];
		slab.Room = i;
		slab.X = int16_t(i * 600);
		slab.Y = 2000;
		slab.SpotX = int16_t(64 + i * 768);
		slabs.push_back(slab);
	}
	return PolyobjectMap(rooms, slabs);
}
}  // namespace

TEST(PolyobjectThinker, RotationSpeedsWrapInThirtyTwoBitsAndAnglesSetTheDistance)
{
	// The expected speeds follow from speed * direction * 2^24 kept in 32 bits and then shifted
	// right by 3 with its sign. 127 gives 0x7F000000 and so 0x0FE00000, but 128 gives 0x80000000,
	// which is negative, and so 0xF0000000 in either direction. Angles count 1/256 of a turn, with
	// 0 and 255 as special values.
	FPolyLevel level(SlabRoomMap({FSlab()}));
	struct Case
	{
		int32_t Speed, Angle, Direction;
		uint32_t TurnPerTic, Remaining;
	} const cases[] = {
		{1, 64, 1, 0x00200000u, 0x40000000u},   {127, 1, 1, 0x0FE00000u, 0x01000000u},
		{128, 0, 1, 0xF0000000u, 0xFFFFFFFEu},  {255, 255, 1, 0xFFE00000u, 0xFFFFFFFFu},
		{128, 2, -1, 0xF0000000u, 0x02000000u}, {1, 64, -1, 0xFFE00000u, 0x40000000u},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Speed);
		SCOPED_TRACE(c.Direction);
		ASSERT_TRUE(EV_RotatePoly(nullptr, 1, c.Speed, c.Angle, c.Direction, false));
		DRotatePoly *turn = MoverOf<DRotatePoly>(1);
		EXPECT_EQ(uint32_t(turn->speed), c.TurnPerTic);
		EXPECT_EQ(uint32_t(turn->remaining), c.Remaining);
		// The starts are made without override, so the polyobject has to be idle again before the
		// next case.
		turn->Destroy();
		RunTic();
		EXPECT_FALSE(PO_IsBusy(1));
	}
	EXPECT_EQ(RaisedMessage([] { EV_RotatePoly(nullptr, 5, 1, 1, 1, false); }),
	          "EV_RotatePoly: Invalid polyobj num: 5\n");
}

TEST(PolyobjectThinker, AFullTurnStopsTwoUnitsShortAndAnEndlessOneNeverStops)
{
	FPolyLevel level(SlabRoomMap({FSlab()}));
	ASSERT_TRUE(EV_RotatePoly(nullptr, 1, 64, 0, 1, false));
	EXPECT_FALSE(EV_RotatePoly(nullptr, 1, 64, 0, 1, false));
	// A speed of 64 turns 0x08000000 each tic. The distance 0xFFFFFFFE takes 31 such steps and a
	// shorter last one, which makes 32 tics.
	EXPECT_EQ(RunUntilIdle(1), 32);
	EXPECT_EQ(Poly(1).Angle, 0xFFFFFFFEu);
	EXPECT_EQ(R_InterpolationCount(), 0);

	ASSERT_TRUE(EV_RotatePoly(nullptr, 1, 64, 255, 1, false));
	EXPECT_EQ(RunUntilIdle(1, 100), -1);
	// An override takes the polyobject over; the first thinker turns on.
	DPolyAction *first = Poly(1).Mover;
	ASSERT_TRUE(EV_RotatePoly(nullptr, 1, 64, 64, -1, true));
	EXPECT_NE(Poly(1).Mover, first);
	// Both thinkers are still there: an override changes the polyobject's Mover but does not
	// destroy the thinker it had before.
	EXPECT_EQ(CountThinkers(DRotatePoly::StaticClass), 2);
}

TEST(PolyobjectThinker, ShortSlidesAreDrawnWithoutSmoothingAndLongerOnesWithIt)
{
	struct Case
	{
		double Distance, Speed;
		int Smoothed;  // vertices
		// The whole quotient of distance and speed separates the cases: 16 / 8 and 20 / 8 both
		// give 2 and are not smoothed, 24 / 8 gives 3 and is. The slide of 20 still needs a third
		// tic for its last 4 units. With speed 0 the slide is smoothed and never ends.
		int Tics;
	} const cases[] = {{16, 8, 0, 2}, {20, 8, 0, 3}, {24, 8, 4, 3}, {8, 0, 4, -1}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Distance);
		SCOPED_TRACE(c.Speed);
		// Each case gets its own level, because the slide at speed 0 would keep its polyobject
		// busy for good.
		FPolyLevel level(SlabRoomMap({FSlab()}));
		ASSERT_TRUE(EV_MovePoly(nullptr, 1, Units(c.Speed), 0, Units(c.Distance), false));
		EXPECT_EQ(R_InterpolationCount(), c.Smoothed);
		EXPECT_EQ(RunUntilIdle(1, 20), c.Tics);
		if (c.Tics >= 0)
		{
			EXPECT_EQ(Poly(1).SpotX, Units(64 + c.Distance));
			EXPECT_EQ(R_InterpolationCount(), 0);
		}
	}
}

TEST(PolyobjectThinker, MirrorsAlternateForSlidesAndTurnsAndAllOpposeTheFirstDoor)
{
	{
		SCOPED_TRACE("slide");
		FPolyLevel level(ChainMap(2, 3, 0));
		ASSERT_TRUE(EV_MovePoly(nullptr, 1, Units(8), 0, Units(24), false));
		// Only the first polyobject is waited for. The mirrors have the same speed and distance,
		// so they have arrived by then too.
		EXPECT_EQ(RunUntilIdle(1), 3);
		EXPECT_EQ(Poly(1).SpotX, Units(64 + 24));
		EXPECT_EQ(Poly(2).SpotX, Units(64 + 768 - 24));
		EXPECT_EQ(Poly(3).SpotX, Units(64 + 1536 + 24));
	}
	{
		SCOPED_TRACE("turn");
		FPolyLevel level(ChainMap(2, 3, 0));
		ASSERT_TRUE(EV_RotatePoly(nullptr, 1, 1, 64, 1, false));
		EXPECT_EQ(MoverOf<DRotatePoly>(1)->speed, 1 << 21);
		EXPECT_EQ(MoverOf<DRotatePoly>(2)->speed, -(1 << 21));
		EXPECT_EQ(MoverOf<DRotatePoly>(3)->speed, 1 << 21);
	}
	{
		SCOPED_TRACE("door");
		FPolyLevel level(ChainMap(2, 3, 0));
		ASSERT_TRUE(EV_OpenPolyDoor(nullptr, 1, Units(8), 0, 100, Units(16), PODOOR_Slide));
		RunTic();
		RunTic();
		EXPECT_EQ(Poly(1).SpotX, Units(64 + 16));
		EXPECT_EQ(Poly(2).SpotX, Units(64 + 768 - 16));
		// The third door goes west like the second, where the third slide above went east again.
		EXPECT_EQ(Poly(3).SpotX, Units(64 + 1536 - 16));
		// All three doors are now in their wait of 100 tics, and a waiting door still counts as
		// busy.
		EXPECT_FALSE(EV_OpenPolyDoor(nullptr, 3, Units(8), 0, 100, Units(16), PODOOR_Slide));
	}
}

// With override, a chain that comes back to a polyobject it started would
// restart it for ever; it ends there instead.
TEST(PolyobjectThinker, AMirrorChainStopsAtAPolyobjectTheSameStartMoved)
{
	struct Case
	{
		const char *Why;
		uint8_t M1, M2;
		int Thinkers;
	} const cases[] = {{"self", 1, 0, 1}, {"two in a ring", 2, 1, 2}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FPolyLevel level(ChainMap(c.M1, c.M2, 0));
		ASSERT_TRUE(EV_RotatePoly(nullptr, 1, 8, 64, 1, true));
		// The slide is started over the turn that is still running. Since an override leaves the
		// older thinkers in place, both classes can be counted afterwards.
		ASSERT_TRUE(EV_MovePoly(nullptr, 1, Units(8), 0, Units(64), true));
		EXPECT_EQ(CountThinkers(DRotatePoly::StaticClass), c.Thinkers);
		EXPECT_EQ(CountThinkers(DMovePoly::StaticClass), c.Thinkers);
	}
}

TEST(PolyobjectThinker, ABlockedClosingDoorReopensUnlessItCrushes)
{
	for (int16_t kind : {PolySpawnFirstType, PolySpawnCrushType})
	{
		SCOPED_TRACE(kind);
		FSlab slab;
		slab.Kind = kind;
		FPolyLevel level(SlabRoomMap({slab}));
		ASSERT_TRUE(EV_OpenPolyDoor(nullptr, 1, Units(8), 0, 4, Units(64), PODOOR_Slide));
		// 64 units at 8 take 8 tics, and the wait takes 4 more. After these 12 the door is still
		// at its open place, 128, but already set to close.
		for (int tic = 0; tic < 8 + 4; ++tic)
			RunTic();
		DPolyDoor *door = MoverOf<DPolyDoor>(1);
		ASSERT_NE(door, nullptr);
		EXPECT_EQ(Poly(1).SpotX, Units(128));
		EXPECT_EQ(door->closing, 1);
		// Where the door comes back to, west of its open place.
		AActor *walker = level.Spawn<ALevelWalker>(40, 64);
		bool reopened = false, pushed = false;
		for (int tic = 0; tic < 20 && !reopened; ++tic)
		{
			// Momentum is cleared before every tic, so whatever is found afterwards was given
			// during that tic, and pushes do not add up over several tics.
			walker->MomX = walker->MomY = 0;
			RunTic();
			pushed = pushed || walker->MomX != 0 || walker->MomY != 0;
			reopened = door->closing == 0;
		}
		EXPECT_TRUE(pushed);
		EXPECT_EQ(reopened, kind == PolySpawnFirstType);
		if (reopened)
		{
			// A door that turns back has only the way to its open place left. With the spot at 96,
			// for example, 32 of the 64 units are covered and 32 remain.
			EXPECT_EQ(door->remaining, door->totalDistance - (Poly(1).SpotX - Units(64)));
		}
	}
}

TEST(PolyobjectThinker, SwingingDoorsTurnTheirWayAndASwingAboveHalfATurnEndsEachLegAtOnce)
{
	struct Case
	{
		int32_t Swing;
		// Speed 8 turns 2^24 each tic and the swing is counted in steps of 2^24, so a swing of 64
		// takes 64 tics. 192 * 2^24 is 0xC0000000, negative as a signed 32-bit number, and its leg
		// is over after one tic.
		int LegTics;
	} const cases[] = {{64, 64}, {192, 1}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Swing);
		FPolyLevel level(SlabRoomMap({FSlab()}));
		ASSERT_TRUE(P_ExecuteLineSpecial(7, nullptr, nullptr, false, 1, 8, c.Swing, 10, 0));
		DPolyDoor *door = MoverOf<DPolyDoor>(1);
		EXPECT_EQ(door->doorType, PODOOR_Swing);
		EXPECT_EQ(door->speed, 1 << 24);
		int tics = 0;
		// The leg ends when closing flips; in that same tic the wait is loaded and the speed
		// changes sign. The bound of 200 keeps a door that never flips from hanging the test.
		while (door->closing == 0 && tics < 200)
		{
			RunTic();
			++tics;
		}
		EXPECT_EQ(tics, c.LegTics);
		EXPECT_EQ(door->waitLeft, 10);
		EXPECT_EQ(door->speed, -(1 << 24));
	}
}

TEST(PolyobjectThinker, LineSpecialsConvertTheirArgumentsAndReportBusyPolyobjects)
{
	for (int special : {2, 3, 4, 6, 7, 8, 90, 91, 92, 93})
	{
		EXPECT_NE(LineSpecialHandlers[size_t(special)], LS_Standin) << special;
		EXPECT_NE(LineSpecialHandlers[size_t(special)], LS_DoNothing) << special;
	}
	FPolyLevel level(SlabRoomMap({FSlab()}));
	EXPECT_FALSE(PO_IsBusy(1));
	// An unknown tag is reported as idle and raises no error, unlike the starters.
	EXPECT_FALSE(PO_IsBusy(99));
	// The arguments are tag, speed in eighths of a unit, angle in 1/256 of a turn, distance in
	// units and wait in tics. Speed 16 is therefore 2 units a tic, and angle 64 is a quarter turn,
	// 2048 of the 8192 fine angles.
	ASSERT_EQ(P_ExecuteLineSpecial(8, nullptr, nullptr, false, 1, 16, 64, 32, 20), 1);
	EXPECT_TRUE(PO_IsBusy(1));
	DPolyDoor *door = MoverOf<DPolyDoor>(1);
	EXPECT_EQ(door->doorType, PODOOR_Slide);
	EXPECT_EQ(door->speed, Units(2));
	EXPECT_EQ(door->totalDistance, Units(32));
	EXPECT_EQ(door->waitTime, 20);
	EXPECT_EQ(door->doorDirection, 2048);  // north
	EXPECT_EQ(P_ExecuteLineSpecial(8, nullptr, nullptr, false, 1, 16, 64, 32, 20), 0);
	for (int special : {2, 3, 4, 6, 7})
		EXPECT_EQ(P_ExecuteLineSpecial(special, nullptr, nullptr, false, 1, 16, 64, 32, 20), 0) << special;
	// From here on the specials override the running door, so each starts at once and the Mover
	// read next is its own. 93 counts its distance in steps of 8 units, so 4 becomes 32.
	EXPECT_EQ(P_ExecuteLineSpecial(92, nullptr, nullptr, false, 1, 16, 64, 4, 0), 1);
	EXPECT_EQ(MoverOf<DMovePoly>(1)->remaining, Units(4));
	EXPECT_EQ(P_ExecuteLineSpecial(93, nullptr, nullptr, false, 1, 16, 64, 4, 0), 1);
	EXPECT_EQ(MoverOf<DMovePoly>(1)->remaining, Units(32));
	EXPECT_EQ(P_ExecuteLineSpecial(91, nullptr, nullptr, false, 1, 16, 64, 0, 0), 1);
	EXPECT_EQ(MoverOf<DRotatePoly>(1)->speed, -(16 << 21));
}

// Arguments from scripts reach the extremes of 32 bits: nothing overflows
// (the sanitizer build checks), results saturate.
TEST(PolyobjectThinker, ExtremeSpeedsAndDistancesSaturate)
{
	FPolyLevel level(SlabRoomMap({FSlab()}));
	ASSERT_TRUE(EV_MovePoly(nullptr, 1, INT_MIN, ANGLE_180, INT_MIN, false));
	EXPECT_EQ(R_InterpolationCount(), 0);  // INT_MIN / INT_MIN: one tic
	EXPECT_EQ(RunUntilIdle(1, 5), 1);
	ASSERT_TRUE(EV_MovePoly(nullptr, 1, INT_MAX, 0, INT_MAX, true));
	EXPECT_EQ(RunUntilIdle(1, 5), 1);
	// INT_MIN / -1 does not fit in 32 bits, nor does the positive value of INT_MIN. The slide has
	// to be over after a single tic.
	ASSERT_TRUE(EV_MovePoly(nullptr, 1, -1, 0, INT_MIN, true));
	RunTic();
	EXPECT_EQ(MoverOf<DMovePoly>(1), nullptr);
	ASSERT_TRUE(EV_RotatePoly(nullptr, 1, INT_MAX, INT_MIN, -1, true));
	RunTic();
	// A door has no override, so it may be refused while the turn is still running; either outcome
	// passes. The tics after it check no values and only run the arithmetic.
	ASSERT_TRUE(EV_OpenPolyDoor(nullptr, 1, INT_MIN, ANGLE_90, 1, INT_MIN, PODOOR_Slide) ||
	            PO_IsBusy(1));
	for (int tic = 0; tic < 5; ++tic)
		RunTic();
}

namespace
{
// Where every polyobject is, and what moves it.
struct FWorldShot
{
	std::vector<FPolyShape> Shapes;
	bool operator==(const FWorldShot &) const = default;
};

// Only shapes are recorded, in the order of the Polyobjects array. A mover shows up through the
// course it gives its polyobject.
FWorldShot Shoot()
{
	FWorldShot shot;
	for (int32_t i = 0; i < PolyobjectCount; ++i)
		shot.Shapes.push_back(ShapeOf(Polyobjects[i]));
	return shot;
}

// Each shot is taken after its tic, so the state before the first tic is not in the course.
std::vector<FWorldShot> Course(int tics)
{
	std::vector<FWorldShot> course;
	for (int tic = 0; tic < tics; ++tic)
	{
		RunTic();
		course.push_back(Shoot());
	}
	return course;
}

// Thinkers are written before polyobjects, and ReadPolyobjectState has to make the same two calls
// in the same order. UnarchivePolyobjs serves for writing as well as for reading.
FBytes WritePolyobjectState()
{
	FArchiveWriter writer;
	DThinker::ArchiveAllThinkers(*writer.operator->(), false);
	UnarchivePolyobjs(*writer.operator->());
	return writer.Bytes();
}

void ReadPolyobjectState(const FBytes &bytes)
{
	FArchiveReader reader(bytes);
	DThinker::ArchiveAllThinkers(*reader.operator->(), false);
	UnarchivePolyobjs(*reader.operator->());
}
}  // namespace

TEST(PolyobjectArchive, MovingWaitingAndTurningPolyobjectsGoOnIdenticallyAfterReading)
{
	struct Case
	{
		const char *Why;
		std::function<void()> Start;
		// Each count stops its mover halfway: 5 of 16 tics of the slide, 2 tics into the door's
		// wait of 10 after 2 of opening, and 7 of 32 tics of the turn. The 40 tics compared
		// afterwards reach past the end of each.
		int Before;
	} const cases[] = {
		{"mid-move", [] { EV_MovePoly(nullptr, 1, Units(4), ANGLE_45, Units(64), false); }, 5},
		{"mid-wait", [] { EV_OpenPolyDoor(nullptr, 1, Units(8), 0, 10, Units(16), PODOOR_Slide); }, 4},
		{"mid-turn", [] { EV_RotatePoly(nullptr, 1, 8, 32, -1, false); }, 7},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FBytes bytes;
		// The first level must be gone before the second is built, since polyobjects and thinkers
		// are global.
		std::vector<FWorldShot> first;
		{
			FPolyLevel level(ChainMap(2, 0, 0));
			c.Start();
			for (int tic = 0; tic < c.Before; ++tic)
				RunTic();
			bytes = WritePolyobjectState();
			first = Course(40);
		}
		FPolyLevel level(ChainMap(2, 0, 0));
		ReadPolyobjectState(bytes);
		EXPECT_TRUE(PO_IsBusy(1));
		EXPECT_TRUE(PO_IsBusy(2));
		EXPECT_GT(R_InterpolationCount(), 0);
		// The refused start shows that the thinker read back is tied to its polyobject again, not
		// merely present in the list.
		EXPECT_FALSE(EV_MovePoly(nullptr, 1, Units(4), 0, Units(64), false));
		EXPECT_EQ(Course(40), first);
	}
}

TEST(PolyobjectArchive, ThinkersWithoutTheirPolyobjectOrWithBadFieldsAreRefused)
{
	struct Case
	{
		const char *Message;
		std::function<void(DPolyAction *)> Spoil;
	} const cases[] = {
		{"Savegame: MovePoly names no polyobject of the level\n", [](DPolyAction *a) { a->polyTag = 7; }},
		{"Savegame: MovePoly has a direction outside the fine table\n",
		 [](DPolyAction *a) { static_cast<DMovePoly *>(a)->direction = 8192; }},
		{"Savegame: PolyDoor has a direction outside the fine table\n",
		 [](DPolyAction *a) { static_cast<DMovePoly *>(a)->direction = -1; }},
		{"Savegame: PolyDoor has a door type other than slide or swing\n",
		 [](DPolyAction *a) { static_cast<DPolyDoor *>(a)->doorType = EPolyDoorType(3); }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Message);
		FPolyLevel level(SlabRoomMap({FSlab()}));
		// The class named in the expected message decides which thinker is started and then
		// spoiled.
		const bool door = std::string(c.Message).find("PolyDoor") != std::string::npos;
		if (door)
			EV_OpenPolyDoor(nullptr, 1, Units(8), 0, 10, Units(16), PODOOR_Slide);
		else
			EV_MovePoly(nullptr, 1, Units(8), 0, Units(64), false);
		RunTic();  // a thinker is written once it has ticked
		c.Spoil(Poly(1).Mover);
		const FBytes bytes = WritePolyobjectState();
		// With the level's own thinkers cleared first, the count of 0 below shows that the refused
		// read left none of its own behind.
		DThinker::ClearAllThinkers();
		EXPECT_EQ(RaisedMessage([&] { ReadPolyobjectState(bytes); }), c.Message);
		EXPECT_EQ(CountThinkers(DPolyAction::StaticClass), 0);
	}
}
