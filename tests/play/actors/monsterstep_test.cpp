// How a monster steps: sub-steps for a step longer than its radius and their
// cap, the step height above the floor, a bad direction from a savegame, a
// door opened on the way with the "OpenDoor" draw, the direction order of
// the chase, turning toward the direction, and the wander.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/m_error.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_maputl.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/levelfixture.h"

namespace
{
// The room is far wider than the steps tested in it, so no wall comes near the monsters and the
// outcome rests on the step logic.
FMapFixture BigRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 1024, 0)};
	return {"big room", rooms, MapFromPolygons(rooms, "WALL")};
}

// Keeps the log lines that begin with "attempt move", in order, so other recorded calls do not
// upset the counts. The search is tied to position 0 and does not match the words further along a
// line.
std::vector<std::string> Moves()
{
	std::vector<std::string> moves;
	for (const std::string &line : PlayRecorder.Log)
	{
		if (line.rfind("attempt move", 0) == 0)
			moves.push_back(line);
	}
	return moves;
}

void HoldSeed(FScopedState &state, FRandomStream &stream)
{
	// The seed is copied when the step is registered, but the stream is held by reference and must
	// still exist when the state is undone.
	state.OnExit([&stream, seed = stream.GetSeed()] { stream.SetSeed(seed); });
}
}  // namespace

TEST(MonsterStep, SubStepsHeightAndBadDirection)
{
	struct
	{
		const char *Name;
		double Radius, Speed, Height;
		uint8_t Direction;
		bool Moves;
		// The places are logged in whole units, the fraction cut. A diagonal step of 8 moves about
		// 5.66 on each axis, so southwest from 100 gives 94.34, logged as 94. The step of 30 at
		// radius 20 is split into two pieces of 15, at 115 and 130.
		std::vector<std::string> Tries;
	} cases[] = {
		{"radius 20 at speed 30: two pieces", 20, 30, 0, DI_East, true, {"attempt move 115 100", "attempt move 130 100"}},
		{"within the radius: one", 16, 8, 0, DI_North, true, {"attempt move 100 108"}},
		{"diagonal", 16, 8, 0, DI_SouthWest, true, {"attempt move 94 94"}},
		{"24 above the floor snaps down", 16, 8, 24, DI_East, true, {"attempt move 108 100"}},
		{"25 above the floor stays", 16, 8, 25, DI_East, false, {}},
		{"no direction", 16, 8, 0, DI_None, false, {}},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(BigRoom());
		FRecordingScope recording;
		// The recorder grants the tries, so a split step runs through to its last piece.
		PlayRecorder.MoveAnswer = true;
		AActor *monster = level.Spawn<ALevelWalker>(100, 100, Units(c.Height));
		monster->radius = Units(c.Radius);
		monster->speed = Units(c.Speed);
		// This is the limit for the snap to the floor: at 24 above it the monster is set down and
		// steps, at 25 it does not even try.
		monster->maxstepheight = Units(24);
		monster->movedir = c.Direction;
		EXPECT_EQ(P_StepActor(monster), c.Moves);
		EXPECT_EQ(Moves(), c.Tries);
		if (c.Height == 24)
		{
			EXPECT_EQ(monster->Z, 0);
		}
	}
}

TEST(MonsterStep, SubStepsAreCappedAndABadDirectionIsAnError)
{
	FLevelFixture level(BigRoom());
	FRecordingScope recording;
	PlayRecorder.MoveAnswer = true;
	AActor *monster = level.Spawn<ALevelWalker>(100, 100);
	// The radius is 65537 in 16.16, a hair over one unit. The step of 30 units then runs into the
	// cap: it ends after 1024 tries and still counts as made.
	monster->radius = FRACUNIT + 1;
	monster->speed = Units(30);
	monster->movedir = DI_East;
	EXPECT_TRUE(P_StepActor(monster));
	EXPECT_EQ(Moves().size(), 1024u);

	for (uint8_t bad : {uint8_t(9), uint8_t(255)})
	{
		// Set once for the four calls, so each later throw also shows that the call before it left
		// the bad direction in place.
		monster->movedir = bad;
		EXPECT_THROW(P_StepActor(monster), CRecoverableError);
		EXPECT_THROW(P_NewChaseDir(monster), CRecoverableError);
		EXPECT_THROW(P_RandomChaseDir(monster), CRecoverableError);
		EXPECT_THROW(P_TurnTowardMoveDir(monster), CRecoverableError);
	}
}

TEST(MonsterStep, ADoorOnTheWayOpensAndTheDrawDecides)
{
	for (int draw : {202, 203})
	{
		SCOPED_TRACE(draw);
		// No recording is used here: the step has to be stopped by the real door for the monster
		// to use it.
		FLevelFixture level(TwoRoomsWithDoorMap());
		FRandomStream &random = *FRandomStream::FindStream("OpenDoor");
		HoldSeed(level.State, random);
		AActor *monster = level.Spawn<ALevelWalker>(236, 128);
		monster->flagword4 |= AActor::MF4_CANUSEWALLS;
		monster->speed = Units(8);
		monster->movedir = DI_East;
		random.SetSeed(uint32_t(draw) << 20);
		// A draw of 202 reports success and 203 failure. The door opens and the direction is
		// cleared in both cases, so the draw decides the answer alone. The changed seed shows that
		// it was taken.
		EXPECT_EQ(P_StepActor(monster), draw <= 202);
		EXPECT_EQ(monster->movedir, DI_None);
		EXPECT_NE(random.GetSeed(), uint32_t(draw) << 20);
		EXPECT_NE(FLevelFixture::SectorAt(272, 128).CeilingMover, nullptr) << "the door opens";
	}
}

TEST(ChaseDir, DirectionOrderTowardTheTarget)
{
	struct
	{
		const char *Name;
		double TargetX, TargetY;
		uint8_t OldDirection;
		bool Answer;
		// Nine tries are the old direction, the seven of the sweep without east, and east. With no
		// old direction there is nothing to hold back, so the sweep tries all eight. An offset of
		// 5 on an axis counts as none, which is why the target at (300, 105) is chased straight
		// east.
		size_t Tries;
		const char *First, *Last;
		uint8_t Chosen;
	} cases[] = {
		{"the diagonal first", 300, 300, DI_None, true, 1, "attempt move 105 105", "attempt move 105 105", DI_NorthEast},
		{"straight east", 300, 105, DI_None, true, 1, "attempt move 108 100", "attempt move 108 100", DI_East},
		// Every direction in a sweep, none straight back (there is none).
		{"inside the dead zone, all blocked", 105, 105, DI_None, false, 8, nullptr, nullptr, DI_None},
		// East is straight back: the old direction, the sweep without east,
		// and east last.
		{"never straight back but last", 300, 100, DI_West, false, 9, "attempt move 92 100", "attempt move 108 100",
		 DI_None},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(BigRoom());
		FRecordingScope recording;
		PlayRecorder.MoveAnswer = c.Answer;
		AActor *monster = level.Spawn<ALevelWalker>(100, 100);
		monster->speed = Units(8);
		monster->target = level.Spawn<ALevelWalker>(c.TargetX, c.TargetY);
		monster->movedir = c.OldDirection;
		P_NewChaseDir(monster);
		const std::vector<std::string> moves = Moves();
		EXPECT_EQ(monster->movedir, c.Chosen);
		// A wrong count ends the test here, before front and back could be called on an empty
		// list.
		ASSERT_EQ(moves.size(), c.Tries);
		if (c.First != nullptr)
		{
			EXPECT_EQ(moves.front(), c.First);
			EXPECT_EQ(moves.back(), c.Last);
		}
		if (c.Tries == 9)
		{
			EXPECT_EQ(std::count(moves.begin(), moves.end(), "attempt move 108 100"), 1) << "east only at the end";
		}
	}
}

TEST(ChaseDir, TurnTowardTheDirectionByEighths)
{
	struct
	{
		angle_t Angle;
		uint8_t Direction;
		// The angle is first cut down to a multiple of 0x20000000, then turned one such eighth
		// toward the direction, the shorter way. A half turn therefore takes several calls. The
		// step from 0xE0000000 relies on unsigned wrapping to reach 0. With DI_None even the cut
		// is left out.
		angle_t After;
	} cases[] = {
		{0x00000000, DI_North, 0x20000000},
		{0x50000000, DI_North, 0x40000000},   // cut to 0x40000000, already there
		{0x70000000, DI_East, 0x40000000},    // from 0x60000000 clockwise
		{0xF0000000, DI_East, 0x00000000},    // from 0xE0000000 the short way round
		{0x12345678, DI_None, 0x12345678},
	};
	for (const auto &c : cases)
	{
		AActor actor;
		actor.Angle = c.Angle;
		actor.movedir = c.Direction;
		P_TurnTowardMoveDir(&actor);
		EXPECT_EQ(actor.Angle, c.After) << std::hex << c.Angle;
	}
}

TEST(MonsterStep, WanderWaitsStandsStillAndKeepsGoing)
{
	FLevelFixture level(BigRoom());
	FRecordingScope recording;
	PlayRecorder.MoveAnswer = true;
	AActor *monster = level.Spawn<ALevelWalker>(500, 500);
	monster->speed = Units(8);
	monster->flagword4 |= AActor::MF4_INCOMBAT;
	// The same monster goes through all four calls. While reaction time is left, a call takes one
	// off and makes no step, but it does clear the combat flag.
	monster->reactiontime = 2;
	A_Wander(monster);
	EXPECT_EQ(monster->reactiontime, 1);
	EXPECT_EQ(monster->flagword4 & AActor::MF4_INCOMBAT, 0u);
	EXPECT_TRUE(Moves().empty());

	monster->reactiontime = 0;
	monster->movedir = DI_North;
	// One call uses up one of the steps and keeps the direction, so from (500, 500) it goes 8
	// north.
	monster->movesteps = 3;
	A_Wander(monster);
	EXPECT_EQ(monster->movesteps, 2);
	EXPECT_EQ(Moves(), std::vector<std::string>{"attempt move 500 508"});

	// Out of steps: a new wandering direction, and five more steps.
	PlayRecorder.Log.clear();
	monster->movesteps = 0;
	A_Wander(monster);
	EXPECT_FALSE(Moves().empty());
	EXPECT_NE(monster->movedir, DI_None);
	EXPECT_GE(monster->movesteps, 5);

	// Moves reads the whole log, so the earlier steps must go before an empty list can mean that
	// the monster stood still.
	PlayRecorder.Log.clear();
	monster->flagword4 |= AActor::MF4_STANDSTILL;
	A_Wander(monster);
	EXPECT_TRUE(Moves().empty());
}

namespace
{
// The states are compared by address below, so they live outside the levels of the loop.
FActorState RaiseStates[] = {
	NativeState("TNT1", 'A', 8, nullptr, nullptr),  // raise
	NativeState("TNT1", 'B', 8, nullptr, nullptr),  // heal
};

bool InSectorList(const AActor *thing)
{
	// Follows the links of the sector the actor stands in. The actor must have a sector, but it
	// need not be in that sector's list.
	for (const AActor *other = thing->cursector->ThingList; other != nullptr; other = other->sectornext)
	{
		if (other == thing)
			return true;
	}
	return false;
}
}  // namespace

TEST(MonsterStep, RaiseCorpseRoomReachDefaultsAndLists)
{
	struct
	{
		const char *Name;
		// Reach is measured from the point one step ahead, x 528: a corpse at 560 is 32 away and
		// is raised, one at 565 is 37 away and is not.
		double CorpseX;
		int32_t Tics;
		bool Crate, WithHeal, Unlinked;
		uint8_t Direction;
		bool Raised;
	} cases[] = {
		{"raised", 560, -1, false, true, false, DI_East, true},
		{"raised without a Heal state", 560, -1, false, false, false, DI_East, true},
		{"a corpse outside the sector list is linked again", 560, -1, false, true, true, DI_East, true},
		{"out of reach", 565, -1, false, true, false, DI_East, false},
		{"not on its last frame", 560, 5, false, true, false, DI_East, false},
		{"no room to stand", 560, -1, true, true, false, DI_East, false},
		{"no direction", 560, -1, false, true, false, DI_None, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(BigRoom());
		// The class info is shared by the cases, so the labels of the case before are released
		// before new ones take their place.
		DestroyStateLabels(LevelWalkerInfo.StateLabels);
		std::vector<FLabelSpec> labels = {{NAME_Raise, &RaiseStates[0], {}}};
		if (c.WithHeal)
			labels.push_back({NAME_Heal, &RaiseStates[1], {}});
		LevelWalkerInfo.StateLabels = MakeLabels(labels);
		FRecordingScope recording;
		// The point one step ahead, (528, 500), lies in the corpse's cell.
		AActor *raiser = level.Spawn<ALevelWalker>(520, 500);
		raiser->speed = Units(8);
		raiser->movedir = c.Direction;
		// Facing north at first, so the turn to the corpse in the east, angle 0, can be seen.
		raiser->Angle = 0x40000000;
		FActorState *before = raiser->curstate;
		AActor *corpse = level.Spawn<ALevelWalker>(c.CorpseX, 500);
		corpse->health = 0;
		// A flattened height, no health and some momentum all differ from what a raised monster
		// must have, so each reset shows in the checks at the end.
		corpse->height = Units(14);
		corpse->statetics = c.Tics;
		corpse->MomX = FRACUNIT;
		corpse->target = raiser;
		corpse->flagword1 = (corpse->flagword1 & ~uint32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE)) | AActor::MF_CORPSE;
		if (c.Unlinked)
		{
			// The flag goes on between unlinking and linking, so the corpse comes back into the
			// map without entering its sector's list. The raise must still find it and put it
			// there.
			P_UnlinkThing(corpse);
			corpse->flagword1 |= AActor::MF_NOSECTOR;
			P_LinkThingIntoMap(corpse);
			ASSERT_FALSE(InSectorList(corpse));
		}
		if (c.Crate)
			level.Spawn<ALevelCrate>(c.CorpseX, 500);
		// Counted after all the spawns, so the one added later is the raised monster.
		const int32_t monsters = LevelState.TotalMonsters;
		EXPECT_EQ(P_TryRaiseCorpse(raiser, true), c.Raised);
		if (!c.Raised)
		{
			EXPECT_EQ(corpse->health, 0);
			EXPECT_EQ(raiser->curstate, before);
			continue;
		}
		EXPECT_EQ(raiser->curstate, c.WithHeal ? &RaiseStates[1] : before);
		EXPECT_EQ(raiser->Angle, 0u) << "faces the corpse";
		EXPECT_EQ(corpse->curstate, &RaiseStates[0]);
		EXPECT_EQ(corpse->health, 60);
		EXPECT_EQ(corpse->height, Units(56));
		EXPECT_EQ(corpse->flagword1 & AActor::MF_CORPSE, 0u);
		EXPECT_NE(corpse->flagword1 & AActor::MF_SOLID, 0u);
		EXPECT_EQ(corpse->target, nullptr);
		EXPECT_EQ(corpse->MomX, 0);
		EXPECT_EQ(LevelState.TotalMonsters, monsters + 1);
		EXPECT_TRUE(InSectorList(corpse)) << "in its sector's list again";
	}
}

TEST(ChaseDir, AtALedgeOneStepAwayFromTheDrop)
{
	// A high room (floor 64) beside a low one (floor 0); the monster stands
	// across the edge on the high floor, chasing a target beyond the drop.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 64), TestRoom(256, 0, 512, 256, 0)};
	FMapFixture map{"ledge", rooms, MapFromPolygons(rooms, "WALL")};
	for (bool compatible : {false, true})
	{
		SCOPED_TRACE(compatible);
		FLevelFixture level(map);
		// Saved and registered before the write, so the setting comes back even if a check fails.
		const bool saved = compat_dropoff;
		level.State.OnExit([saved] { compat_dropoff = saved; });
		compat_dropoff = compatible;
		FRecordingScope recording;
		PlayRecorder.MoveAnswer = true;
		AActor *monster = level.Spawn<ALevelWalker>(250, 128, Units(64));
		monster->speed = Units(8);
		// The heights are set by hand: a drop of 64 against an allowed 24 makes this a ledge.
		monster->FloorZ = Units(64);
		monster->dropfloorz = 0;
		monster->maxdropoffheight = Units(24);
		monster->movedir = DI_None;  // no way is straight back
		monster->target = level.Spawn<ALevelWalker>(480, 128);
		P_NewChaseDir(monster);
		if (!compatible)
		{
			EXPECT_EQ(monster->movedir, DI_West);
			// One step is enough to get back from the edge, after which a new direction is chosen.
			EXPECT_EQ(monster->movesteps, 1);
			EXPECT_EQ(monster->flagword5 & AActor::MF5_AVOIDINGDROPOFF, 0u);
		}
		else
		{
			// With the compatibility setting the drop is ignored, and the first try toward the
			// target is granted by the recorder.
			EXPECT_EQ(monster->movedir, DI_East) << "straight for the target";
		}
	}
}
