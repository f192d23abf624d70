// What the actor class itself does in its virtual operations: map-thing
// placement and options, activation, damage filters, reflection, target
// searches, charges, kill-all damage, species, missile damage and
// destruction. Random draws come from seeded streams and are worked out here
// from the stream's own formula.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/d_dehacked.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_net.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"

namespace
{
// Converts whole degrees to the binary angles used here, where a full turn is 2^32 and sums wrap
// by themselves. The product needs 64 bits, since 100 * 2^32 does not fit in 32. The division
// truncates: 45 gives exactly 0x20000000, while 10 gives 119304647, a fraction below the true
// value.
constexpr angle_t Degrees(int64_t degrees)
{
	return angle_t(uint64_t(degrees) * 0x100000000ull / 360);
}
constexpr angle_t Angle45 = 0x20000000;

class ActorVirtuals : public ::testing::Test
{
protected:
	FActorFixture World;
	FRecordingScope Recording;
};

// Angles snap down to a multiple of 45 degrees, not to the nearest one: 100 becomes 90, 44 becomes
// 0 and 359 becomes 315.
TEST_F(ActorVirtuals, PostMapSpawnRandomisesTheFirstTicsAndSnapsTheAngle)
{
	struct FCase
	{
		const char *Name;
		angle_t Angle;
		int32_t Tics;
		bool Synchronized;
		angle_t ExpectedAngle;
		// How many numbers the call may take from the stream. A needless draw would shift the
		// later results of that stream, so the seed is checked as well as the outcome.
		int Draws;
	};
	const FCase cases[] = {
		{"angle 100 faces 90", Degrees(100), -1, false, Degrees(90), 0},
		{"one tic stays one", Degrees(45), 1, false, Degrees(45), 1},
		{"synchronized keeps its tics", Degrees(44), 10, true, 0, 0},
		{"ten tics start anywhere", Degrees(359), 10, false, Degrees(315), 1},
	};
	for (const FCase &c : cases)
	{
		const uint32_t seed = 0x1234567;
		FRandomStream *stream = World.Seeded("SpawnMapThing", seed);
		AActor *actor = World.Spawn<ATestImp>();
		actor->Angle = c.Angle;
		actor->statetics = c.Tics;
		// Set beforehand so that the test can see PostMapSpawn clear it.
		actor->flagword1 |= AActor::MF_DROPPED;
		if (c.Synchronized)
			actor->flagword4 |= AActor::MF4_SYNCHRONIZED;
		actor->spawnoptions = AActor::MTF_AMBUSH;
		actor->PostMapSpawn();

		// The remainder lies in 0 to Tics - 1, so adding one gives 1 to Tics and a random start
		// never lands on 0. Rows without a draw keep their tics, including -1.
		const int32_t expectedTics = c.Draws == 0 ? c.Tics : StreamDraws(seed, 1)[0] % c.Tics + 1;
		EXPECT_EQ(actor->statetics, expectedTics) << c.Name;
		EXPECT_EQ(actor->Angle, c.ExpectedAngle) << c.Name;
		EXPECT_EQ(stream->GetSeed(), StreamSeedAfter(seed, c.Draws)) << c.Name;
		EXPECT_EQ(actor->flagword1 & AActor::MF_DROPPED, 0u) << c.Name;
		EXPECT_NE(actor->flagword1 & AActor::MF_AMBUSH, 0u) << c.Name << ": the options apply last";
	}
}

TEST_F(ActorVirtuals, ApplyMapThingFlagsByOptionBit)
{
	struct FCase
	{
		uint16_t Options;
		bool AlreadyFriendly;
		// Both words are compared for equality, so a row also fails when a bit that should have
		// gone is still there.
		uint32_t Flags1, Flags4;  // expected to be set
		bool Dormant;
		fixed_t Alpha;
		uint32_t RenderStyle;
		int32_t MonsterTotal;
	};
	const uint32_t normal = RenderStyleTable[1];
	const uint32_t imp1 = AActor::MF_COUNTKILL | AActor::MF_SOLID | AActor::MF_SHOOTABLE;
	const FCase cases[] = {
		{0x0008, false, imp1 | AActor::MF_AMBUSH, 0, false, FRACUNIT, normal, 10},
		{0x0010, false, imp1, 0, true, FRACUNIT, normal, 10},
		{0x4000, false, imp1, AActor::MF4_STANDSTILL, false, FRACUNIT, normal, 10},
		{0x2000, false, (imp1 & ~AActor::MF_COUNTKILL) | AActor::MF_FRIENDLY, 0, false, FRACUNIT, normal, 9},
		{0x2000, true, imp1 | AActor::MF_FRIENDLY, 0, false, FRACUNIT, normal, 10},
		{0x0800, false, imp1 | AActor::MF_SHADOW, 0, false, FRACUNIT / 4, 0x00030201, 10},
		{0x1000, false, imp1, 0, false, FRACUNIT, 0, 10},
		{0x1800, false, imp1 | AActor::MF_SHADOW, 0, false, FRACUNIT / 4, 0x00030201, 10},
	};
	for (const FCase &c : cases)
	{
		// Reset for each row, because the row that makes an actor friendly lowers it.
		LevelState.TotalMonsters = 10;
		AActor *imp = World.Spawn<ATestImp>();
		imp->statetics = 5;
		if (c.AlreadyFriendly)
			imp->flagword1 |= AActor::MF_FRIENDLY;
		imp->spawnoptions = c.Options;
		imp->ApplyMapThingFlags();
		EXPECT_EQ(imp->flagword1, c.Flags1) << c.Options;
		// MF4_CANUSEWALLS is masked out, so that a row names only the bits its option should add.
		EXPECT_EQ(imp->flagword4 & ~AActor::MF4_CANUSEWALLS, c.Flags4) << c.Options;
		EXPECT_EQ((imp->flagword2 & AActor::MF2_DORMANT) != 0, c.Dormant) << c.Options;
		// Dormancy also stops the state clock: the tics go from 5 to -1. Other options leave them
		// at 5.
		EXPECT_EQ(imp->statetics, c.Dormant ? -1 : 5) << c.Options;
		EXPECT_EQ(imp->alpha, c.Alpha) << c.Options;
		EXPECT_EQ(imp->renderstyle, c.RenderStyle) << c.Options;
		EXPECT_EQ(LevelState.TotalMonsters, c.MonsterTotal) << c.Options;
	}
}

TEST_F(ActorVirtuals, OnlyLivingOrFrozenMonstersActivateAndDeactivate)
{
	struct FCase
	{
		const char *Name;
		FObjectClass *Type;
		int32_t Health;
		bool IceCorpse;
		bool Applies;
	};
	const FCase cases[] = {
		{"a live monster", &ATestImp::StaticClass, 60, false, true},
		{"an ice corpse", &ATestImp::StaticClass, 0, true, true},
		{"a dead monster", &ATestImp::StaticClass, 0, false, false},
		{"a non-monster", &ATestBarrel::StaticClass, 20, false, false},
	};
	for (const FCase &c : cases)
	{
		AActor *actor = World.Spawn(*c.Type);
		actor->health = c.Health;
		if (c.IceCorpse)
			actor->flagword1 |= AActor::MF_ICECORPSE;
		// 7 is neither of the values the calls write (1 on activation, -1 on deactivation), so an
		// untouched counter can be told from a changed one.
		actor->statetics = 7;
		actor->flagword2 |= AActor::MF2_DORMANT;
		actor->Activate(nullptr);
		EXPECT_EQ((actor->flagword2 & AActor::MF2_DORMANT) == 0, c.Applies) << c.Name;
		EXPECT_EQ(actor->statetics, c.Applies ? 1 : 7) << c.Name;

		// Cleared by hand, because Activate has left the flag set on actors it refuses, and
		// Deactivate must be seen to set it itself.
		actor->flagword2 &= ~AActor::MF2_DORMANT;
		actor->statetics = 7;
		actor->Deactivate(nullptr);
		EXPECT_EQ((actor->flagword2 & AActor::MF2_DORMANT) != 0, c.Applies) << c.Name;
		EXPECT_EQ(actor->statetics, c.Applies ? -1 : 7) << c.Name;

		// A map thing that starts dormant is made dormant properly.
		actor->flagword2 |= AActor::MF2_DORMANT;
		// The flag alone is not enough: for a live monster the tics must also go from 7 to -1. For
		// a dead monster or a barrel the flag must be gone afterwards and the tics still 7, so a
		// preset flag does not survive where deactivation is refused.
		actor->statetics = 7;
		actor->BeginPlay();
		EXPECT_EQ((actor->flagword2 & AActor::MF2_DORMANT) != 0, c.Applies) << c.Name;
		EXPECT_EQ(actor->statetics, c.Applies ? -1 : 7) << c.Name;
	}
}

// FilterDamageByDeathType answers with the damage unchanged (30), with 0 for no damage, or with -1
// when the hit is to be ignored.
TEST_F(ActorVirtuals, DeathStatesDecideWhichDamageCounts)
{
	FActorState *const s = &ImpStates[2];
	const std::vector<FLabelSpec> deathOnly = {{NAME_Death, s, {{NAME_Fire, s, {}}}}};
	// Death has no state of its own here, only its Fire child has one. That makes the actor
	// selective: plain damage finds no state and is refused.
	const std::vector<FLabelSpec> fireOnly = {{NAME_Death, nullptr, {{NAME_Fire, s, {}}}}};
	const std::vector<FLabelSpec> withIce = {{NAME_Death, nullptr, {{NAME_Fire, s, {}}, {NAME_Ice, s, {}}}}};
	const std::vector<FLabelSpec> none = {{NAME_Spawn, s, {}}};
	struct FCase
	{
		const char *Name;
		const std::vector<FLabelSpec> *Labels;
		FObjectClass *Type;
		FNameRef DamageType;
		uint32_t Flags4, Flags5;
		bool PlayerBody;
		int32_t NoAutofreeze;
		int32_t Expected;
	};
	FObjectClass *imp = &ATestImp::StaticClass;
	FObjectClass *barrel = &ATestBarrel::StaticClass;
	const FCase cases[] = {
		{"Death takes any type", &deathOnly, imp, NAME_Crush, 0, 0, false, 0, 30},
		{"no death labels take any type", &none, imp, NAME_None, 0, 0, false, 0, 30},
		{"only Death.Fire ignores normal damage", &fireOnly, imp, NAME_None, 0, 0, false, 0, -1},
		{"only Death.Fire takes fire", &fireOnly, imp, NAME_Fire, 0, 0, false, 0, 30},
		{"ice freezes a monster", &fireOnly, imp, NAME_Ice, 0, 0, false, 0, 30},
		{"ice freezes a player's body", &fireOnly, barrel, NAME_Ice, 0, 0, true, 0, 30},
		{"ice spares a non-monster", &fireOnly, barrel, NAME_Ice, 0, 0, false, 0, -1},
		{"NOICEDEATH refuses ice", &fireOnly, imp, NAME_Ice, AActor::MF4_NOICEDEATH, 0, false, 0, -1},
		{"the patch's no-autofreeze refuses ice", &fireOnly, imp, NAME_Ice, 0, 0, false, 1, -1},
		{"Death.Ice takes ice whatever the rules", &withIce, imp, NAME_Ice, AActor::MF4_NOICEDEATH, 0, false, 1, 30},
		{"NODAMAGE is zero", &deathOnly, imp, NAME_None, 0, AActor::MF5_NODAMAGE, false, 0, 0},
	};
	for (const FCase &c : cases)
	{
		// Each row gets its own fixture, since SetLabels works on the class's info and not on a
		// single actor.
		FActorFixture world;
		world.SetLabels(c.Type == imp ? ImpInfo : BarrelInfo, *c.Labels);
		DehackedMiscValues.NoAutofreeze = c.NoAutofreeze;
		AActor *target = world.Spawn(*c.Type);
		target->flagword4 |= c.Flags4;
		target->flagword5 |= c.Flags5;
		// Lends the barrel a player record, which is what lets a non-monster count as a player's
		// body in the ice rule.
		target->playerrecord = c.PlayerBody ? &G_Players[1] : nullptr;
		EXPECT_EQ(target->FilterDamageByDeathType(30, c.DamageType), c.Expected) << c.Name;
		target->playerrecord = nullptr;
	}
}

// ApplySpecialDamage returns the damage left to deal, or -1 when the target takes none. Poisoning
// goes to the recorder, so both effects can be checked from one call.
TEST_F(ActorVirtuals, SpecialDamageSparesGodsAndPoisonsPlayers)
{
	World.State.Keep(G_Players[3].stateFlags);
	AActor *poisoner = World.Spawn<ATestImp>();
	AActor *shooter = World.Spawn<ATestImpLord>();
	// A missile keeps its shooter in target, and the poison must be credited to that shooter
	// rather than to the missile.
	poisoner->target = shooter;
	AActor *body = World.Spawn<ATestBarrel>();
	AActor *monster = World.Spawn<ATestBarrel>();
	body->playerrecord = &G_Players[3];
	struct FCase
	{
		const char *Name;
		AActor *Target;
		uint32_t Cheats;
		int32_t Poison, Damage, Expected;
	};
	const FCase cases[] = {
		{"no player", monster, 0, 5, 7, 7},
		{"god mode below 1000", body, PLF_GODMODE, 0, 999, -1},
		{"god mode from 1000", body, PLF_GODMODE, 0, 1000, 1000},
		{"no poison", body, 0, 0, 7, 7},
		{"poison halves", body, 0, 5, 7, 3},
		{"poison halves down", body, 0, 5, -7, -4},
	};
	for (const FCase &c : cases)
	{
		// Cleared for each row, so that a poisoning left from the row before cannot pass for a new
		// one.
		PlayRecorder.PoisonedPlayer = nullptr;
		G_Players[3].stateFlags = c.Cheats;
		// The poison amount is read from the class, not the actor, so one poisoner serves all
		// rows.
		ATestImp::StaticClass.Meta.SetInt(ACMETA_PoisonDamage, c.Poison);
		EXPECT_EQ(poisoner->ApplySpecialDamage(c.Target, c.Damage), c.Expected) << c.Name;
		const bool poisoned = c.Target == body && c.Poison > 0 && c.Expected != -1;
		EXPECT_EQ(PlayRecorder.PoisonedPlayer, poisoned ? &G_Players[3] : nullptr) << c.Name;
		if (poisoned)
		{
			EXPECT_EQ(PlayRecorder.PoisonSource, shooter) << c.Name;
			// The poison is the class's full amount; only the direct damage is halved.
			EXPECT_EQ(PlayRecorder.PoisonAmount, 5) << c.Name;
		}
	}
	body->playerrecord = nullptr;
}

// ReflectAngle returns 0 when the missile is turned, with the new angle written back through its
// argument, and 1 when it is not, with the angle left as it was.
TEST_F(ActorVirtuals, ReflectionByShieldDeflectionOrChance)
{
	const uint32_t seed = 0x00ABCDEF;
	const int draw = StreamDraws(seed, 1)[0];
	struct FCase
	{
		const char *Name;
		uint32_t MissileFlags2, ReflectorFlags4;
		angle_t Facing, Angle;
		int32_t Result;
		angle_t Expected;
		int Draws;
	};
	const uint32_t shield = AActor::MF4_SHIELDREFLECT;
	const uint32_t deflect = AActor::MF4_DEFLECT;
	// Shield and deflector both turn the missile by 45 degrees, and the draw picks the side: below
	// 128 adds, 128 and above subtracts. From 60 degrees the result is therefore 105 or 15.
	const angle_t turned = draw >= 128 ? angle_t(Degrees(60) - Angle45) : angle_t(Degrees(60) + Angle45);
	const angle_t deflected = draw < 128 ? angle_t(Degrees(10) + Angle45) : angle_t(Degrees(10) - Angle45);
	// 11930464 is one degree, truncated, and 95443712 is eight times that, so the angle moves by
	// -8 to +7 degrees. A remainder of 3 gives -5 degrees, which wraps to about 355 because the
	// arithmetic is unsigned.
	const angle_t spread = angle_t(draw % 16) * 11930464u - 95443712u;
	const FCase cases[] = {
		{"a DONTREFLECT missile", AActor::MF2_DONTREFLECT, shield, 0, Degrees(10), 1, Degrees(10), 0},
		{"a shield within 63 degrees", 0, shield, 0, Degrees(60), 0, turned, 1},
		{"a shield beyond 63 degrees", 0, shield, 0, Degrees(70), 1, Degrees(70), 0},
		{"a shield beyond 63 degrees the other way", 0, shield, Degrees(80), Degrees(5), 1, Degrees(5), 0},
		{"a shield across angle 0", 0, shield, Degrees(350), Degrees(60), 1, Degrees(60), 0},
		{"a deflector", 0, deflect, 0, Degrees(10), 0, deflected, 1},
		{"by chance, wrapping", 0, 0, 0, 0, 0, spread, 1},
	};
	for (const FCase &c : cases)
	{
		// Seeded again for each row, so that its first number is the draw computed above.
		FRandomStream *stream = World.Seeded("Reflect", seed);
		AActor *missile = World.Spawn<ATestBarrel>();
		AActor *reflector = World.Spawn<ATestImp>();
		missile->flagword2 |= c.MissileFlags2;
		reflector->flagword4 |= c.ReflectorFlags4;
		reflector->Angle = c.Facing;
		angle_t angle = c.Angle;
		EXPECT_EQ(missile->ReflectAngle(reflector, angle), c.Result) << c.Name;
		EXPECT_EQ(angle, c.Expected) << c.Name;
		EXPECT_EQ(stream->GetSeed(), StreamSeedAfter(seed, c.Draws)) << c.Name;
	}

	// A holy spirit's shield lets missiles through, however they arrive.
	FRandomStream *stream = World.Seeded("Reflect", seed);
	AActor *spirit = World.Spawn(*ClassNamedOrDerived("HolySpirit"));
	spirit->flagword4 |= shield;
	angle_t angle = Degrees(10);
	EXPECT_EQ(World.Spawn<ATestBarrel>()->ReflectAngle(spirit, angle), 1);
	EXPECT_EQ(angle, Degrees(10));
	// The refusal comes before the draw, so the stream has not moved.
	EXPECT_EQ(stream->GetSeed(), seed);
}

// Each row changes one condition of an otherwise acceptable candidate, so that a refusal points to
// that condition.
TEST_F(ActorVirtuals, SearchersAcceptShootableMonstersAndOtherPlayersInSight)
{
	World.State.Keep(Game.NetworkGame);
	FObjectClass *minotaur = ClassNamedOrDerived("Minotaur");
	AActor *searcher = World.Spawn<ATestBarrel>();
	searcher->playerrecord = &G_Players[0];
	struct FCase
	{
		const char *Name;
		FObjectClass *Type;
		bool CandidateIsPlayer, SearcherIsPlayer;
		uint32_t Clear1, Set2;
		bool SeeksSearcher, NetGame, Sight;
		bool Accepted;
	};
	FObjectClass *imp = &ATestImp::StaticClass;
	FObjectClass *barrel = &ATestBarrel::StaticClass;
	const FCase cases[] = {
		{"a monster in sight", imp, false, true, 0, 0, false, false, true, true},
		{"a monster out of sight", imp, false, true, 0, 0, false, false, false, false},
		{"a searcher that is no player", imp, false, false, 0, 0, false, false, true, false},
		{"a non-monster", barrel, false, true, 0, 0, false, false, true, false},
		{"another player", barrel, true, true, 0, 0, false, false, true, true},
		{"another player in a cooperative net game", barrel, true, true, 0, 0, false, true, true, false},
		{"a monster in a net game", imp, false, true, 0, 0, false, true, true, true},
		{"a monster that cannot be shot", imp, false, true, AActor::MF_SHOOTABLE, 0, false, false, true, false},
		{"a dormant monster", imp, false, true, 0, AActor::MF2_DORMANT, false, false, true, false},
		{"a minotaur seeking another", minotaur, false, true, 0, 0, false, false, true, true},
		{"a minotaur serving the searcher", minotaur, false, true, 0, 0, true, false, true, false},
	};
	for (const FCase &c : cases)
	{
		AActor *candidate = World.Spawn(*c.Type);
		candidate->playerrecord = c.CandidateIsPlayer ? &G_Players[1] : nullptr;
		candidate->flagword1 &= ~c.Clear1;
		candidate->flagword2 |= c.Set2;
		// A minotaur whose seek target is the searcher belongs to it and must not be attacked.
		// Other candidates seek themselves, a harmless value that is not null.
		candidate->seektarget = c.SeeksSearcher ? searcher : candidate;
		searcher->playerrecord = c.SearcherIsPlayer ? &G_Players[0] : nullptr;
		Game.NetworkGame = c.NetGame;
		PlayRecorder.SightAnswer = c.Sight;
		EXPECT_EQ(searcher->AcceptSearchTarget(candidate), c.Accepted) << c.Name;
		// The player record is only lent to the candidate for the call.
		candidate->playerrecord = nullptr;
	}
	searcher->playerrecord = nullptr;
}

TEST_F(ActorVirtuals, AChargeEndsInDamageOrInTheSpawnStateWhenDormant)
{
	const uint32_t seed = 0x5150;
	// The charge rolls like a missile: its damage times 1 to 8, so with damage 3 it deals 3 to 24
	// in steps of 3.
	const int32_t dealt = 3 * ((StreamDraws(seed, 1)[0] & 7) + 1);
	struct FCase
	{
		const char *Name;
		FObjectClass *Type;
		int32_t Health;
		bool Dormant;
		std::vector<std::string> Log;
		bool SpawnState;
		int32_t Tics;
	};
	const std::string damage = "damage " + std::to_string(dealt) + " Melee";
	const std::string bleed = "bleed " + std::to_string(dealt);
	// Both stand at the origin and the charge has stopped: the spray goes
	// east and level.
	const std::string decals = "blood decals " + std::to_string(dealt) + " angle 0 pitch 0";
	const FCase cases[] = {
		{"a live charger hits and looks on", &ATestImp::StaticClass, 60, false, {damage, bleed, decals, "enter state"},
		 false, 4},
		{"one without a See state goes back to Spawn", &ATestBarrel::StaticClass, 20, false,
		 {damage, bleed, decals, "enter state"}, true, 4},
		{"a dormant charger stops in Spawn", &ATestImp::StaticClass, 60, true, {"enter state"}, true, -1},
		{"a dead charger only stops", &ATestImp::StaticClass, 0, false, {}, false, 4},
	};
	for (const FCase &c : cases)
	{
		World.Seeded("MissileDamage", seed);
		PlayRecorder.Log.clear();
		AActor *charger = World.Spawn(*c.Type);
		AActor *victim = World.Spawn<ATestBarrel>();
		charger->health = c.Health;
		charger->damage = 3;
		charger->statetics = 4;
		// With no state to begin with, the state found afterwards must have been set by
		// ChargeImpact.
		charger->curstate = nullptr;
		charger->flagword1 |= AActor::MF_SKULLFLY;
		if (c.Dormant)
			charger->flagword2 |= AActor::MF2_DORMANT;
		charger->MomX = charger->MomY = charger->MomZ = FRACUNIT;
		charger->ChargeImpact(victim);
		EXPECT_EQ(charger->flagword1 & AActor::MF_SKULLFLY, 0u) << c.Name;
		// The bitwise or is zero only if each of the three momenta is zero.
		EXPECT_EQ(charger->MomX | charger->MomY | charger->MomZ, 0) << c.Name;
		// Comparing the whole log fixes the order too: damage, blood, decals and then the state
		// change.
		EXPECT_EQ(PlayRecorder.Log, c.Log) << c.Name;
		if (!c.Log.empty())
		{
			EXPECT_EQ(charger->curstate, c.SpawnState ? charger->spawnlabelstate : charger->seelabelstate) << c.Name;
		}
		EXPECT_EQ(charger->statetics, c.Tics) << c.Name;
	}
}

TEST_F(ActorVirtuals, KillAllDamageRepeatsUntilTheHealthStopsChanging)
{
	struct FCase
	{
		const char *Name;
		int32_t Health;
		int32_t Step, Floor;  // each hit takes Step, never below Floor
		bool Result;
		size_t Hits;
	};
	const FCase cases[] = {
		{"stops when the health holds", 100, 30, 10, true, 4},
		{"stops at death", 100, 60, -1000, true, 2},
		{"the dead are left alone", 0, 60, -1000, false, 0},
	};
	for (const FCase &c : cases)
	{
		PlayRecorder.Log.clear();
		AActor *actor = World.Spawn<ATestImp>();
		actor->health = c.Health;
		// These settings would keep an actor from being hurt, so KillAllDamage has to lift them
		// before the first hit.
		actor->flagword1 &= ~AActor::MF_SHOOTABLE;
		actor->flagword2 |= AActor::MF2_DORMANT | AActor::MF2_INVULNERABLE;
		// Stands in for the damage code. It captures the row by reference, so it is replaced on
		// each pass and must not be called after the loop.
		PlayRecorder.Damage = [&c](AActor *target, AActor *inflictor, AActor *source, int32_t, const char *) {
			EXPECT_EQ(inflictor, nullptr);
			EXPECT_EQ(source, nullptr);
			target->health = std::max(target->health - c.Step, c.Floor);
		};
		EXPECT_EQ(actor->KillAllDamage(), c.Result) << c.Name;
		EXPECT_EQ(PlayRecorder.Log, std::vector<std::string>(c.Hits, "damage 1000000 Massacre")) << c.Name;
		// An actor that was already dead is left as it is, so its flags are not expected to
		// change.
		if (!c.Result)
			continue;
		EXPECT_NE(actor->flagword1 & AActor::MF_SHOOTABLE, 0u) << c.Name;
		EXPECT_EQ(actor->flagword2 & (AActor::MF2_DORMANT | AActor::MF2_INVULNERABLE), 0u) << c.Name;
	}
}

TEST_F(ActorVirtuals, ASpeciesIsTheTopMonsterClassOfItsLineage)
{
	struct FCase
	{
		FObjectClass *Type;
		FObjectClass *Species;
	};
	const FCase cases[] = {
		{&ATestImpKing::StaticClass, &ATestImp::StaticClass},
		{&ATestImpLord::StaticClass, &ATestImp::StaticClass},
		{&ATestImp::StaticClass, &ATestImp::StaticClass},
		{&ATestBarrel::StaticClass, &ATestBarrel::StaticClass},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(World.Spawn(*c.Type)->SpeciesClass(), c.Species) << c.Type->TypeName.GetText();
}

TEST_F(ActorVirtuals, MissileDamageRollsEvaluatesOrMultiplies)
{
	const uint32_t seed = 0xC0FFEE;
	const int draw = StreamDraws(seed, 1)[0];
	// Stores the value 17 under expression number 5, the one the 0x40000005 row refers to.
	PlayRecorder.Expressions = {{5, 17}};
	struct FCase
	{
		const char *Name;
		int32_t Damage, Mask, Base, Expected;
		int Draws;
	};
	const FCase cases[] = {
		{"no damage", 0, 7, 1, 0, 0},
		{"mask 0 multiplies by the base", 4, 0, 3, 12, 0},
		{"mask 7 rolls", 4, 7, 1, 4 * ((draw & 7) + 1), 1},
		{"mask 3 and base 2", 4, 3, 2, 4 * ((draw & 3) + 2), 1},
		{"an expression", 0x40000005, 7, 1, 17, 0},
		{"an expression nobody stored", 0x7FFFFFFF, 7, 1, 0, 0},
		{"the highest plain amount", 0x3FFFFFFF, 0, 1, 0x3FFFFFFF, 0},
		{"a healing missile rolls, however its bits look", -4, 7, 1, -4 * ((draw & 7) + 1), 1},
	};
	for (const FCase &c : cases)
	{
		FRandomStream *stream = World.Seeded("MissileDamage", seed);
		AActor *missile = World.Spawn<ATestBarrel>();
		missile->damage = c.Damage;
		EXPECT_EQ(missile->GetMissileDamage(c.Mask, c.Base), c.Expected) << c.Name;
		EXPECT_EQ(stream->GetSeed(), StreamSeedAfter(seed, c.Draws)) << c.Name;
	}
}

// Items should leave the chain as they go; one that does not (a stray item
// here) must not keep the owner's destruction going round for ever.
TEST_F(ActorVirtuals, DestroyEmptiesTheInventoryAndLeavesEveryList)
{
	AActor *owner = World.Spawn<ATestImp>();
	owner->TID = 21;
	owner->LinkToTIDHash();
	// Stray items sit between well-behaved ones and at the end, so the loop must get past them
	// both in mid-chain and as the last item.
	std::vector<AInventory *> items = {World.Spawn<ATestKeepsake>(), World.Spawn<ATestStrayItem>(),
	                                   World.Spawn<ATestKeepsake>(), World.Spawn<ATestStrayItem>()};
	for (size_t i = 0; i < items.size(); ++i)
	{
		items[i]->Owner = owner;
		items[i]->invchain = i + 1 < items.size() ? items[i + 1] : nullptr;
	}
	owner->invchain = items[0];
	// Drops what spawning and linking logged, so that the comparison below sees the destruction
	// alone.
	PlayRecorder.Log.clear();

	owner->Destroy();
	EXPECT_EQ(owner->invchain, nullptr);
	for (AInventory *item : items)
		EXPECT_NE(item->ObjectFlags & OF_PendingDestroy, 0u);
	EXPECT_EQ(owner->TID, 0);
	// The owner was the only actor in that bucket, so leaving the hash must empty it. The TID is
	// zeroed as well.
	EXPECT_EQ(AActor::TIDHash[21], nullptr);
	EXPECT_EQ(owner->flagword1 & (AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP),
	          AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP);
	EXPECT_NE(owner->ObjectFlags & OF_PendingDestroy, 0u);
	// Each item leaves its lists too, then the owner; its sounds play on.
	const std::vector<std::string> itemSteps = {"unlink thing", "release sounds"};
	std::vector<std::string> expected;
	// Runs one past the items to count the owner: four items and the owner make five pairs, ten
	// entries in all.
	for (size_t i = 0; i <= items.size(); ++i)
		expected.insert(expected.end(), itemSteps.begin(), itemSteps.end());
	EXPECT_EQ(PlayRecorder.Log, expected);
	// Destroyed objects are only marked until this call, which is why the pointers could still be
	// read above.
	DObject::DestroyPendingObjects();
}
}  // namespace
