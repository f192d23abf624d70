// How an idle monster finds a target: the player search's turn order and
// count, players absent or without a body, the view behind the monster, the
// shadowy player's rule, the hated-TID walk with its draw, wrap and resume
// point, the common fallback, and the A_Look front end (patrol set-up,
// AMBUSH, STEALTH, INCHASE, allies, the see sound).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "actordefs/info.h"
#include "core/m_random.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/levelfixture.h"

namespace
{
// A single open room from 0 to 1024 on both axes. The positions used in these tests, from 20 up to
// 900, all lie inside it around the monster at 512, 512.
FMapFixture BigRoom()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 1024, 1024, 0)};
	return {"big room", rooms, MapFromPolygons(rooms, "WALL")};
}

// Counts log entries equal to the whole string, not to a part of it, so asking for "sound 2 7
// attenuation 1" does not count an entry ending in attenuation 4.
long CountLog(const std::string &entry)
{
	return std::count(PlayRecorder.Log.begin(), PlayRecorder.Log.end(), entry);
}

// A level with the players' records and in-game flags put back afterwards.
struct FLookScene
{
	// Declared before Monster and built first, because the constructor spawns the monster into
	// this level.
	FLevelFixture Level{BigRoom()};
	AActor *Monster = nullptr;

	FLookScene()
	{
		// The tests write straight into these global arrays, so both are held before any test body
		// runs and the scene has to outlive those writes.
		Level.State.Hold(G_Players).Hold(G_PlayerInGame);
		GameProfile.GameType = GAME_Tesk;  // the lone player's defeat changes nothing
		Monster = Level.Spawn<ALevelWalker>(512, 512);
		// Facing along growing X makes a player at 700 stand ahead and one at 442 stand behind,
		// which the view cases rely on.
		Monster->Angle = 0;  // east
	}
};

// Puts a stream's present seed back when the scoped state ends. Call it before SetSeed, or the
// seed restored will be the test's own. The stream is captured by reference and has to outlive the
// state.
void HoldSeed(FScopedState &state, FRandomStream &stream)
{
	state.OnExit([&stream, seed = stream.GetSeed()] { stream.SetSeed(seed); });
}

// Each state names itself as the next one, so a monster put into either stays there and a test can
// tell where it went by comparing addresses. The first stands in as the idle or label state, the
// second as the see state.
FActorState LookStates[] = {
	NativeState("TNT1", 'A', 10, nullptr, &LookStates[0]),
	NativeState("TNT1", 'B', 3, nullptr, &LookStates[1]),
};
}  // namespace

// With sight refused, the search runs until its own limit and the log shows how many bodies it
// asked about. The number is 6 for one, two or eight players alike, so a lone player is asked
// about again and again. With players 2 and 5 in the game, the number before the start, 1, is
// absent and cannot end the search, so the count does.
TEST(TargetSearch, TurnOrderCountsExaminationsNotPlayers)
{
	struct
	{
		const char *Name;
		std::vector<int> InGame;
		// The start may lie outside the eight player numbers: 9 has to be brought back into range,
		// and the search then ends on player 1, the only one present. With nobody in the game the
		// value stays as it was.
		int LastLookAt;
		long Examined;
		int LastLookAtAfter;
	} cases[] = {
		{"one player, examined six times", {0}, 0, 6, 0},
		{"eight players, never the one before the start", {0, 1, 2, 3, 4, 5, 6, 7}, 3, 6, 2},
		{"two players: the absent stop number never ends it", {2, 5}, 2, 6, 5},
		{"none in the game", {}, 4, 0, 4},
		{"a savegame's large number", {1}, 9, 6, 1},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLookScene scene;
		FRecordingScope recording;
		// The recorder refuses every sight check but still logs it, so no early success cuts the
		// count short.
		PlayRecorder.SightAnswer = false;
		for (int number : c.InGame)
		{
			G_PlayerInGame[number] = 1;
			G_Players[number].body = scene.Level.Spawn<APlayerPawn>(600, 512);
			G_Players[number].body->flagword1 |= AActor::MF_SHOOTABLE;
			G_Players[number].health = 100;
		}
		scene.Monster->lastlookat.Player = c.LastLookAt;
		EXPECT_FALSE(P_SeekPlayerTarget(scene.Monster, true));
		EXPECT_EQ(CountLog("sight"), c.Examined);
		EXPECT_EQ(scene.Monster->lastlookat.Player, c.LastLookAtAfter);
		EXPECT_EQ(scene.Monster->target, nullptr);
	}
}

// The three unfit players come before the good one in turn order, and each is unfit for a
// different reason. A single logged sight check shows that they are passed over before sight is
// even asked about.
TEST(TargetSearch, BodilessDeadAndNoTargetPlayersAreSkipped)
{
	FLookScene scene;
	FRecordingScope recording;
	PlayRecorder.SightAnswer = true;
	G_PlayerInGame[0] = G_PlayerInGame[1] = G_PlayerInGame[2] = G_PlayerInGame[3] = 1;
	// 0 has no body, 1 is dead, 2 is not to be targeted, 3 is fine.
	for (int number = 1; number < 4; ++number)
	{
		G_Players[number].body = scene.Level.Spawn<APlayerPawn>(600, 512);
		G_Players[number].body->flagword1 |= AActor::MF_SHOOTABLE;
		G_Players[number].health = 100;
	}
	// Only the player record's health is cleared. The body stays in place and shootable, so the
	// skip has to come from the record.
	G_Players[1].health = 0;
	G_Players[2].stateFlags |= PLF_NOTARGET;
	// Starting at the last number makes the search wrap to 0 and pass 0, 1 and 2 before it reaches
	// 3.
	scene.Monster->lastlookat.Player = 7;
	EXPECT_TRUE(P_SeekPlayerTarget(scene.Monster, true));
	EXPECT_EQ(scene.Monster->target, G_Players[3].body);
	EXPECT_EQ(CountLog("sight"), 1);
	EXPECT_EQ(scene.Monster->lastlookat.Player, 3);
}

// The monster stands at X 512, so X 452 is 60 units behind it and X 442 is 70. The pair brackets
// the distance within which a player behind is still noticed. Looking all round lifts the rule, as
// the third case shows with the same 70 units.
TEST(TargetSearch, BehindTheMonsterOnlyWhenClose)
{
	struct
	{
		double X, Y;
		bool AllAround, Seen;
	} cases[] = {
		{452, 512, false, true},   // 60 behind
		{442, 512, false, false},  // 70 behind
		{442, 512, true, true},
		{700, 600, false, true},   // ahead
		{512, 700, false, true},   // exactly 90 degrees off is not behind
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
		FLookScene scene;
		FRecordingScope recording;
		PlayRecorder.SightAnswer = true;
		G_PlayerInGame[0] = 1;
		G_Players[0].body = scene.Level.Spawn<APlayerPawn>(c.X, c.Y);
		G_Players[0].body->flagword1 |= AActor::MF_SHOOTABLE;
		G_Players[0].health = 100;
		EXPECT_EQ(P_SeekPlayerTarget(scene.Monster, c.AllAround), c.Seen);
	}
}

// The monster is at X 512, so 712 is 200 units off and 600 is 88. A distant shadowy player who
// stands still is refused without a draw. Otherwise one draw decides: 224 is still a miss and 225
// is noticed.
TEST(TargetSearch, ShadowyPlayerIsNoticedOnlyOnHighDraws)
{
	struct
	{
		const char *Name;
		double X;
		fixed_t MomX;
		int Draw;
		// Draws tells whether the random stream may be touched at all. This matters apart from the
		// result, because an extra draw would shift everything drawn from that stream later.
		bool Draws, Seen;
	} cases[] = {
		{"standing still far away: never", 712, 0, 255, false, false},
		{"running far away, draw 224", 712, Units(6), 224, true, false},
		{"running far away, draw 225", 712, Units(6), 225, true, true},
		{"standing still close by, draw 225", 600, 0, 225, true, true},
		{"standing still close by, draw 0", 600, 0, 0, true, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLookScene scene;
		FRandomStream &random = *FRandomStream::FindStream("LookForPlayers");
		HoldSeed(scene.Level.State, random);
		FRecordingScope recording;
		PlayRecorder.SightAnswer = true;
		G_PlayerInGame[0] = 1;
		AActor *body = G_Players[0].body = scene.Level.Spawn<APlayerPawn>(c.X, 512);
		body->flagword1 |= AActor::MF_SHOOTABLE | AActor::MF_SHADOW;
		body->MomX = c.MomX;
		G_Players[0].health = 100;
		// A value shifted up by 20 bits is the one the next byte draw returns, so 225 << 20 makes
		// the first draw 225.
		const uint32_t seed = uint32_t(c.Draw) << 20;
		random.SetSeed(seed);
		EXPECT_EQ(P_SeekPlayerTarget(scene.Monster, true), c.Seen);
		// Drawing moves the seed on, so an unchanged seed proves that no draw was made. The first
		// case needs this: its draw of 255 would have passed.
		EXPECT_EQ(random.GetSeed() != seed, c.Draws);
	}
}

// Ten actors share TID 5, and the hated vector lists them in chain order. Sight is refused for the
// first three walks, so the log count and the resume point show exactly where each one stopped.
// Each walk starts from what the previous one left in lastlookat, so the order of the steps
// matters.
TEST(TargetSearch, HatedTIDWalkDrawWrapAndResume)
{
	FLookScene scene;
	FRandomStream &hooky = *FRandomStream::FindStream("IGotHooky");
	HoldSeed(scene.Level.State, hooky);
	FRecordingScope recording;
	PlayRecorder.SightAnswer = false;
	std::vector<AActor *> hated;
	for (int i = 0; i < 10; ++i)
	{
		AActor *thing = scene.Level.Spawn<ALevelWalker>(100 + 70 * i, 900);
		thing->TID = 5;
		thing->LinkToTIDHash();
		hated.insert(hated.begin(), thing);  // the chain's head is the last linked
	}
	// An actor with another TID. It serves later as a resume point that no longer belongs to the
	// hated chain.
	AActor *other = scene.Level.Spawn<ALevelWalker>(100, 100);
	other->TID = 6;
	other->LinkToTIDHash();
	AActor *monster = scene.Monster;
	monster->TIDtoHate = 5;

	// Draw 0: at most 7, and the seventh is where the walk stops.
	hooky.SetSeed(0);
	EXPECT_FALSE(P_SeekPlayerTarget(monster, true));
	// The limit of 7 is reached on arriving at the seventh actor, before its sight check, hence 6
	// checks and a stop at index 6.
	EXPECT_EQ(CountLog("sight"), 6);
	EXPECT_EQ(monster->lastlookat.Actor, hated[6]);

	// It resumes after that point, wraps to the head once and stops on
	// coming back to where it started.
	PlayRecorder.Log.clear();
	hooky.SetSeed(31u << 20);  // 38 at most
	EXPECT_FALSE(P_SeekPlayerTarget(monster, true));
	// Resuming after index 6, the walk checks 7, 8 and 9, wraps, and checks 0 to 5, which makes 9.
	// It ends on reaching 6 again without checking it.
	EXPECT_EQ(CountLog("sight"), 9);
	EXPECT_EQ(monster->lastlookat.Actor, hated[6]);

	// A resume point that no longer has the TID is dropped: from the head.
	PlayRecorder.Log.clear();
	monster->lastlookat.Actor = other;
	hooky.SetSeed(31u << 20);
	EXPECT_FALSE(P_SeekPlayerTarget(monster, true));
	// From the head all ten are checked once. The limit of 38 is not reached, so it is the return
	// to the head that ends the walk.
	EXPECT_EQ(CountLog("sight"), 10);
	EXPECT_EQ(monster->lastlookat.Actor, hated[0]) << "back at the head it started from";

	// Seen: taken, and remembered.
	PlayRecorder.Log.clear();
	PlayRecorder.SightAnswer = true;
	monster->lastlookat.Actor = hated[1];
	EXPECT_TRUE(P_SeekPlayerTarget(monster, true));
	// Index 2 is the first actor after the resume point, so it is taken at once and becomes the
	// next resume point.
	EXPECT_EQ(monster->target, hated[2]);
	EXPECT_EQ(monster->lastlookat.Actor, hated[2]);
}

// No player is put in the game, so the result comes from the fallback. The cases fix its order: a
// held target stays, and counts as success only if it is the goal; then the goal is taken, then
// the previous target, provided it is alive and not an ally.
TEST(TargetSearch, FallbackToGoalAndPreviousTarget)
{
	struct
	{
		const char *Name;
		bool HasTarget, TargetIsGoal, HasGoal, HasPrevious, PreviousAlive, PreviousAllied;
		bool Result;
		int TargetAfter;  // 0 none, 1 the goal, 2 the previous target, 3 unchanged
	} cases[] = {
		{"holds a target", true, false, true, true, true, false, false, 3},
		{"holds its goal", true, true, true, false, false, false, true, 1},
		{"has a goal", false, false, true, true, true, false, true, 1},
		{"back to the previous target", false, false, false, true, true, false, true, 2},
		{"the previous target is dead", false, false, false, true, false, false, false, 0},
		{"the previous target is an ally", false, false, false, true, true, true, false, 0},
		{"nothing", false, false, false, false, false, false, false, 0},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLookScene scene;
		FRecordingScope recording;
		AActor *monster = scene.Monster;
		AActor *goal = scene.Level.Spawn<ALevelItem>(100, 100);
		AActor *previous = scene.Level.Spawn<ALevelWalker>(200, 100);
		AActor *held = scene.Level.Spawn<ALevelWalker>(300, 100);
		monster->patrolgoal = c.HasGoal ? goal : nullptr;
		monster->target = c.HasTarget ? (c.TargetIsGoal ? goal : held) : nullptr;
		monster->previoustarget = c.HasPrevious ? previous : nullptr;
		previous->health = c.PreviousAlive ? 10 : 0;
		// Both sides get the flag, since being allies depends on the pair. The previous target is
		// alive here, so only the alliance can keep it from being taken.
		if (c.PreviousAllied)
		{
			monster->flagword1 |= AActor::MF_FRIENDLY;
			previous->flagword1 |= AActor::MF_FRIENDLY;
		}
		EXPECT_EQ(P_SeekPlayerTarget(monster, true), c.Result);
		AActor *const expected[] = {nullptr, goal, previous, monster->target};
		// For 3 the comparison is with the actor handed over before the call, which shows that
		// neither the goal nor the previous target replaced it.
		EXPECT_EQ(monster->target, c.TargetAfter != 3 ? expected[c.TargetAfter] : held);
	}
}

// Every case has a heard actor waiting, so the flags and the sight answer alone decide the
// outcome. AMBUSH asks for sight as well as sound. A monster already chasing still makes its see
// sound but does not enter the see state again.
TEST(MonsterLook, PatrolSetUpAmbushStealthInChaseAndSeeSound)
{
	struct
	{
		const char *Name;
		uint32_t Flags1;
		bool SightAnswer;
		bool EntersSee;
		bool Sound;
	} cases[] = {
		{"a heard monster", 0, true, true, true},
		{"AMBUSH, out of sight", AActor::MF_AMBUSH, false, false, false},
		{"AMBUSH, in sight", AActor::MF_AMBUSH, true, true, true},
		{"already chasing", AActor::MF_INCHASE, true, false, true},
		{"STEALTH fades out", AActor::MF_STEALTH, true, true, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLookScene scene;
		FRecordingScope recording;
		PlayRecorder.SightAnswer = c.SightAnswer;
		AActor *monster = scene.Monster;
		monster->flagword1 |= c.Flags1;
		monster->seelabelstate = &LookStates[1];
		monster->curstate = &LookStates[0];
		monster->seesound = 7;
		// Set to a nonzero value so that the reset can be seen. It is expected even when an
		// ambusher stays idle.
		monster->targetlock = 5;
		AActor *heard = scene.Level.Spawn<ALevelWalker>(700, 512);
		monster->alerttarget = heard;
		A_Look(monster);
		EXPECT_EQ(monster->targetlock, 0);
		EXPECT_EQ(monster->curstate == &LookStates[1], c.EntersSee);
		EXPECT_EQ(CountLog("sound 2 7 attenuation 1"), c.Sound ? 1 : 0);
		// A fade direction of -1 is expected only with STEALTH; the other cases leave it at 0.
		EXPECT_EQ(monster->fadedir, (c.Flags1 & AActor::MF_STEALTH) != 0 ? -1 : 0);
	}
}

// Finding no goal does not abandon the patrol set-up: the special is still cleared, the waiting
// time stored and the chase-goal flag set.
TEST(MonsterLook, PatrolSetUpWithoutAPatrolPointClass)
{
	FLookScene scene;
	FRecordingScope recording;
	AActor *monster = scene.Monster;
	LevelState.LevelTime = 100;
	monster->Special = 229;
	monster->args[0] = 0;
	monster->args[1] = 9;
	monster->args[2] = 0x7FFFFFFF;  // far past the 32-bit tic count
	monster->args[3] = 1;
	A_Look(monster);
	EXPECT_EQ(monster->Special, 0);
	EXPECT_EQ(monster->patrolgoal, nullptr);
	// The huge delay has to stop at the largest 32-bit value. Wrapped round, it could become
	// negative.
	EXPECT_EQ(monster->reactiontime, INT32_MAX);
	EXPECT_NE(monster->flagword5 & AActor::MF5_CHASEGOAL, 0u);
}

TEST(MonsterLook, Look2IdlesInsideItsOwnStates)
{
	// The spawn state belongs to no class's table: the idle states after it
	// are not entered, but the draws are made.
	FLookScene scene;
	FRandomStream &random = *FRandomStream::FindStream("LookyLooky");
	HoldSeed(scene.Level.State, random);
	FRecordingScope recording;
	AActor *monster = scene.Monster;
	FActorState *before = monster->curstate;
	monster->spawnlabelstate = &LookStates[0];
	random.SetSeed(0);
	A_Look2(monster);
	EXPECT_EQ(monster->curstate, before);
	EXPECT_EQ(CountLog("enter state"), 0);
	// The seed was set to 0 just before the call, so a nonzero value proves that something was
	// drawn although the state did not change.
	EXPECT_NE(random.GetSeed(), 0u);
}

// The player is placed by angle and distance around the monster, which faces 0 degrees, so Degrees
// is also the angle off its line of view. A view of 90 reaches 45 to each side, so 44 is seen and
// 46 is not. At 50 units the player is noticed even outside the view, unless a minimum distance is
// given.
TEST(MonsterLook, LookExViewDistancesAndFlags)
{
	constexpr double Pi = 3.14159265358979323846;
	struct
	{
		const char *Name;
		double Degrees, Distance;  // where the player stands
		// The values are, in order, the flags, the minimum and maximum seeing distance, the
		// maximum hearing distance and the field of view in degrees. The label is left unset.
		FLookExArguments Arguments;
		bool Seen;
	} cases[] = {
		{"view 90, 44 degrees off", 44, 200, {0, 0, 0, 0, 90}, true},
		{"view 90, 46 degrees off", 46, 200, {0, 0, 0, 0, 90}, false},
		{"view 90, 46 degrees off but close", 46, 50, {0, 0, 0, 0, 90}, true},
		{"close, with a minimum distance", 46, 50, {0, 10, 0, 0, 90}, false},
		{"nearer than the minimum", 0, 50, {0, 100, 0, 0, 0}, false},
		{"farther than the maximum", 0, 300, {0, 0, 250, 0, 0}, false},
		{"within the maximum", 0, 200, {0, 0, 250, 0, 0}, true},
		{"view 0: the front rule", 120, 200, {0, 0, 0, 0, 0}, false},
		{"a view past 360 sees all round", 180, 200, {0, 0, 0, 0, 400}, true},
		{"no search by sight", 0, 200, {LOF_NoSightCheck, 0, 0, 0, 0}, false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLookScene scene;
		FRecordingScope recording;
		PlayRecorder.SightAnswer = true;
		G_PlayerInGame[0] = 1;
		const double radians = c.Degrees * Pi / 180;
		AActor *body = G_Players[0].body = scene.Level.Spawn<APlayerPawn>(512 + c.Distance * std::cos(radians),
		                                                                   512 + c.Distance * std::sin(radians));
		body->flagword1 |= AActor::MF_SHOOTABLE;
		G_Players[0].health = 100;
		P_LookEx(scene.Monster, c.Arguments);
		EXPECT_EQ(scene.Monster->target == body, c.Seen);
	}
}

// The first part checks how script numbers become the monster's look fields, bad values included.
// The second checks waking by sound alone, with no player placed.
TEST(MonsterLook, LookExArgumentConversionHearingSoundAndLabel)
{
	const double nan = std::numeric_limits<double>::quiet_NaN();
	struct
	{
		double Degrees;
		angle_t View;
	} views[] = {{90, 90u * 11930464u}, {-5, 0}, {nan, 0}, {360, 360u * 11930464u}, {361, 0xFFFFFFFFu}};
	for (const auto &v : views)
	{
		FLookScene scene;
		FRecordingScope recording;
		FLookExArguments arguments;
		arguments.FieldOfView = v.Degrees;
		// Too large for a 32-bit distance, so it is expected to stop at INT32_MAX, while the NaN
		// on the next line becomes 0.
		arguments.MinSeeDistance = 1e12;
		arguments.MaxSeeDistance = nan;
		P_LookEx(scene.Monster, arguments);
		EXPECT_EQ(scene.Monster->lookfov, v.View) << v.Degrees;
		EXPECT_EQ(scene.Monster->lookmindist, INT32_MAX);
		EXPECT_EQ(scene.Monster->lookmaxdist, 0);
	}

	struct
	{
		const char *Name;
		int32_t Flags;
		// The heard actor stands 200 units away, so 300 lets it be heard and 100 does not. Zero
		// means no limit.
		double HearDistance;
		bool Wakes;
		const char *Sound;
		bool Label;
	} cases[] = {
		{"heard", 0, 0, true, "sound 2 7 attenuation 1", false},
		{"heard, to its label", 0, 0, true, "sound 2 7 attenuation 1", true},
		{"within hearing", 0, 300, true, "sound 2 7 attenuation 1", false},
		{"out of hearing", 0, 100, false, nullptr, false},
		{"sound ignored", LOF_NoSoundCheck, 0, false, nullptr, false},
		{"no see sound", LOF_NoSeeSound, 0, true, nullptr, false},
		{"full-volume see sound", LOF_FullVolumeSeeSound, 0, true, "sound 2 7 attenuation 4", false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLookScene scene;
		FRecordingScope recording;
		PlayRecorder.SightAnswer = true;
		AActor *monster = scene.Monster;
		monster->seelabelstate = &LookStates[1];
		monster->seesound = 7;
		AActor *heard = scene.Level.Spawn<ALevelWalker>(712, 512);
		monster->alerttarget = heard;
		FLookExArguments arguments;
		arguments.Flags = c.Flags;
		arguments.MaxHearDistance = c.HearDistance;
		// A label given in the arguments takes the place of the monster's own see state, which is
		// set as well so that the two can be told apart.
		arguments.Label = c.Label ? &LookStates[0] : nullptr;
		P_LookEx(monster, arguments);
		EXPECT_EQ(monster->target == heard, c.Wakes);
		if (c.Wakes)
		{
			EXPECT_EQ(monster->curstate, c.Label ? &LookStates[0] : &LookStates[1]);
		}
		// Only an actor beyond the hearing distance is forgotten. With the sound check turned off
		// the monster does not wake, but keeps its alert target.
		EXPECT_EQ(monster->alerttarget == nullptr, c.HearDistance != 0 && !c.Wakes);
		// Both attenuations are added up, so a sound played twice, or with the wrong attenuation
		// beside the right one, fails here.
		EXPECT_EQ(CountLog("sound 2 7 attenuation 1") + CountLog("sound 2 7 attenuation 4"), c.Sound ? 1 : 0);
		if (c.Sound != nullptr)
		{
			EXPECT_EQ(CountLog(c.Sound), 1);
		}
	}
}

// The look fields start at 5 to show that a call without arguments clears limits left by an
// earlier look. Left in place, they would narrow this search too.
TEST(MonsterLook, LookExWithoutArgumentsLooksAsThePlainRulesSay)
{
	FLookScene scene;
	FRecordingScope recording;
	PlayRecorder.SightAnswer = true;
	AActor *monster = scene.Monster;
	monster->lookmindist = 5;
	monster->lookmaxdist = 5;
	monster->lookfov = 5;
	monster->alerttarget = scene.Level.Spawn<ALevelWalker>(700, 512);
	monster->seelabelstate = &LookStates[1];
	A_LookEx(monster);
	EXPECT_EQ(monster->lookmindist, 0);
	EXPECT_EQ(monster->lookmaxdist, 0);
	EXPECT_EQ(monster->lookfov, 0u);
	EXPECT_EQ(monster->target, monster->alerttarget);
	EXPECT_EQ(monster->curstate, &LookStates[1]);
}

// The friend has 60 health, so 30 counts as doing well and 29 as losing. When it does well, a draw
// above 100 leaves the enemy to it, and 100 or less takes the enemy anyway. When it is losing,
// even a draw of 255 does not hold the monster back.
TEST(TargetSearch, FriendlyMonsterLeavesAFriendDoingWellAlone)
{
	struct
	{
		const char *Name;
		int32_t FriendHealth;
		int Draw;
		bool Takes;
	} cases[] = {
		{"the friend has half its health, draw 101", 30, 101, false},
		{"the friend has half its health, draw 100", 30, 100, true},
		{"the friend is losing", 29, 255, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FLookScene scene;
		FRandomStream &random = *FRandomStream::FindStream("SkipTarget");
		HoldSeed(scene.Level.State, random);
		FRecordingScope recording;
		PlayRecorder.SightAnswer = true;
		AActor *monster = scene.Monster;
		monster->flagword1 |= AActor::MF_FRIENDLY;
		// Inside one cell, so that the enemy is met (and drawn for) once.
		AActor *enemy = scene.Level.Spawn<ALevelWalker>(600, 560);
		AActor *friendly = scene.Level.Spawn<ALevelWalker>(600, 600);
		friendly->flagword1 |= AActor::MF_FRIENDLY;
		friendly->flagword3 &= ~uint32_t(AActor::MF3_ISMONSTER);  // found only through its enemy
		friendly->health = c.FriendHealth;  // of 60
		friendly->target = enemy;
		// The two target each other, so the enemy is already engaged with a friend when the
		// monster finds it.
		enemy->target = friendly;
		random.SetSeed(uint32_t(c.Draw) << 20);
		EXPECT_EQ(P_SeekPlayerTarget(monster, false), c.Takes);
		EXPECT_EQ(monster->target == enemy, c.Takes);
	}
}

// Needs a game type other than the scene's usual one, a dead lone player and a body for that
// player. The steps add the body and then switch to multiplayer, so each condition is seen to
// matter on its own.
TEST(TargetSearch, MonstersTurnOnEachOtherOnceTheLonePlayerIsDead)
{
	FLookScene scene;
	FRandomStream &random = *FRandomStream::FindStream("LookForMonsters");
	HoldSeed(scene.Level.State, random);
	FRecordingScope recording;
	PlayRecorder.SightAnswer = true;
	GameProfile.GameType = GAME_Morvane;
	G_PlayerInGame[0] = 1;
	G_Players[0].health = 0;
	AActor *monster = scene.Monster;
	// Nearer than the crate but of the monster's own class, so distance alone would have picked
	// it.
	AActor *kin = scene.Level.Spawn<ALevelWalker>(600, 512);
	AActor *other = scene.Level.Spawn<ALevelCrate>(600, 600);
	other->flagword3 |= AActor::MF3_ISMONSTER;
	AActor *far = scene.Level.Spawn<ALevelCrate>(20, 20);
	far->flagword3 |= AActor::MF3_ISMONSTER;
	// A seed whose first draws all pass the one-in-sixteen skip.
	uint32_t seed = 0;
	// Each step raises the first draw by one. The loop tries the candidates on a separate stream
	// and stops at a seed whose first four draws are all 16 or more.
	for (;; seed += 0x100000)
	{
		FRandomStream probe;
		probe.SetSeed(seed);
		bool pass = true;
		for (int i = 0; i < 4; ++i)
			pass = pass && probe.NextByte() >= 16;
		if (pass)
			break;
	}

	EXPECT_FALSE(P_SeekPlayerTarget(monster, true)) << "no body to watch them";

	G_Players[0].body = scene.Level.Spawn<APlayerPawn>(100, 100);
	// Seeded right before the search it is meant for, so that no earlier draw can use up the
	// values checked above.
	random.SetSeed(seed);
	EXPECT_TRUE(P_SeekPlayerTarget(monster, true));
	EXPECT_EQ(monster->target, other) << "not its own kind, nor one 1280 units away";
	(void)kin;

	// A target still held would decide the fallback by itself, so it is cleared before the
	// multiplayer check.
	monster->target = nullptr;
	// The flag is kept before it is changed, so its old value comes back when the scene ends.
	scene.Level.State.Keep(Game.MultiplayerGame);
	Game.MultiplayerGame = true;
	EXPECT_FALSE(P_SeekPlayerTarget(monster, true)) << "a dead player in a multiplayer game is just skipped";
}
