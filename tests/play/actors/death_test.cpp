// Deaths: the corpse, the death special, the counts and the deathmatch
// score, the dead player's bookkeeping, the choice of the death state; the
// obituary and the expansion of kill messages; the kill of every monster
// and the console command "kill".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/d_dehacked.h"
#include "console/c_dispatch.h"
#include "core/name.h"
#include "core/sc_man.h"
#include "core/stringtable.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "console/c_cheatguard.h"
#include "game/d_net.h"
#include "game/d_bytestream.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "tests/support/scopedstate.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "game/g_skill.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_obituary.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/actorrecords.h"
#include "tests/support/capture.h"
#include "tests/support/skilltext.h"
#include "ui/statusbar/hudmessages.h"
#include "ui/statusbar/sbar.h"

// Kills actors through Die and through the network and console commands, then checks what the
// death left behind. The dummy classes differ in which death labels they own and in what their
// hooks do. The Death fixture links them to a shared state table, fixes the clocks and random
// seeds, and undoes its changes to global state through World.State. Each test spawns monsters or
// player bodies with Monster and Body, sets flags or health, and reads back states, counters,
// messages or captured output. The Obituary fixture builds on this by setting the globals for the
// last hit before it asks for a line of text.
class ADeathDummy : public ATestImp
{
	DECLARE_OBJECT_CLASS(ADeathDummy, ATestImp)
};
DEFINE_OBJECT_CLASS(ADeathDummy)

// A class without any Death state.
class ADeathlessDummy : public ATestImp
{
	DECLARE_OBJECT_CLASS(ADeathlessDummy, ATestImp)
};
DEFINE_OBJECT_CLASS(ADeathlessDummy)

// An item whose death hook destroys the item after it in the chain.
class AGreedyCharm : public AInventory
{
	DECLARE_OBJECT_CLASS(AGreedyCharm, AInventory)
public:
	// Cuts the next item out of the chain while the dying owner is still walking it. The walk must
	// not follow a link taken before this call, or it would reach a destroyed item.
	void OnOwnerDeath() override
	{
		++Calls;
		if (invchain != nullptr)
			invchain->Destroy();
	}
	// Shared by all charms, so a test reads how many were told in total. The fixture keeps and
	// restores it, which lets each test start from zero.
	static inline int Calls = 0;
};
DEFINE_OBJECT_CLASS(AGreedyCharm)

// A monster whose death brings forth another of its kind.
class ABreeder : public ATestImp
{
	DECLARE_OBJECT_CLASS(ABreeder, ATestImp)
public:
	// Finishes its own death first and only then creates the child. The child is of the same
	// class, so killing it runs this method again and the supply of monsters never runs dry.
	void Die(AActor *source, AActor *inflictor) override
	{
		Super::Die(source, inflictor);
		AActor *child = static_cast<AActor *>(StaticClass.CreateObject());
		// The flags and the positive health make the child a target for the kill-all walk; without
		// them the walk would have no reason to go on.
		child->flagword3 |= MF3_ISMONSTER;
		child->flagword1 |= MF_SHOOTABLE;
		child->health = 10;
	}
};
DEFINE_OBJECT_CLASS(ABreeder)

namespace
{
// A message the bar holds: its text, id, colour and fade-out time.
struct FShown
{
	std::string Text;
	uint32_t Id;
	int Color;
	int FadeOutTicks;  // -1 for a message that does not fade
};

// Copies the bar's linked list into plain values, in list order. Tests can then compare by index,
// and a copy taken earlier does not change when a later kill replaces a message.
std::vector<FShown> ShownMessages(const FBaseStatusBar &bar)
{
	std::vector<FShown> shown;
	for (const DHUDMessage *message = bar.FirstMessage(); message != nullptr; message = message->NextMsg)
	{
		// The cast gives null for a message of another type, which is how the -1 in FadeOutTicks
		// comes about.
		const auto *fading = dynamic_cast<const DHUDMessageFadeOut *>(message);
		shown.push_back({message->GetText(), message->MsgId, message->GetColour(),
		                 fading != nullptr ? fading->GetFadeOutTicks() : -1});
	}
	return shown;
}

// The variable waits for the next game while a level runs.
void SetDeathmatch(int32_t value)
{
	// Sets the value at once, so the code under test sees the new mode within the same test.
	deathmatch.SetValueImmediate(UCVarValue::FromInt(value), CVAR_Int);
}

// One table serves all the dummy classes. Entries name their successor by address: plain death
// lasts 5 tics and goes on to entry 2, which has -1 tics and no successor. The expected tics in
// the tests are worked out from these numbers.
FActorState DeathStates[] = {
	NativeState("TDTH", 'A', 10, nullptr, &DeathStates[0]),  // spawn
	NativeState("TDTH", 'B', 5, nullptr, &DeathStates[2]),   // death
	NativeState("TDTH", 'C', -1, nullptr, nullptr),          // death.fire, forever
	NativeState("TDTH", 'D', 6, nullptr, &DeathStates[2]),   // death.extreme
	NativeState("TDTH", 'E', 4, nullptr, &DeathStates[0]),   // raise
};
// Names for table entries, so tests can compare curstate by address. They are bound by index; a
// row inserted above must shift them, the labels' targets and the successor links alike.
FActorState &SpawnState = DeathStates[0], &PlainDeath = DeathStates[1], &FireDeath = DeathStates[2],
            &ExtremeDeath = DeathStates[3], &RaiseState = DeathStates[4];

// The 60 health sets the limits used by the death state cases: -60 is still a plain death where
// the full health counts, and -31 is already extreme where half of it does.
void DummyDefaults()
{
	SetDefaultInt(DP_Health, 60);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_COUNTKILL));
	SetDefaultInt(DP_SpawnState, 0);
}
FActorClassInfo DummyInfo = {&ADeathDummy::StaticClass, DeathStates, nullptr, nullptr,
                             int32_t(std::size(DeathStates)), GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr,
                             DummyDefaults};
// Uses the same table but counts only its first entry, the spawn state. With no Death label set in
// the fixture either, Die finds nothing to enter.
FActorClassInfo DeathlessInfo = {&ADeathlessDummy::StaticClass, DeathStates, nullptr, nullptr, 1, GAMEFILTER_Any,
                                 0, -1, nullptr, nullptr, nullptr, DummyDefaults};
FActorClassInfo BreederInfo = {&ABreeder::StaticClass, DeathStates, nullptr, nullptr, 1, GAMEFILTER_Any,
                               0, -1, nullptr, nullptr, nullptr, DummyDefaults};
FActorClassInfo CharmInfo = {&AGreedyCharm::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                             0, -1, nullptr, nullptr, nullptr, nullptr};

// The number of the special the tests swap in, and who it saw.
constexpr int TestSpecial = 80;
AActor *SpecialActivator = nullptr;
bool SpecialDestroysActivator = false;
// Notes the activator before destroying it, so the test can still compare the pointer afterwards.
// Destroying it here happens in the middle of Die, which has to cope with its own actor being
// removed.
int32_t RecordSpecial(FLine *, AActor *activator, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	SpecialActivator = activator;
	if (SpecialDestroysActivator && activator != nullptr)
		activator->Destroy();
	return 1;
}

class Death : public ::testing::Test
{
protected:
	// Saves global state before changing it. Everything registered with World.State is put back
	// when the fixture goes, so an addition that touches another global must be registered here or
	// in the test itself.
	Death()
	{
		World.State.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{});
		World.State.Keep(LastHitDamageType).Keep(LastHitWasTeamHit).Keep(LineSpecialHandlers);
		World.State.Keep(SpecialActivator).Keep(SpecialDestroysActivator).Keep(AGreedyCharm::Calls);
		// Read before SetDeathmatch(0) below; taken later, the restored value would be the test's
		// own.
		const int32_t savedDeathmatch = *deathmatch;
		World.State.OnExit([savedDeathmatch] { SetDeathmatch(savedDeathmatch); });
		const int32_t savedFlags2 = *dmflags2;
		World.State.OnExit(
			[savedFlags2] { dmflags2.SetValueImmediate(UCVarValue::FromInt(savedFlags2), CVAR_Int); });
		// Deaths draw from named random streams and move their seeds on; restoring them keeps one
		// test from shifting the draws of the next.
		KeepEveryStreamSeed(World.State);
		for (FActorClassInfo *info : {&DummyInfo, &DeathlessInfo, &CharmInfo, &BreederInfo})
		{
			// Each class must point to its info before the defaults are built, since spawning in
			// the tests relies on both. The held link is restored at the end.
			World.State.Hold(info->Class->ActorInfo, info);
			HoldBuiltDefaults(World.State, info);
			info->BuildDefaults();
		}
		// Fire and Extreme hang below Death, so a damage type with no label of its own, such as
		// Slime in the cases, falls back to the plain Death state.
		World.SetLabels(DummyInfo, {{NAME_Spawn, &SpawnState, {}},
		                            {NAME_Death, &PlainDeath,
		                             {{NAME_Fire, &FireDeath, {}}, {NAME_Extreme, &ExtremeDeath, {}}}},
		                            {NAME_Raise, &RaiseState, {}}});
		World.SetLabels(DeathlessInfo, {{NAME_Spawn, &SpawnState, {}}});
		World.SetLabels(BreederInfo, {{NAME_Spawn, &SpawnState, {}}, {NAME_Death, &PlainDeath, {}}});
		SetDeathmatch(0);
		Game.GameState = GS_Level;
		LevelState.TeamDamage = 1.0f;
		World.State.OnExit([] { G_FreeSkillDefs(); });
		UseDefaultSkill();
		LineSpecialHandlers[TestSpecial] = RecordSpecial;
		// A level time above zero matters: a kill at level time 0 scores nothing. The hub time of
		// 500 is the base for respawn and multi-kill times, as in 500 + 35 = 535.
		LevelState.LevelTime = 10;
		LevelState.HubTime = 500;
	}

	// Drops the skills read so far and defines a single one with no properties, so no skill
	// setting bends the results.
	static void UseDefaultSkill()
	{
		G_FreeSkillDefs();
		ReadSkillText("skill test");
	}

	// Gives a monster in the spawn state with a height of 56 units, which makes the corpse's
	// quarter height a whole 14. It is not flagged as a monster; tests that need MF3_ISMONSTER set
	// it themselves.
	ADeathDummy *Monster()
	{
		ADeathDummy *monster = World.Spawn<ADeathDummy>();
		monster->curstate = &SpawnState;
		monster->height = 56 * FRACUNIT;
		return monster;
	}

	// Links pawn and player record in both directions, as the death code goes from one to the
	// other. The slot is marked as in the game and named after its number, which is where "P0" and
	// "P1" in the expected texts come from.
	APlayerPawn *Body(int number)
	{
		APlayerPawn *body = World.Spawn<APlayerPawn>();
		FPlayer &player = G_Players[number];
		G_PlayerInGame[number] = 1;
		player.body = body;
		body->playerrecord = &player;
		body->flagword1 |= AActor::MF_SHOOTABLE | AActor::MF_SOLID;
		snprintf(player.playerInfo.Name, sizeof(player.playerInfo.Name), "P%d", number);
		return body;
	}

	FActorFixture World;
};

// What a 5-tic death state lasts after the "ActorDie" draw of that seed.
int32_t ShortenedTics(int32_t tics, uint32_t seed)
{
	// Works on a stream of its own, so predicting the draw does not use it up. The prediction
	// holds only if the death's draw is the first one after seeding.
	FRandomStream copy;
	copy.SetSeed(seed);
	// Takes 0 to 3 tics off but leaves at least one: 5 tics become 2 to 5. A result below 1 is
	// raised to 1.
	const int32_t left = tics - (copy.NextByte() & 3);
	return left < 1 ? 1 : left;
}

TEST_F(Death, TheDeathStateFollowsTypeHealthAndFlags)
{
	struct FCase
	{
		const char *Name;
		EGameType Game;
		int32_t Health;
		int32_t Type;
		uint32_t Flags1, Flags4;
		uint32_t InflictorFlags4;
		int32_t NoAutofreeze;
		FActorState *State;  // null: destroyed
		int32_t HealthAfter;
	};
	// Pairs on either side of a limit show where it lies: with 60 health, -60 gives the plain
	// death and -61 the extreme one. An inflictor with MF4_EXTREMEDEATH also pushes the health
	// from -5 to -61, just past that limit, while MF4_NOEXTREMEDEATH leaves -90 as it is.
	const FCase cases[] = {
		{"plain at the gib limit", GAME_Tesk, -60, 0, 0, 0, 0, 0, &PlainDeath, -60},
		{"extreme past the limit", GAME_Tesk, -61, 0, 0, 0, 0, 0, &ExtremeDeath, -61},
		{"half the health in other games", GAME_Morvane, -31, 0, 0, 0, 0, 0, &ExtremeDeath, -31},
		{"extreme inflictor", GAME_Tesk, -5, 0, 0, 0, AActor::MF4_EXTREMEDEATH, 0, &ExtremeDeath, -61},
		{"no extreme inflictor", GAME_Tesk, -90, 0, 0, 0, AActor::MF4_NOEXTREMEDEATH, 0, &PlainDeath, -90},
		{"its type's death", GAME_Tesk, -1, NAME_Fire, 0, 0, 0, 0, &FireDeath, -1},
		{"a type without its death", GAME_Tesk, -1, NAME_Slime, 0, 0, 0, 0, &PlainDeath, -1},
		{"ice", GAME_Tesk, -1, NAME_Ice, 0, 0, 0, 0, &AActorStates[AActor::S_ActorFreezeDeath], -1},
		{"ice refused", GAME_Tesk, -1, NAME_Ice, 0, AActor::MF4_NOICEDEATH, 0, 0, &PlainDeath, -1},
		{"no autofreeze", GAME_Tesk, -1, NAME_Ice, 0, 0, 0, 1, &PlainDeath, -1},
		{"suspended", GAME_Tesk, -1, 0, AActor::MF_SUSPENDED, 0, 0, 0, nullptr, -1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		GameProfile.GameType = c.Game;
		DehackedMiscValues.NoAutofreeze = c.NoAutofreeze;
		// Seeded anew for each case, so every death makes the same first draw and ShortenedTics
		// can predict it from 77.
		FRandomStream *draws = World.Seeded("ActorDie", 77);
		ADeathDummy *monster = Monster();
		monster->flagword3 |= AActor::MF3_ISMONSTER;
		monster->flagword1 |= c.Flags1;
		monster->flagword4 |= c.Flags4;
		monster->health = c.Health;
		monster->damagetype = c.Type;
		AActor *inflictor = nullptr;
		// The inflictor's flags are assigned, not added, so the barrel's default flags cannot take
		// part in the choice of state.
		if (c.InflictorFlags4 != 0)
		{
			inflictor = World.Spawn<ATestBarrel>();
			inflictor->flagword4 = c.InflictorFlags4;
		}
		monster->Die(nullptr, inflictor);
		if (c.State == nullptr)
		{
			EXPECT_NE(monster->ObjectFlags & OF_PendingDestroy, 0u);
			continue;
		}
		EXPECT_EQ(monster->curstate, c.State);
		EXPECT_EQ(monster->health, c.HealthAfter);
		if (c.State == &AActorStates[AActor::S_ActorFreezeDeath])
		{
			// The ice death stands a frozen corpse up again: shootable, at
			// its class's height (16), for tics of its own.
			constexpr uint32_t Frozen = AActor::MF_SHOOTABLE | AActor::MF_CORPSE | AActor::MF_ICECORPSE;
			EXPECT_EQ(monster->flagword1 & Frozen, Frozen);
			EXPECT_EQ(monster->height, 16 * FRACUNIT);
			EXPECT_GE(monster->statetics, 75);
			EXPECT_NE(draws->GetSeed(), 77u);
			continue;
		}
		EXPECT_EQ(monster->flagword1 & (AActor::MF_SHOOTABLE | AActor::MF_CORPSE), AActor::MF_CORPSE);
		// A quarter of the 56 units that Monster gave it.
		EXPECT_EQ(monster->height, 14 * FRACUNIT);
		if (c.State->GetTics() > 0)
		{
			EXPECT_EQ(monster->statetics, ShortenedTics(c.State->GetTics(), 77));
		}
		// A changed seed proves that the death really drew a number, even if the draw happened to
		// take off no tics.
		EXPECT_NE(draws->GetSeed(), 77u);
	}
}

TEST_F(Death, AStateThatLastsForeverIsCutToOneTicAndNoDeathStateDestroys)
{
	ADeathDummy *monster = Monster();
	monster->damagetype = NAME_Fire;
	monster->Die(nullptr, nullptr);
	EXPECT_EQ(monster->curstate, &FireDeath);
	// The -1 tics stay below 1 whatever is drawn, so the lower bound of one tic applies and the
	// seed does not matter here.
	EXPECT_EQ(monster->statetics, 1);

	AActor *deathless = World.Spawn<ADeathlessDummy>();
	FRandomStream *draws = World.Seeded("ActorDie", 5);
	deathless->Die(nullptr, nullptr);
	EXPECT_NE(deathless->ObjectFlags & OF_PendingDestroy, 0u);
	// The actor is destroyed before any tics are drawn. A needless draw would move the stream on
	// and change every later result that depends on it.
	EXPECT_EQ(draws->GetSeed(), 5u);
	// A player's body without a death state stays.
	APlayerPawn *body = Body(0);
	body->curstate = &SpawnState;
	body->Die(nullptr, nullptr);
	EXPECT_EQ(body->ObjectFlags & OF_PendingDestroy, 0u);
}

TEST_F(Death, TheDeathSpecialActsForTheKillerOrTheDeadAndMayRemoveIt)
{
	struct FCase
	{
		const char *Name;
		bool OwnSpecials;
		bool Destroys;
	};
	for (const FCase &c : {FCase{"killer", false, false}, FCase{"own", true, false}, FCase{"removed", true, true}})
	{
		SCOPED_TRACE(c.Name);
		// This level flag alone decides whether the killer or the dying monster is passed to the
		// special as its activator.
		LevelState.Flags = c.OwnSpecials ? uint32_t(LEVEL_ActivateOwnDeathSpecials) : 0u;
		LevelState.KilledMonsters = 0;
		SpecialDestroysActivator = c.Destroys;
		ADeathDummy *monster = Monster();
		AActor *killer = World.Spawn<ATestBarrel>();
		monster->Special = TestSpecial;
		monster->Die(killer, nullptr);
		EXPECT_EQ(SpecialActivator, c.OwnSpecials ? static_cast<AActor *>(monster) : killer);
		// Cleared by the death, so the same special cannot run a second time for this actor.
		EXPECT_EQ(monster->Special, 0);
		EXPECT_EQ(monster->target, killer);
		// The kill counts even when the special took the actor away; the
		// removed actor enters no state.
		EXPECT_EQ(LevelState.KilledMonsters, 1);
		EXPECT_EQ(monster->curstate, c.Destroys ? &SpawnState : &PlainDeath);
	}
}

TEST_F(Death, ItemHooksSeeOnlyItemsStillCarried)
{
	ADeathDummy *monster = Monster();
	// Three charms are the fewest that tell the outcomes apart: 3 calls would mean a destroyed
	// item was told, 1 that the walk stopped at the gap.
	for (int i = 0; i < 3; ++i)
		monster->AddInventory(World.Spawn<AGreedyCharm>());
	monster->Die(nullptr, nullptr);
	// The first told destroys the second; the third is still told.
	EXPECT_EQ(AGreedyCharm::Calls, 2);
}

TEST_F(Death, MissilesExplodeInstead)
{
	ADeathDummy *missile = Monster();
	// The flag alone turns Die into an explosion. The same Death label is used, but the corpse
	// steps are skipped, which is why the actor stays shootable.
	missile->flagword1 |= AActor::MF_MISSILE;
	missile->Die(nullptr, nullptr);
	EXPECT_EQ(missile->curstate, &PlainDeath) << "exploded";
	EXPECT_EQ(missile->flagword1 & AActor::MF_MISSILE, 0u);
	EXPECT_NE(missile->flagword1 & AActor::MF_SHOOTABLE, 0u) << "no corpse";
}

TEST_F(Death, KillsAndFragsAreCounted)
{
	struct FCase
	{
		const char *Name;
		int Killer;  // -1 none
		int Victim;
		int32_t LevelTime;
		bool LoseFrag;
		int32_t KillerFrags, KillerScore, VictimScore;
		int32_t KillerStreak;
	};
	// A frag raises the killer's score and streak; the victim loses a point only when the flag
	// asks for it. At level time 0 neither score moves. A suicide and a death without a killer
	// both cost the victim one point.
	const FCase cases[] = {
		{"frag", 0, 1, 10, false, 1, 1, 0, 1},
		{"frag losing a point", 0, 1, 10, true, 1, 1, -1, 1},
		{"first tic", 0, 1, 0, false, 0, 0, 0, 0},
		{"suicide", 1, 1, 10, false, 1, -1, -1, 0},
		{"no killer", -1, 1, 10, false, 0, 0, -1, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Starts every case with fresh player records, as the cases expect counts from zero and
		// reuse the same slots.
		World.State.Hold(G_Players);
		SetDeathmatch(1);
		dmflags2.SetValueImmediate(UCVarValue::FromInt(c.LoseFrag ? 0x8000 : 0), CVAR_Int);
		LevelState.LevelTime = c.LevelTime;
		AActor *victim = Body(c.Victim);
		AActor *killer = c.Killer >= 0 ? (c.Killer == c.Victim ? victim : Body(c.Killer)) : nullptr;
		// Starts above zero so that the reset to 0 by the death can be seen.
		G_Players[c.Victim].fragStreak = 3;
		victim->Die(killer, nullptr);
		FPlayer &v = G_Players[c.Victim];
		EXPECT_EQ(v.lifeState, PST_Dead);
		EXPECT_EQ(victim->flagword1 & AActor::MF_SOLID, 0u);
		// The hub time of 500 plus 35 tics. It is set in every case, even at level time 0 where no
		// frag counts.
		EXPECT_EQ(v.respawnTime, 535);
		EXPECT_EQ(v.fragStreak, 0);
		EXPECT_EQ(v.fragScore, c.VictimScore);
		if (c.Killer >= 0 && c.Killer != c.Victim)
		{
			FPlayer &k = G_Players[c.Killer];
			EXPECT_EQ(k.frags[c.Victim], c.KillerFrags);
			EXPECT_EQ(k.fragScore, c.KillerScore);
			EXPECT_EQ(k.fragStreak, c.KillerStreak);
		}
		else
		{
			// Both a suicide and a death without a killer are entered in the victim's own column
			// of its frag table.
			EXPECT_EQ(v.frags[c.Victim], 1);
		}
	}
}

TEST_F(Death, MultiKillsRestartAfter105Tics)
{
	SetDeathmatch(1);
	// The two sides of the limit: a second kill at 1105 still joins the one at 1000, a kill at
	// 1106 starts again from one.
	for (int32_t gap : {105, 106})
	{
		SCOPED_TRACE(gap);
		World.State.Hold(G_Players);
		AActor *killer = Body(0);
		FPlayer &k = G_Players[0];
		LevelState.HubTime = 1000;
		Body(1)->Die(killer, nullptr);
		EXPECT_EQ(k.lastFragTime, 1000);
		LevelState.HubTime = 1000 + gap;
		Body(2)->Die(killer, nullptr);
		EXPECT_EQ(k.multiFragCount, gap == 105 ? 2 : 1);
	}
}

TEST_F(Death, SpreesMultiKillsAndTheFragLimitAreAnnounced)
{
	// The texts are replaced by short ones that show who was put in for %k and %o. On exit each
	// key is mapped to its own name, the form in which a key without text is printed.
	LANG_Add("SPREE5", "%k is on a spree");
	LANG_Add("SPREEOVER", "%k stopped %o");
	LANG_Add("MULTI2", "double by %k");
	LANG_Add("TXT_FRAGLIMIT", "Limit reached.");
	World.State.OnExit([] {
		for (const char *key : {"SPREE5", "SPREEOVER", "MULTI2", "TXT_FRAGLIMIT"})
			LANG_Add(key, key);
	});
	FBaseStatusBar bar(0);
	World.State.Hold(StatusBar, &bar).Keep(ST_RedrawCount);
	SetDeathmatch(1);
	AActor *killer = Body(0);
	G_Players[0].viewTarget = killer;
	// One short of a spree, so the first kill brings the streak to 5 and picks SPREE5.
	G_Players[0].fragStreak = 4;
	// Only 50 tics before the hub time of 500, so the first kill is within the multi-kill time. It
	// brings the count from 0 to 1, which is not announced; the second brings it to 2 and picks
	// MULTI2.
	G_Players[0].lastFragTime = 450;
	Body(1)->Die(killer, nullptr);
	std::vector<FShown> shown = ShownMessages(bar);
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0].Text, "P0 is on a spree");
	EXPECT_EQ(shown[0].Id, MakeHUDMessageId('K', 'S', 'P', 'R'));
	EXPECT_EQ(shown[0].Color, 9);
	EXPECT_EQ(shown[0].FadeOutTicks, 17);
	// Long enough for the end of this streak to count as a broken spree and be announced.
	G_Players[2].fragStreak = 6;
	Body(2)->Die(killer, nullptr);
	// The second kill ends player 2's spree, whose note replaces the first
	// under the same id, and makes a multi-kill.
	shown = ShownMessages(bar);
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[0].Text, "P0 stopped P2");
	EXPECT_EQ(shown[0].Id, MakeHUDMessageId('K', 'S', 'P', 'R'));
	EXPECT_EQ(shown[1].Text, "double by P0");
	EXPECT_EQ(shown[1].Id, MakeHUDMessageId('M', 'K', 'I', 'L'));
	EXPECT_EQ(shown[1].Color, 6);
	// Both kinds hold 3 seconds and fade out over half a second.
	for (const FShown &message : shown)
		EXPECT_EQ(message.FadeOutTicks, 17) << message.Text;

	// Two kills are already scored, so the next one reaches the limit of 3. The notice goes to the
	// console output, hence the capture.
	fraglimit.SetValueImmediate(UCVarValue::FromInt(3), CVAR_Int);
	World.State.OnExit([] { fraglimit.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int); });
	FOutputCapture out(1);
	Body(3)->Die(killer, nullptr);
	EXPECT_NE(out.Finish().find("Limit reached.\n"), std::string::npos);
}

TEST_F(Death, APlayersDeathIsTracedAndForgottenByBots)
{
	World.State.Keep(NetDebugFile).Keep(Net);
	FILE *trace = tmpfile();
	ASSERT_NE(trace, nullptr);
	NetDebugFile = trace;
	// An odd value that must turn up in the trace line, together with the victim's slot 3.
	Net.GameTicCount = 42;
	Net.ArbitratorPlayer = 0;
	APlayerPawn *victim = Body(3);
	Body(5);
	G_Players[3].botDriven = G_Players[5].botDriven = 1;
	G_Players[5].botEnemy = G_Players[5].botGoal = victim;
	FRandomStream *draws = World.Seeded("BotRespawn", 9);
	victim->Die(nullptr, nullptr);
	// Detached before the file is closed, so nothing can write a trace to a closed stream.
	NetDebugFile = nullptr;
	char line[64] = {};
	rewind(trace);
	ASSERT_NE(fgets(line, sizeof(line), trace), nullptr);
	fclose(trace);
	EXPECT_STREQ(line, "died (3) on tic 42 (real)\n");
	FRandomStream copy;
	copy.SetSeed(9);
	// The remainder gives 0 to 14 and the fixed part is 38, so the delay lies between 38 and 52
	// tics.
	EXPECT_EQ(G_Players[3].botRespawnDelay, copy.NextByte() % 15 + 2 * 2 + 34);
	// Equal seeds mean that exactly one number was drawn from the stream.
	EXPECT_EQ(draws->GetSeed(), copy.GetSeed());
	EXPECT_EQ(G_Players[5].botEnemy, nullptr);
	EXPECT_EQ(G_Players[5].botGoal, nullptr);
}

TEST_F(Death, MonsterKillsCountForTheKillerOrPlayerOne)
{
	AActor *killer = Body(1);
	Monster()->Die(killer, nullptr);
	EXPECT_EQ(G_Players[1].monstersKilled, 1);
	// With no killer the first slot gets the credit, even though no body was set up for it here.
	Monster()->Die(nullptr, nullptr);
	EXPECT_EQ(G_Players[0].monstersKilled, 1);
	ADeathDummy *friendly = Monster();
	friendly->flagword1 |= AActor::MF_FRIENDLY;
	friendly->Die(nullptr, nullptr);
	// Still 2 after three deaths: the friendly monster is left out of the level's count.
	EXPECT_EQ(LevelState.KilledMonsters, 2);
}

TEST(KillMessage, EscapesExpand)
{
	struct FCase
	{
		const char *Message;
		int Gender;
		const char *Victim, *Killer;
		size_t Size;
		const char *Expected;
	};
	// Escapes that are not known, a doubled percent sign and a trailing one are copied as they
	// stand, and so is a name escape whose name is null. Genders outside 0 to 2 read as neuter.
	// The size includes the terminator: 4 leaves room for "Ann", 1 for nothing.
	const FCase cases[] = {
		{"%o fell to %k", 0, "Ann", "Bob", 64, "Ann fell to Bob"},
		{"%g %h %p", 0, "", "", 64, "he him his"},
		{"%g %h %p", 1, "", "", 64, "she her her"},
		{"%g %h %p", 2, "", "", 64, "it it its"},
		{"%g %h %p", 7, "", "", 64, "it it its"},
		{"%g", -1, "", "", 64, "it"},
		{"100%x %% done%", 0, "", "", 64, "100%x %% done%"},
		{"%o and %k", 0, nullptr, nullptr, 64, "%o and %k"},
		{"%s%n %d", 0, "A", "B", 64, "%s%n %d"},
		{"%o wins", 0, "Anna", "", 4, "Ann"},
		{"abc", 0, "", "", 1, ""},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Message);
		char out[64];
		P_ExpandKillMessage(c.Message, out, c.Size, c.Gender, c.Victim, c.Killer);
		EXPECT_STREQ(out, c.Expected);
	}
	// A long name is cut at the buffer.
	const std::string name(2000, 'n');
	// The name has to be longer than this buffer for the check to mean anything. The result is
	// then all name, and the "!" after it is lost.
	char line[ObituaryBufferSize];
	P_ExpandKillMessage("%o!", line, sizeof(line), 0, name.c_str(), "");
	EXPECT_EQ(std::string(line), std::string(ObituaryBufferSize - 1, 'n'));
}

class Obituary : public Death
{
protected:
	// The damage type and the team hit reach P_ShowObituary through globals, so they must be set
	// before the call. Resetting the team flag each time keeps one obituary from colouring the
	// next. Returns whatever was printed, empty if nothing was.
	std::string Show(AActor *victim, AActor *inflictor, AActor *attacker, FNameRef type)
	{
		LastHitDamageType = type;
		LastHitWasTeamHit = false;
		FOutputCapture out(1);
		P_ShowObituary(victim, inflictor, attacker);
		return out.Finish();
	}
};

TEST_F(Obituary, TheLineNamesTheCause)
{
	LANG_Add("OB_SUICIDE", "%o quit.");
	LANG_Add("OB_DEFAULT", "%o died.");
	LANG_Add("OB_KILLEDSELF", "%o hurt %h.");
	LANG_Add("OB_TESTMONSTER", "%o met a test monster.");
	LANG_Add("OB_MPTELEFRAG", "%k landed on %o.");
	World.State.OnExit([] {
		for (const char *key : {"OB_SUICIDE", "OB_DEFAULT", "OB_KILLEDSELF", "OB_TESTMONSTER", "OB_MPTELEFRAG"})
			LANG_Add(key, key);
	});
	APlayerPawn *victim = Body(0);
	APlayerPawn *other = Body(1);
	ADeathDummy *monster = Monster();
	// Belongs to the class, not to the monster, so texts set for one case would show up in the
	// next. It is therefore cleared before every case and once more at the end.
	FClassMetaList &meta = ADeathDummy::StaticClass.Meta;
	struct FCase
	{
		const char *Name;
		AActor *Attacker;
		FNameRef Type;
		const char *Obituary, *HitObituary;
		const char *Expected;
	};
	// A damage type without text prints its key, as with OB_CRUSH, but a monster's "$" key without
	// text falls back to OB_DEFAULT. Being one's own attacker outranks the damage type. Melee
	// prefers the hit obituary, so "shot" must not appear.
	const FCase cases[] = {
		{"suicide", nullptr, NAME_Suicide, nullptr, nullptr, "P0 quit.\n"},
		{"nothing", nullptr, FNameRef(), nullptr, nullptr, "P0 died.\n"},
		{"missing key", nullptr, NAME_Crush, nullptr, nullptr, "OB_CRUSH\n"},
		{"self", victim, FNameRef(), nullptr, nullptr, "P0 hurt him.\n"},
		{"lava from a player", victim, NAME_Fire, nullptr, nullptr, "P0 hurt him.\n"},
		{"monster text", monster, FNameRef(), "%o was bitten by %k.", nullptr, "P0 was bitten by P0.\n"},
		{"monster melee", monster, NAME_Melee, "shot", "%o was clawed.", "P0 was clawed.\n"},
		{"monster key", monster, FNameRef(), "$OB_TESTMONSTER", nullptr, "P0 met a test monster.\n"},
		{"missing monster key", monster, FNameRef(), "$OB_NOWHERE", nullptr, "P0 died.\n"},
		{"monster without text", monster, FNameRef(), nullptr, nullptr, "P0 died.\n"},
		{"telefrag", other, NAME_Telefrag, nullptr, nullptr, "P1 landed on P0.\n"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		meta.Clear();
		if (c.Obituary != nullptr)
			meta.SetString(ACMETA_Obituary, c.Obituary);
		if (c.HitObituary != nullptr)
			meta.SetString(ACMETA_HitObituary, c.HitObituary);
		EXPECT_EQ(Show(victim, nullptr, c.Attacker, c.Type), c.Expected);
	}
	meta.Clear();
}

TEST_F(Obituary, ATeamKillCostsTheKillerAndNamesHim)
{
	// In a multiplayer game with deathmatch at 0 the two players are on the same side, which makes
	// this kill a team kill.
	Game.MultiplayerGame = true;
	APlayerPawn *victim = Body(0);
	APlayerPawn *killer = Body(1);
	const std::string line = Show(victim, nullptr, killer, FNameRef());
	// Compares only the beginning, so whatever follows the key's stem does not matter.
	EXPECT_EQ(line.rfind("OB_FRIENDLY", 0), 0u) << line;
	// Show calls no Die, so these numbers come from the obituary alone: two points off the
	// killer's score and one entry in his own frag column.
	EXPECT_EQ(G_Players[1].fragScore, -2);
	EXPECT_EQ(G_Players[1].frags[1], 1);
	// The victim's own missile is no one's weapon: the type is forgotten.
	AActor *own = World.Spawn<ATestBarrel>();
	// Ties the barrel to the victim's own player record. Because of that, the Crush type passed
	// below gives OB_DEFAULT and not OB_CRUSH.
	own->playerrecord = &G_Players[0];
	Game.MultiplayerGame = false;
	EXPECT_EQ(Show(victim, own, nullptr, NAME_Crush), "OB_DEFAULT\n");
	// A player's kill names the killer through what delivered it.
	FClassMetaList &barrelMeta = ATestBarrel::StaticClass.Meta;
	barrelMeta.SetString(ACMETA_Obituary, "%o met %k's barrel.");
	AActor *barrel = World.Spawn<ATestBarrel>();
	const std::string byBarrel = Show(victim, barrel, killer, FNameRef());
	// Cleared before the check, as the text belongs to the class and would otherwise stay for
	// later tests.
	barrelMeta.Clear();
	EXPECT_EQ(byBarrel, "P0 met P1's barrel.\n");
	EXPECT_EQ(Show(victim, nullptr, killer, NAME_Railgun), "OB_RAILGUN\n");
	// No obituary for what is not a player's body.
	EXPECT_EQ(Show(Monster(), nullptr, nullptr, NAME_Crush), "");
}

TEST_F(Death, TheSuicideCommandKillsOnlyItsSenderInANetworkGame)
{
	World.State.Keep(Net);
	Game.NetworkGame = Game.MultiplayerGame = true;
	APlayerPawn *sender = Body(1);
	APlayerPawn *other = Body(0);
	for (APlayerPawn *body : {sender, other})
	{
		// Health is held both by the pawn and by the player record; setting both keeps them in
		// step before the command runs.
		body->health = body->playerrecord->health = 100;
		body->curstate = &SpawnState;
		// Shows that the suicide gets through invulnerability, and that the other player's
		// survival is not owed to a difference in flags.
		body->flagword2 |= AActor::MF2_INVULNERABLE;
	}
	const uint8_t payload[] = {0};
	// The command takes no arguments, so the reader is given a length of 0. The single byte exists
	// only because an array cannot be empty.
	FByteReader stream(payload, 0);
	D_ExecuteNetCommand(NCMD_SUICIDE, stream, 1);
	EXPECT_LE(sender->health, 0);
	EXPECT_EQ(G_Players[1].lifeState, PST_Dead);
	// No one is to blame: the suicide counts against the sender.
	EXPECT_EQ(G_Players[1].frags[1], 1);
	EXPECT_EQ(G_Players[1].fragScore, -1);
	EXPECT_EQ(other->health, 100);
	EXPECT_EQ(G_Players[0].lifeState, PST_Live);
}

TEST_F(Death, KillAllMonstersSkipsDormantAndNonMonsters)
{
	ADeathDummy *alive = Monster();
	alive->flagword3 |= AActor::MF3_ISMONSTER;
	alive->health = 60;
	ADeathDummy *dormant = Monster();
	dormant->flagword3 |= AActor::MF3_ISMONSTER;
	dormant->flagword2 |= AActor::MF2_DORMANT;
	dormant->health = 60;
	ADeathDummy *thing = Monster();
	// Clears the flag explicitly, so the test does not depend on what the class defaults say.
	thing->flagword3 &= ~AActor::MF3_ISMONSTER;
	thing->health = 60;
	// The result is the number killed. Only the first monster qualifies; health left at 60 shows
	// that the other two were not even hurt.
	EXPECT_EQ(P_KillAllMonsters(), 1);
	EXPECT_LE(alive->health, 0);
	EXPECT_EQ(dormant->health, 60);
	EXPECT_EQ(thing->health, 60);
}

// What the command line queues for the next tic.
std::string QueuedBy(const char *line)
{
	// A fresh tic and an empty queue ensure that the bytes returned come from this one command
	// line.
	D_BeginNetCmdTic();
	D_ClearLocalNetCmds();
	C_RunCommand(line, 0);
	size_t length = 0;
	const uint8_t *bytes = D_GetLocalNetCmds(&length);
	// The bytes belong to the queue, so they are copied out before the next call clears it. A null
	// pointer stands for nothing queued and gives an empty string.
	return bytes != nullptr ? std::string(reinterpret_cast<const char *>(bytes), length) : std::string();
}

TEST_F(Death, KillingMonstersThatBreedEnds)
{
	for (int i = 0; i < 2; ++i)
	{
		AActor *breeder = World.Spawn<ABreeder>();
		breeder->flagword3 |= AActor::MF3_ISMONSTER;
		breeder->health = 10;
	}
	// The walk meets the children and theirs, but not without end.
	const int32_t killed = P_KillAllMonsters();
	// More than the two placed at the start, so children born during the walk are killed as well.
	// The upper bound of 1028 shows that the walk gives up by itself, since each death brings
	// another breeder.
	EXPECT_GT(killed, 2);
	EXPECT_LE(killed, 2 * 2 + 1024);
}

TEST(KillCommand, QueuesTheSuicideOrTheGuardedCheat)
{
	FScopedState state;
	state.Hold(Game, FGameState{}).Keep(Net);
	Game.GameState = GS_Level;
	const bool savedCheats = *sv_cheats;
	const int32_t savedDeathmatch = *deathmatch;
	state.OnExit([savedCheats, savedDeathmatch] {
		sv_cheats.SetValueImmediate(UCVarValue::FromBool(savedCheats), CVAR_Bool);
		SetDeathmatch(savedDeathmatch);
	});
	// Fixes the tic settings that queueing commands depends on, so the result does not vary with
	// what ran before.
	Net.TicRepeatFactor = 1;
	Net.GameTicCount = 0;
	SetDeathmatch(0);
	sv_cheats.SetValueImmediate(UCVarValue::FromBool(true), CVAR_Bool);
	// The plain form queues a single byte, the monster form two. The target is matched without
	// regard to case. The expected strings are built from literals that end at the first zero
	// byte, which works because no byte here is zero.
	EXPECT_EQ(QueuedBy("kill"), std::string("\x0f"));
	EXPECT_EQ(QueuedBy("kill MONSTERS"), std::string("\x0a\x13"));
	// With cheats off in a deathmatch, the monster form is refused and queues nothing, while the
	// plain form still works. The message is expected once, so the plain form must not print it.
	sv_cheats.SetValueImmediate(UCVarValue::FromBool(false), CVAR_Bool);
	SetDeathmatch(1);
	FOutputCapture out(1);
	EXPECT_EQ(QueuedBy("kill monsters"), "");
	EXPECT_EQ(QueuedBy("kill"), std::string("\x0f"));
	EXPECT_EQ(out.Finish(), "sv_cheats must be true to enable this command.\n");
	// Empties the process-wide queue, so the last suicide is not left for a later test.
	D_ClearLocalNetCmds();
}

TEST(KillCommand, UnknownTargetsArePrintedAsText)
{
	FScopedState state;
	state.Hold(Game, FGameState{});
	Game.GameState = GS_Level;
	FOutputCapture out(1);
	C_RunCommand("kill foo", 0);
	// The typed word must be printed as data. Used as a format string, %s and %n would read and
	// write through arguments that were never passed.
	C_RunCommand("kill %s%n", 0);
	EXPECT_EQ(out.Finish(), "cannot kill 'foo'\ncannot kill '%s%n'\n");
}
}  // namespace
