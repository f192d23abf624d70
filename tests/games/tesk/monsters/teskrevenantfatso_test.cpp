// The revenant's and the fatso's attacks on test classes in a corridor: the
// punch and the sounds, the homing missile's steering and trail, the fans of
// fireballs and the mushroom's square of falling fireballs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "games/tesk/a_teskactions.h"
#include "play/actors/actor.h"
#include "render/r_tables.h"
#include "tests/games/tesk/monsters/monsterrecorders.h"
#include "tests/support/levelfixture.h"

// The classes the actions name, as plain test classes.
class ATeskMonsterTestFatso : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(ATeskMonsterTestFatso, ALevelWalker)
};
class AFatShot : public AActor
{
	DECLARE_OBJECT_CLASS(AFatShot, AActor)
};
class ARevenantTracer : public AActor
{
	DECLARE_OBJECT_CLASS(ARevenantTracer, AActor)
};
class ARevenantTracerSmoke : public AActor
{
	DECLARE_OBJECT_CLASS(ARevenantTracerSmoke, AActor)
};
class ABulletPuff : public AActor
{
	DECLARE_OBJECT_CLASS(ABulletPuff, AActor)
};
DEFINE_OBJECT_CLASS(ATeskMonsterTestFatso)
DEFINE_OBJECT_CLASS(AFatShot)
DEFINE_OBJECT_CLASS(ARevenantTracer)
DEFINE_OBJECT_CLASS(ARevenantTracerSmoke)
DEFINE_OBJECT_CLASS(ABulletPuff)

namespace
{
constexpr double MissileSpeed = 1;  // slow enough that no first step reaches a wall
constexpr double TracerSpeed = 10;
constexpr double TracerHeight = 8;

void FatsoDefaults() {}
void MissileFlags()
{
	// Missiles start out free of gravity, and the mushroom test relies on it: finding the flag
	// cleared there shows that the action removed it.
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_MISSILE | AActor::MF_NOGRAVITY | AActor::MF_NOBLOCKMAP));
	SetDefaultInt(DP_Radius, Units(4));
}
void FatShotDefaults()
{
	MissileFlags();
	SetDefaultInt(DP_Height, Units(8));
	SetDefaultInt(DP_Speed, Units(MissileSpeed));
}
void TracerDefaults()
{
	MissileFlags();
	SetDefaultInt(DP_Height, Units(TracerHeight));
	SetDefaultInt(DP_Speed, Units(TracerSpeed));
}
void EffectDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOGRAVITY | AActor::MF_NOBLOCKMAP));
}
FActorClassInfo FatsoInfo = TestClassInfo(ATeskMonsterTestFatso::StaticClass, FatsoDefaults);
FActorClassInfo FatShotInfo = TestClassInfo(AFatShot::StaticClass, FatShotDefaults);
FActorClassInfo TracerInfo = TestClassInfo(ARevenantTracer::StaticClass, TracerDefaults);
FActorClassInfo SmokeInfo = TestClassInfo(ARevenantTracerSmoke::StaticClass, EffectDefaults);
FActorClassInfo PuffInfo = TestClassInfo(ABulletPuff::StaticClass, EffectDefaults);

constexpr double MonsterX = 200, MonsterY = 64;
constexpr double NearX = 240, FarX = 900;
constexpr angle_t Degrees11 = 0x08000000u;  // 11.25
constexpr angle_t Degrees5 = 0x04000000u;   // 5.625
// Converted from a double and cut to whole angle units, unlike the two above, which are exact
// fractions of the circle: 2^32 / 32 is 11.25 degrees and 2^32 / 64 is 5.625.
constexpr angle_t Degrees10 = angle_t(10.0 / 360.0 * 4294967296.0);
constexpr angle_t Degrees40 = angle_t(40.0 / 360.0 * 4294967296.0);

// A monster facing away from its target in the corridor.
class FFamilyWorld
{
public:
	explicit FFamilyWorld(double targetX = NearX) : Level(CorridorMap(8))
	{
		for (FActorClassInfo *info : {&FatsoInfo, &FatShotInfo, &TracerInfo, &SmokeInfo, &PuffInfo})
			Level.UseClass(*info);
		// Holds the clock at 0, a multiple of four, so that a homing missile steers on each call
		// unless a test sets another tic. The old time comes back with the level's state.
		Level.State.Hold(LevelState.TotalTime, 0);
		Monster = Level.Spawn<ATeskMonsterTestFatso>(MonsterX, MonsterY);
		Victim = Level.Spawn<ALevelWalker>(targetX, MonsterY);
		Monster->target = Victim;
		Monster->Angle = ANGLE_180;
		Monster->meleerange = Units(44);
	}

	FLevelFixture Level;
	AActor *Monster = nullptr;
	AActor *Victim = nullptr;
};

template <typename T>
std::vector<AActor *> ActorsOf()
{
	std::vector<AActor *> found;
	// MAX_STATNUM + 1 asks for the thinkers of all lists rather than one. The cast holds because T
	// is an actor class, and the order found is not the order of spawning.
	FThinkerWalker walker(&T::StaticClass, MAX_STATNUM + 1);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
		found.push_back(static_cast<AActor *>(thinker));
	return found;
}

FRandomStream &Stream(const char *name)
{
	return *FRandomStream::FindStream(name);
}

// Must step exactly as the game's generator does, wrapping at 32 bits, or the draw counts checked
// below would fail for correct actions.
uint32_t SeedAfter(uint32_t seed, int draws)
{
	for (int i = 0; i < draws; ++i)
		seed = seed * 1664525u + 221297u;
	return seed;
}

using FAction = void (*)(AActor *);

// One row for a recorded action. Facing is the angle afterwards: ANGLE_180 means that the monster
// was left as it stood, 0 that it faces its target to the east.
struct FRecordedCase
{
	const char *Name;
	FAction Action;
	double TargetX;  // 0: no target
	const char *StreamName;
	int Draws;
	angle_t Facing;
	std::vector<std::string> Calls;
};
}  // namespace

TEST(TeskMonsterRevenantFatso, PunchSoundsAndFansDrawPlayAndFaceAsEachActionDoes)
{
	constexpr uint32_t seed = 0x13572468u;
	// The byte here is 0x35, or 53, so the fist deals (53 % 10 + 1) * 6 = 24.
	const int byte = int((seed >> 20) & 0xFF);
	const std::string fist = std::to_string((byte % 10 + 1) * 6);
	// A fist out of reach still turns the monster but draws nothing and plays no sound. The first
	// two fans leave it 11.25 degrees to either side of the target; the third faces it squarely.
	const std::vector<FRecordedCase> cases = {
		{"whoosh", A_SkelWhoosh, NearX, nullptr, 0, 0, {"sound skeleton/swing channel 1 attenuation 1"}},
		{"whoosh alone", A_SkelWhoosh, 0, nullptr, 0, ANGLE_180, {}},
		{"fist in reach", A_SkelFist, NearX, "SkelFist", 1, 0,
		 {"sound skeleton/melee channel 1 attenuation 1", "damage " + fist + " Melee", "bleed " + fist + " from the target"}},
		{"fist out of reach", A_SkelFist, FarX, "SkelFist", 0, 0, {}},
		{"fist alone", A_SkelFist, 0, "SkelFist", 0, ANGLE_180, {}},
		{"raising the guns", A_FatRaise, FarX, nullptr, 0, 0, {"sound fatso/raiseguns channel 1 attenuation 1"}},
		{"first fan", A_FatAttack1, FarX, nullptr, 0, Degrees11,
		 {"missile FatShot at the target", "missile FatShot at the target"}},
		{"second fan", A_FatAttack2, FarX, nullptr, 0, 0u - Degrees11,
		 {"missile FatShot at the target", "missile FatShot at the target"}},
		{"third fan", A_FatAttack3, FarX, nullptr, 0, 0,
		 {"missile FatShot at the target", "missile FatShot at the target"}},
		{"fan alone", A_FatAttack1, 0, nullptr, 0, ANGLE_180, {}},
	};
	for (const FRecordedCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// The victim needs a place even in the rows without a target, so 0 is replaced by FarX and
		// the monster's pointer is cleared instead.
		FFamilyWorld world(c.TargetX != 0 ? c.TargetX : FarX);
		if (c.TargetX == 0)
			world.Monster->target = nullptr;
		if (c.StreamName != nullptr)
			Stream(c.StreamName).SetSeed(seed);
		FMonsterRecording recording;
		c.Action(world.Monster);
		EXPECT_EQ(MonsterCalls.Log, c.Calls);
		EXPECT_EQ(world.Monster->Angle, c.Facing);
		if (c.StreamName != nullptr)
		{
			EXPECT_EQ(Stream(c.StreamName).GetSeed(), SeedAfter(seed, c.Draws));
		}
	}
}

TEST(TeskMonsterRevenantFatso, FansSpreadTheirTwoFireballsAroundTheLineToTheTarget)
{
	struct FFanCase
	{
		const char *Name;
		FAction Action;
		angle_t First, Second;
	};
	// No recording runs here, so the missiles are really launched and their own angles can be
	// read. The second fan's other ball flies at 0 - 22.5 degrees, which wraps to 0xF0000000; the
	// third fan misses the centre line by 5.625 on both sides.
	const std::vector<FFanCase> cases = {
		{"first", A_FatAttack1, 0, Degrees11},
		{"second", A_FatAttack2, 0, 0u - 2 * Degrees11},
		{"third", A_FatAttack3, 0u - Degrees5, Degrees5},
	};
	for (const FFanCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FFamilyWorld world(FarX);
		c.Action(world.Monster);
		const std::vector<AActor *> shots = ActorsOf<AFatShot>();
		ASSERT_EQ(shots.size(), 2u);
		// The walk need not list them in the order fired: match by angle.
		std::vector<angle_t> angles = {shots[0]->Angle, shots[1]->Angle};
		if (angles[0] != c.First)
			std::swap(angles[0], angles[1]);
		EXPECT_EQ(angles[0], c.First);
		EXPECT_EQ(angles[1], c.Second);
		for (AActor *shot : shots)
		{
			// A missile's target field holds the one who fired it, not the one it is aimed at.
			EXPECT_EQ(shot->target, world.Monster);
		}
	}
}

TEST(TeskMonsterRevenantFatso, MissileStartsAStepOutWithTheTargetToSeek)
{
	FFamilyWorld world(FarX);
	A_SkelMissile(world.Monster);
	const std::vector<AActor *> tracers = ActorsOf<ARevenantTracer>();
	ASSERT_EQ(tracers.size(), 1u);
	AActor *tracer = tracers[0];
	// The prey is kept in seektarget, apart from the shooter in target. The position check below
	// adds one and a half steps to the monster's place: with a momentum near 10 units, 200 + 5 +
	// 10 is about 215.
	EXPECT_EQ(tracer->seektarget, world.Victim);
	EXPECT_EQ(tracer->target, world.Monster);
	EXPECT_EQ(world.Monster->Angle, angle_t(0));
	// The launch's own half step and the whole one given at once.
	EXPECT_EQ(tracer->X, Units(MonsterX) + (tracer->MomX >> 1) + tracer->MomX);
}

namespace
{
// A homing missile west of its seek target, turned off the line to it.
struct FTracerWorld : FFamilyWorld
{
	explicit FTracerWorld(angle_t off) : FFamilyWorld(FarX)
	{
		Tracer = Level.Spawn<ARevenantTracer>(MonsterX, MonsterY, Units(20));
		Tracer->target = Monster;
		Tracer->seektarget = Victim;
		// The missile starts clockwise of the line to its target, the subtraction wrapping below
		// zero. An offset of 0 leaves it pointing straight at the victim.
		Tracer->Angle = 0u - off;
		// Worked out once at the start. The tests compare against it after several calls, which
		// holds as long as A_Tracer changes angle and momentum but leaves the positions alone.
		Exact = R_VectorAngle(Tracer->X, Tracer->Y, Victim->X, Victim->Y);
	}
	AActor *Tracer = nullptr;
	angle_t Exact = 0;
};
}  // namespace

TEST(TeskMonsterRevenantFatso, TracerReachesTheLineToItsTargetInWholeSteps)
{
	struct FSteerCase
	{
		const char *Name;
		angle_t Off;
		int StepsToReach;
	};
	// With an equal turn per step, 40 degrees in three steps but not in two means a turn of at
	// least 13.3 and less than 20 degrees, which also covers 10 degrees in one.
	for (const FSteerCase &c : std::vector<FSteerCase>{{"10 degrees", Degrees10, 1}, {"40 degrees", Degrees40, 3}})
	{
		SCOPED_TRACE(c.Name);
		FTracerWorld world(c.Off);
		for (int step = 1; step <= c.StepsToReach; ++step)
		{
			A_Tracer(world.Tracer);
			// The angle must equal the exact one on the last step and on none before it, so the
			// final turn has to stop on the line instead of swinging past it.
			EXPECT_EQ(world.Tracer->Angle == world.Exact, step == c.StepsToReach) << "step " << step;
		}
		// The momentum is rebuilt from the new angle: due east at the full 10 units, with nothing
		// left across.
		EXPECT_EQ(world.Tracer->MomY, 0);
		EXPECT_EQ(world.Tracer->MomX, Units(TracerSpeed));
	}
}

TEST(TeskMonsterRevenantFatso, TracerSteersOnlyOnEveryFourthTic)
{
	for (int32_t tic : {1, 2, 3, 4, 8})
	{
		SCOPED_TRACE(tic);
		FTracerWorld world(Degrees10);
		// Set after the world is built, since its constructor puts the clock at 0; the hold taken
		// there also restores the time after this change.
		LevelState.TotalTime = tic;
		// The seed is read instead of set, as only the number of draws matters: one on a steering
		// tic and none on the others.
		const uint32_t seed = Stream("Tracer").GetSeed();
		A_Tracer(world.Tracer);
		const bool steers = tic % 4 == 0;
		EXPECT_EQ(world.Tracer->Angle == world.Exact, steers);
		EXPECT_EQ(ActorsOf<ARevenantTracerSmoke>().size(), steers ? 1u : 0u);
		EXPECT_EQ(ActorsOf<ABulletPuff>().size(), steers ? 1u : 0u);
		EXPECT_EQ(Stream("Tracer").GetSeed(), SeedAfter(seed, steers ? 1 : 0));
	}
}

TEST(TeskMonsterRevenantFatso, TracerWithADeadTargetFliesOnLeavingSmokeAndPuff)
{
	FTracerWorld world(Degrees10);
	world.Victim->health = 0;
	// An odd value that no rebuilt momentum would give, so finding it unchanged shows that the
	// steering was skipped. The smoke must also lie exactly this far behind the missile.
	world.Tracer->MomX = 1234;
	A_Tracer(world.Tracer);
	EXPECT_EQ(world.Tracer->Angle, 0u - Degrees10);
	EXPECT_EQ(world.Tracer->MomX, 1234);
	const std::vector<AActor *> smoke = ActorsOf<ARevenantTracerSmoke>();
	ASSERT_EQ(smoke.size(), 1u);
	EXPECT_EQ(smoke[0]->MomZ, Units(1));
	EXPECT_EQ(smoke[0]->X, world.Tracer->X - 1234);
	EXPECT_GE(smoke[0]->statetics, 1);
	EXPECT_EQ(ActorsOf<ABulletPuff>().size(), 1u);
}

TEST(TeskMonsterRevenantFatso, TracerAimsHighAtTallTargetsAndLowAtShortOnes)
{
	// From 20 units up, the tall target's aim (40 up) lies above the missile
	// and the short one's (two thirds of the missile's 8) below it.
	struct FHeightCase
	{
		double Height;
		fixed_t Climb;
	};
	// The heights sit on both sides of the limit: 56 already counts as tall, 55 does not. Either
	// way one call changes the climb by an eighth of a unit, 8192 in fixed point, so the aim is
	// approached gradually.
	for (const FHeightCase &c : std::vector<FHeightCase>{{56, Units(1) / 8}, {55, -Units(1) / 8}})
	{
		SCOPED_TRACE(c.Height);
		FTracerWorld world(0);
		world.Victim->height = Units(c.Height);
		world.Tracer->MomZ = 0;
		A_Tracer(world.Tracer);
		EXPECT_EQ(world.Tracer->MomZ, c.Climb);
	}
}

TEST(TeskMonsterRevenantFatso, MushroomThrowsASquareOfFallingFireballsUpToItsCap)
{
	struct FMushroomCase
	{
		const char *Name;
		int32_t Count;
		size_t Missiles;
	};
	// The fireballs stand on a grid of step 8 from -count to count, both ends included: 8 gives 3
	// * 3 = 9. A negative count leaves the range empty, and 120 gives 2 * 120 / 8 + 1 = 31 a side,
	// the most that 1000 gets as well.
	const std::vector<FMushroomCase> cases = {
		{"eight", 8, 9},
		{"nothing around the centre", 0, 1},
		{"negative", -8, 0},
		{"past the cap", 1000, 31 * 31},
		{"at the cap", 120, 31 * 31},
	};
	for (const FMushroomCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FFamilyWorld world(FarX);
		// The monster's damage field carries the size of the mushroom here, not the damage of a
		// hit.
		world.Monster->damage = c.Count;
		A_Mushroom(world.Monster);
		const std::vector<AActor *> shots = ActorsOf<AFatShot>();
		EXPECT_EQ(shots.size(), c.Missiles);
		for (AActor *shot : shots)
		{
			EXPECT_EQ(shot->flagword1 & AActor::MF_NOGRAVITY, 0u);
		}
	}
}

TEST(TeskMonsterRevenantFatso, MushroomFireballsFlyAtHalfTheirSpeed)
{
	FFamilyWorld world(FarX);
	world.Monster->damage = 8;
	A_Mushroom(world.Monster);
	for (AActor *shot : ActorsOf<AFatShot>())
	{
		const double speed = std::hypot(double(shot->MomX), double(shot->MomY), double(shot->MomZ));
		if (speed != 0)
		{
			// Half of one unit is 32768 in fixed point; the tolerance of 2 allows for the rounding
			// of the three components.
			EXPECT_NEAR(speed, Units(MissileSpeed) / 2.0, 2.0);
		}
	}
}

TEST(TeskMonsterRevenantFatso, MushroomCentreFireballFallsStraightDown)
{
	FFamilyWorld world(FarX);
	world.Monster->damage = 0;
	A_Mushroom(world.Monster);
	const std::vector<AActor *> shots = ActorsOf<AFatShot>();
	ASSERT_EQ(shots.size(), 1u);
	EXPECT_EQ(shots[0]->MomX, 0);
	EXPECT_EQ(shots[0]->MomY, 0);
	// The centre ball keeps the same half speed, all of it downwards. Without any sideways
	// momentum the launch step leaves it at the monster's X and Y, as the next two checks require.
	EXPECT_EQ(shots[0]->MomZ, -Units(MissileSpeed) / 2);
	EXPECT_EQ(shots[0]->X, Units(MonsterX));
	EXPECT_EQ(shots[0]->Y, Units(MonsterY));
}
