// Ceilings: each start type's destination, direction and run; crushers over
// several strokes, their slow-down and their sounds at the turns; stopping
// and restarting by tag; texture changes by trigger and numeric models; and
// the instant types that skip smoothing.
#include "play/world/p_ceilings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/dthinker.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "play/world/p_lnspec.h"
#include "render/r_interpolate.h"
#include "tests/core/archive_support.h"
#include "tests/core/error_support.h"
#include "tests/play/world/mover_recorders.h"
#include "tests/play/world/mover_rooms.h"
#include "tests/play/world/sequence_recorders.h"

namespace
{
double CeilingHeightOf(const FSector &sector, fixed_t dist)
{
	FSectorPlane plane = sector.CeilingPlane;
	plane.D = dist;
	return plane.HeightAt(0, 0) / 65536.0;
}

void SetCeiling(FSector &sector, double height)
{
	sector.CeilingPlane.D = sector.CeilingPlane.DistanceFor(0, 0, Units(height));
}

std::string DescribeCeiling(DSectorEffect *mover)
{
	switch (static_cast<DCeiling *>(mover)->direction)
	{
	case MOVE_Up: return "up";
	case MOVE_Down: return "down";
	default: return "stopped";
	}
}

DCeiling *CeilingOf(FSector &sector)
{
	return static_cast<DCeiling *>(sector.CeilingMover);
}

// The lift rooms with ceilings of their own: pit 160, lift 128, ledge 96;
// floors pit -64, lift 0, ledge 32.
class FCeilingLevel : public FMoverLevel
{
public:
	FCeilingLevel() : FMoverLevel(LiftRoomsMap())
	{
		SetCeiling(Sector(LiftPit), 160);
		SetCeiling(Sector(LiftLedge), 96);
	}
	FSector &Lift() { return Sector(LiftSector); }
};

std::vector<fixed_t> CeilingCourse(const FSector &sector, int tics)
{
	std::vector<fixed_t> course;
	for (int tic = 0; tic < tics; ++tic)
	{
		RunTic();
		course.push_back(sector.CeilingPlane.D);
	}
	return course;
}

bool Start(ECeilingType type, double speed, double speed2 = 0, double height = 16, int32_t crush = -1,
	int32_t change = 0, FLine *line = nullptr, int32_t tag = LiftTag)
{
	return EV_StartCeiling(type, line, tag, Units(speed), Units(speed2), Units(height), crush, CEILSOUND_Normal,
		change);
}
}  // namespace

// Height 16, speed 8 (instant types: the height is the speed).
TEST(CeilingTypes, EachTypeHasItsDestinationDirectionAndRun)
{
	struct Case
	{
		ECeilingType Type;
		double Destination;
		int Direction;
		const char *Run;
	} const cases[] = {
		{CEIL_LowerByValue, 112, MOVE_Down, "down x2, done"},
		{CEIL_RaiseByValue, 144, MOVE_Up, "up x2, done"},
		{CEIL_MoveToValue, 16, MOVE_Down, "down x14, done"},
		{CEIL_LowerToHighestFloor, 32, MOVE_Down, "down x12, done"},
		{CEIL_LowerInstant, 112, MOVE_Down, "down x1, done"},
		{CEIL_RaiseInstant, 144, MOVE_Up, "up x1, done"},
		{CEIL_LowerAndCrush, 8, MOVE_Down, "down x15, done"},
		{CEIL_CrushRaiseAndStay, 8, MOVE_Down, "down x15, up x15, done"},
		{CEIL_RaiseToNearest, 160, MOVE_Up, "up x4, done"},
		{CEIL_LowerToLowest, 96, MOVE_Down, "down x4, done"},
		{CEIL_LowerToFloor, 0, MOVE_Down, "down x16, done"},
		{CEIL_RaiseToHighest, 160, MOVE_Up, "up x4, done"},
		{CEIL_RaiseToLowest, 96, MOVE_Up, "up x1, done"},
		{CEIL_LowerToNearest, 96, MOVE_Down, "down x4, done"},
		{CEIL_RaiseToHighestFloor, 32, MOVE_Up, "up x1, done"},
		{CEIL_RaiseToFloor, 0, MOVE_Up, "up x1, done"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Type);
		FCeilingLevel level;
		FSequenceRecordingScope recording;
		ASSERT_TRUE(Start(c.Type, 8, 8, 16, 10));
		DCeiling *ceiling = CeilingOf(level.Lift());
		ASSERT_NE(ceiling, nullptr);
		EXPECT_EQ(ceiling->direction, c.Direction);
		const fixed_t dist = c.Direction == MOVE_Down ? ceiling->bottomDist : ceiling->topDist;
		EXPECT_DOUBLE_EQ(CeilingHeightOf(level.Lift(), dist), c.Destination);
		ASSERT_FALSE(SequenceRecorder.Calls.empty());
		EXPECT_EQ(SequenceRecorder.Calls[0].Name, "CeilingNormal");
		EXPECT_EQ(RunAndDescribe(level.Lift(), true, 40, DescribeCeiling), c.Run);
	}
}

// Types past the start types would hold the ceiling for ever; they start
// nothing.
TEST(CeilingTypes, TypesOutsideTheStartTypesStartNothing)
{
	FCeilingLevel level;
	for (int type : {-1, 20, 21, 22, 23})
	{
		SCOPED_TRACE(type);
		EXPECT_FALSE(Start(ECeilingType(type), 8));
		EXPECT_EQ(level.Lift().CeilingMover, nullptr);
	}
}

// The crusher goes down to 8 above the floor, back to where it started, and
// down again, for ever; the fourth game's lowering crusher meets the floor.
TEST(CeilingCrushers, CrushAndRaiseRunsStrokesForEverAndLowerAndCrushEnds)
{
	{
		FCeilingLevel level;
		ASSERT_TRUE(Start(CEIL_CrushAndRaise, 8, 8, 0, 10));
		EXPECT_EQ(RunAndDescribe(level.Lift(), true, 45, DescribeCeiling), "down x15, up x15, down x15");
		EXPECT_DOUBLE_EQ(CeilingAt(level.Lift()), 8);
	}
	for (EGameType game : {GAME_Tesk, GAME_Vendil})
	{
		SCOPED_TRACE(game);
		FCeilingLevel level;
		level.State.Hold(GameProfile.GameType, game);
		ASSERT_TRUE(Start(CEIL_LowerAndCrush, 8, 8, 0, 10));
		EXPECT_DOUBLE_EQ(CeilingHeightOf(level.Lift(), CeilingOf(level.Lift())->bottomDist),
			game == GAME_Vendil ? 0 : 8);
	}
}

// Only the classic crushers at 1.0 both ways creep on at 1/8 once blocked.
TEST(CeilingCrushers, OnlyClassicCrushersAtOneBothWaysSlowDownWhenBlocked)
{
	struct Case
	{
		ECeilingType Type;
		double Down, Up;
		bool Slows;
	} const cases[] = {
		{CEIL_LowerAndCrush, 1, 1, true},
		{CEIL_CrushAndRaise, 1, 1, true},
		{CEIL_CrushAndRaise, 1, 2, false},
		{CEIL_CrushAndRaise, 1, 0.5, false},
		{CEIL_CrushRaiseAndStay, 1, 1, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Type << " " << c.Down << "/" << c.Up);
		FCeilingLevel level;
		ASSERT_TRUE(Start(c.Type, c.Down, c.Up, 0, 10));
		RunTic();
		{
			FMoverRecordingScope blocked;
			MoverRecorder.Blocked = {true, true};
			RunTic();
		}
		EXPECT_EQ(CeilingOf(level.Lift())->speed, c.Slows ? CeilingCrushSlowSpeed : Units(c.Down));
	}
}

// A crusher restarts its sequence at each turn unless the sequence loops by
// itself.
TEST(CeilingCrushers, TheTurnRestartsTheSoundUnlessItLoops)
{
	for (bool looping : {false, true})
	{
		SCOPED_TRACE(looping);
		FCeilingLevel level;
		ASSERT_TRUE(Start(CEIL_CrushAndRaise, 8, 8, 0, 10));
		RunAndDescribe(level.Lift(), true, 14, DescribeCeiling);
		FSequenceRecordingScope recording;
		SequenceRecorder.Looping = looping;
		RunTic();
		EXPECT_EQ(CeilingOf(level.Lift())->direction, MOVE_Up);
		EXPECT_EQ(SequenceRecorder.Calls.size(), looping ? 0u : 1u);
	}
}

// A stop keeps the crusher and its ceiling; a crusher start on the tag
// restarts it in its saved direction and starts no second one.
TEST(CeilingCrushers, StoppingAndStartingAgainRestartsTheSameCrusher)
{
	FCeilingLevel level;
	ASSERT_TRUE(Start(CEIL_CrushAndRaise, 8, 8, 0, 10));
	RunTic();
	DCeiling *ceiling = CeilingOf(level.Lift());
	{
		FSequenceRecordingScope recording;
		EXPECT_TRUE(EV_StopCeilingCrusher(LiftTag));
		EXPECT_EQ(SequenceRecorder.Calls.size(), 1u);
	}
	EXPECT_FALSE(EV_StopCeilingCrusher(LiftTag));
	EXPECT_EQ(ceiling->savedDirection, MOVE_Down);
	const double stoppedAt = CeilingAt(level.Lift());
	RunTic();
	EXPECT_DOUBLE_EQ(CeilingAt(level.Lift()), stoppedAt);
	EXPECT_FALSE(Start(CEIL_LowerByValue, 8));
	EXPECT_FALSE(Start(CEIL_CrushAndRaise, 8, 8, 0, 10));
	EXPECT_EQ(CeilingOf(level.Lift()), ceiling);
	EXPECT_EQ(ceiling->direction, MOVE_Down);
	RunTic();
	EXPECT_DOUBLE_EQ(CeilingAt(level.Lift()), stoppedAt - 8);
}

// A manual crusher keeps its sector's index with the manual bit as its tag,
// so a stop by tag 0 never meets it; a manual start on its sector restarts
// it; a manual start needs a line with a back sector.
TEST(CeilingCrushers, AManualCrusherIsNotStoppedByTagZero)
{
	FCeilingLevel level;
	FLine &pitSide = FLevelFixture::LineBetween(128, 0, 128, 128);
	ASSERT_EQ(pitSide.BackSector, &level.Lift());
	ASSERT_TRUE(Start(CEIL_CrushAndRaise, 8, 8, 0, 10, 0, &pitSide, 0));
	DCeiling *ceiling = CeilingOf(level.Lift());
	const int32_t manualTag = LiftSector | CeilingManualTagBit;
	EXPECT_EQ(ceiling->tag, manualTag);
	EXPECT_FALSE(EV_StopCeilingCrusher(0));
	EXPECT_TRUE(EV_StopCeilingCrusher(manualTag));
	EXPECT_FALSE(Start(CEIL_LowerByValue, 8, 0, 16, -1, 0, &pitSide, 0));
	EXPECT_EQ(ceiling->direction, MOVE_Down);
	FLine &wall = FLevelFixture::LineBetween(0, 0, 0, 128);
	EXPECT_FALSE(Start(CEIL_LowerByValue, 8, 0, 16, -1, 0, &wall, 0));
	EXPECT_FALSE(Start(CEIL_LowerByValue, 8, 0, 16, -1, 0, nullptr, 0));
}

// The pit (front side of the lift's west line) has texture 7 and special
// 0x109; the ledge's ceiling at 112 is the numeric model of a lower by 16.
TEST(CeilingChanges, TheEndChangeTakesTheModelsTextureAndSpecial)
{
	struct Case
	{
		int32_t Change;
		bool LedgeAt112;
		int Texture;
		uint16_t Special;
	} const cases[] = {
		{1, false, 7, 0},
		{2, false, 7, 0x109},
		{3, false, 7, 0x22},
		{1 | CeilingChangeNumeric, true, 9, 0},
		{2 | CeilingChangeNumeric, true, 9, 0x33},
		// No neighbour's ceiling passes through 112: nothing changes.
		{2 | CeilingChangeNumeric, false, 5, 0x22},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Change);
		FCeilingLevel level;
		level.Lift().CeilingTexture = 5;
		level.Lift().Special = 0x22;
		level.Sector(LiftPit).CeilingTexture = 7;
		level.Sector(LiftPit).Special = 0x109;
		level.Sector(LiftLedge).CeilingTexture = 9;
		level.Sector(LiftLedge).Special = 0x33;
		if (c.LedgeAt112)
			SetCeiling(level.Sector(LiftLedge), 112);
		FLine &pitSide = FLevelFixture::LineBetween(128, 0, 128, 128);
		ASSERT_TRUE(Start(CEIL_LowerByValue, 8, 0, 16, -1, c.Change, &pitSide));
		EXPECT_EQ(level.Lift().CeilingTexture, 5);
		EXPECT_EQ(RunAndDescribe(level.Lift(), true, 10, DescribeCeiling), "down x2, done");
		EXPECT_DOUBLE_EQ(CeilingAt(level.Lift()), 112);
		EXPECT_EQ(level.Lift().CeilingTexture, c.Texture);
		EXPECT_EQ(level.Lift().Special, c.Special);
	}
}

// A move that ends within its first step is not smoothed; a move to the
// current height goes up and arrives at once.
TEST(CeilingTypes, MovesDoneInOneStepAreNotSmoothed)
{
	struct Case
	{
		ECeilingType Type;
		double Height;
		int Direction;
		bool Smoothed;
	} const cases[] = {
		{CEIL_LowerInstant, 64, MOVE_Down, false},
		{CEIL_RaiseInstant, 64, MOVE_Up, false},
		{CEIL_MoveToValue, 128, MOVE_Up, false},
		{CEIL_LowerByValue, 64, MOVE_Down, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Type);
		FCeilingLevel level;
		const int before = R_InterpolationCount();
		ASSERT_TRUE(Start(c.Type, 8, 0, c.Height));
		EXPECT_EQ(CeilingOf(level.Lift())->direction, c.Direction);
		EXPECT_EQ(R_InterpolationCount(), before + (c.Smoothed ? 1 : 0));
	}
}

// A stopped crusher read back is still stopped with its saved direction and
// tag; restarted, it runs the same strokes as the one that was written.
TEST(CeilingArchive, AStoppedCrusherReadBackGoesOnAsBefore)
{
	FCeilingLevel level;
	ASSERT_TRUE(Start(CEIL_CrushAndRaise, 8, 4, 0, 10));
	CeilingCourse(level.Lift(), 20);
	ASSERT_TRUE(EV_StopCeilingCrusher(LiftTag));
	const FBytes bytes = WriteSectorEffect(level.Lift().CeilingMover);
	const fixed_t planeAt = level.Lift().CeilingPlane.D;
	P_RestartStoppedCeilings(LiftTag);
	const std::vector<fixed_t> first = CeilingCourse(level.Lift(), 60);

	DThinker::ClearAllThinkers();
	level.Lift().CeilingPlane.D = planeAt;
	DCeiling *copy = dynamic_cast<DCeiling *>(ReadSectorEffect(bytes));
	ASSERT_NE(copy, nullptr);
	level.Lift().CeilingMover = copy;
	EXPECT_EQ(copy->direction, 0);
	EXPECT_EQ(copy->savedDirection, MOVE_Up);
	EXPECT_EQ(copy->tag, LiftTag);
	EXPECT_EQ(copy->type, CEIL_CrushAndRaise);
	P_RestartStoppedCeilings(LiftTag);
	EXPECT_EQ(CeilingCourse(level.Lift(), 60), first);
}

TEST(CeilingArchive, ValuesOutOfRangeRefuseTheSavegame)
{
	struct Case
	{
		const char *Why;
		std::function<void(DCeiling &)> Spoil;
		const char *Want;
	} const cases[] = {
		{"type", [](DCeiling &c) { c.type = ECeilingType(23); }, "Ceiling with type 23"},
		{"direction below", [](DCeiling &c) { c.direction = -2; }, "Ceiling with direction -2"},
		{"direction above", [](DCeiling &c) { c.direction = 2; }, "Ceiling with direction 2"},
		{"saved direction", [](DCeiling &c) { c.savedDirection = 5; }, "Ceiling with saved direction 5"},
		{"sound mode", [](DCeiling &c) { c.soundMode = ECeilingSoundMode(3); }, "Ceiling with sound mode 3"},
		{"negative sound mode", [](DCeiling &c) { c.soundMode = ECeilingSoundMode(-1); }, "Ceiling with sound mode -1"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Why);
		FCeilingLevel level;
		ASSERT_TRUE(Start(CEIL_LowerByValue, 8));
		c.Spoil(*CeilingOf(level.Lift()));
		const FBytes bytes = WriteSectorEffect(level.Lift().CeilingMover);
		DThinker::ClearAllThinkers();
		const std::string message = SectorEffectRefusal(bytes);
		EXPECT_NE(message.find(c.Want), std::string::npos) << message;
		EXPECT_NE(message.find("Savegame"), std::string::npos) << message;
	}
}

// A sector's own sequence wins; without one the sound mode picks the
// sequence by name.
TEST(CeilingTypes, TheSoundComesFromTheSectorOrTheSoundMode)
{
	struct Case
	{
		int16_t Sequence;
		ECeilingSoundMode Mode;
		FSequenceCall::EWhat What;
		const char *Name;
	} const cases[] = {
		{-1, CEILSOUND_Normal, FSequenceCall::Named, "CeilingNormal"},
		{-1, CEILSOUND_SemiSilent, FSequenceCall::Named, "CeilingSemiSilent"},
		{-1, CEILSOUND_Silent, FSequenceCall::Named, "Silence"},
		{3, CEILSOUND_Silent, FSequenceCall::Numbered, "3 platform"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FCeilingLevel level;
		level.Lift().SoundSequence = c.Sequence;
		FSequenceRecordingScope recording;
		ASSERT_TRUE(EV_StartCeiling(CEIL_LowerByValue, nullptr, LiftTag, Units(8), 0, Units(8), -1, c.Mode, 0));
		ASSERT_EQ(SequenceRecorder.Calls.size(), 1u);
		EXPECT_EQ(SequenceRecorder.Calls[0].What, c.What);
		EXPECT_EQ(SequenceRecorder.Calls[0].Name, c.Name);
		RunTic();
		ASSERT_EQ(SequenceRecorder.Calls.size(), 2u);
		EXPECT_EQ(SequenceRecorder.Calls[1].What, FSequenceCall::Stopped);
	}
}

// What each ceiling special starts: its type, speeds, crush, sound mode and
// destination, from the line's arguments (tag, speed, then the rest).
TEST(CeilingSpecials, EachSpecialStartsItsCeiling)
{
	struct Case
	{
		int Special;
		int32_t Args[4];
		ECeilingType Type;
		double Speed, Speed2;
		int32_t Crush;
		ECeilingSoundMode Mode;
		double Destination;  // of the first move
	} const cases[] = {
		{40, {16, 24, 0, 0}, CEIL_LowerByValue, 2, 0, -1, CEILSOUND_Normal, 104},
		{41, {16, 24, 0, 0}, CEIL_RaiseByValue, 2, 0, -1, CEILSOUND_Normal, 152},
		{42, {16, 10, 0, 0}, CEIL_CrushAndRaise, 2, 1, 10, CEILSOUND_Normal, 8},
		{43, {16, 10, 0, 0}, CEIL_LowerAndCrush, 2, 2, 10, CEILSOUND_Normal, 8},
		{45, {16, 10, 0, 0}, CEIL_CrushRaiseAndStay, 2, 1, 10, CEILSOUND_Normal, 8},
		{47, {16, 40, 1, 0}, CEIL_MoveToValue, 2, 0, -1, CEILSOUND_Normal, -40},
		{69, {16, 5, 0, 0}, CEIL_MoveToValue, 2, 0, -1, CEILSOUND_Normal, 40},
		{192, {16, 0, 0, 0}, CEIL_LowerToHighestFloor, 2, 0, -1, CEILSOUND_Normal, 32},
		{193, {16, 2, 0, 0}, CEIL_LowerInstant, 16, 0, -1, CEILSOUND_Normal, 112},
		{194, {16, 2, 0, 0}, CEIL_RaiseInstant, 16, 0, -1, CEILSOUND_Normal, 144},
		{195, {16, 8, 7, 0}, CEIL_CrushRaiseAndStay, 2, 1, 7, CEILSOUND_Normal, 8},
		{196, {16, 8, 7, 0}, CEIL_CrushAndRaise, 2, 1, 7, CEILSOUND_Normal, 8},
		{197, {16, 8, 7, 0}, CEIL_CrushAndRaise, 2, 1, 7, CEILSOUND_SemiSilent, 8},
		{198, {16, 2, 0, 0}, CEIL_RaiseByValue, 2, 0, -1, CEILSOUND_Normal, 144},
		{199, {16, 2, 0, 0}, CEIL_LowerByValue, 2, 0, -1, CEILSOUND_Normal, 112},
		{201, {16, 24, 0, 0}, CEIL_LowerByValue, 2, 2, -1, CEILSOUND_Normal, 104},
		{201, {16, 0, 1, 0x18}, CEIL_RaiseToHighest, 2, 2, 20, CEILSOUND_Normal, 160},
		{201, {16, 0, 9, 0x08}, CEIL_RaiseByValue, 2, 2, -1, CEILSOUND_Normal, 128},
		{205, {16, 8, 1, 6}, CEIL_CrushAndRaise, 2, 1, 6, CEILSOUND_Silent, 8},
		{252, {16, 0, 0, 0}, CEIL_RaiseToNearest, 2, 0, -1, CEILSOUND_Normal, 160},
		{253, {16, 0, 0, 0}, CEIL_LowerToLowest, 2, 0, -1, CEILSOUND_Normal, 96},
		{254, {16, 0, 0, 0}, CEIL_LowerToFloor, 2, 0, -1, CEILSOUND_Normal, 0},
		{255, {16, 8, 7, 0}, CEIL_CrushRaiseAndStay, 2, 1, 7, CEILSOUND_SemiSilent, 8},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Special << " " << c.Args[1] << " " << c.Args[3]);
		FCeilingLevel level;
		ASSERT_EQ(P_ExecuteLineSpecial(c.Special, nullptr, nullptr, false, LiftTag, c.Args[0], c.Args[1], c.Args[2],
			c.Args[3]), 1);
		const DCeiling *ceiling = CeilingOf(level.Lift());
		ASSERT_NE(ceiling, nullptr);
		EXPECT_EQ(ceiling->type, c.Type);
		EXPECT_EQ(ceiling->speed, Units(c.Speed));
		EXPECT_EQ(ceiling->upSpeed, Units(c.Speed2));
		EXPECT_EQ(ceiling->crush, c.Crush);
		EXPECT_EQ(ceiling->soundMode, c.Mode);
		const fixed_t dist = ceiling->direction == MOVE_Down ? ceiling->bottomDist : ceiling->topDist;
		EXPECT_DOUBLE_EQ(CeilingHeightOf(level.Lift(), dist), c.Destination);
	}
}

// ceiling_crushstop stops the tag's crushers and reports whether one was.
TEST(CeilingSpecials, CrushStopStopsTheTagsCrushers)
{
	FCeilingLevel level;
	EXPECT_EQ(P_ExecuteLineSpecial(44, nullptr, nullptr, false, LiftTag, 0, 0, 0, 0), 0);
	ASSERT_EQ(P_ExecuteLineSpecial(42, nullptr, nullptr, false, LiftTag, 16, 10, 0, 0), 1);
	EXPECT_EQ(P_ExecuteLineSpecial(44, nullptr, nullptr, false, LiftTag, 0, 0, 0, 0), 1);
	EXPECT_EQ(CeilingOf(level.Lift())->direction, 0);
}

// Lowered past the lowest height, the destination wraps; the wrapped height
// is no numeric model, even where a neighbour's ceiling lies.
TEST(CeilingChanges, AWrappedDestinationHasNoNumericModel)
{
	FCeilingLevel level;
	SetCeiling(level.Lift(), -32767);
	SetCeiling(level.Sector(LiftLedge), 32753);
	ASSERT_TRUE(Start(CEIL_LowerByValue, 8, 0, 16, -1, 1 | CeilingChangeNumeric));
	EXPECT_EQ(CeilingOf(level.Lift())->type, CEIL_LowerByValue);
}

// A stop takes any moving ceiling of the tag, crusher or not; only a crusher
// start on the tag brings it back, and the ceiling stays claimed meanwhile.
TEST(CeilingCrushers, AStoppedPlainCeilingWaitsForACrusherStart)
{
	FCeilingLevel level;
	ASSERT_TRUE(Start(CEIL_LowerByValue, 8, 0, 64));
	RunTic();
	DCeiling *ceiling = CeilingOf(level.Lift());
	EXPECT_TRUE(EV_StopCeilingCrusher(LiftTag));
	EXPECT_FALSE(Start(CEIL_LowerToFloor, 8));
	EXPECT_EQ(ceiling->direction, 0);
	EXPECT_FALSE(Start(CEIL_CrushAndRaise, 8, 8, 0, 10));
	EXPECT_EQ(CeilingOf(level.Lift()), ceiling);
	EXPECT_EQ(RunAndDescribe(level.Lift(), true, 20, DescribeCeiling), "down x7, done");
	EXPECT_DOUBLE_EQ(CeilingAt(level.Lift()), 64);
}
