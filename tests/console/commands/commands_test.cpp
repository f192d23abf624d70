// The general console commands: what they send as net commands, their usage
// messages, the guard of the cheat commands, and the commands that name files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "console/c_cheatguard.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/dthinker.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_save.h"
#include "game/g_ticbuild.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "tests/console/console_support.h"
#include "tests/support/levelfixture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

namespace
{
// Runs the general console commands inside the test process and checks the net command bytes they
// queue, the text they print or the game state they change. Bytes spells out an expected byte
// string, and Sent empties the queue, runs a text and returns what it queued. The fixture resets
// the shared game flags and console variables after each test, so a test may set them freely.
// DirCommand adds a small directory tree and a check that the working directory stays where it
// was.
std::string Bytes(std::initializer_list<int> values)
{
	std::string out;
	for (int value : values)
		out += char(value);
	return out;
}

class Commands : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		BeginLocalNetCmdTic();
		D_ClearLocalNetCmds();
		// Start-up holds most commands back until it ends.
		State.Hold(Game.GameState, GS_FullConsole);
		Game.ConsolePlayerNumber = 0;
	}
	void TearDown() override
	{
		// Everything below is global to the process; a NetworkGame or sv_cheats left set would
		// change which commands the next test finds guarded. GameState is missing here because
		// State holds it.
		D_ClearLocalNetCmds();
		Game.NetworkGame = false;
		Game.MultiplayerGame = false;
		Game.GameInProgress = false;
		Game.ConsolePlayerNumber = 0;
		SavegameInProgress = false;
		SaveRequested = false;
		Game.PendingAction = GA_Nothing;
		sv_cheats.SetValueImmediate(UCVarValue::FromBool(false), CVAR_Bool);
		dmflags.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
	}

	// The net command bytes the text wrote.
	static std::string Sent(const std::string &text)
	{
		// Clearing comes first, so the result holds this text's bytes alone and whatever an
		// earlier step queued is dropped.
		D_ClearLocalNetCmds();
		RunConsoleText(text);
		return LocalNetBytes();
	}

	FScopedState State;
};

// The amount follows the zero-ended item name as two bytes, high byte first: 300 is 1 * 256 + 44.
// 100000 is cut to 0x7FFF, and 0 and -4 are raised to 1, so the pair 0, 0 can only mean that no
// amount was typed.
TEST_F(Commands, ItemAmountsAreClampedAndAbsentAmountsSendZero)
{
	struct FCase
	{
		const char *Line;
		int High, Low;
	};
	const FCase cases[] = {
		{"give shell", 0, 0},
		{"give shell 0", 0, 1},
		{"give shell 1", 0, 1},
		{"give shell 300", 1, 44},
		{"give shell 100000", 0x7F, 0xFF},
		{"give shell -4", 0, 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Line);
		EXPECT_EQ(Sent(c.Line), Bytes({NCMD_GIVE, 's', 'h', 'e', 'l', 'l', 0, c.High, c.Low}));
	}
	EXPECT_EQ(Sent("take shell 2"), Bytes({NCMD_TAKE, 's', 'h', 'e', 'l', 'l', 0, 0, 2}));
	// Without an item name nothing is queued at all.
	EXPECT_EQ(Sent("give"), "");
}

TEST_F(Commands, CheatCommandsSendTheirNumbersUnlessGuarded)
{
	EXPECT_EQ(Sent("god"), Bytes({NCMD_CHEAT, 0}));
	EXPECT_EQ(Sent("noclip"), Bytes({NCMD_CHEAT, 1}));
	EXPECT_EQ(Sent("mdk"), Bytes({NCMD_CHEAT, 30}));
	EXPECT_EQ(Sent("morphme"), Bytes({NCMD_CHEAT, 22}));
	// With a class name the command changes from a numbered cheat to NCMD_MORPH, which carries the
	// name and a closing zero.
	EXPECT_EQ(Sent("morphme Pig"), Bytes({NCMD_MORPH, 'P', 'i', 'g', 0}));

	Game.NetworkGame = true;
	// Sent clears only before it runs its text, so the bytes of the last call must be dropped here
	// for the empty check below to mean anything.
	D_ClearLocalNetCmds();
	EXPECT_EQ(ConsoleOutput("god"), "sv_cheats must be true to enable this command.\n");
	EXPECT_EQ(LocalNetBytes(), "");
	// The chase camera is guarded only in a deathmatch level.
	EXPECT_EQ(Sent("chase"), Bytes({NCMD_CHEAT, 20}));
	sv_cheats.SetValueImmediate(UCVarValue::FromBool(true), CVAR_Bool);
	EXPECT_EQ(Sent("god"), Bytes({NCMD_CHEAT, 0}));
}

// Two living monsters are listed; a corpse, a friend and a thing that is no
// monster are not.
TEST_F(Commands, MonsterListsTheLivingEnemiesOfTheLevel)
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 512, 256, 0)};
	FLevelFixture world({"room", rooms, MapFromPolygons(rooms, "WALL")});
	// Ends the spawned actors together with the fixture's state, so that no later test lists them.
	world.State.OnExit([] { DThinker::ClearAllThinkers(); });
	struct FThing
	{
		double X, Y;
		uint32_t Flags1;
		bool Monster;
	} things[] = {
		{64, 32, 0, true},
		{128, 48, AActor::MF_CORPSE, true},
		{192, 64, AActor::MF_FRIENDLY, true},
		{256, 80, 0, false},
		{320, 96, 0, true},
	};
	for (const FThing &thing : things)
	{
		AActor *actor = world.Spawn<ALevelWalker>(thing.X, thing.Y);
		actor->flagword1 |= thing.Flags1;
		// The flag is forced both ways, so the outcome does not depend on what the walker's class
		// sets by itself.
		if (thing.Monster)
			actor->flagword3 |= AActor::MF3_ISMONSTER;
		else
			actor->flagword3 &= ~AActor::MF3_ISMONSTER;
	}
	// Only the first and the last thing qualify, and they appear in the order they were spawned.
	const std::string listed = ConsoleOutput("monster");
	EXPECT_EQ(listed, "LevelWalker at (64,32,0)\nLevelWalker at (320,96,0)\n");

	Game.NetworkGame = true;
	EXPECT_EQ(ConsoleOutput("monster"), "sv_cheats must be true to enable this command.\n");
}

TEST_F(Commands, WarpNeedsALevelAndTwoNumbers)
{
	Game.GameState = GS_FullConsole;
	EXPECT_EQ(ConsoleOutput("warp 1 2"), "You can only warp inside a level.\n");
	Game.GameState = GS_Level;
	EXPECT_EQ(ConsoleOutput("warp 1"), "Usage: warp <x> <y>\n");
	// Each coordinate is a signed 16-bit number, high byte first: 256 is 1, 0 and -2 is 0xFFFE.
	EXPECT_EQ(Sent("warp 256 -2"), Bytes({NCMD_WARP, 1, 0, 0xFF, 0xFE}));
}

// The angle is one byte kept within 5 to 179. Once the dmflags bit is set, player 0 sends
// NCMD_FOVALL in place of NCMD_FOV, while player 1 gets a message and queues nothing.
TEST_F(Commands, FovIsClampedAndMayBeTheArbitratorsAlone)
{
	EXPECT_EQ(Sent("fov 200"), Bytes({NCMD_FOV, 179}));
	EXPECT_EQ(Sent("fov 2"), Bytes({NCMD_FOV, 5}));
	dmflags.SetValueImmediate(UCVarValue::FromInt(0x80000), CVAR_Int);
	EXPECT_EQ(Sent("fov 90"), Bytes({NCMD_FOVALL, 90}));
	Game.ConsolePlayerNumber = 1;
	D_ClearLocalNetCmds();
	EXPECT_EQ(ConsoleOutput("fov 90"), "The arbitrator has disabled FOV changes.\n");
	EXPECT_EQ(LocalNetBytes(), "");
}

// The bytes are the script number in two, the argument count in one and then four for each
// argument, so "puke 5 7" ends in 1, 0, 0, 0, 7. A negative number is sent as its positive value
// under the other command, and script 0 sends nothing.
TEST_F(Commands, PukeSignChoosesTheAlwaysRunCommand)
{
	EXPECT_EQ(Sent("puke 0 1"), "");
	EXPECT_EQ(Sent("puke 5 7"), Bytes({NCMD_RUNSCRIPT, 0, 5, 1, 0, 0, 0, 7}));
	EXPECT_EQ(Sent("puke -5"), Bytes({NCMD_RUNSCRIPTALWAYS, 0, 5, 0}));
	// Script 1 with four arguments is one argument too many.
	EXPECT_EQ(ConsoleOutput("puke 1 2 3 4 5"), " puke <script> [arg1] [arg2] [arg3]\n");
}

// Turning sv_cheats on lifts the guard of "god" in a network game, but not the refusal here, which
// also prints no message.
TEST_F(Commands, BrenloIsSilentInANetworkGameEvenWithCheats)
{
	Game.NetworkGame = true;
	sv_cheats.SetValueImmediate(UCVarValue::FromBool(true), CVAR_Bool);
	EXPECT_EQ(ConsoleOutput("brenlo 11"), "");
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
}

TEST_F(Commands, QuitDoesNothingWhileSaving)
{
	SavegameInProgress = true;
	RunConsoleText("quit");
	RunConsoleText("exit");
	// Reaching this line is the check: a quit that went through would have ended the test process
	// before it.
	SUCCEED();
}

// The refusals are met one after another: each step satisfies the condition that stopped the save
// before it and so arrives at the next one.
TEST_F(Commands, SaveAndLoadGiveTheSavegameExtension)
{
	EXPECT_EQ(ConsoleOutput("save a"), "not in a saveable game\n");
	Game.GameInProgress = true;
	Game.GameState = GS_Intermission;
	EXPECT_EQ(ConsoleOutput("save a"), "not in a level\n");
	Game.GameState = GS_Level;
	G_Players[0].health = 0;
	EXPECT_EQ(ConsoleOutput("save a"), "player is dead in a single-player game\n");
	G_Players[0].health = 100;
	RunConsoleText("save slot1");
	// The file name gains the extension, while the description stays as typed.
	EXPECT_STREQ(SaveFileName.GetChars(), "slot1.qls");
	EXPECT_STREQ(SaveDescription, "slot1");

	RunConsoleText("load other.sav");
	EXPECT_EQ(Game.PendingAction, GA_LoadGame);
	Game.NetworkGame = true;
	// The load above left GA_LoadGame behind; without this reset the last check could not tell
	// that the refused load set nothing.
	Game.PendingAction = GA_Nothing;
	EXPECT_EQ(ConsoleOutput("load x"), "cannot load during a network game\n");
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
}

TEST_F(Commands, GameDataMayNotNameFilesOutsideTheTree)
{
	FGameDataOriginScope origin(true);
	// A living player in a running level could save, so a refusal below can only come from the
	// file name.
	Game.GameInProgress = true;
	Game.GameState = GS_Level;
	G_Players[0].health = 100;
	// The last path starts inside the tree and climbs out of it halfway: "a/.." is back at the
	// start, and the next ".." leaves.
	for (const char *line : {"save /tmp/x", "save ../x", "load ../../x", "dir /", "dir a/../../b"})
	{
		SCOPED_TRACE(line);
		EXPECT_NE(ConsoleOutput(line).find("refused"), std::string::npos);
	}
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
	EXPECT_FALSE(SaveRequested);
}

TEST_F(Commands, ChangemapIsTheArbitratorsInAMultiplayerGame)
{
	EXPECT_EQ(ConsoleOutput("changemap MAP01"), "Use the map command when not in a game.\n");
	APlayerPawn body;
	// The pawn and the player record must point at each other for player 1 to count as being in a
	// game.
	body.playerrecord = &G_Players[1];
	G_Players[1].body = &body;
	Game.ConsolePlayerNumber = 1;
	Game.MultiplayerGame = true;
	// Players are counted from 1 in the message, so "player 1" is number 0 and the console player
	// here, number 1, is refused.
	EXPECT_EQ(ConsoleOutput("changemap MAP01"), "Only player 1 can change the map.\n");
	Game.MultiplayerGame = false;
	EXPECT_EQ(ConsoleOutput("changemap"), "Usage: changemap <map name> [position]\n");
	EXPECT_EQ(ConsoleOutput("changemap NOSUCHMP"), "No map NOSUCHMP\n");
	EXPECT_EQ(LocalNetBytes(), "");
	// The pawn is a local of this test, and the global record must not keep pointing at it.
	G_Players[1].body = nullptr;
}

TEST_F(Commands, ErrorTextsAreMessagesNotFormats)
{
	try
	{
		RunConsoleText("error \"100% %s%n done\"");
		// Reached only if the command returned normally, since a raised error jumps straight to
		// the handler.
		FAIL() << "no error raised";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_STREQ(error.GetMessage(), "100% %s%n done");
	}
	EXPECT_EQ(ConsoleOutput("error"), "Usage: error <error text>\n");
	EXPECT_EQ(ConsoleOutput("error_fatal"), "Usage: error_fatal <error text>\n");
}

TEST_F(Commands, VersionAndStringTableLines)
{
	EXPECT_EQ(ConsoleOutput("gameversion"), "2.2.0 (r748) : Aug  9 2008\n");
	EXPECT_EQ(ConsoleOutput("print NO_SUCH_KEY"), "NO_SUCH_KEY unknown\n");
	EXPECT_EQ(ConsoleOutput("print"), "print <name>: Print a string from the string table\n");
}

class DirCommand : public Commands
{
protected:
	void SetUp() override
	{
		Commands::SetUp();
		ASSERT_NE(getcwd(Start, sizeof(Start)), nullptr);
		Tree.Write("a.wad", "x");
		Tree.Write("b.txt", "x");
		Tree.MakeDir("sub");
	}
	void TearDown() override
	{
		// Later tests in this process rely on the starting directory, so it is restored even if a
		// command left another one current.
		ASSERT_EQ(chdir(Start), 0);
		Commands::TearDown();
	}
	std::string Cwd()
	{
		char now[PATH_MAX];
		// An empty result can never equal Start, which SetUp has checked to be filled, so a failed
		// getcwd shows up as a failed comparison.
		return getcwd(now, sizeof(now)) != nullptr ? now : "";
	}
	char Start[PATH_MAX] = {};
	FTempDir Tree;
};

// Four outcomes are covered, each followed by a look at the working directory: a whole directory,
// a pattern with matches, a pattern with none and a directory that does not exist.
TEST_F(DirCommand, ListsAndReturnsToTheWorkingDirectoryOnEveryPath)
{
	const std::string all = ConsoleOutput("dir " + Tree.Path());
	EXPECT_NE(all.find("\na.wad\n"), std::string::npos) << all;
	EXPECT_NE(all.find("\nsub <dir>\n"), std::string::npos) << all;
	EXPECT_EQ(Cwd(), Start);

	const std::string wads = ConsoleOutput("dir " + Tree.Path() + "/*.wad");
	EXPECT_NE(wads.find("a.wad"), std::string::npos);
	EXPECT_EQ(wads.find("b.txt"), std::string::npos);
	EXPECT_EQ(Cwd(), Start);

	EXPECT_NE(ConsoleOutput("dir " + Tree.Path() + "/*.zip").find("Nothing matching"), std::string::npos);
	EXPECT_EQ(Cwd(), Start);
	EXPECT_NE(ConsoleOutput("dir " + Tree.Path() + "/gone/x").find("not found"), std::string::npos);
	EXPECT_EQ(Cwd(), Start);
}
}  // namespace
