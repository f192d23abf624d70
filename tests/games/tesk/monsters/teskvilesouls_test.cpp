// The arch-vile's fire, the lost soul's charge and the pain elemental's
// souls on test classes in a corridor: sounds, damage, where the fire goes,
// the throw, the charge speeds, when a soul is launched, refused or killed,
// and the soul translucency's bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "games/tesk/a_teskactions.h"
#include "play/actors/actor.h"
#include "render/r_draw.h"
#include "render/r_tables.h"
#include "tests/games/tesk/monsters/monsterrecorders.h"
#include "tests/support/levelfixture.h"

EXTERN_CVAR(Float, transsouls)

class ATeskVileTestMonster : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(ATeskVileTestMonster, ALevelWalker)
};
// The classes the actions create by name.
class AArchvileFire : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(AArchvileFire, ALevelWalker)
};
class ALostSoul : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(ALostSoul, ALevelWalker)
};
DEFINE_OBJECT_CLASS(ATeskVileTestMonster)
DEFINE_OBJECT_CLASS(AArchvileFire)
DEFINE_OBJECT_CLASS(ALostSoul)

namespace
{
void MonsterDefaults()
{
	// These sizes decide where souls come out: radius 4 here and 16 for the soul give the 34 units
	// that the pain elemental's rows are built on.
	SetDefaultInt(DP_Radius, Units(4));
	SetDefaultInt(DP_Height, Units(16));
}
void FireDefaults()
{
	SetDefaultInt(DP_Radius, Units(4));
}
void SoulDefaults()
{
	SetDefaultInt(DP_Radius, Units(16));
	SetDefaultInt(DP_Height, Units(16));
}
FActorClassInfo MonsterInfo = TestClassInfo(ATeskVileTestMonster::StaticClass, MonsterDefaults);
FActorClassInfo FireInfo = TestClassInfo(AArchvileFire::StaticClass, FireDefaults);
FActorClassInfo SoulInfo = TestClassInfo(ALostSoul::StaticClass, SoulDefaults);

constexpr uint16_t TestAttackSound = 77;
// The bit of EffectiveCompatFlags that turns on the limit of souls in the level; the rows without
// the limit hold the flags at 0.
constexpr uint32_t CompatLimitPain = 0x4;
// The sine table's rounding, in 16.16 units.
constexpr fixed_t Trig = 32;

class FVileWorld
{
public:
	explicit FVileWorld(double monsterX = 200, double victimX = 240) : Level(CorridorMap(8))
	{
		Level.UseClass(MonsterInfo);
		Level.UseClass(FireInfo);
		Level.UseClass(SoulInfo);
		Monster = Level.Spawn<ATeskVileTestMonster>(monsterX, 64);
		Victim = Level.Spawn<ALevelWalker>(victimX, 64);
		Monster->target = Victim;
		Monster->Angle = ANGLE_180;
		Monster->attacksound = TestAttackSound;
	}

	// Links the three as the targeting action does: the fire's target is the arch-vile, its
	// seektarget the victim, and the arch-vile's seektarget the fire. It starts at x 600, far from
	// both, so that a move to the victim is plain to see.
	AActor *SpawnFire()
	{
		AActor *fire = Level.Spawn<AArchvileFire>(600, 64);
		fire->target = Monster;
		fire->seektarget = Victim;
		Monster->seektarget = fire;
		return fire;
	}

	FLevelFixture Level;
	AActor *Monster = nullptr;
	AActor *Victim = nullptr;
};

// Walks all actors and compares the exact class, so a class derived from the soul would not be
// counted.
int SoulCount()
{
	int count = 0;
	FThinkerWalker walker(&AActor::StaticClass, MAX_STATNUM + 1);
	while (DThinker *thinker = walker.Next())
		count += static_cast<AActor *>(thinker)->FetchClass() == &ALostSoul::StaticClass ? 1 : 0;
	return count;
}

const std::string VileStop = "sound vile/stop channel 1 attenuation 1";
const std::string VileHit = "damage 20 untyped";
}  // namespace

TEST(TeskMonsterVile, FireSoundsPlayOnTheBodyAndTheStartOnTheVoice)
{
	FVileWorld world;
	AActor *fire = world.SpawnFire();
	FMonsterRecording recording;
	A_VileStart(world.Monster);
	A_StartFire(fire);
	A_FireCrackle(fire);
	EXPECT_EQ(MonsterCalls.Log, (std::vector<std::string>{"sound vile/start channel 2 attenuation 1",
	                                                      "sound vile/firestrt channel 4 attenuation 1",
	                                                      "sound vile/firecrkl channel 4 attenuation 1"}));
}

TEST(TeskMonsterVile, FireFollowsItsVictimWhileSeenAndStaysWhenSightIsLost)
{
	FVileWorld world;
	AActor *fire = world.SpawnFire();
	// Facing north, the victim has the fire 24 units up the Y axis. The turn back to 0 further
	// down would put it 24 units along X instead, so a fire that wrongly followed would show in
	// either coordinate.
	world.Victim->Angle = ANGLE_90;
	FMonsterRecording recording;
	A_Fire(fire);
	EXPECT_NEAR(fire->X, world.Victim->X, Trig);
	EXPECT_NEAR(fire->Y, world.Victim->Y + Units(24), Trig);
	EXPECT_EQ(fire->Z, world.Victim->Z);

	MonsterCalls.Sight = false;
	world.Victim->Angle = 0;
	A_Fire(fire);
	EXPECT_NEAR(fire->Y, world.Victim->Y + Units(24), Trig);

	// Without its arch-vile the fire goes nowhere.
	MonsterCalls.Sight = true;
	// With sight restored and the victim facing east, only the missing arch-vile can hold the fire
	// back. Had it moved, its X would be 24 units past the victim's.
	fire->target = nullptr;
	A_StartFire(fire);
	EXPECT_NEAR(fire->X, world.Victim->X, Trig);
}

TEST(TeskMonsterVile, TargetingSetsAFireLinkedToBothInFrontOfTheVictim)
{
	FVileWorld world;
	FMonsterRecording recording;
	A_VileTarget(world.Monster);
	EXPECT_EQ(world.Monster->Angle, angle_t(0));
	AActor *fire = world.Monster->seektarget;
	ASSERT_NE(fire, nullptr);
	EXPECT_EQ(fire->FetchClass(), &AArchvileFire::StaticClass);
	EXPECT_EQ(fire->target, world.Monster);
	EXPECT_EQ(fire->seektarget, world.Victim);
	// The victim faces angle 0, so in front of it means 24 units further east.
	EXPECT_NEAR(fire->X, world.Victim->X + Units(24), Trig);
	EXPECT_NEAR(fire->Y, world.Victim->Y, Trig);
}

namespace
{
struct FVileAttackCase
{
	const char *Name;
	bool Sight;
	bool WithFire;
	int32_t Mass;
	fixed_t ThrowSpeed;  // 0: no throw
	std::vector<std::string> Calls;  // the calls before the explosion's
};
}  // namespace

TEST(TeskMonsterVile, AttackHitsThrowsAndSetsOffTheFireBeyondTheVictim)
{
	// The throw is 1000 units divided by the mass: mass 100 gives 10, and 0 or less is raised to 1
	// and gives 1000, which also avoids dividing by zero. A removed fire costs the explosion but
	// neither the hit nor the throw.
	const std::vector<FVileAttackCase> cases = {
		{"with fire", true, true, 100, Units(10), {VileStop, VileHit}},
		{"fire removed", true, false, 100, Units(10), {VileStop, VileHit}},
		{"mass 0 counts as 1", true, false, 0, Units(1000), {VileStop, VileHit}},
		{"negative mass counts as 1", true, false, -5, Units(1000), {VileStop, VileHit}},
		{"unseen", false, true, 100, 0, {}},
	};
	for (const FVileAttackCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FVileWorld world;
		world.Victim->mass = c.Mass;
		AActor *fire = c.WithFire ? world.SpawnFire() : nullptr;
		FMonsterRecording recording;
		MonsterCalls.Sight = c.Sight;
		A_VileAttack(world.Monster);
		EXPECT_EQ(world.Monster->Angle, angle_t(0));
		const std::vector<std::string> &log = MonsterCalls.Log;
		// The log must be at least this long before its front part is copied, or the range below
		// would run past its end. The explosion may add lines of its own, so only the beginning is
		// compared in full.
		ASSERT_GE(log.size(), c.Calls.size());
		EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + c.Calls.size()), c.Calls);
		if (!c.WithFire || !c.Sight)
		{
			EXPECT_EQ(log.size(), c.Calls.size());
		}
		// The explosion's push comes on top of the throw.
		if (c.WithFire && c.Sight)
			EXPECT_GT(world.Victim->MomZ, c.ThrowSpeed);
		else
			EXPECT_EQ(world.Victim->MomZ, c.ThrowSpeed);
		if (fire != nullptr)
		{
			// The victim stands at 240, so the fire ends up at 264, on the far side from the
			// arch-vile. When the victim is unseen it stays at its starting place.
			EXPECT_NEAR(fire->X, c.Sight ? world.Victim->X + Units(24) : Units(600), Trig);
		}
	}
}

TEST(TeskMonsterSouls, ChargeAimsAtTheTargetsMiddleAtTwentyUnitsPerTic)
{
	FVileWorld world(200, 900);
	world.Victim->height = Units(56);
	FMonsterRecording recording;
	A_SkullAttack(world.Monster);
	EXPECT_EQ(MonsterCalls.Log, std::vector<std::string>{"sound #77 channel 2 attenuation 1"});
	EXPECT_NE(world.Monster->flagword1 & AActor::MF_SKULLFLY, 0u);
	EXPECT_EQ(world.Monster->Angle, angle_t(0));
	// The sideways speed passes through the sine table and needs the tolerance. The climb is a
	// plain division, 1835008 / 35 = 52428 in fixed point, and is compared exactly.
	EXPECT_NEAR(world.Monster->MomX, Units(20), Trig);
	EXPECT_NEAR(world.Monster->MomY, 0, Trig);
	// 700 units away: 35 tics to climb the 28 units to the middle.
	EXPECT_EQ(world.Monster->MomZ, Units(28) / 35);

	// Right on top of the target the climb takes one tic.
	FVileWorld close(200, 201);
	close.Victim->height = Units(56);
	A_SkullAttack(close.Monster);
	// One unit at 20 a tic comes to 0 whole tics, which has to be raised to 1 before the climb is
	// divided by it.
	EXPECT_EQ(close.Monster->MomZ, Units(28));

	FVileWorld alone;
	alone.Monster->target = nullptr;
	A_SkullAttack(alone.Monster);
	EXPECT_EQ(alone.Monster->flagword1 & AActor::MF_SKULLFLY, 0u);
}

TEST(TeskMonsterSouls, LostMissileRangeIsNamedButNeverDrawn)
{
	FRandomStream *stream = FRandomStream::FindStream("LostMissileRange");
	ASSERT_NE(stream, nullptr);
	FVileWorld world;
	// Any draw would step the seed, so finding the same value after both actions shows that
	// neither touched the stream.
	stream->SetSeed(0x1234u);
	A_SkullAttack(world.Monster);
	A_PainAttack(world.Monster);
	EXPECT_EQ(stream->GetSeed(), 0x1234u);
}

TEST(TeskMonsterSouls, PainElementalLaunchesRefusesOrKillsSouls)
{
	// Souls start 34 units out (4 + 3 x (4 + 16) / 2): from x 300 in open
	// space, from x 40 overlapping the west wall, from x 20 beyond it.
	struct FCase
	{
		const char *Name;
		double X;
		int Present;
		bool LimitPain;
		bool Massacre;
		bool LowCeiling;
		void (*Action)(AActor *);
		int Launched;
		int Killed;
	};
	// 19 souls are still below the limit and 20 are not. From x 40 a soul appears at 6 and, with
	// radius 16, reaches back to -10, so it is made and then killed; from x 20 it would appear at
	// -14 and is not made at all.
	const std::vector<FCase> cases = {
		{"one in front", 300, 0, false, false, false, A_PainAttack, 1, 0},
		{"two to the sides", 300, 0, false, false, false, A_DualPainAttack, 2, 0},
		{"three as it dies", 300, 0, false, false, false, A_PainDie, 3, 0},
		{"19 present under the limit", 300, 19, true, false, false, A_PainAttack, 1, 0},
		{"20 present under the limit", 300, 20, true, false, false, A_PainAttack, 0, 0},
		{"20 present without the limit", 300, 20, false, false, false, A_PainAttack, 1, 0},
		{"killed by kill-all", 300, 0, false, true, false, A_PainDie, 0, 0},
		{"under a low ceiling", 300, 0, false, false, true, A_PainAttack, 0, 0},
		{"into the wall", 40, 0, false, false, false, A_PainAttack, 0, 1},
		{"behind the wall", 20, 0, false, false, false, A_PainAttack, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FVileWorld world(c.X, 900);
		world.Level.State.Hold(EffectiveCompatFlags, c.LimitPain ? CompatLimitPain : 0u);
		// Sets the souls out in rows of ten, 8 units apart, from x 700 to 772 at y 20 and 60, well
		// away from where the new ones appear.
		for (int i = 0; i < c.Present; ++i)
			world.Level.Spawn<ALostSoul>(700 + 8 * (i % 10), 20 + 40 * (i / 10));
		world.Monster->Angle = ANGLE_180;
		// A target due west keeps it facing west; it stands out of the souls' way.
		AActor *target = world.Level.Spawn<ALevelWalker>(1, 64);
		target->flagword1 &= ~uint32_t(AActor::MF_SOLID);
		world.Monster->target = c.Action == A_PainDie ? nullptr : target;
		if (c.Massacre)
			world.Monster->damagetype = NAME_Massacre;
		if (c.LowCeiling)
		{
			// The room stays as it is and the monster grows instead, which brings the ceiling too
			// close above it. It then has to sink by 2 units a tic rather than launch a soul.
			world.Monster->height = Units(124);
			world.Monster->flagword1 |= AActor::MF_FLOAT;
		}
		FMonsterRecording recording;
		c.Action(world.Monster);
		int killed = 0;
		// A soul with no room is recognised by this huge damage in the log. The damage is recorded
		// and not dealt, so the killed soul is still in the level and the count after this loop
		// includes it.
		for (const std::string &line : MonsterCalls.Log)
			killed += line == "damage 1000000 untyped" ? 1 : 0;
		EXPECT_EQ(killed, c.Killed);
		EXPECT_EQ(SoulCount() - c.Present, c.Launched + c.Killed);
		if (c.LowCeiling)
		{
			EXPECT_EQ(world.Monster->MomZ, -Units(2));
			EXPECT_NE(world.Monster->flagword1 & AActor::MF_INFLOAT, 0u);
			EXPECT_NE(world.Monster->flagword4 & AActor::MF4_VERTICALDRAG, 0u);
		}
	}
}

TEST(TeskMonsterSouls, TranslucencyStaysBetweenAQuarterAndOne)
{
	FScopedState state;
	const float saved = *transsouls;
	// Both are put back at the end: the fixed-point alpha that the callback writes, and the cvar
	// from the copy taken above.
	state.Keep(R_SoulAlpha).OnExit([saved] { transsouls = saved; });
	// NaN fails every ordered comparison, so clamping by comparisons alone could let it through;
	// it has to be caught separately and read as 0.75. The expected values are exact in binary,
	// which allows comparing floats for equality.
	const struct
	{
		float Set;
		float Read;
	} cases[] = {{0.1f, 0.25f}, {2.0f, 1.0f}, {0.5f, 0.5f}, {std::nanf(""), 0.75f}};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Set);
		// Tests run with the change callbacks off; this one runs as a change would.
		transsouls = c.Set;
		transsouls.GetCallback()(transsouls);
		EXPECT_EQ(*transsouls, c.Read);
		// The alpha follows the corrected value, not the one set: 0.1 is raised to 0.25 and gives
		// 16384, NaN gives 49152.
		EXPECT_EQ(R_SoulAlpha, fixed_t(c.Read * 65536.0f));
	}
}
