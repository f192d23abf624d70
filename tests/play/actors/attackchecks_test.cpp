// A monster's checks before it attacks: the missile decision by distance,
// flags and the skill's aggressiveness with its one draw; the melee reach
// with its exact edge, heights, the patrol goal and sight; and facing the
// target with the wobble against a shadowy one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/m_random.h"
#include "core/sc_man.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "render/r_tables.h"
#include "tests/support/levelfixture.h"
#include "tests/support/skilltext.h"

namespace
{
// Two rooms 8 units apart: (0,0)-(128,128) and (136,0)-(264,128).
FMapFixture TwoClosedRooms()
{
	// The gap keeps the rooms from sharing an edge, so nothing in one can be seen from the other
	// even at close range.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 128, 128, 0), TestRoom(136, 0, 264, 128, 0)};
	// The polygons are used twice here, so they must not be moved into the first use.
	return {"two closed rooms", rooms, MapFromPolygons(rooms, "WALL")};
}


// Call this before the first SetSeed on the stream: the seed is read now, by value, and put back
// when the state ends, so later tests draw as if this one had not run.
void HoldSeed(FScopedState &state, FRandomStream &stream)
{
	state.OnExit([&stream, seed = stream.GetSeed()] { stream.SetSeed(seed); });
}

// Only its address matters: a melee state that is not null.
FActorState SomeMeleeState = {};
}  // namespace

TEST(AttackChecks, MissileDecisionByDistanceFlagsAndDraw)
{
	struct FMissileCase
	{
		const char *Name;
		const char *Skill;
		double Distance;
		uint32_t Flags4;
		// The smaller of this and the distance is the limit a draw must reach: 100 against 200
		// gives 100, against 30 gives 30.
		int MinChance;
		// A MaxRange of 0 sets no limit, as the rows at distance 100 show.
		double MaxRange, MeleeThreshold;
		bool HasMelee;
		// The lowest draw that lets the monster fire. Fractions are dropped: 100 / 8 = 12.5 gives
		// 12, and with both flags 100 / 16 = 6.25 gives 6.
		int FirstTrueDraw;  // 256: never
	} cases[] = {
		{"the distance is the limit", "skill normal", 100, 0, 200, 0, 0, false, 100},
		{"the chance is the limit", "skill normal", 100, 0, 30, 0, 0, false, 30},
		{"aggressiveness scales the chance", "skill hard aggressiveness 0.5", 100, 0, 30, 0, 0, false, 15},
		{"MISSILEMORE halves the distance", "skill normal", 100, AActor::MF4_MISSILEMORE, 200, 0, 0, false, 50},
		{"MISSILEEVENMORE divides it by 8", "skill normal", 100, AActor::MF4_MISSILEEVENMORE, 200, 0, 0, false, 12},
		{"both", "skill normal", 100, AActor::MF4_MISSILEMORE | AActor::MF4_MISSILEEVENMORE, 200, 0, 0, false, 6},
		{"beyond the largest range", "skill normal", 100, 0, 200, 99, 0, false, 256},
		{"at the largest range", "skill normal", 100, 0, 200, 100, 0, false, 100},
		{"within the melee threshold", "skill normal", 100, 0, 200, 0, 101, true, 256},
		{"the threshold without a melee state", "skill normal", 100, 0, 200, 0, 101, false, 100},
		{"a negative distance: every draw", "skill normal", -10, 0, 200, 0, 0, false, 0},
	};
	for (const FMissileCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// A fresh level for each case, so flags and skill do not carry over.
		FLevelFixture level(TwoClosedRooms());
		UseSkillText(level.State, c.Skill);
		FRandomStream &random = *FRandomStream::FindStream("CheckMissileRange");
		HoldSeed(level.State, random);
		AActor *monster = level.Spawn<ALevelWalker>(64, 64);
		monster->flagword4 |= c.Flags4;
		monster->minmissilechance = uint8_t(c.MinChance);
		monster->maxtargetrange = Units(c.MaxRange);
		monster->meleethreshold = Units(c.MeleeThreshold);
		monster->meleelabelstate = c.HasMelee ? &SomeMeleeState : nullptr;
		const int first = c.FirstTrueDraw;
		// Testing the draws on both sides of the limit pins it exactly. At 0 only draw 0 exists,
		// at 256 only draw 255.
		for (int draw : {first - 1, first})
		{
			if (draw < 0 || draw > 255)
				continue;
			random.SetSeed(uint32_t(draw) << 20);  // the next draw is exactly this
			EXPECT_EQ(monster->SuggestMissileAttack(Units(c.Distance)), draw >= first) << draw;
		}
		if (c.FirstTrueDraw == 256)
		{
			// Even the highest draw is refused, and the unchanged seed shows that the range checks
			// come before the random number is taken.
			random.SetSeed(255u << 20);
			EXPECT_FALSE(monster->SuggestMissileAttack(Units(c.Distance)));
			EXPECT_EQ(random.GetSeed(), 255u << 20) << "refused before the draw";
		}
	}
}

TEST(AttackChecks, MeleeReachHeightsGoalAndSight)
{
	struct FMeleeCase
	{
		const char *Name;
		// Both actors stand at y = 64, so their distance is the difference in x alone.
		double MonsterX, MonsterZ, TargetX, TargetZ;
		bool Goal;
		bool InReach;
	} cases[] = {
		{"just inside the reach", 64, 0, 64 + 59, 0, false, true},
		{"exactly at meleerange + radius", 64, 0, 64 + 60, 0, false, false},
		{"target's foot at the monster's top", 64, 0, 94, 56, false, true},
		{"target above the monster's top", 64, 0, 94, 57, false, false},
		{"monster above the target's top", 64, 57, 94, 0, false, false},
		{"the patrol goal ignores heights", 64, 0, 94, 300, true, true},
		{"a wall between", 120, 0, 150, 0, false, false},
		{"the patrol goal ignores walls", 120, 0, 150, 0, true, true},
	};
	for (const FMeleeCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLevelFixture level(TwoClosedRooms());
		AActor *monster = level.Spawn<ALevelWalker>(c.MonsterX, 64, Units(c.MonsterZ));
		AActor *target = level.Spawn<ALevelWalker>(c.TargetX, 64, Units(c.TargetZ));
		// With the target's radius of 16 the reach ends at 44 + 16 = 60, and that edge is already
		// outside: 59 hits, 60 does not.
		monster->meleerange = Units(44);
		EXPECT_FALSE(monster->CheckMeleeRange()) << "no target";
		monster->target = target;
		monster->patrolgoal = c.Goal ? target : nullptr;
		EXPECT_EQ(monster->CheckMeleeRange(), c.InReach);
	}
}

TEST(AttackChecks, FaceTargetTurnsRevealsAndWobblesAtShadows)
{
	FLevelFixture level(TwoClosedRooms());
	FRandomStream &random = *FRandomStream::FindStream("FaceTarget");
	HoldSeed(level.State, random);
	AActor *monster = level.Spawn<ALevelWalker>(64, 64);
	AActor *target = level.Spawn<ALevelWalker>(100, 100);
	monster->Angle = 123;
	// Both flags are set before the call without a target, to show that such a call leaves the
	// ambush flag alone too.
	monster->flagword1 |= AActor::MF_AMBUSH | AActor::MF_STEALTH;
	A_FaceTarget(monster);
	EXPECT_EQ(monster->Angle, 123u) << "no target, no change";
	EXPECT_NE(monster->flagword1 & AActor::MF_AMBUSH, 0u);

	monster->target = target;
	random.SetSeed(0x12345678);
	A_FaceTarget(monster);
	EXPECT_EQ(monster->Angle, R_VectorAngle(monster->X, monster->Y, target->X, target->Y));
	// The target is 36 units away on both axes, which is 45 degrees, an eighth of the full 32-bit
	// circle.
	EXPECT_EQ(monster->Angle, 0x20000000u);
	EXPECT_EQ(monster->flagword1 & AActor::MF_AMBUSH, 0u);
	EXPECT_EQ(monster->fadedir, 1);
	EXPECT_EQ(random.GetSeed(), 0x12345678u) << "no draw for a plain target";

	// Draws 10 then 200 turn it by (10 - 200) x 0x200000.
	target->flagword1 |= AActor::MF_SHADOW;
	// A separate stream started from the same seed foretells the two draws without using up those
	// of the real one.
	FRandomStream probe;
	uint32_t seed = 10u << 20;
	probe.SetSeed(seed);
	ASSERT_EQ(probe.NextByte(), 10);
	const int second = probe.NextByte();
	random.SetSeed(seed);
	A_FaceTarget(monster);
	// The turn is added to the exact facing, not to the previous angle. A negative one wraps in 32
	// bits: a difference of -1 adds 0xFFE00000 and gives 0x1FE00000.
	EXPECT_EQ(monster->Angle, angle_t(0x20000000u + uint32_t(int64_t(10 - second) * 0x200000)));
}
