// The state machine: durations under fast monsters, zero-tic chains and their
// actions, destruction by actions and by a missing next state, sprites kept
// or taken from the player's skin, the loop limit, and crash states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actordefs/classmeta.h"
#include "game/d_gameprofile.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/capture.h"

namespace
{
// Actions are plain functions that receive only the actor, so they report through this shared
// list. A test that compares it has to start from an empty one.
std::vector<std::string> ActionLog;

// Builds a state with a numeric sprite index. The name given to NativeState is only a filler that
// the next line overwrites, so tests can pick indices freely. Frame letters count from 'A' as 0,
// so 'D' shows up as frame 3.
FActorState State(uint32_t sprite, char frame, int32_t tics, FActionFunction action, FActorState *next,
                  bool bright = false)
{
	FActorState state = NativeState("TNT1", frame, tics, action, next, bright);
	state.Sprite = sprite;
	return state;
}

void ActionOne(AActor *) { ActionLog.push_back("one"); }
void ActionTwo(AActor *) { ActionLog.push_back("two"); }
void ActionThree(AActor *) { ActionLog.push_back("three"); }
void ActionDestroy(AActor *actor)
{
	// The entry is written before the actor is destroyed, so the log shows that the action ran.
	ActionLog.push_back("destroy");
	actor->Destroy();
}
// Records whether the machine has set CurrentActionState by the time it calls an action.
void ActionSeesCurrent(AActor *) { ActionLog.push_back(CurrentActionState != nullptr ? "current" : "none"); }

bool Destroyed(const AActor *actor)
{
	// A destroyed actor is recognised by its flag, which the tests read after the destruction.
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

class StateMachine : public testing::Test
{
protected:
	void SetUp() override
	{
		ActionLog.clear();
		Fixture.State.Hold(CurrentActionState).Hold(G_Players).Keep(Skins);
		// Loop reports are remembered per class. Without forgetting them, a report made in one
		// test would silence the one a later test waits for.
		Fixture.State.OnExit([] { P_ForgetZeroTicLoopReports(); });
	}

	AActor *Spawn() { return Fixture.Spawn<AActor>(ATestImp::StaticClass); }

	FActorFixture Fixture;
};

TEST_F(StateMachine, DurationsUnderFastMonsters)
{
	// A See run of three states, a state a jump reaches, and a Melee run.
	FActorState see[3] = {State(5, 'A', 1, nullptr, &see[1]), State(5, 'B', 3, nullptr, &see[2]),
	                      State(5, 'C', -1, nullptr, nullptr)};
	// Nothing in the See run leads to this state, so walking on from the See label does not find
	// it and it keeps its full 3 tics.
	FActorState jumped[1] = {State(5, 'D', 3, nullptr, nullptr)};
	FActorState melee[1] = {State(5, 'E', 3, nullptr, nullptr)};
	// The fast durations fit half the tics rounded up: 3 gives 2 and 1 stays 1, while -1 is left
	// alone as endless. The shortening needs MF5_ALWAYSFAST together with the flag for the run:
	// MF5_FASTER for See, MF5_FASTMELEE for Melee.
	struct FCase
	{
		const char *Name;
		uint32_t Flags5;
		FActorState *Entered;
		int32_t Tics;
	} cases[] = {
		{"1 tic stays 1", AActor::MF5_ALWAYSFAST | AActor::MF5_FASTER, &see[0], 1},
		{"3 tics become 2", AActor::MF5_ALWAYSFAST | AActor::MF5_FASTER, &see[1], 2},
		{"forever stays forever", AActor::MF5_ALWAYSFAST | AActor::MF5_FASTER, &see[2], -1},
		{"a jumped-to state is not in the run", AActor::MF5_ALWAYSFAST | AActor::MF5_FASTER, &jumped[0], 3},
		{"not fast", AActor::MF5_FASTER, &see[1], 3},
		{"fast melee", AActor::MF5_ALWAYSFAST | AActor::MF5_FASTMELEE, &melee[0], 2},
		{"fast melee does not halve See", AActor::MF5_ALWAYSFAST | AActor::MF5_FASTMELEE, &see[1], 3},
	};
	for (const FCase &c : cases)
	{
		AActor *actor = Spawn();
		// The two labels mark where each run begins. Whether a state belongs to See or Melee is
		// judged from them, so they must be set before the state is entered.
		actor->seelabelstate = &see[0];
		actor->meleelabelstate = &melee[0];
		actor->flagword5 = c.Flags5;
		EXPECT_TRUE(P_EnterState(actor, c.Entered)) << c.Name;
		EXPECT_EQ(actor->statetics, c.Tics) << c.Name;
	}
}

TEST_F(StateMachine, ChainsActionsSpritesAndDestruction)
{
	// Entering the first state runs through both zero-tic states and rests in the third, which has
	// 5 tics. Sprite 8, frame 3 and no brightness are the third state's values; the first state's
	// brightness must not linger.
	FActorState chain[3] = {State(7, 'B', 0, ActionOne, &chain[1], true), State(7, 'C', 0, ActionTwo, &chain[2]),
	                        State(8, 'D', 5, ActionThree, nullptr)};
	// The second state would log "one", so a log of just "destroy" proves that the chain stopped
	// at the destruction.
	FActorState destroying[2] = {State(7, 'A', 0, ActionDestroy, &destroying[1]),
	                             State(7, 'A', 5, ActionOne, nullptr)};
	// With zero tics and no next state the actor is gone before P_EnterState returns, which is why
	// the call answers false.
	FActorState ending[1] = {State(7, 'A', 0, ActionOne, nullptr)};
	// Frame 'F' would be 5, so a frame that stays 6 shows that the state's own was ignored.
	// Brightness is still taken from the state.
	FActorState keep[1] = {State(1, 'F', 4, ActionSeesCurrent, nullptr, true)};
	struct FCase
	{
		const char *Name;
		FActorState *Entered;
		bool Exists;
		std::vector<std::string> Actions;
		uint16_t Sprite;
		uint8_t Frame;
		bool Bright;
	} cases[] = {
		{"a zero-tic chain runs every action", &chain[0], true, {"one", "two", "three"}, 8, 3, false},
		{"an action that destroys stops the chain", &destroying[0], false, {"destroy"}, 7, 0, false},
		{"a null next state destroys", &ending[0], false, {"one"}, 7, 0, false},
		{"sprite 1 keeps sprite and frame", &keep[0], true, {"current"}, 9, 6, true},
	};
	for (const FCase &c : cases)
	{
		ActionLog.clear();
		AActor *actor = Spawn();
		// No state in this test has sprite 9 or frame 6, so finding them afterwards means they
		// were kept.
		actor->spriteindex = 9;
		actor->frameindex = 6;
		EXPECT_EQ(P_EnterState(actor, c.Entered), c.Exists) << c.Name;
		EXPECT_EQ(Destroyed(actor), !c.Exists) << c.Name;
		EXPECT_EQ(ActionLog, c.Actions) << c.Name;
		EXPECT_EQ(actor->spriteindex, c.Sprite) << c.Name;
		EXPECT_EQ(actor->frameindex, c.Frame) << c.Name;
		EXPECT_EQ((actor->drawflags & 0x10) != 0, c.Bright) << c.Name;
	}
	// Without actions the chain goes just as far.
	ActionLog.clear();
	// The chain stops at its third state, the first with a duration, just as it does with actions,
	// but nothing may be logged.
	AActor *quiet = Spawn();
	EXPECT_TRUE(P_EnterStateNoAction(quiet, &chain[0]));
	EXPECT_EQ(quiet->curstate, &chain[2]);
	EXPECT_TRUE(ActionLog.empty());
}

TEST_F(StateMachine, PlayerBodiesShowTheirSkinsSprite)
{
	// The table ends up with exactly one skin, at index 0, which makes index 5 in the cases below
	// out of range.
	Skins.Clear();
	FSkinRecord skin{};
	skin.Sprite = 42;
	Skins.Push(skin);
	// Both spawn states use sprite 20, the class's own look that a skin replaces. The other state
	// has sprite 21, which a skin must leave alone.
	FActorState spawn[2] = {State(20, 'A', 4, nullptr, &spawn[1]), State(20, 'B', 4, nullptr, nullptr)};
	FActorState other[1] = {State(21, 'C', 4, nullptr, nullptr)};
	struct FCase
	{
		const char *Name;
		bool Body;
		uint32_t Flags4;
		int32_t Skin;
		FActorState *Entered;
		uint16_t Sprite;
	} cases[] = {
		{"a body shows its skin", true, 0, 0, &spawn[1], 42},
		{"NOSKIN keeps the class's sprite", true, AActor::MF4_NOSKIN, 0, &spawn[1], 20},
		{"a skin outside the table keeps it too", true, 0, 5, &spawn[1], 20},
		{"other sprites are the state's", true, 0, 0, &other[0], 21},
		{"no body, no skin", false, 0, 0, &spawn[1], 20},
	};
	for (const FCase &c : cases)
	{
		AActor *actor = Spawn();
		actor->spawnlabelstate = &spawn[0];
		actor->flagword4 = c.Flags4;
		G_Players[0].playerInfo.Skin = c.Skin;
		// The imp is no player pawn. The cast only yields an address for the record to name as its
		// body, so pawn members must not be read through it.
		G_Players[0].body = c.Body ? reinterpret_cast<APlayerPawn *>(actor) : nullptr;
		actor->playerrecord = &G_Players[0];
		P_EnterState(actor, c.Entered);
		EXPECT_EQ(actor->spriteindex, c.Sprite) << c.Name;
		// The actor outlives its round, so it is cut loose from the record that the next case
		// rewrites.
		actor->playerrecord = nullptr;
	}
}

TEST_F(StateMachine, AZeroTicLoopRestsATicAndIsReportedOncePerClass)
{
	// The two states lead to each other without ever using a tic, so only the machine's limit ends
	// the chain. Just the first has an action, which therefore runs in half of the steps.
	FActorState loop[2] = {State(7, 'A', 0, ActionOne, &loop[1]), State(7, 'B', 0, nullptr, &loop[0])};
	FOutputCapture output(1);
	AActor *first = Spawn();
	AActor *second = Spawn();
	EXPECT_TRUE(P_EnterState(first, &loop[0]));
	EXPECT_TRUE(P_EnterStateNoAction(second, &loop[0]));
	const std::string text = output.Finish();
	// Both actors survive the loop and rest for one tic, whether or not actions were run.
	EXPECT_EQ(first->statetics, 1);
	EXPECT_EQ(second->statetics, 1);
	// All entries come from the first actor, since the second went through the loop without
	// actions.
	EXPECT_EQ(ActionLog.size(), size_t(MaxZeroTicStates / 2));
	size_t lines = 0;
	// The search resumes one character past each match, so every report is counted once. Two
	// actors of the same class may produce only one.
	for (size_t at = text.find("TestImp: a chain of zero-tic states"); at != std::string::npos;
	     at = text.find("TestImp: a chain of zero-tic states", at + 1))
		++lines;
	EXPECT_EQ(lines, 1u) << text;
}

TEST_F(StateMachine, CrashStatesByDamageTypeAndGibLimit)
{
	FActorState crash[3] = {State(7, 'A', 5, nullptr, nullptr), State(7, 'B', 5, nullptr, nullptr),
	                        State(7, 'C', 5, nullptr, nullptr)};
	const int32_t fire = NAME_Fire;
	// The plain crash state is the parent of two more specific ones, for extreme deaths and for
	// fire. A damage type without a state of its own, such as poison, falls back to the parent.
	Fixture.SetLabels(ImpInfo, {{NAME_Crash, &crash[0], {{NAME_Extreme, &crash[1], {}}, {fire, &crash[2], {}}}}});
	// In the first game the limit is the full spawn health, -60, in the other half of it, -30, and
	// health must be below the limit: -60 is a plain crash, -61 a gib. Fire at -200 is far past
	// the limit, yet the state for the damage type wins.
	struct FCase
	{
		const char *Name;
		uint32_t Game;
		int32_t Health;
		int32_t DamageType;
		uint32_t Flags1;
		FActorState *Expected;
	} cases[] = {
		// The imp's spawn health is 60.
		{"first game: -60 is no gib", GAME_Tesk, -60, 0, AActor::MF_CORPSE, &crash[0]},
		{"first game: -61 gibs", GAME_Tesk, -61, 0, AActor::MF_CORPSE, &crash[1]},
		{"others: -30 is no gib", GAME_Morvane, -30, 0, AActor::MF_CORPSE, &crash[0]},
		{"others: -31 gibs", GAME_Morvane, -31, 0, AActor::MF_CORPSE, &crash[1]},
		{"by damage type", GAME_Tesk, -200, fire, AActor::MF_CORPSE, &crash[2]},
		{"no state for the type", GAME_Tesk, 0, NAME_Poison, AActor::MF_CORPSE, &crash[0]},
		{"only corpses", GAME_Tesk, 0, 0, 0, nullptr},
		{"not ice corpses", GAME_Tesk, 0, 0, AActor::MF_CORPSE | AActor::MF_ICECORPSE, nullptr},
	};
	for (const FCase &c : cases)
	{
		GameProfile.GameType = c.Game;
		AActor *actor = Spawn();
		// Starting without a state makes any state found afterwards the work of P_CheckCrashState.
		actor->curstate = nullptr;
		actor->health = c.Health;
		actor->damagetype = c.DamageType;
		actor->flagword1 = c.Flags1;
		// MF3_CRASHED is cleared because it is what keeps a corpse from crashing a second time.
		actor->flagword3 = 0;
		P_CheckCrashState(actor);
		EXPECT_EQ(actor->curstate, c.Expected) << c.Name;
		EXPECT_EQ((actor->flagword3 & AActor::MF3_CRASHED) != 0, c.Expected != nullptr) << c.Name;
		// Only once.
		actor->curstate = nullptr;
		// For the corpses that crashed, the flag now blocks another entry. For the rest, the
		// conditions fail just as before.
		P_CheckCrashState(actor);
		EXPECT_EQ(actor->curstate, nullptr) << c.Name;
	}
	// A gib limit in the class's metadata counts as negative either way.
	GameProfile.GameType = GAME_Tesk;
	// The limit is stored as a positive 10 and must come back as -10, so that it can be compared
	// with a corpse's negative health.
	ATestImp::StaticClass.Meta.SetInt(ACMETA_GibHealth, 10);
	AActor *actor = Spawn();
	EXPECT_EQ(P_GibHealth(actor), -10);
}

TEST_F(StateMachine, TheCountdownEntersTheNextStateAndHidingPutsTheCorpseAboveTheCeiling)
{
	FActorState states[2] = {State(7, 'A', 2, nullptr, &states[1]), State(7, 'B', 3, P_HideAboveCeiling, nullptr)};
	AActor *actor = Spawn();
	// The ceiling height is set by hand because the hiding action works from it: 128 plus 4 units
	// gives the 132 expected below.
	actor->CeilingZ = 128 * FRACUNIT;
	actor->flagword1 = AActor::MF_SOLID | AActor::MF_SHOOTABLE;
	actor->MomX = FRACUNIT;
	// The first state lasts 2 tics: the first Tick uses one up and stays, the second enters the
	// next state and runs its hiding action.
	P_EnterState(actor, &states[0]);
	actor->Tick();
	EXPECT_EQ(actor->curstate, &states[0]);
	actor->Tick();
	EXPECT_EQ(actor->curstate, &states[1]);
	EXPECT_EQ(actor->statetics, 3);
	EXPECT_EQ(actor->Z, 132 * FRACUNIT);
	EXPECT_EQ(actor->flagword1 & (AActor::MF_SOLID | AActor::MF_SHOOTABLE), 0u);
	EXPECT_NE(actor->flagword1 & AActor::MF_CORPSE, 0u);
	EXPECT_EQ(actor->MomX, 0);
	// Three more ticks use up the second state's 3 tics. It has no next state, so the last of them
	// destroys the actor.
	actor->Tick();
	actor->Tick();
	actor->Tick();
	EXPECT_TRUE(Destroyed(actor));
}
}  // namespace
