// Puffs and blood: the states a puff takes from what it hit, when it turns
// into particles and what it sounds, the blood choices of cl_bloodtype, the
// blood frames the damage picks, and the random draws of every spawner in
// their fixed order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_actorsounds.h"
#include "play/actors/p_hiteffects.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_thingsprites.h"
#include "render/r_things.h"
#include "render/r_translate.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/actorrecords.h"

// Spawns puffs and blood through the game's own spawners in a one-sector level, then compares the
// resulting states, positions, sounds and random seeds with tables of cases. The test classes
// carry small state tables, and the fixture builds their defaults and labels before a test runs. A
// case first writes class defaults, metadata, cvars or globals, because the spawners read them
// during the call, and then spawns. Results are read from the returned puff, from a walk over the
// live thinkers, or from the shared PlayRecorder log. Cases that expect a single actor destroy it
// afterwards so that the next count starts from nothing.
class ATestPuff : public AActor
{
	DECLARE_OBJECT_CLASS(ATestPuff, AActor)
};

class ATestBlood : public AActor
{
	DECLARE_OBJECT_CLASS(ATestBlood, AActor)
};

// Blood of a single state: nothing after it belongs to the class.
class ATestBloodDrop : public AActor
{
	DECLARE_OBJECT_CLASS(ATestBloodDrop, AActor)
};

DEFINE_OBJECT_CLASS(ATestPuff)
DEFINE_OBJECT_CLASS(ATestBlood)
DEFINE_OBJECT_CLASS(ATestBloodDrop)

namespace
{
// Indexes into PuffStates, so the order here and in the table must stay the same; NumPuffStates
// has to remain last because it is also the length given to PuffInfo.
enum : int32_t
{
	PuffSpawn,
	PuffCrash,
	PuffMelee,
	NumPuffStates
};
FActorState PuffStates[NumPuffStates] = {
	NativeState("TPUF", 'A', 4, nullptr, nullptr),
	NativeState("TPUF", 'B', 4, nullptr, nullptr),
	NativeState("TPUF", 'C', 4, nullptr, nullptr),
};

// The first three must stay next to each other and in this order, since light damage is expected
// to move one or two states on from BloodSpawn. BloodSpray is reached through its own label
// instead.
enum : int32_t
{
	BloodSpawn,
	BloodSecond,
	BloodThird,
	BloodSpray,
	NumBloodStates
};
// The duration of 8 is the base for the tics checked in the stream test: 8 - (draw & 3) for
// spilled blood and 8 + (draw & 3) for ripper blood. Changing it here breaks those checks.
FActorState BloodStates[NumBloodStates] = {
	NativeState("TBLD", 'A', 8, nullptr, nullptr),
	NativeState("TBLD", 'B', 8, nullptr, nullptr),
	NativeState("TBLD", 'C', 8, nullptr, nullptr),
	NativeState("TBLD", 'D', 8, nullptr, nullptr),
};
FActorState DropStates[1] = {NativeState("TDRP", 'A', 8, nullptr, nullptr)};

// Shared by the three class infos: index 0 is PuffSpawn for the puff, BloodSpawn for the blood and
// the single state of the drop.
void SpawnAtFirstState()
{
	SetDefaultInt(DP_SpawnState, 0);
}

FActorClassInfo PuffInfo = {&ATestPuff::StaticClass, PuffStates, nullptr, nullptr, NumPuffStates, GAMEFILTER_Any,
                            0, -1, nullptr, nullptr, nullptr, SpawnAtFirstState};
FActorClassInfo BloodInfo = {&ATestBlood::StaticClass, BloodStates, nullptr, nullptr, NumBloodStates,
                             GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, SpawnAtFirstState};
// The count of 1 is the length of DropStates and the bound that keeps a light hit from stepping
// past the table.
FActorClassInfo DropInfo = {&ATestBloodDrop::StaticClass, DropStates, nullptr, nullptr, 1, GAMEFILTER_Any,
                            0, -1, nullptr, nullptr, nullptr, SpawnAtFirstState};

// The top byte, 0x05, is what comes back as the translation index. Particles get the whole value,
// which the log prints in decimal as 94375952.
constexpr uint32_t BleederColor = 0x05A01010;  // translation 5 of the blood list

// The actors of the class that are still in the world.
std::vector<AActor *> LiveActors(const FObjectClass &type)
{
	std::vector<AActor *> found;
	FThinkerWalker walker(&type, MAX_STATNUM);
	while (DThinker *thinker = walker.Next())
	{
		// A destroyed actor can still turn up in the walk with this flag set. Counting it would
		// break the tests that destroy an actor and then expect exactly one new one.
		if ((thinker->ObjectFlags & OF_PendingDestroy) == 0)
			found.push_back(static_cast<AActor *>(thinker));
	}
	return found;
}

// World is the fixture that holds the changed globals and puts them back. Bleeder is only a
// borrowed pointer: the actor belongs to the thinker list and goes when the exit action clears it.
class HitEffectsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// Both are globals that this fixture or its tests overwrite, so they are held before the
		// first write.
		World.State.Hold(Level).Hold(AttackRange);
		for (FActorClassInfo *info : {&PuffInfo, &BloodInfo, &DropInfo})
		{
			World.State.Hold(info->Class->ActorInfo, info);
			// Comes before BuildDefaults, so that what is held is the state from before this test
			// built anything.
			HoldBuiltDefaults(World.State, info);
			info->BuildDefaults();
		}
		KeepCVar(cl_pufftype);
		KeepCVar(cl_bloodtype);
		// The actors leave their sectors before the level is put back.
		World.State.OnExit([] { DThinker::ClearAllThinkers(); });
		MakeOneSectorLevel(0, 128);
		// Spray has a label of its own, so a hard hit can find that state by name; the drop class
		// below has Spawn alone.
		World.SetLabels(BloodInfo, {{NAME_Spawn, &BloodStates[BloodSpawn], {}},
		                            {NAME_Spray, &BloodStates[BloodSpray], {}}});
		World.SetLabels(DropInfo, {{NAME_Spawn, &DropStates[0], {}}});
		// The bleeder stands 100 units from the origin where blood is spawned. Blood placed at the
		// bleeder instead of at the given coordinates would then fail the position checks.
		Bleeder = World.Spawn<ATestImp>();
		Bleeder->X = 100 * FRACUNIT;
		BleedWith("TestBlood", BleederColor);
	}

	template <typename TCVar>
	void KeepCVar(TCVar &cvar)
	{
		// Takes a copy of the value, not of the cvar. The exit action keeps a reference to the
		// cvar itself, which therefore has to outlive the fixture, as a global does.
		const auto saved = *cvar;
		World.State.OnExit([&cvar, saved] { cvar = saved; });
	}

	// The imp class bleeds that class in every case (normal, splatter, axe).
	void BleedWith(const char *className, uint32_t color)
	{
		// The metadata belongs to the class, not to Bleeder, so a call affects every imp and the
		// next call simply overwrites it. The blood class is stored as a name index, and the name
		// has no leading A: "TestBlood" for ATestBlood.
		FClassMetaList &meta = ATestImp::StaticClass.Meta;
		const int32_t name = FNameRef(className).GetIndex();
		for (uint32_t id : {ACMETA_BloodType, ACMETA_BloodSplatterType, ACMETA_AxeBloodType})
			meta.SetInt(id, name);
		meta.SetInt(ACMETA_BloodColor, int32_t(color));
	}

	void PuffLabels(bool crash, bool melee)
	{
		// The full list is built anew on each call, so a label given for one case does not linger
		// in the next that leaves it out.
		std::vector<FLabelSpec> labels = {{NAME_Spawn, &PuffStates[PuffSpawn], {}}};
		if (crash)
			labels.push_back({NAME_Crash, &PuffStates[PuffCrash], {}});
		if (melee)
			labels.push_back({NAME_Melee, &PuffStates[PuffMelee], {}});
		World.SetLabels(PuffInfo, labels);
	}

	AActor *Bleeder = nullptr;
	FActorFixture World;
};

TEST_F(HitEffectsTest, ThePuffStateComesFromWhatWasHit)
{
	struct FCase
	{
		const char *Name;
		bool HasCrash, HasMelee;
		bool HitActor;
		fixed_t Range;
		int32_t Expected;
	};
	// The first row has both labels at melee range and still expects the crash, so on a wall crash
	// outranks melee. Melee needs both the label and the melee range, whether a wall or an actor
	// was hit; what remains falls back to the spawn state.
	const FCase cases[] = {
		{"a wall shows the crash", true, true, false, MeleeAttackRange, PuffCrash},
		{"an actor never does", true, false, true, 2048 * FRACUNIT, PuffSpawn},
		{"a melee hit on an actor", true, true, true, MeleeAttackRange, PuffMelee},
		{"a melee hit on a wall without crash", false, true, false, MeleeAttackRange, PuffMelee},
		{"a far hit on a wall without crash", false, true, false, 2048 * FRACUNIT, PuffSpawn},
		{"a melee hit of a class without melee", false, false, true, MeleeAttackRange, PuffSpawn},
	};
	for (const FCase &c : cases)
	{
		PuffLabels(c.HasCrash, c.HasMelee);
		// P_MakeHitPuff takes no range argument and reads this global, so it must be set before
		// the call.
		AttackRange = c.Range;
		AActor *puff = P_MakeHitPuff(&ATestPuff::StaticClass, 0, 0, 32 * FRACUNIT, 0, PUFFSURFACE_Wall, c.HitActor,
		                             false);
		ASSERT_NE(puff, nullptr) << c.Name;
		EXPECT_EQ(puff->curstate, &PuffStates[c.Expected]) << c.Name;
	}
}

// Particles and sounds come only for puffs that are not temporary; only a
// particle-allowing class becomes particles (and hides), and only with
// cl_pufftype on and a surface to spray from.
TEST_F(HitEffectsTest, ParticlesAndSoundsOfPuffs)
{
	struct FCase
	{
		const char *Name;
		int PuffType;
		bool AllowParticles;
		EPuffSurface Surface;
		bool Temporary, HitActor;
		bool Invisible;
		std::vector<std::string> Log;
	};
	// The log gives channel, sound number and attenuation. The numbers 11 and 12 are the see and
	// attack sounds set in the loop below, which tells the two apart.
	const std::string seeSound = "sound 4 11 attenuation 1", attackSound = "sound 4 12 attenuation 1";
	// HitActor decides the sound: the see sound for an actor, the attack sound otherwise. A puff
	// turned into particles is still returned as an actor, only invisible, and still sounds, after
	// its particles.
	const FCase cases[] = {
		{"particles", 1, true, PUFFSURFACE_Floor, false, false, true, {"puff particles 2", attackSound}},
		{"particles off", 0, true, PUFFSURFACE_Floor, false, false, false, {attackSound}},
		{"a class without particles", 1, false, PUFFSURFACE_Wall, false, true, false, {seeSound}},
		{"no surface", 1, true, PUFFSURFACE_None, false, true, false, {seeSound}},
		{"temporary", 1, true, PUFFSURFACE_Wall, true, true, false, {}},
	};
	PuffLabels(false, false);
	for (const FCase &c : cases)
	{
		FRecordingScope recording;
		// Set on the class defaults because the puff decides on particles and sounds before the
		// call returns, too late for changes to the actor. The whole flag word is written, so the
		// flag of the previous case is cleared.
		DefaultFieldToChange(ATestPuff::StaticClass, &AActor::flagword4) =
			c.AllowParticles ? uint32_t(AActor::MF4_ALLOWPARTICLES) : 0u;
		DefaultFieldToChange(ATestPuff::StaticClass, &AActor::seesound) = 11;
		DefaultFieldToChange(ATestPuff::StaticClass, &AActor::attacksound) = 12;
		cl_pufftype = c.PuffType;
		AActor *puff = P_MakeHitPuff(&ATestPuff::StaticClass, 0, 0, 0, 0, c.Surface, c.HitActor, c.Temporary);
		ASSERT_NE(puff, nullptr) << c.Name;
		EXPECT_EQ((puff->drawflags & RF_Invisible) != 0, c.Invisible) << c.Name;
		EXPECT_EQ(PlayRecorder.Log, c.Log) << c.Name;
	}
}

TEST_F(HitEffectsTest, BloodTypesChooseActorsAndParticles)
{
	struct FCase
	{
		int BloodType;
		size_t BloodActors;
		bool Particles;
	};
	// Type 0 gives an actor alone, 1 gives an actor and particles, 2 gives particles alone.
	const FCase cases[] = {{0, 1, false}, {1, 1, true}, {2, 0, true}};
	const std::string particles = "particles 40 colour " + std::to_string(BleederColor);
	for (const FCase &c : cases)
	{
		FRecordingScope recording;
		cl_bloodtype = c.BloodType;
		// Blood of earlier cases stays in the world here, so the check is on the difference and
		// not on the total.
		const size_t before = LiveActors(ATestBlood::StaticClass).size();
		P_SpillBlood(0, 0, 32 * FRACUNIT, 0, 20, Bleeder);
		EXPECT_EQ(LiveActors(ATestBlood::StaticClass).size() - before, c.BloodActors) << c.BloodType;
		const std::vector<std::string> expected = c.Particles ? std::vector<std::string>{particles}
		                                                      : std::vector<std::string>{};
		EXPECT_EQ(PlayRecorder.Log, expected) << c.BloodType;
	}
}

// Light hits start further on in the blood's states in the first and fourth
// games; the fourth raises light damage by 2 and sprays hard hits. A blood
// class of one state stays in it: what follows in memory is not its own.
TEST_F(HitEffectsTest, BloodFramesByDamage)
{
	struct FCase
	{
		EGameType Game;
		const char *Class;
		int32_t Damage;
		const FActorState *Expected;
	};
	// The rows sit on both sides of the limits. In GAME_Tesk 13 keeps the first state, 12 and 9
	// take the second and 8 the third. In GAME_Vendil 11 counts as 13, 10 as 12 and 6 as 8, while
	// 14 goes to the spray. The drop would be sent to its third state by 3 and its second by 10,
	// but has only one.
	const FCase cases[] = {
		{GAME_Tesk, "TestBlood", 13, &BloodStates[BloodSpawn]},
		{GAME_Tesk, "TestBlood", 12, &BloodStates[BloodSecond]},
		{GAME_Tesk, "TestBlood", 9, &BloodStates[BloodSecond]},
		{GAME_Tesk, "TestBlood", 8, &BloodStates[BloodThird]},
		{GAME_Tesk, "TestBlood", 20, &BloodStates[BloodSpawn]},
		{GAME_Vendil, "TestBlood", 14, &BloodStates[BloodSpray]},
		{GAME_Vendil, "TestBlood", 11, &BloodStates[BloodSpawn]},
		{GAME_Vendil, "TestBlood", 10, &BloodStates[BloodSecond]},
		{GAME_Vendil, "TestBlood", 6, &BloodStates[BloodThird]},
		{GAME_Morvane, "TestBlood", 3, &BloodStates[BloodSpawn]},
		{GAME_Tesk, "TestBloodDrop", 3, &DropStates[0]},
		{GAME_Tesk, "TestBloodDrop", 10, &DropStates[0]},
	};
	for (const FCase &c : cases)
	{
		GameProfile.GameType = c.Game;
		BleedWith(c.Class, BleederColor);
		P_SpillBlood(0, 0, 0, 0, c.Damage, Bleeder);
		const std::vector<AActor *> blood = LiveActors(*FObjectClass::FindClassByName(FNameRef(c.Class)));
		ASSERT_EQ(blood.size(), 1u) << c.Class;
		const std::string name = std::string(c.Class) + " damage " + std::to_string(c.Damage);
		EXPECT_EQ(blood.front()->curstate, c.Expected) << name;
		// Removes the blood so that the next row, which may use the same class, again finds
		// exactly one.
		blood.front()->Destroy();
	}
}

TEST_F(HitEffectsTest, BloodTakesTheBleedersTranslation)
{
	struct FCase
	{
		uint32_t Color;
		bool DontTranslate;
		uint32_t Expected;
	};
	// Colour 0x05A01010 gives blood translation 5 from its top byte. Colour 0, or the flag on the
	// blood class, leaves the translation at 0.
	const FCase cases[] = {
		{BleederColor, false, PackTranslationId(TRANSLATION_Blood, 5)},
		{BleederColor, true, 0},
		{0, false, 0},
	};
	for (const FCase &c : cases)
	{
		BleedWith("TestBlood", c.Color);
		DefaultFieldToChange(ATestBlood::StaticClass, &AActor::flagword2) =
			c.DontTranslate ? uint32_t(AActor::MF2_DONTTRANSLATE) : 0u;
		// The three spawners go through the same check; BleedWith has set the three metadata
		// entries to one class, so one list of live actors serves them.
		for (const std::function<void()> &spawn : std::vector<std::function<void()>>{
				 [&] { P_SpillBlood(0, 0, 0, 0, 20, Bleeder); },
				 [&] { P_SprayBloodSplatter(0, 0, 0, Bleeder); },
				 [&] { P_SprayAxeBlood(0, 0, 0, Bleeder); },
			 })
		{
			spawn();
			std::vector<AActor *> blood = LiveActors(ATestBlood::StaticClass);
			ASSERT_EQ(blood.size(), 1u);
			EXPECT_EQ(blood[0]->translation, c.Expected) << std::hex << c.Color << " " << c.DontTranslate;
			blood[0]->Destroy();
		}
	}
}

// Every spawner draws once per statement, in the game's order: the seed
// after it and what the draws set must both match.
TEST_F(HitEffectsTest, StreamSeedsAfterEachSpawner)
{
	constexpr uint32_t seed = 0x2468ACE1u;
	// Seven draws are enough for the longest case, the ripper blood. As each case reseeds its
	// stream with the same seed, b[i] is draw number i for every spawner.
	const std::vector<int> b = StreamDraws(seed, 7);
	const fixed_t z = 32 * FRACUNIT;
	AActor *missile = World.Spawn<ATestBarrel>();
	missile->X = 10 * FRACUNIT;
	missile->Y = 20 * FRACUNIT;
	missile->Z = 30 * FRACUNIT;
	// Momentum and position differ per axis, so swapped axes would show.
	missile->MomX = 6 * FRACUNIT;
	missile->MomY = -4 * FRACUNIT;
	GameProfile.GameType = GAME_Tesk;
	PuffLabels(false, false);

	struct FCase
	{
		const char *Name;
		const char *Stream;
		int BloodType;
		std::function<void()> Spawn;
		int Draws;
		std::function<void(AActor *)> Check;
	};
	const FCase cases[] = {
		{"puff", "SpawnPuff", 0,
		 [&] { P_MakeHitPuff(&ATestPuff::StaticClass, 0, 0, z, 0, PUFFSURFACE_Wall, false, false); }, 2,
		 [&](AActor *puff) { EXPECT_EQ(puff->Z, z + (b[0] - b[1]) * 1024); }},
		{"blood", "SpawnBlood", 0, [&] { P_SpillBlood(0, 0, z, 0, 20, Bleeder); }, 3,
		 [&](AActor *blood) {
			 // The difference of two byte draws is at most 255, and 255 * 1024 = 261120 is just
			 // under 4 units of 65536, so the height stays between 28 and 36.
			 EXPECT_EQ(blood->Z, z + (b[0] - b[1]) * 1024);
			 // With a base of 8 the result lies between 5 and 8, so the lower bound of 1 does not
			 // come into play here.
			 EXPECT_EQ(blood->statetics, std::max(1, 8 - (b[2] & 3)));
			 EXPECT_EQ(blood->MomZ, 2 * FRACUNIT);
		 }},
		{"blood as particles", "SpawnBlood", 2, [&] { P_SpillBlood(0, 0, z, 0, 20, Bleeder); }, 0, nullptr},
		{"splatter", "BloodSplatter", 0, [&] { P_SprayBloodSplatter(0, 0, z, Bleeder); }, 4,
		 [&](AActor *splatter) {
			 EXPECT_EQ(splatter->MomX, (b[0] - b[1]) * 1024);
			 EXPECT_EQ(splatter->MomY, (b[2] - b[3]) * 1024);
			 EXPECT_EQ(splatter->MomZ, 3 * FRACUNIT);
			 EXPECT_EQ(splatter->target, Bleeder);
		 }},
		{"axe blood", "FAxeSplatter", 0, [&] { P_SprayAxeBlood(0, 0, z, Bleeder); }, 2,
		 [&](AActor *blood) {
			 // One draw per axis, centred on 128: from -4 units up to 127 * 2048, just under 4.
			 EXPECT_EQ(blood->X, (b[0] - 128) * 2048);
			 EXPECT_EQ(blood->Y, (b[1] - 128) * 2048);
			 EXPECT_EQ(blood->target, Bleeder);
		 }},
		{"ripper blood", "RipperBlood", 0, [&] { P_SprayRipperBlood(missile, Bleeder); }, 7,
		 [&](AActor *blood) {
			 EXPECT_EQ(blood->X, missile->X + (b[0] - b[1]) * 4096);
			 EXPECT_EQ(blood->Y, missile->Y + (b[2] - b[3]) * 4096);
			 EXPECT_EQ(blood->Z, missile->Z + (b[4] - b[5]) * 4096);
			 // Ripper blood lasts longer than its state says, 8 to 11 tics, where spilled blood is
			 // shortened. It also takes half the missile's momentum, 6 and -4 becoming 3 and -2.
			 EXPECT_EQ(blood->statetics, 8 + (b[6] & 3));
			 EXPECT_EQ(blood->MomX, 3 * FRACUNIT);
			 EXPECT_EQ(blood->MomY, -2 * FRACUNIT);
		 }},
		{"ripper blood as particles", "RipperBlood", 2, [&] { P_SprayRipperBlood(missile, Bleeder); }, 6, nullptr},
	};
	for (const FCase &c : cases)
	{
		cl_bloodtype = c.BloodType;
		FRandomStream *stream = World.Seeded(c.Stream, seed);
		c.Spawn();
		// The seed shows a missing or extra draw, while the case's own check shows draws taken in
		// the wrong order. Ripper blood as particles still uses six draws for its position and
		// leaves out only the seventh, for the tics.
		EXPECT_EQ(stream->GetSeed(), StreamSeedAfter(seed, c.Draws)) << c.Name;
		std::vector<AActor *> made = LiveActors(ATestPuff::StaticClass);
		for (AActor *actor : LiveActors(ATestBlood::StaticClass))
			made.push_back(actor);
		// A case without a check is one that must leave no actor at all.
		ASSERT_EQ(made.size(), c.Check ? 1u : 0u) << c.Name;
		if (c.Check)
		{
			c.Check(made[0]);
			made[0]->Destroy();
		}
	}
}
// The voices a hit or a sighting sets off, each on its own channel.
TEST_F(HitEffectsTest, SeeActiveAndHowlSounds)
{
	struct FCase
	{
		const char *Name;
		std::function<void(AActor *actor, AActor *source)> Play;
		uint32_t Flags1, Flags3;
		bool WithSource, SilentSector;
		std::vector<std::string> Log;
	};
	const auto see = [](AActor *actor, AActor *source) { P_PlaySeeSoundAt(actor, source); };
	const auto active = [](AActor *actor, AActor *) { P_PlayActiveSound(actor); };
	const auto howl = [](AActor *actor, AActor *) { P_PlayHowlSound(actor); };
	const uint32_t sourceFlag = AActor::MF_SPAWNSOUNDSOURCE;
	// With the spawn source flag the see sound moves from channel 2 to channel 1 and plays from
	// the source, or at a point when there is no source. The silent sector suppresses that last
	// form.
	const FCase cases[] = {
		{"see", see, 0, 0, true, false, {"sound 2 21 attenuation 1"}},
		{"see for a source", see, sourceFlag, 0, true, false, {"sound 1 21 attenuation 1"}},
		{"see at the spot", see, sourceFlag, 0, false, false, {"sound at point 1 21 attenuation 1"}},
		{"see in a silent sector", see, sourceFlag, 0, false, true, {}},
		{"active", active, 0, 0, false, false, {"sound 2 22 attenuation 2"}},
		{"active at full volume", active, 0, AActor::MF3_FULLVOLACTIVE, false, false, {"sound 2 22 attenuation 0"}},
		{"howl", howl, 0, 0, false, false, {"sound 4 23 attenuation 1"}},
	};
	ATestImp::StaticClass.Meta.SetInt(ACMETA_HowlSound, 23);
	for (const FCase &c : cases)
	{
		AActor *actor = P_CreateActor(&ATestImp::StaticClass, 0, 0, 0, false);
		AActor *source = World.Spawn<ATestBarrel>();
		actor->seesound = 21;
		actor->activesound = 22;
		actor->flagword1 = c.Flags1;
		actor->flagword3 = c.Flags3;
		// Written for every case, so the silent one does not affect those after it.
		Level.Sectors[0].MoreFlags = c.SilentSector ? SECF_SilentOrigin : 0;
		// Opened only after the actors exist, so the log holds nothing but what Play sets off.
		FRecordingScope recording;
		c.Play(actor, c.WithSource ? source : nullptr);
		EXPECT_EQ(PlayRecorder.Log, c.Log) << c.Name;
	}

	FRecordingScope recording;
	AActor *quiet = World.Spawn<ATestBarrel>();
	quiet->seesound = quiet->activesound = 0;
	P_PlaySeeSoundAt(quiet, nullptr);
	P_PlayActiveSound(quiet);
	P_PlayHowlSound(quiet);
	EXPECT_TRUE(PlayRecorder.Log.empty()) << "no sound, no call";
}

// Without a palette the matcher answers its first pickable index.
TEST_F(HitEffectsTest, FillColorKeepsItsPaletteIndex)
{
	AActor *actor = World.Spawn<ATestBarrel>();
	P_SetFillColor(actor, 0x12, 0x34, 0x56);
	// The top byte is the palette index, 1 here, and the colour follows as red, green and blue.
	EXPECT_EQ(actor->stencilcolor, 0x01123456u);
	P_SetFillColor(actor, 300, -5, 255);
	EXPECT_EQ(actor->stencilcolor, 0x01FF00FFu) << "components are held to a byte";
	P_SetFillColorPacked(actor, 0xAB654321u);
	// The 0xAB passed in the top byte is dropped and replaced by the palette index; only the lower
	// three bytes are kept.
	EXPECT_EQ(actor->stencilcolor, 0x01654321u);
}
}  // namespace
