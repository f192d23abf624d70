// The exit and script line specials through the checked entry: who may leave
// and what the game flow is asked for (exits, the map change, the end of the
// game, the skill change, the automatic save), and which map, arguments and
// flags a script start, pause or end names, locks included.
#include "play/world/p_exitspecials.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/m_error.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "core/w_wad.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_scriptspecials.h"
#include "tests/play/world/flow_recorders.h"
#include "tests/play/world/hazard_recorders.h"
#include "tests/play/world/sequence_recorders.h"
#include "tests/support/capture.h"
#include "tests/support/levelfixture.h"
#include "tests/support/wadwriter.h"

namespace
{
// MAP01 and MAP02 make a hub; MAP03 lies outside it. Three skills.
const char *const MapDefinitions =
	"clusterdef 1 hub\n"
	"clusterdef 2\n"
	"map MAP01 \"Hub start\" levelnum 1 cluster 1 next MAP02 secretnext MAP03\n"
	"map MAP02 \"Hub room\" levelnum 2 cluster 1 next MAP03\n"
	"map MAP03 \"Outside\" levelnum 3 cluster 2 next MAP01\n"
	"skill low\n"
	"skill middle\n"
	"skill high\n";

// 0x400 is 1024, the number the timed demo's settings pass as dmflags. Apply assigns it as the
// whole flag word, so no other flag is set while a row runs.
constexpr int32_t NoExitBit = 0x400;

// NoActivator yields a null pointer; the other two yield a pawn linked to player 1 that differs
// only in health, 0 or 100.
enum EActivator
{
	NoActivator,
	LivingPlayer,
	DeadPlayer,
};

// The rule constants below fill these fields by position, so a field added or moved here silently
// changes their meaning. Omitted trailing fields keep their defaults, a single-player game with
// exits allowed.
struct FGameRules
{
	int Deathmatch = 0;
	bool Multiplayer = false;
	// Lets the no-exit bit count outside a deathmatch: SingleNoExit still leaves, AlwaysNoExit
	// kills.
	bool AlwaysApply = false;
	bool NoExit = false;
	bool FourthGame = false;
};

// MAP01 of the definitions above, loaded, with player 1's body in it.
class FExitWorld
{
public:
	// Reads the map definitions through a real wad file, loads a square room and then labels that
	// room as MAP01. The clean-up is registered before anything is read, so it is already in place
	// if a later step fails.
	FExitWorld()
	{
		DefinitionState.OnExit([] {
			G_UnloadMapInfo();
			G_FreeSkillDefs();
		});
		// Drops definitions left by an earlier user of the global tables, so that lookups see only
		// the three maps and three skills above.
		G_UnloadMapInfo();
		FOutputCapture quiet(1);
		FWadListNode *files = nullptr;
		W_AppendFileList(&files, Dir.Write("info.wad", FWadWriter().Lump("MAPINFO", MapDefinitions).Build()).c_str());
		W_InitMultipleFiles(&files);
		G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
		quiet.Finish();

		Level = std::make_unique<FLevelFixture>(SquareRoomMap());
		FScopedState &state = Level->State;
		// Game and GameFlow start from fresh values, while G_Players is held without a
		// replacement; that is why the lines below reset player 1's body and name by hand.
		state.Hold(Game, FGameState{}).Hold(G_Players).Hold(GameFlow, FGameFlow{});
		// The casts copy the plain values at this moment, before Apply changes the settings. A
		// capture taken later would restore a row's rules instead of the original ones.
		state.OnExit([dm = int(deathmatch), flags = int(dmflags), always = bool(alwaysapplydmflags)] {
			deathmatch = dm;
			dmflags = flags;
			alwaysapplydmflags = always;
		});
		// The room itself has no place in the definitions. These names and the cluster are what
		// make it part of the hub: the rows with dead players and the script starts on level 0,
		// expected on MAP01, depend on them.
		strcpy(LevelState.MapName, "MAP01");
		strcpy(LevelState.NextMap, "MAP02");
		strcpy(LevelState.SecretMap, "MAP03");
		LevelState.Cluster = 1;
		G_Players[0].body = nullptr;
		strcpy(G_Players[0].playerInfo.Name, "Tester");
	}

	// Writes every rule, including the ones that are off, so a row depends on nothing set earlier.
	// Call it after the constructor, which has by then saved the old settings and replaced Game.
	void Apply(const FGameRules &rules)
	{
		deathmatch = rules.Deathmatch;
		Game.MultiplayerGame = rules.Multiplayer;
		alwaysapplydmflags = rules.AlwaysApply;
		dmflags = rules.NoExit ? NoExitBit : 0;
		GameProfile.GameType = rules.FourthGame ? GAME_Vendil : GAME_Tesk;
	}

	// Links pawn and player record in both directions, so that code starting from either one finds
	// the other. Each call with a player spawns another pawn and makes it player 1's body.
	AActor *Activator(EActivator kind)
	{
		if (kind == NoActivator)
			return nullptr;
		APlayerPawn *body = Level->Spawn<APlayerPawn>(64, 64);
		body->playerrecord = &G_Players[0];
		G_Players[0].body = body;
		body->health = kind == DeadPlayer ? 0 : 100;
		return body;
	}

private:
	// Members are destroyed in reverse order of declaration: first Level, then the directory, and
	// the map definitions last. Moving Level above this member would free the definitions while
	// the level still stands.
	FScopedState DefinitionState;
	FTempDir Dir;

public:
	std::unique_ptr<FLevelFixture> Level;
};

// One call of a line special and all that may come of it. Arguments not listed are 0, and an empty
// list means that nothing may be recorded, not that the row leaves it unchecked.
struct FExitCase
{
	const char *Name;
	int32_t Special;
	int32_t Args[5];
	bool BackSide;
	EActivator Who;
	FGameRules Rules;
	// The special's own return value: 0 when the exit is refused, also when the refusal kills the
	// player.
	int32_t Result;
	std::vector<std::string> Flow;    // level requests, endings, net commands
	std::vector<std::string> Hazard;  // the normal exit and the damage taken
	bool Announced;                   // "Tester exited the level."
};

// Read by position: MatchNoExit is deathmatch 1, multiplayer on, flags not forced, exits
// forbidden.
const FGameRules Single{};
const FGameRules Multi{0, true};
const FGameRules Match{1, true};
const FGameRules MatchNoExit{1, true, false, true};
const FGameRules SingleNoExit{0, false, false, true};
const FGameRules AlwaysNoExit{0, false, true, true};
const FGameRules FourthGame{0, false, false, false, true};
// Must match the hazard recorder's wording exactly, since the lists are compared as whole strings.
const std::string Killed = "damage 1000000 Exit (with inflictor, source or flags)";
// The outcome of arguments {3, 5, 1}: level number 3 is MAP03, 5 the start position, 1 the facing.
// Skill -1 and zero flags show that the special asks for neither.
const std::string ToOutside = "change to MAP03 at 5 facing 1 skill -1 flags 000";

// The rows differ in one condition at a time where they can. A dead single player is refused 244
// even though the secret map, MAP03, lies outside the hub, whereas 74 goes by its destination:
// level 3 is allowed and level 2, in the same cluster, is not. In a deathmatch level 2 is allowed
// as well. The no-exit rule needs an activator to kill; without one the exit works.
const FExitCase ExitCases[] = {
	{"normal exit without an activator", 243, {0}, false, NoActivator, Single, 1, {}, {"leave 0"}, false},
	{"normal exit at a start position", 243, {2}, false, LivingPlayer, Single, 1, {}, {"leave 2"}, false},
	{"normal exit from the back side", 243, {0}, true, LivingPlayer, Single, 1, {}, {"leave 0"}, false},
	{"a dead single player stays in the hub", 243, {0}, false, DeadPlayer, Single, 0, {}, {}, false},
	{"a dead player of several may go", 243, {0}, false, DeadPlayer, Multi, 1, {}, {"leave 0"}, false},
	{"a deathmatch tells who left", 243, {0}, false, LivingPlayer, Match, 1, {}, {"leave 0"}, true},
	{"no exit in a deathmatch kills", 243, {0}, false, LivingPlayer, MatchNoExit, 0, {}, {Killed}, false},
	{"no exit outside a deathmatch is ignored", 243, {0}, false, LivingPlayer, SingleNoExit, 1, {}, {"leave 0"},
	 false},
	{"no exit applied always kills", 243, {0}, false, LivingPlayer, AlwaysNoExit, 0, {}, {Killed}, false},
	{"no exit spares a line without activator", 243, {0}, false, NoActivator, MatchNoExit, 1, {}, {"leave 0"},
	 false},
	{"secret exit", 244, {1}, false, LivingPlayer, Single, 1, {"secret exit at 1"}, {}, false},
	{"secret exit of a dead player inside the hub", 244, {0}, false, DeadPlayer, Single, 0, {}, {}, false},
	{"secret exit under no exit", 244, {0}, false, LivingPlayer, MatchNoExit, 0, {}, {Killed}, false},
	{"map change", 74, {3, 5, 1}, false, LivingPlayer, Single, 1, {ToOutside}, {}, false},
	{"map change from the back side", 74, {3, 5, 1}, true, LivingPlayer, Single, 0, {}, {}, false},
	{"the fourth game's back-side map change", 74, {3, 5, 1}, true, LivingPlayer, FourthGame, 1, {ToOutside}, {},
	 false},
	{"map change to an unknown level", 74, {99, 5, 1}, false, LivingPlayer, Single, 0, {}, {}, false},
	{"map change by number 0", 74, {0, 5, 1}, false, LivingPlayer, Single, 0, {}, {}, false},
	{"a dead player may leave the hub", 74, {3, 5, 1}, false, DeadPlayer, Single, 1, {ToOutside}, {}, false},
	{"but not change within it", 74, {2, 0, 0}, false, DeadPlayer, Single, 0, {}, {}, false},
	{"map change in a deathmatch", 74, {2, 0, 0}, false, DeadPlayer, Match, 1,
	 {"change to MAP02 at 0 facing 0 skill -1 flags 000"}, {}, true},
	{"map change under no exit", 74, {3, 5, 1}, false, LivingPlayer, MatchNoExit, 0, {}, {Killed}, false},
	{"end of the game", 75, {0}, false, LivingPlayer, Single, 1, {"default ending"}, {"leave 0"}, false},
	{"end of the game from the back side", 75, {0}, true, LivingPlayer, Single, 0, {}, {}, false},
	{"the fourth game ends from the front only", 75, {0}, true, LivingPlayer, FourthGame, 0, {}, {}, false},
	{"end of the game for a dead hub player", 75, {0}, false, DeadPlayer, Single, 1, {"default ending"},
	 {"leave 0"}, false},
	{"end of the game under no exit", 75, {0}, false, LivingPlayer, MatchNoExit, 0, {}, {Killed}, false},
};
}  // namespace

// Every row gets a new world, because an exit or a death changes the state that the next row would
// start from.
TEST(ExitSpecialTable, WhoLeavesAndWhatTheGameFlowIsAskedFor)
{
	for (const FExitCase &c : ExitCases)
	{
		SCOPED_TRACE(c.Name);
		FExitWorld world;
		world.Apply(c.Rules);
		AActor *activator = world.Activator(c.Who);
		// The recorders open after the pawn is spawned, so that the lists hold only what the
		// special itself causes.
		FFlowRecordingScope flow;
		FHazardRecordingScope hazard;
		FOutputCapture output(1);
		const int32_t *a = c.Args;
		EXPECT_EQ(P_ExecuteLineSpecial(c.Special, nullptr, activator, c.BackSide, a[0], a[1], a[2], a[3], a[4]),
			c.Result);
		const std::string printed = output.Finish();
		EXPECT_EQ(FlowRecorder.Calls, c.Flow);
		EXPECT_EQ(HazardRecorder.Calls, c.Hazard);
		// Compares presence with the expectation, so an announcement that should not appear fails
		// the row just as a missing one does.
		EXPECT_EQ(printed.find("Tester exited the level.\n") != std::string::npos, c.Announced) << printed;
	}
}

// A one-shot exit line under the no-exit rule keeps its special: the next
// player to cross it dies too.
TEST(ExitSpecialTable, RefusedExitLineKeepsItsSpecial)
{
	FExitWorld world;
	world.Apply(MatchNoExit);
	AActor *activator = world.Activator(LivingPlayer);
	// The lookup is static and searches the level now loaded, so the world must be built first and
	// must outlive this reference.
	FLine &line = FLevelFixture::LineBetween(0, 0, 0, 256);
	line.Special = LSN_ExitNormal;
	// Makes the line one-shot. On a repeatable line the special would stay anyway and the check
	// below would prove nothing.
	line.Flags &= ~LF_Repeatable;
	FFlowRecordingScope flow;
	FHazardRecordingScope hazard;
	// The trigger counts as carried out although special 243 itself returns 0 under these rules in
	// the table above.
	EXPECT_TRUE(P_TriggerLineSpecial(&line, activator, 0, ACT_Cross));
	EXPECT_EQ(line.Special, LSN_ExitNormal);
	EXPECT_EQ(HazardRecorder.Calls, std::vector<std::string>{Killed});
}

// The skill change takes a defined skill for the next level and cancels a
// pending one otherwise; the automatic save waits for a save the player
// asked for.
TEST(ExitSpecialTable, SkillChangeAndAutomaticSave)
{
	FExitWorld world;
	// The rows below rest on this count: 0 to 2 are defined, and 3 is the first number past the
	// end.
	ASSERT_EQ(G_SkillCount(), 3);
	struct
	{
		int32_t Skill;
		int32_t Pending;
	} const skills[] = {{0, 0}, {2, 2}, {3, -1}, {-1, -1}, {INT32_MIN, -1}, {INT32_MAX, -1}};
	for (const auto &c : skills)
	{
		SCOPED_TRACE(c.Skill);
		// No row expects 1, so a special that leaves the pending skill untouched fails in every
		// row. Skill 2 must replace it with 2, skill 3 must cancel it to -1, and the special
		// returns 1 either way.
		GameFlow.PendingSkill = 1;
		EXPECT_EQ(P_ExecuteLineSpecial(179, nullptr, nullptr, false, c.Skill, 0, 0, 0, 0), 1);
		EXPECT_EQ(GameFlow.PendingSkill, c.Pending);
	}

	struct
	{
		int Pending;
		std::vector<std::string> Flow;
	} const saves[] = {{GA_Nothing, {"net 41"}}, {GA_AutoSave, {"net 41"}}, {GA_SaveGame, {}}};
	for (const auto &c : saves)
	{
		SCOPED_TRACE(c.Pending);
		Game.PendingAction = c.Pending;
		FFlowRecordingScope flow;
		EXPECT_EQ(P_ExecuteLineSpecial(15, nullptr, world.Activator(LivingPlayer), false, 0, 0, 0, 0, 0), 1);
		EXPECT_EQ(FlowRecorder.Calls, c.Flow);
	}
}

namespace
{
struct FScriptCase
{
	const char *Name;
	int32_t Special;
	// The layout depends on the special. 80 and 226 take script, level and three script arguments;
	// 84 has no level, so {5, 6, 7, 8, 3} starts script 5 with 6, 7, 8. 83 and 85 end with the
	// lock: {6, 3, 1, 2, 9} is script 6 on level 3 with 1, 2 and lock 9, and the third script
	// argument becomes 0.
	int32_t Args[5];
	bool BackSide;
	bool LockOpens;
	int32_t Result;
	std::vector<std::string> Flow;
	// The locks asked for, in order. Lock 0 is never tried, so a locked start with 0 runs even
	// while LockOpens is false.
	std::vector<int> Locks;
};

// Starts come from a line with an activator; the recorder answers 7.
const FScriptCase ScriptCases[] = {
	{"level 0 is the current level", 80, {12, 0, 1, 2, 3}, false, false, 7,
	 {"start 12 on MAP01 by an actor from a line back 0 args 1,2,3 always 0 result 0 net 0"}, {}},
	{"a known level", 80, {12, 3, 1, 2, 3}, true, false, 7,
	 {"start 12 on MAP03 by an actor from a line back 1 args 1,2,3 always 0 result 0 net 0"}, {}},
	{"an unknown level is the current level", 80, {12, 99, -1, INT32_MIN, INT32_MAX}, false, false, 7,
	 {"start 12 on MAP01 by an actor from a line back 0 args -1,-2147483648,2147483647 always 0 result 0 net 0"},
	 {}},
	{"always", 226, {4, 2, 7, 8, 9}, false, false, 7,
	 {"start 4 on MAP02 by an actor from a line back 0 args 7,8,9 always 1 result 0 net 0"}, {}},
	{"with result, always on the current level", 84, {5, 6, 7, 8, 3}, false, false, 7,
	 {"start 5 on MAP01 by an actor from a line back 0 args 6,7,8 always 1 result 1 net 0"}, {}},
	{"locked, no lock", 83, {6, 3, 1, 2, 0}, false, false, 7,
	 {"start 6 on MAP03 by an actor from a line back 0 args 1,2,0 always 0 result 0 net 0"}, {}},
	{"locked, refused", 83, {6, 3, 1, 2, 9}, false, false, 0, {}, {9}},
	{"locked, opened", 83, {6, 3, 1, 2, 9}, false, true, 7,
	 {"start 6 on MAP03 by an actor from a line back 0 args 1,2,0 always 0 result 0 net 0"}, {9}},
	{"locked door, refused", 85, {6, 0, 1, 2, 200}, false, false, 0, {}, {200}},
	{"locked door, opened", 85, {6, 0, 1, 2, 200}, false, true, 7,
	 {"start 6 on MAP01 by an actor from a line back 0 args 1,2,0 always 0 result 0 net 0"}, {200}},
	{"suspend", 81, {3, 2}, false, false, 1, {"suspend 3 on MAP02"}, {}},
	{"suspend on level 0", 81, {3, 0}, false, false, 1, {"suspend 3 on MAP01"}, {}},
	{"terminate on an unknown level", 82, {3, -5}, false, false, 1, {"terminate 3 on MAP01"}, {}},
};
}  // namespace

// One world, line and activator serve all rows; only the recorders are renewed, so each row is
// compared with its own calls alone.
TEST(ScriptSpecialTable, MapArgumentsFlagsAndLocks)
{
	FExitWorld world;
	AActor *activator = world.Activator(LivingPlayer);
	FLine &line = FLevelFixture::LineBetween(0, 0, 0, 256);
	for (const FScriptCase &c : ScriptCases)
	{
		SCOPED_TRACE(c.Name);
		FFlowRecordingScope flow;
		FSequenceRecordingScope locks;
		// 7 is neither 0 nor 1, so a start that returned a plain success instead of the script's
		// answer would be noticed. Suspend and terminate return 1 regardless of it.
		FlowRecorder.ScriptResult = 7;
		SequenceRecorder.LockOpens = c.LockOpens;
		const int32_t *a = c.Args;
		EXPECT_EQ(P_ExecuteLineSpecial(c.Special, &line, activator, c.BackSide, a[0], a[1], a[2], a[3], a[4]),
			c.Result);
		EXPECT_EQ(FlowRecorder.Calls, c.Flow);
		EXPECT_EQ(SequenceRecorder.LocksTried, c.Locks);
	}
}

// Without a line or an activator (a script or a thing's death runs it) the
// start names neither; the lock of a locked start is asked for no one.
TEST(ScriptSpecialTable, StartsWithoutLineOrActivator)
{
	FExitWorld world;
	FFlowRecordingScope flow;
	FSequenceRecordingScope locks;
	SequenceRecorder.LockOpens = true;
	// The expected 0 is not a refusal, as both starts appear in the recorded calls. No script
	// answer is set in this test, unlike the 7 above.
	EXPECT_EQ(P_ExecuteLineSpecial(80, nullptr, nullptr, false, 1, 0, 0, 0, 0), 0);
	EXPECT_EQ(P_ExecuteLineSpecial(85, nullptr, nullptr, false, 1, 0, 0, 0, 4), 0);
	EXPECT_EQ(FlowRecorder.Calls, (std::vector<std::string>{
		"start 1 on MAP01 back 0 args 0,0,0 always 0 result 0 net 0",
		"start 1 on MAP01 back 0 args 0,0,0 always 0 result 0 net 0"}));
	// A single entry: special 80 asks for no lock, and 85 asks for the 4 in its last argument.
	EXPECT_EQ(SequenceRecorder.LocksTried, std::vector<int>{4});
}

// Every exit, script, quake, property and map-spot row has a handler of its
// own.
TEST(ExitSpecialTable, TheRowsOfTheseTablesHaveTheirHandlers)
{
	// Each number is the special's index in the handler table. A new row belongs in this list, and
	// in the one of the next test if it must also withstand calls without a line.
	const int built[] = {15, 74, 75, 179, 243, 244, 80, 81, 82, 83, 84, 85, 226, 120, 34, 49, 140, 170, 171, 183,
	                     184, 185, 186, 187, 188, 189, 208, 212, 213, 214, 216, 218, 219, 220, 221, 223, 224,
	                     119, 125, 134, 135, 136, 137, 139, 175, 178};
	for (int special : built)
	{
		SCOPED_TRACE(special);
		// Only rules out the two shared placeholders; which handler a row has is not checked here,
		// so a swapped pair would pass.
		EXPECT_NE(LineSpecialHandlers[size_t(special)], LS_Standin);
		EXPECT_NE(LineSpecialHandlers[size_t(special)], LS_DoNothing);
	}
}

// Scripts pass any 32-bit value: every row built here, without a line or an
// activator, with each extreme in every argument, answers 0 or 1 (84 passes
// the script's answer on), and the only error is the alignment's for an id
// no line carries (the sanitizer build watches the arithmetic).
TEST(ExitSpecialTable, ScriptCallsTakeAnyArgumentWithoutALine)
{
	// The list above without its last nine entries, 119 to 178.
	const int rows[] = {15, 74, 75, 179, 243, 244, 80, 81, 82, 83, 84, 85, 226, 120, 34, 49, 140, 170, 171, 183,
	                    184, 185, 186, 187, 188, 189, 208, 212, 213, 214, 216, 218, 219, 220, 221, 223, 224};
	for (int special : rows)
	{
		// The same value fills all five arguments at once, so it reaches level numbers, tags,
		// locks and amounts alike.
		for (int32_t value : {0, 1, -1, 255, INT32_MAX, INT32_MIN})
		{
			SCOPED_TRACE(testing::Message() << special << " with " << value);
			// Rebuilt for each value, since a call may change the level or the game state that the
			// next one would see.
			FExitWorld world;
			FFlowRecordingScope flow;
			FHazardRecordingScope hazard;
			FOutputCapture quiet(1);
			try
			{
				const int32_t result =
					P_ExecuteLineSpecial(special, nullptr, nullptr, false, value, value, value, value, value);
				EXPECT_TRUE(result == 0 || result == 1) << result;
			}
			catch (const CRecoverableError &error)
			{
				// An error from another special becomes a failed check with its message, and the
				// loop goes on to the remaining values.
				EXPECT_TRUE(special == 183 || special == 184) << error.GetMessage();
			}
			// Placed after the handler so that the capture ends on both paths, with or without an
			// error.
			quiet.Finish();
		}
	}
}
