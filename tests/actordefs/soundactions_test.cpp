// The sound, message and blend actions run from parsed definitions: the
// channel names, the attenuation map and looping sounds started every tic;
// the centred message for whoever watches the actor, with the message time
// and the screen's font put back; and the screen tint the blend action starts.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_genericactions.h"
#include "console/c_cvars.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "objects/a_flashfader.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "sound/s_sound.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/actordefs/sound_seam.h"
#include "tests/support/recordingcanvas.h"
#include "ui/statusbar/hudmessages.h"
#include "ui/statusbar/sbar.h"

// Turns action calls written as definition text into states, runs those states on spawned actors
// and compares the effects with expected values. The fixture's Define parses the calls into an
// actor class, Spawn makes an actor of it and Run fires one state's action directly, without
// ticking a level. Sound effects are read from the recorded calls, messages from a local status
// bar and blends from the fader in the thinker list. Define has to come before Spawn, which uses
// the class it stored.
EXTERN_CVAR(Float, con_midtime)

namespace
{
// The texts and hold tics of the messages the bar holds, in list order.
void ShownMessages(const FBaseStatusBar &bar, std::vector<std::string> &texts, std::vector<int> &holdTicks)
{
	// Both vectors are emptied first, so callers may reuse them; equal indexes describe the same
	// message.
	texts.clear();
	holdTicks.clear();
	for (const DHUDMessage *message = bar.FirstMessage(); message != nullptr; message = message->NextMsg)
	{
		texts.push_back(message->GetText());
		holdTicks.push_back(message->GetHoldTicks());
	}
}

// Holds the shared globals for one test at a time. The sound log and the set of loops are held
// together with the recording flag, so a test's calls and loops start from its own state.
class SoundActions : public testing::Test
{
protected:
	void SetUp() override
	{
		PrepareActorInfoOnce();
		State.Hold(CurrentActionState).Hold(ActionCallWords.ActionArgumentWords).Hold(ActionCallWords.JumpLabelWords);
		State.Hold(G_Players).Hold(SoundCalls).Hold(LoopingSounds).Hold(RecordSoundCalls, true);
		State.Keep(Game.ConsolePlayerNumber).Hold(LevelState.HubTime, 500);
		// The value is captured now, before a test changes it, and the exit handler assigns it
		// back.
		const float midTime = *con_midtime;
		State.OnExit([midTime] { con_midtime = midTime; });
		State.OnExit([] { DThinker::ClearAllThinkers(); });
		Game.ConsolePlayerNumber = 0;
		ASSERT_EQ(ParseDefinitions(PackageActions(), "actors/actions.txt"), "");
	}

	// Parses ACTOR Tester with one state per line of the calls; its states.
	const FActorState *Define(const std::vector<std::string> &calls)
	{
		// Each call becomes one state in order, so states[i] runs calls[i]. The class is always
		// named Tester, so defining it repeatedly in one test needs a fresh definitions scope.
		std::string text = "ACTOR Tester\n{\n States\n {\n Spawn:\n";
		for (const std::string &call : calls)
			text += "  TNT1 A 1 " + call + "\n";
		text += "  Stop\n }\n}\n";
		const std::string error = ParseDefinitions(text, "DECORATE");
		EXPECT_EQ(error, "");
		FObjectClass *type = ClassNamed("Tester");
		if (type == nullptr)
			return nullptr;
		Type = type;
		return type->ActorInfo->OwnedStates;
	}

	AActor *Spawn() { return static_cast<AActor *>(Type->CreateObject()); }

	// Runs the action of the state as its tic would, with the first word of
	// its block (a sound) replaced by the given id.
	static void Run(const FActorState &state, AActor *actor, int32_t soundId = -1)
	{
		// ParameterIndex is one-based, with 0 meaning no block: index 1 addresses word 0. Without
		// the zero check the subtraction would give a huge unsigned index.
		if (soundId >= 0 && state.ParameterIndex > 0)
			ActionCallWords.ActionArgumentWords[unsigned(state.ParameterIndex - 1)] = soundId;
		// The action gets only the actor as argument, so the state whose block it should read has
		// to be set before the call.
		CurrentActionState = const_cast<FActorState *>(&state);
		state.Action(actor);
	}

	// Members are destroyed in reverse order, so State goes first, while the definitions scope is
	// still open.
	FDefinitionsScope Scope;
	FScopedState State;
	FObjectClass *Type = nullptr;
};

TEST_F(SoundActions, ChannelsAndAttenuations)
{
	const FActorState *states = Define({
		"A_PlaySound(\"a\")",
		"A_PlayWeaponSound(\"a\")",
		"A_StopSound",
		"A_PlaySoundEx(\"a\", \"Auto\")",
		"A_PlaySoundEx(\"a\", \"Weapon\", 0, 1)",
		"A_PlaySoundEx(\"a\", \"Voice\", 0, 2)",
		"A_PlaySoundEx(\"a\", \"Item\", 0, -1)",
		"A_PlaySoundEx(\"a\", \"Body\", 0, 0)",
		"A_PlaySoundEx(\"a\", \"SoundSlot5\", 0, 3)",
		"A_PlaySoundEx(\"a\", \"SoundSlot7\", 0, 1 + 1)",
		"A_PlaySoundEx(\"a\", \"Brass\")",
		"A_StopSoundEx(\"Voice\")",
		"A_StopSoundEx(\"SoundSlot7\")",
		"A_StopSoundEx(\"Auto\")",
		"A_StopSoundEx(\"Nothing\")",
	});
	ASSERT_NE(states, nullptr);
	AActor *actor = Spawn();
	// Fifteen calls leave thirteen records, because stopping "Auto" or "Nothing" halts no channel.
	// Playing on the unknown name "Brass" does happen, on channel 0. Attenuation 3 falls back to
	// ATTN_NORM like 0, and 1 + 1 gives the same result as 2.
	const std::vector<FSoundCall> expected = {
		{"play", actor, 4, 10, ATTN_NORM},  {"play", actor, 1, 11, ATTN_NORM},
		{"halt", actor, 2, 0, 0},           {"play", actor, 0, 13, ATTN_NORM},
		{"play", actor, 1, 14, ATTN_NONE},  {"play", actor, 2, 15, ATTN_SURROUND},
		{"play", actor, 3, 16, ATTN_STATIC}, {"play", actor, 4, 17, ATTN_NORM},
		{"play", actor, 5, 18, ATTN_NORM},  {"play", actor, 7, 19, ATTN_SURROUND},
		{"play", actor, 0, 20, ATTN_NORM},  {"halt", actor, 2, 0, 0},
		{"halt", actor, 7, 0, 0},
	};
	// Ids follow the state index, so state 4 plays id 14 and a mismatch points at its call. From
	// state 11 on the first word is a channel name, and -1 leaves it as parsed.
	for (int32_t i = 0; i < 15; ++i)
		Run(states[i], actor, i < 11 ? 10 + i : -1);
	EXPECT_EQ(SoundCalls, expected);

	// Without their blocks the actions that read one do nothing.
	SoundCalls.clear();
	// A copy is changed, so the parsed state keeps its block.
	FActorState bare = states[0];
	bare.ParameterIndex = 0;
	for (FActionFunction action : {A_PlaySound, A_PlayWeaponSound, A_PlaySoundEx, A_StopSoundEx})
	{
		bare.Action = action;
		Run(bare, actor);
	}
	EXPECT_TRUE(SoundCalls.empty());
}

// Started every tic, a looping sound starts once and keeps playing; a plain
// one restarts every tic; once stopped, the loop starts again.
TEST_F(SoundActions, ALoopingSoundStartedEveryTicStartsOnce)
{
	const FActorState *states = Define({"A_PlaySoundEx(\"a\", \"Voice\", 1)", "A_PlaySoundEx(\"a\", \"Voice\")",
	                                    "A_StopSoundEx(\"Voice\")"});
	ASSERT_NE(states, nullptr);
	AActor *actor = Spawn();
	AActor *other = Spawn();
	// Four runs give one record: the first adds actor, channel 2 and id 30 to LoopingSounds, and
	// later queries find that entry. Another actor or id 31 makes a different key and starts its
	// own loop.
	for (int tic = 0; tic < 4; ++tic)
		Run(states[0], actor, 30);
	Run(states[0], other, 30);
	Run(states[0], actor, 31);
	const std::vector<FSoundCall> looped = {
		{"loop", actor, 2, 30, ATTN_NORM}, {"loop", other, 2, 30, ATTN_NORM}, {"loop", actor, 2, 31, ATTN_NORM}};
	EXPECT_EQ(SoundCalls, looped);

	// Only the log is emptied; the loops stay in LoopingSounds until the halt below, which removes
	// both ids 30 and 31 for this actor.
	SoundCalls.clear();
	for (int tic = 0; tic < 3; ++tic)
		Run(states[1], actor, 30);
	EXPECT_EQ(SoundCalls.size(), 3u);

	SoundCalls.clear();
	Run(states[2], actor);
	Run(states[0], actor, 30);
	EXPECT_EQ(SoundCalls, (std::vector<FSoundCall>{{"halt", actor, 2, 0, 0}, {"loop", actor, 2, 30, ATTN_NORM}}));
}

TEST_F(SoundActions, PrintShowsTheTextToTheWatchingPlayerOnly)
{
	// The format signs in the first text are expected to come out unchanged.
	const FActorState *states =
		Define({"A_Print(\"Hello %s %d\")", "A_Print(\"For a while\", 5.5)", "A_Print(\"Font\", 0, \"NoSuchFont\")"});
	ASSERT_NE(states, nullptr);
	FRecordingScreen screen;
	FTestFont font;
	screen.SetFont(&font);
	State.Hold(ScreenFrameBuffer, &screen).Keep(ST_BarTop).Keep(ST_BarLeft).Keep(ST_RedrawCount);
	State.Keep(ViewSizeChangePending);
	FBaseStatusBar bar(0);
	State.Hold(StatusBar, &bar);
	// At 35 tics a second, 3.0 gives 105 hold tics, used when the call passes no time or 0. The
	// explicit 5.5 gives 192.5, cut to 192.
	con_midtime = 3.0f;
	AActor *console = Spawn();
	AActor *other = Spawn();
	AActor *monster = Spawn();
	// Player 0 is the console player, so only messages tied to the first actor should show, either
	// as the caller itself or as the caller's target.
	G_Players[0].viewTarget = console;
	G_Players[1].viewTarget = other;

	struct FCase
	{
		const char *Name;
		AActor *Actor, *Target;
		int State;
		std::vector<std::string> Texts;
		std::vector<int> HoldTicks;
	} cases[] = {
		{"the watched actor", console, nullptr, 0, {"Hello %s %d"}, {105}},
		{"a monster targeting the console player", monster, console, 1, {"For a while"}, {192}},
		{"a monster targeting another player", monster, other, 0, {}, {}},
		{"another player's body", other, nullptr, 0, {}, {}},
		{"an unknown font", console, nullptr, 2, {"Font"}, {105}},
	};
	for (const FCase &c : cases)
	{
		// Messages of the previous case would otherwise be counted in this one.
		ST_RemoveAllHUDMessages(&bar);
		c.Actor->target = c.Target;
		Run(states[c.State], c.Actor);
		std::vector<std::string> texts;
		std::vector<int> holdTicks;
		ShownMessages(bar, texts, holdTicks);
		EXPECT_EQ(texts, c.Texts) << c.Name;
		EXPECT_EQ(holdTicks, c.HoldTicks) << c.Name;
		EXPECT_EQ(*con_midtime, 3.0f) << c.Name;
		EXPECT_EQ(screen.Font, &font) << c.Name;
	}
}

DFlashFader *OnlyFader()
{
	// Null comes back both for an empty list and when the first thinker is of another type.
	DThinker *first = DThinker::FirstInStatList(STAT_FLASHFADER);
	return dynamic_cast<DFlashFader *>(first);
}

void ExpectBlend(const FFadeBlend &blend, float r, float g, float b, float a)
{
	EXPECT_FLOAT_EQ(blend.Red, r);
	EXPECT_FLOAT_EQ(blend.Green, g);
	EXPECT_FLOAT_EQ(blend.Blue, b);
	EXPECT_FLOAT_EQ(blend.Alpha, a);
}

TEST_F(SoundActions, SetBlendStartsAFaderFromTheColourToTheSecond)
{
	// Hex 80 is 128, hence 128 / 255. Alpha is clamped to 0..1, so 2 becomes 1 and -1 becomes 0,
	// and a duration of -4 becomes 0. Without a second colour the end keeps the first colour at
	// alpha 0, while "none" ends in black at alpha 0.
	struct FCase
	{
		const char *Call;
		FFadeBlend Start, End;
		int32_t Tics;
	} cases[] = {
		{"A_SetBlend(\"ff 80 00\", 0.5, 103, \"00 00 ff\")", {1, 128 / 255.0f, 0, 0.5f}, {0, 0, 1, 0}, 103},
		{"A_SetBlend(\"ff 00 00\", 2, 35)", {1, 0, 0, 1}, {1, 0, 0, 0}, 35},
		{"A_SetBlend(\"ff ff ff\", -1, 10, \"none\")", {1, 1, 1, 0}, {0, 0, 0, 0}, 10},
		{"A_SetBlend(\"none\", 0.25, -4)", {0, 0, 0, 0.25f}, {0, 0, 0, 0}, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Call);
		FDefinitionsScope scope;
		const FActorState *states = Define({c.Call});
		ASSERT_NE(states, nullptr);
		AActor *actor = Spawn();
		// Out of the faders' list, so that the fader is the only thinker there.
		actor->MoveToStatList(STAT_FIRST_THINKING);
		Run(states[0], actor);
		DFlashFader *fader = OnlyFader();
		ASSERT_NE(fader, nullptr);
		ExpectBlend(fader->Start, c.Start.Red, c.Start.Green, c.Start.Blue, c.Start.Alpha);
		ExpectBlend(fader->End, c.End.Red, c.End.Green, c.End.Blue, c.End.Alpha);
		EXPECT_EQ(fader->TotalTics, c.Tics);
		// The start tic is the HubTime value set in SetUp.
		EXPECT_EQ(fader->StartTic, 500);
		EXPECT_EQ(fader->target, actor);
		// A fader left behind could be found first by the next case; clearing here also removes
		// the actors before their definitions scope closes.
		DThinker::ClearAllThinkers();
	}
}
}  // namespace
