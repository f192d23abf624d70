// The first game's monster attacks on test classes in a corridor: what each
// action draws from its stream and in which order, the sounds it plays, the
// damage it deals and the missiles it fires, its facing, the refire tests at
// their thresholds, the walking monsters' footsteps before the chase, the
// barrel's removal and the death that opens the tag-666 doors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "games/tesk/a_teskactions.h"
#include "games/tesk/a_teskmonsterattacks.h"
#include "play/actors/actor.h"
#include "play/actors/p_moveshared.h"
#include "render/r_tables.h"
#include "render/r_things.h"
#include "tests/games/tesk/monsters/monsterrecorders.h"
#include "tests/support/levelfixture.h"

// The monster the actions run on, with a derived class for the doors' count.
class ATeskMonsterTestBeast : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(ATeskMonsterTestBeast, ALevelWalker)
};
class ATeskMonsterTestBeastChild : public ATeskMonsterTestBeast
{
	DECLARE_OBJECT_CLASS(ATeskMonsterTestBeastChild, ATeskMonsterTestBeast)
};
// A barrel whose class height the hiding puts back.
class ATeskMonsterTestBarrel : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(ATeskMonsterTestBarrel, ALevelWalker)
};
// The classes are looked up and logged without the leading A: ATeskImpBall turns up as TeskImpBall
// in the expected missile lines, so renaming one of these classes breaks the rows that name it.
DEFINE_OBJECT_CLASS(ATeskMonsterTestBeast)
DEFINE_OBJECT_CLASS(ATeskMonsterTestBeastChild)
DEFINE_OBJECT_CLASS(ATeskMonsterTestBarrel)

// Stand-ins of the missiles the actions name: the fired class is all the
// tests look at (the launch itself is recorded, not made).
class ATeskImpBall : public AActor
{
	DECLARE_OBJECT_CLASS(ATeskImpBall, AActor)
};
class ACacodemonBall : public AActor
{
	DECLARE_OBJECT_CLASS(ACacodemonBall, AActor)
};
class ABaronBall : public AActor
{
	DECLARE_OBJECT_CLASS(ABaronBall, AActor)
};
class AArachnotronPlasma : public AActor
{
	DECLARE_OBJECT_CLASS(AArachnotronPlasma, AActor)
};
class ARocket : public AActor
{
	DECLARE_OBJECT_CLASS(ARocket, AActor)
};
DEFINE_OBJECT_CLASS(ATeskImpBall)
DEFINE_OBJECT_CLASS(ACacodemonBall)
DEFINE_OBJECT_CLASS(ABaronBall)
DEFINE_OBJECT_CLASS(AArachnotronPlasma)
DEFINE_OBJECT_CLASS(ARocket)

namespace
{
void BeastDefaults() {}
void BarrelDefaults()
{
	// The barrel test sets a spawned barrel's height to 0 and expects exactly these 34 units back,
	// so the value must match the one compared there.
	SetDefaultInt(DP_Height, Units(34));
}
FActorClassInfo BeastInfo = TestClassInfo(ATeskMonsterTestBeast::StaticClass, BeastDefaults);
FActorClassInfo BeastChildInfo = TestClassInfo(ATeskMonsterTestBeastChild::StaticClass, BeastDefaults);
FActorClassInfo BarrelInfo = TestClassInfo(ATeskMonsterTestBarrel::StaticClass, BarrelDefaults);

// An attack that plays the monster's own attacksound is logged as sound #77, while sounds fixed by
// the action are logged by name. This tells the two kinds apart in the expected calls.
constexpr uint16_t TestAttackSound = 77;
constexpr double MonsterX = 200, MonsterY = 64;
// The target stands 40 units from the monster, under the melee range of 44 set in FMonsterWorld.
// FarX puts it 700 units away, well past that range.
constexpr double NearX = 240;  // inside melee range
constexpr double FarX = 900;

// The stream's bytes from a seed, as its generator makes them.
std::vector<int> BytesFrom(uint32_t seed, int count)
{
	std::vector<int> bytes;
	for (int i = 0; i < count; ++i)
	{
		// The byte is bits 20 to 27 of the seed and is read before the seed steps on, so the first
		// byte belongs to the seed as set. From 0x0BADF00D the first byte is 0xBA, or 186.
		bytes.push_back(int((seed >> 20) & 0xFF));
		seed = seed * 1664525u + 221297u;
	}
	return bytes;
}

// Steps the seed as BytesFrom does, relying on unsigned wrap at 32 bits. Comparing a stream's seed
// with this result counts its draws exactly; with 0 draws it shows the stream was left alone.
uint32_t SeedAfter(uint32_t seed, int draws)
{
	for (int i = 0; i < draws; ++i)
		seed = seed * 1664525u + 221297u;
	return seed;
}

// A seed whose next byte is the one given.
uint32_t SeedGiving(int byte)
{
	// Puts the byte where BytesFrom reads it, with the other bits zero: 39 gives 0x02700000, and
	// shifting that back by 20 yields 39. The byte must lie in 0 to 255, as higher bits are masked
	// off on reading.
	return uint32_t(byte) << 20;
}

template <typename TCVar>
void KeepCVar(FScopedState &state, TCVar &cvar)
{
	// The value is copied now and written back when the state ends. The cvar itself is held by
	// reference, so it has to outlive the state.
	const auto saved = *cvar;
	state.OnExit([&cvar, saved] { cvar = saved; });
}

void SetDeathmatch(int32_t value)
{
	deathmatch.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int);
}

// The corridor with a monster facing away from its target.
class FMonsterWorld
{
public:
	// Monster and target share the same Y with the target to the east, so facing it means angle 0.
	// Starting at ANGLE_180 makes a turn visible, and a monster that did not turn still reads
	// ANGLE_180.
	explicit FMonsterWorld(double targetX = NearX) : Level(CorridorMap(8))
	{
		Level.UseClass(BeastInfo);
		Level.UseClass(BeastChildInfo);
		Level.UseClass(BarrelInfo);
		Monster = Level.Spawn<ATeskMonsterTestBeast>(MonsterX, MonsterY);
		Victim = Level.Spawn<ALevelWalker>(targetX, MonsterY);
		Monster->target = Victim;
		Monster->Angle = ANGLE_180;
		Monster->attacksound = TestAttackSound;
		Monster->meleerange = Units(44);
		// The pointer leads into this very object, and SeeState names itself as its next state, so
		// a world must stay where it was built: a copy would still point at the first one's state.
		Monster->seelabelstate = &SeeState;
	}

	FLevelFixture Level;
	AActor *Monster = nullptr;
	AActor *Victim = nullptr;
	// The See state the refire tests fall back to.
	FActorState SeeState{1, 11, 0, 0, 0, nullptr, &SeeState, 0};
};

FRandomStream &Stream(const char *name)
{
	// The result is dereferenced unchecked, so the name must be that of a stream that exists;
	// FindStream can return null otherwise.
	return *FRandomStream::FindStream(name);
}

using FAction = void (*)(AActor *);

enum ETargetPlace
{
	TARGET_Near,
	TARGET_Far,
	TARGET_None,
};

// One row of the table: an action, where its target stands, and everything it should leave behind.
// The calls are compared as a whole list, so a missing, extra or reordered call fails the row.
struct FActionCase
{
	const char *Name;
	FAction Action;
	ETargetPlace Place;
	const char *StreamName;  // null: the action draws from no stream of its own
	// With a stream named, 0 is a check of its own: the seed must come out unchanged, as when the
	// imp throws a ball instead of clawing.
	int Draws;
	bool Turns;
	std::vector<std::string> Calls;
};

std::string MeleeDamage(int byte, int sides, int multiplier)
{
	// The byte picks one of the sides, counted from 1, so the damage runs from the multiplier to
	// sides times the multiplier and is never 0.
	return std::to_string((byte % sides + 1) * multiplier);
}

// The first byte is 0xA5, or 165. It gives the imp (165 % 8 + 1) * 3 = 18, the demon 6 * 4 = 24,
// the cacodemon 4 * 10 = 40 and the baron 6 * 10 = 60, four different damages.
constexpr uint32_t RowSeed = 0x5A5A1234u;
const int RowByte = BytesFrom(RowSeed, 1)[0];

std::vector<FActionCase> ActionCases()
{
	const std::string imp = MeleeDamage(RowByte, 8, 3);
	const std::string demon = MeleeDamage(RowByte, 10, 4);
	const std::string caco = MeleeDamage(RowByte, 6, 10);
	const std::string baron = MeleeDamage(RowByte, 8, 10);
	// Some rows differ from their neighbours on purpose: the baron attacks without turning, the
	// demon bites without a sound here, and the cyberdemon fires its rocket even at a target in
	// reach. The walkers log their step before the chase.
	return {
		{"imp claw", A_TroopAttack, TARGET_Near, "TroopAttack", 1, true,
		 {"sound imp/melee channel 1 attenuation 1", "damage " + imp + " Melee", "bleed " + imp + " from the target"}},
		{"imp fireball", A_TroopAttack, TARGET_Far, "TroopAttack", 0, true, {"missile TeskImpBall at the target"}},
		{"imp alone", A_TroopAttack, TARGET_None, "TroopAttack", 0, false, {}},
		{"demon bite", A_SargAttack, TARGET_Near, "SargAttack", 1, true,
		 {"damage " + demon + " Melee", "bleed " + demon + " from the target"}},
		{"demon out of reach", A_SargAttack, TARGET_Far, "SargAttack", 0, true, {}},
		{"cacodemon bite", A_HeadAttack, TARGET_Near, "HeadAttack", 1, true,
		 {"sound #77 channel 1 attenuation 1", "damage " + caco + " Melee", "bleed " + caco + " from the target"}},
		{"cacodemon ball", A_HeadAttack, TARGET_Far, "HeadAttack", 0, true, {"missile CacodemonBall at the target"}},
		{"baron claw", A_BruisAttack, TARGET_Near, "BruisAttack", 1, false,
		 {"sound baron/melee channel 1 attenuation 1", "damage " + baron + " Melee",
		  "bleed " + baron + " from the target"}},
		{"baron ball", A_BruisAttack, TARGET_Far, "BruisAttack", 0, false, {"missile BaronBall at the target"}},
		{"arachnotron plasma", A_BspiAttack, TARGET_Far, nullptr, 0, true,
		 {"missile ArachnotronPlasma at the target"}},
		{"arachnotron alone", A_BspiAttack, TARGET_None, nullptr, 0, false, {}},
		{"cyberdemon rocket", A_CyberAttack, TARGET_Near, nullptr, 0, true, {"missile Rocket at the target"}},
		{"arachnotron steps", A_BabyMetal, TARGET_Far, nullptr, 0, false,
		 {"sound baby/walk channel 4 attenuation 2", "chase"}},
		{"mastermind steps", A_Metal, TARGET_None, nullptr, 0, false,
		 {"sound spider/walk channel 4 attenuation 2", "chase"}},
		{"cyberdemon hoof", A_Hoof, TARGET_Near, nullptr, 0, false,
		 {"sound cyber/hoof channel 4 attenuation 2", "chase"}},
		{"trooper alone", A_PosAttack, TARGET_None, "PosAttack", 0, false, {}},
		{"sergeant alone", A_SPosAttack, TARGET_None, "SPosAttack", 0, false, {}},
		{"sergeant with its own sound alone", A_SPosAttackUseAtkSound, TARGET_None, "SPosAttack", 0, false, {}},
		{"chaingunner alone", A_CPosAttack, TARGET_None, "CPosAttack", 0, false, {}},
	};
}
}  // namespace

TEST(TeskMonsterActions, MeleeMissilesAndStepsDrawSoundAndFireAsEachFamilyDoes)
{
	for (const FActionCase &c : ActionCases())
	{
		SCOPED_TRACE(c.Name);
		// A row without a target also gets the near victim; the pointer is cleared afterwards, so
		// the action finds a monster with nothing to attack although somebody stands close by.
		FMonsterWorld world(c.Place == TARGET_Far ? FarX : NearX);
		if (c.Place == TARGET_None)
			world.Monster->target = nullptr;
		FRandomStream *stream = c.StreamName != nullptr ? &Stream(c.StreamName) : nullptr;
		if (stream != nullptr)
			stream->SetSeed(RowSeed);
		// The recording starts after the world is set up, just before the action, so that the log
		// holds the action's own calls and nothing from the spawning.
		FMonsterRecording recording;
		c.Action(world.Monster);
		EXPECT_EQ(MonsterCalls.Log, c.Calls);
		if (stream != nullptr)
		{
			EXPECT_EQ(stream->GetSeed(), SeedAfter(RowSeed, c.Draws));
		}
		EXPECT_EQ(world.Monster->Angle, c.Turns ? angle_t(0) : ANGLE_180);
		// A search from position 0 alone tests for the prefix. A list ending in a bleed line is a
		// melee hit, and then the monster must be both what struck and who is to blame.
		if (!c.Calls.empty() && c.Calls.back().rfind("bleed", 0) == 0)
		{
			EXPECT_EQ(MonsterCalls.Inflictor, world.Monster);
			EXPECT_EQ(MonsterCalls.Source, world.Monster);
		}
	}
}

namespace
{
struct FZombieCase
{
	const char *Name;
	FAction Action;
	const char *StreamName;
	int Shots;
	std::vector<std::string> Before;  // what comes before the shots
};
}  // namespace

TEST(TeskMonsterActions, ZombieShotsDrawSpreadThenDamageEachAndAimAlongTheFacing)
{
	// The order in Before matters: the trooper aims first and then sounds, the other three sound
	// first. The aim appears once per attack, so the sergeant's three pellets share it.
	const std::vector<FZombieCase> cases = {
		{"trooper", A_PosAttack, "PosAttack", 1, {"aim over 2048 along the facing", "sound grunt/attack channel 1 attenuation 1"}},
		{"sergeant", A_SPosAttack, "SPosAttack", 3,
		 {"sound shotguy/attack channel 1 attenuation 1", "aim over 2048 along the facing"}},
		{"sergeant with its own sound", A_SPosAttackUseAtkSound, "SPosAttack", 3,
		 {"sound #77 channel 1 attenuation 1", "aim over 2048 along the facing"}},
		{"chaingunner", A_CPosAttack, "CPosAttack", 1,
		 {"sound #77 channel 1 attenuation 1", "aim over 2048 along the facing"}},
	};
	// The first three bytes are 186, 108 and 153. The first shot is therefore turned by 186 - 108
	// = 78 steps, about 6.9 degrees, and deals 3 * (153 % 5 + 1) = 12.
	constexpr uint32_t seed = 0x0BADF00Du;
	for (const FZombieCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMonsterWorld world(FarX);
		Stream(c.StreamName).SetSeed(seed);
		FMonsterRecording recording;
		c.Action(world.Monster);
		const std::vector<int> bytes = BytesFrom(seed, 3 * c.Shots);
		std::vector<std::string> expected = c.Before;
		for (int shot = 0; shot < c.Shots; ++shot)
		{
			// Each shot takes three bytes in a fixed order: two for the spread, then one for the
			// damage. The spread is the first less the second, from -255 to 255, so swapping the
			// draws would mirror the shot.
			const int spread = bytes[3 * shot] - bytes[3 * shot + 1];
			const int damage = 3 * (bytes[3 * shot + 2] % 5 + 1);
			expected.push_back("shot " + std::to_string(damage) + " over 2048 pitch " + std::to_string(0x1234) +
			                   " untyped BulletPuff");
			// Guards the index below. When fewer shots were fired than expected, the test stops
			// here instead of reading past the end of the recorded angles.
			ASSERT_LT(size_t(shot), MonsterCalls.ShotAngles.size());
			// A negative spread wraps as an unsigned angle, so -1 becomes 0xFFF00000, just
			// clockwise of east. The angles are absolute, which also proves that the monster had
			// turned to its target before it fired.
			EXPECT_EQ(MonsterCalls.ShotAngles[shot], angle_t(spread) << 20);
		}
		EXPECT_EQ(MonsterCalls.Log, expected);
		EXPECT_EQ(Stream(c.StreamName).GetSeed(), SeedAfter(seed, 3 * c.Shots));
		EXPECT_EQ(world.Monster->Angle, angle_t(0));
	}
}

TEST(TeskMonsterActions, StealthyChaingunnerStartsToShowAsItFires)
{
	FMonsterWorld world(FarX);
	world.Monster->flagword1 |= AActor::MF_STEALTH;
	// Fading out at the start, so that the 1 expected after the attack can only come from the
	// action reversing the direction.
	world.Monster->fadedir = -1;
	FMonsterRecording recording;
	A_CPosAttack(world.Monster);
	EXPECT_EQ(world.Monster->fadedir, 1);
}

namespace
{
enum ERefireTarget
{
	REFIRE_Live,
	REFIRE_Dead,
	REFIRE_Unseen,
	REFIRE_FriendInTheWay,
	REFIRE_None,
};

// A row gives the next byte of the stream and the state of the target, and says whether the
// monster drops back to its See state or stays in the state it was in.
struct FRefireCase
{
	const char *Name;
	FAction Action;
	const char *StreamName;
	int Byte;
	ERefireTarget Target;
	bool FallsBack;
};
}  // namespace

TEST(TeskMonsterActions, RefireTestsGoOnBelowTheirThresholdOrWhileTheTargetCanBeHit)
{
	// The rows sit on both sides of each threshold. With a dead target the chaingunner goes on at
	// 39 and stops at 40, the spider goes on at 9 and stops at 10. At or above it, a live target
	// in clear view keeps the monster firing.
	const std::vector<FRefireCase> cases = {
		{"chaingunner below 40, dead target", A_CPosRefire, "CPosRefire", 39, REFIRE_Dead, false},
		{"chaingunner at 40, live target", A_CPosRefire, "CPosRefire", 40, REFIRE_Live, false},
		{"chaingunner at 40, dead target", A_CPosRefire, "CPosRefire", 40, REFIRE_Dead, true},
		{"chaingunner at 40, unseen target", A_CPosRefire, "CPosRefire", 40, REFIRE_Unseen, true},
		{"chaingunner at 40, friend in the way", A_CPosRefire, "CPosRefire", 40, REFIRE_FriendInTheWay, true},
		{"chaingunner at 40, no target", A_CPosRefire, "CPosRefire", 40, REFIRE_None, true},
		{"spider below 10, dead target", A_SpidRefire, "SpidRefire", 9, REFIRE_Dead, false},
		{"spider at 10, live target", A_SpidRefire, "SpidRefire", 10, REFIRE_Live, false},
		{"spider at 10, dead target", A_SpidRefire, "SpidRefire", 10, REFIRE_Dead, true},
		{"spider at 10, unseen target", A_SpidRefire, "SpidRefire", 10, REFIRE_Unseen, true},
		{"spider at 200, friend in the way", A_SpidRefire, "SpidRefire", 200, REFIRE_FriendInTheWay, true},
	};
	for (const FRefireCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMonsterWorld world(FarX);
		if (c.Target == REFIRE_Dead)
			world.Victim->health = 0;
		if (c.Target == REFIRE_None)
			world.Monster->target = nullptr;
		FActorState *before = world.Monster->curstate;
		Stream(c.StreamName).SetSeed(SeedGiving(c.Byte));
		FMonsterRecording recording;
		MonsterCalls.Sight = c.Target != REFIRE_Unseen;
		MonsterCalls.FriendInTheWay = c.Target == REFIRE_FriendInTheWay;
		c.Action(world.Monster);
		EXPECT_EQ(world.Monster->curstate, c.FallsBack ? &world.SeeState : before);
		// One byte is drawn in each row, even without a target, so the draw may not be skipped by
		// an earlier test of the target.
		EXPECT_EQ(Stream(c.StreamName).GetSeed(), SeedAfter(SeedGiving(c.Byte), 1));
		if (c.Target != REFIRE_None)
		{
			// This holds below the threshold too: the row with byte 39 and a dead target still
			// expects the monster to have turned.
			EXPECT_EQ(world.Monster->Angle, angle_t(0));
		}
	}
}

TEST(TeskMonsterActions, RefireWithoutASeeStateKeepsTheMonsterWhereItIs)
{
	FMonsterWorld world(FarX);
	world.Victim->health = 0;
	world.Monster->seelabelstate = nullptr;
	FActorState *before = world.Monster->curstate;
	// 255 is past the threshold and the target is dead, so the fallback is certainly reached, this
	// time with no state to go to.
	Stream("CPosRefire").SetSeed(SeedGiving(255));
	FMonsterRecording recording;
	A_CPosRefire(world.Monster);
	// Checked before curstate is read, since a removed monster must not be looked into.
	ASSERT_FALSE(MoveShared::IsDestroyed(world.Monster));
	EXPECT_EQ(world.Monster->curstate, before);
}

TEST(TeskMonsterActions, ClassNamesThatNameNoActorClassFireNothingAndAddNoName)
{
	FMonsterWorld world(FarX);
	FMonsterRecording recording;
	TESK_FireMissileAtTarget(world.Monster, "TeskMonsterNoSuchMissile");
	// Object is the name of a class, but not of an actor class, so finding a class by that name
	// must not be enough to fire it.
	TESK_FireMissileAtTarget(world.Monster, "Object");
	EXPECT_TRUE(MonsterCalls.Log.empty());
	// Looking up without creating gives the empty name for an unknown one. Any code that
	// registered this text would break the check, so it must not be used as a name elsewhere.
	EXPECT_EQ(FNameRef("TeskMonsterNoSuchMissile", ENameLookup::NoCreate), FNameRef());
}

namespace
{
enum EKeenOther
{
	KEEN_Alone,
	KEEN_DeadSibling,
	KEEN_LiveSibling,
	KEEN_LiveChild,
};
struct FKeenCase
{
	const char *Name;
	EKeenOther Other;
	bool Opens;
};
}  // namespace

TEST(TeskMonsterActions, LastOfItsClassToDieOpensTheDoorsTaggedSixSixSix)
{
	const std::vector<FKeenCase> cases = {
		{"the only one", KEEN_Alone, true},
		{"the last one", KEEN_DeadSibling, true},
		{"another still lives", KEEN_LiveSibling, false},
		{"only a derived class lives", KEEN_LiveChild, true},
	};
	for (const FKeenCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMonsterWorld world(FarX);
		world.Monster->health = 0;
		// The sibling with health -5 is still in the level, so this row tells counting by health
		// from counting by presence. The dying monster itself has health 0 and must not hold the
		// doors shut either.
		if (c.Other == KEEN_DeadSibling || c.Other == KEEN_LiveSibling)
			world.Level.Spawn<ATeskMonsterTestBeast>(500, 64)->health = c.Other == KEEN_LiveSibling ? 20 : -5;
		if (c.Other == KEEN_LiveChild)
			world.Level.Spawn<ATeskMonsterTestBeastChild>(500, 64);
		FMonsterRecording recording;
		A_KeenDie(world.Monster);
		// The monster stops blocking in each row, before the others of its class are counted,
		// whether the doors open or not.
		std::vector<std::string> expected = {"no blocking"};
		if (c.Opens)
			expected.push_back("door kind 1 tag 666 speed 2.00 wait 0 lock 0 light 0");
		EXPECT_EQ(MonsterCalls.Log, expected);
	}
}

namespace
{
struct FBarrelCase
{
	const char *Name;
	bool BarrelRespawn;
	int32_t Deathmatch;
	bool AlwaysApply;
	bool Hides;
};
}  // namespace

TEST(TeskMonsterActions, BarrelsHideWhereTheyRespawnAndGoOtherwise)
{
	// Hiding takes the respawn flag together with either deathmatch or the always-apply setting.
	// The first row has both of the latter and still loses its barrel, because the respawn flag is
	// off.
	const std::vector<FBarrelCase> cases = {
		{"no respawn", false, 1, true, false},
		{"respawn outside deathmatch", true, 0, false, false},
		{"respawn in deathmatch", true, 1, false, true},
		{"respawn with the flags always applied", true, 0, true, true},
	};
	for (const FBarrelCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FMonsterWorld world(FarX);
		const int32_t savedDeathmatch = deathmatch;
		world.Level.State.OnExit([savedDeathmatch] { SetDeathmatch(savedDeathmatch); });
		// Saving dmflags2 also covers sv_barrelrespawn, which is a flag within it; without this
		// the setting would leak into later tests.
		KeepCVar(world.Level.State, dmflags2);
		KeepCVar(world.Level.State, alwaysapplydmflags);
		sv_barrelrespawn = c.BarrelRespawn;
		SetDeathmatch(c.Deathmatch);
		alwaysapplydmflags = c.AlwaysApply;
		AActor *barrel = world.Level.Spawn<ATeskMonsterTestBarrel>(400, 64);
		barrel->height = 0;
		A_BarrelDestroy(barrel);
		// Stops the test on a mismatch, because the checks that follow read the barrel and that is
		// allowed only while it still exists.
		ASSERT_EQ(MoveShared::IsDestroyed(barrel), !c.Hides);
		if (!c.Hides)
			continue;
		EXPECT_EQ(barrel->flagword1 & AActor::MF_SOLID, 0u);
		EXPECT_EQ(barrel->height, Units(34));
		EXPECT_NE(barrel->drawflags & RF_Invisible, 0u);
	}
}
