// Platforms: each type's two ends, first move, sound and end; blocking on
// the way up; the perpetual lift's random first move; stopping and
// restarting by tag; the toggle; waits of 0; the floor change of the
// raise-and-change types; and a manual start.
#include "play/world/p_plats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/m_random.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "play/world/p_lnspec.h"
#include "tests/play/world/mover_recorders.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"

namespace
{
double FloorHeightOf(const FSector &sector, fixed_t dist)
{
	FSectorPlane plane = sector.FloorPlane;
	plane.D = dist;
	return plane.HeightAt(0, 0) / 65536.0;
}

const char *StateName(EPlatState state)
{
	switch (state)
	{
	case PLAT_Up: return "up";
	case PLAT_Down: return "down";
	case PLAT_Waiting: return "waiting";
	case PLAT_Stopped: return "stopped";
	}
	return "?";
}

std::string DescribePlat(DSectorEffect *mover)
{
	return StateName(static_cast<DPlat *>(mover)->state);
}

DPlat *PlatOf(FSector &sector)
{
	return static_cast<DPlat *>(sector.FloorMover);
}

// The first random byte the perpetual lift will draw, made odd or even.
void SeedDoPlat(bool odd)
{
	FRandomStream *stream = FRandomStream::FindStream("DoPlat");
	ASSERT_NE(stream, nullptr);
	for (uint32_t seed = 0;; ++seed)
	{
		stream->SetSeed(seed);
		const int byte = stream->NextByte();
		if ((byte & 1) == (odd ? 1 : 0))
		{
			stream->SetSeed(seed);
			return;
		}
	}
}
}  // namespace

// The lift is at 0 with the pit 64 below and the ledge 32 above; lip 8,
// height 16, speed 8, delay 3.
TEST(PlatformTypes, EachTypeHasItsEndsFirstMoveSoundAndEnd)
{
	struct Case
	{
		EPlatType Type;
		double Low, High;
		const char *First;
		const char *Sound;
		const char *Run;
	} const cases[] = {
		{PLAT_DownWaitUpStay, -56, 0, "down", "Platform", "down x7, waiting x3, up x7, done"},
		{PLAT_DownWaitUpStayStone, -56, 0, "down", "Floor", "down x7, waiting x3, up x7, done"},
		{PLAT_UpWaitDownStay, 0, 32, "up", "Platform", "up x4, waiting x3, down x4, done"},
		{PLAT_UpNearestWaitDownStay, 0, 32, "up", "Platform", "up x4, waiting x3, down x4, done"},
		{PLAT_DownByValue, -16, 0, "down", "Floor", "down x2, waiting x3, up x2, done"},
		{PLAT_UpByValue, 0, 16, "up", "Floor", "up x2, waiting x3, down x2, done"},
		{PLAT_UpByValueStay, 0, 16, "up", "Floor", "up x2, done"},
		{PLAT_RaiseToNearestAndChange, 0, 32, "up", "Floor", "up x4, done"},
		{PLAT_Toggle, 128, 0, "down", "Silence", "down x1, stopped x40"},
		{PLAT_DownToNearestFloor, -56, 0, "down", "Platform", "down x7, waiting x3, up x7, done"},
		// The lowest neighbouring ceiling lies above the floor: clamped to it.
		{PLAT_DownToLowestCeiling, 0, 0, "down", "Platform", "down x1, waiting x3, up x1, done"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Type);
		FMoverLevel level(LiftRoomsMap());
		FSector &lift = level.Sector(LiftSector);
		FSequenceRecordingScope recording;
		ASSERT_TRUE(EV_StartPlat(LiftTag, nullptr, c.Type, Units(16), Units(8), 3, 8, PLATCHANGE_None));
		DPlat *plat = PlatOf(lift);
		ASSERT_NE(plat, nullptr);
		EXPECT_DOUBLE_EQ(FloorHeightOf(lift, plat->lowDist), c.Low);
		EXPECT_DOUBLE_EQ(FloorHeightOf(lift, plat->highDist), c.High);
		EXPECT_STREQ(StateName(plat->state), c.First);
		ASSERT_FALSE(SequenceRecorder.Calls.empty());
		EXPECT_EQ(SequenceRecorder.Calls[0].Name, c.Sound);
		EXPECT_EQ(plat->tag, LiftTag);
		EXPECT_EQ(RunAndDescribe(lift, false, 41, DescribePlat), c.Run);
	}
}

// The perpetual lift starts up on an odd "DoPlat" byte and down on an even
// one, and runs between its ends for ever.
TEST(PlatformTypes, APerpetualLiftStartsByOneRandomByteAndNeverEnds)
{
	for (bool odd : {true, false})
	{
		SCOPED_TRACE(odd);
		FMoverLevel level(LiftRoomsMap());
		FSector &lift = level.Sector(LiftSector);
		FRandomStream *stream = FRandomStream::FindStream("DoPlat");
		ASSERT_NE(stream, nullptr);
		level.State.OnExit([stream, seed = stream->GetSeed()] { stream->SetSeed(seed); });
		SeedDoPlat(odd);
		ASSERT_TRUE(EV_StartPlat(LiftTag, nullptr, PLAT_PerpetualRaise, 0, Units(8), 2, 8, PLATCHANGE_None));
		EXPECT_EQ(PlatOf(lift)->state, odd ? PLAT_Up : PLAT_Down);
		const std::string run = RunAndDescribe(lift, false, 2 + 4 + 2 + 11 + 2 + 7, DescribePlat);
		EXPECT_EQ(run, odd ? "up x4, waiting x2, down x11, waiting x2, up x9" : "down x7, waiting x2, up x11, waiting x2, down x6");
	}
}

// Blocked on its way up without crushing, a lift goes back down at once and
// waits at the bottom again.
TEST(PlatformTypes, ABlockedRisingLiftReversesAndWaitsAtTheBottom)
{
	FMoverLevel level(LiftRoomsMap());
	FSector &lift = level.Sector(LiftSector);
	ASSERT_TRUE(EV_StartPlat(LiftTag, nullptr, PLAT_DownWaitUpStay, 0, Units(8), 3, 8, PLATCHANGE_None));
	EXPECT_EQ(RunAndDescribe(lift, false, 7 + 3 + 2, DescribePlat), "down x7, waiting x3, up x2");
	FSequenceRecordingScope recording;
	{
		FMoverRecordingScope blocked;
		MoverRecorder.Blocked = {true, true};
		RunTic();
	}
	EXPECT_EQ(PlatOf(lift)->state, PLAT_Down);
	EXPECT_DOUBLE_EQ(FloorAt(lift), -40);
	EXPECT_EQ(SequenceRecorder.Calls[0].Name, "Platform");
	EXPECT_EQ(RunAndDescribe(lift, false, 30, DescribePlat), "down x2, waiting x3, up x7, done");
}

// plat_stop stops the tag's lifts; starting the perpetual lift again on the
// tag restarts the stopped one in its saved direction, with no second lift.
TEST(PlatformTypes, StoppingAndStartingAgainRestartsTheSameLift)
{
	FMoverLevel level(LiftRoomsMap());
	FSector &lift = level.Sector(LiftSector);
	ASSERT_TRUE(EV_StartPlat(LiftTag, nullptr, PLAT_PerpetualRaise, 0, Units(8), 2, 8, PLATCHANGE_None));
	DPlat *plat = PlatOf(lift);
	const EPlatState first = plat->state;
	RunTic();
	EXPECT_EQ(P_ExecuteLineSpecial(61, nullptr, nullptr, false, LiftTag, 0, 0, 0, 0), 1);
	EXPECT_EQ(plat->state, PLAT_Stopped);
	const double stoppedAt = FloorAt(lift);
	RunTic();
	EXPECT_DOUBLE_EQ(FloorAt(lift), stoppedAt);
	EXPECT_FALSE(EV_StartPlat(LiftTag, nullptr, PLAT_PerpetualRaise, 0, Units(8), 2, 8, PLATCHANGE_None));
	EXPECT_EQ(PlatOf(lift), plat);
	EXPECT_EQ(plat->state, first);
	int plats = 0;
	FThinkerWalker walker(&DPlat::StaticClass, STAT_SECTOREFFECT);
	while (walker.Next() != nullptr)
		++plats;
	EXPECT_EQ(plats, 1);
}

// The toggle jumps the floor to the ceiling in one tic whatever its speed,
// stops, and the next start drops it back in one tic.
TEST(PlatformTypes, TheToggleJumpsEachWayInOneTic)
{
	FMoverLevel level(LiftRoomsMap());
	FSector &lift = level.Sector(LiftSector);
	EXPECT_EQ(P_ExecuteLineSpecial(231, nullptr, nullptr, false, LiftTag, 0, 0, 0, 0), 1);
	DPlat *plat = PlatOf(lift);
	EXPECT_EQ(plat->crush, PlatToggleCrush);
	RunTic();
	EXPECT_DOUBLE_EQ(FloorAt(lift), 128);
	EXPECT_EQ(plat->state, PLAT_Stopped);
	EXPECT_EQ(P_ExecuteLineSpecial(231, nullptr, nullptr, false, LiftTag, 0, 0, 0, 0), 1);
	EXPECT_EQ(plat->state, PLAT_Up);
	RunTic();
	EXPECT_DOUBLE_EQ(FloorAt(lift), 0);
	EXPECT_EQ(plat->state, PLAT_Stopped);
	EXPECT_EQ(PlatOf(lift), plat);
}

// A wait of 0 lasts for ever and keeps the floor; generic_lift's delay is
// in eighths of a second.
TEST(PlatformTypes, WaitsOfZeroLastForEverAndGenericDelaysAreEighthsOfASecond)
{
	{
		FMoverLevel level(LiftRoomsMap());
		FSector &lift = level.Sector(LiftSector);
		ASSERT_TRUE(EV_StartPlat(LiftTag, nullptr, PLAT_DownWaitUpStay, 0, Units(64), 0, 8, PLATCHANGE_None));
		EXPECT_EQ(RunAndDescribe(lift, false, 500, DescribePlat), "down x1, waiting x499");
	}
	FMoverLevel level(LiftRoomsMap());
	FSector &lift = level.Sector(LiftSector);
	EXPECT_EQ(P_ExecuteLineSpecial(203, nullptr, nullptr, false, LiftTag, 255, 24, 1, 0), 1);
	EXPECT_EQ(PlatOf(lift)->waitTics, 105);
	EXPECT_EQ(RunAndDescribe(lift, false, 500, DescribePlat), "down x3, waiting x105, up x3, done");
}

// The raise-and-change lift takes the front sector's floor and keeps only
// the secret bit of the special at once; it never ends in the second game.
TEST(PlatformTypes, RaiseAndChangeTakesTheFloorAndClearsTheSpecialAtOnce)
{
	for (EGameType game : {GAME_Tesk, GAME_Morvane})
	{
		SCOPED_TRACE(game);
		FMoverLevel level(LiftRoomsMap());
		GameProfile.GameType = game;
		FSector &lift = level.Sector(LiftSector);
		lift.Special = SECRET_MASK | 0x0109;
		level.Sector(LiftPit).FloorTexture = 7;
		FLine &pitSide = FLevelFixture::LineBetween(128, 0, 128, 128);
		ASSERT_EQ(pitSide.FrontSector, &level.Sector(LiftPit));
		EXPECT_EQ(P_ExecuteLineSpecial(228, &pitSide, nullptr, false, LiftTag, 64, 0, 0, 0), 1);
		EXPECT_EQ(lift.Special, SECRET_MASK);
		EXPECT_EQ(lift.FloorTexture, 7);
		const std::string run = RunAndDescribe(lift, false, 10, DescribePlat);
		EXPECT_EQ(run, game == GAME_Morvane ? "up x4, waiting x6" : "up x4, done");
	}
}

// A manual start stores tag 0, so plat_stop with tag 0 stops it; a second
// manual start finds the floor claimed.
TEST(PlatformTypes, AManualStartIsStoppedByTagZero)
{
	FMoverLevel level(LiftRoomsMap());
	FSector &lift = level.Sector(LiftSector);
	FLine &pitSide = FLevelFixture::LineBetween(128, 0, 128, 128);
	ASSERT_EQ(pitSide.BackSector, &lift);
	EXPECT_EQ(P_ExecuteLineSpecial(231, &pitSide, nullptr, false, 0, 0, 0, 0, 0), 1);
	EXPECT_EQ(PlatOf(lift)->tag, 0);
	EXPECT_EQ(P_ExecuteLineSpecial(61, nullptr, nullptr, false, 0, 0, 0, 0, 0), 1);
	EXPECT_EQ(PlatOf(lift)->state, PLAT_Stopped);
	EXPECT_EQ(P_ExecuteLineSpecial(231, &pitSide, nullptr, false, 0, 0, 0, 0, 0), 0);
	FLine &wall = FLevelFixture::LineBetween(0, 0, 0, 128);
	EXPECT_EQ(P_ExecuteLineSpecial(62, &wall, nullptr, false, 0, 8, 3, 0, 0), 0);
	EXPECT_EQ(P_ExecuteLineSpecial(62, nullptr, nullptr, false, 0, 8, 3, 0, 0), 0);
}

// A lift that ends frees its floor in the tic it ends, before the clean-up
// deletes it, so a second use in the same tic starts a new one.
TEST(PlatformTypes, AnEndingLiftFreesItsFloorAtOnce)
{
	FMoverLevel level(LiftRoomsMap());
	FSector &lift = level.Sector(LiftSector);
	ASSERT_TRUE(EV_StartPlat(LiftTag, nullptr, PLAT_UpByValueStay, Units(8), Units(8), 0, 0, PLATCHANGE_None));
	DThinker::TickAllThinkers();
	EXPECT_EQ(lift.FloorMover, nullptr);
	EXPECT_TRUE(EV_StartPlat(LiftTag, nullptr, PLAT_DownByValue, Units(8), Units(8), 0, 0, PLATCHANGE_None));
	DObject::DestroyPendingObjects();
	EXPECT_NE(lift.FloorMover, nullptr);
}
