// The start-up switches read once the game data is loaded: where "-warp" and
// "+map" start a game, what "-skill" makes of its value, and which DeHackEd
// patches start-up hands over.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actordefs/d_dehacked.h"
#include "console/c_dispatch.h"
#include "console/c_waits.h"
#include "core/dthinker.h"
#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_startup.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "tests/game/startup_support.h"
#include "tests/support/mapwriter.h"
#include "tests/support/wadwriter.h"

namespace
{
// Each test hands a command line to ProgramArgs, runs one start-up reader and compares the globals
// it leaves, such as D_StartMap, D_AutoStart, the skill and DehackedPatchesGiven. The fixture adds
// to its base class the game state, three settings and the thinkers, because "+" arguments are
// kept as stored commands in the thinker list. Rows of a table run in one process without a new
// SetUp, so a loop puts back by hand whatever the next row would otherwise inherit.
class StartupSwitches : public FStartupTest
{
protected:
	void SetUp() override
	{
		FStartupTest::SetUp();
		State.Hold(Game.GameState, GS_Startup);
		// The init captures copy the settings as plain numbers here, before a test changes them.
		// Naming the globals inside the lambda alone would read their changed values at exit.
		State.OnExit([skillValue = int(skill), flags = int(dmflags), mode = int(deathmatch)] {
			skill = skillValue;
			dmflags = flags;
			deathmatch = mode;
		});
		DehackedPatchesGiven.clear();
	}

	void TearDown() override
	{
		// A failed ASSERT leaves its test before the loop can clear the stored commands, so they
		// are cleared here as well.
		DThinker::ClearAllThinkers();
		Wads.Clear();
		D_AutoStart = false;
		D_DevelopmentMode = false;
		DehackedPatchesGiven.clear();
		FStartupTest::TearDown();
	}

	// Unlike SetArgs this takes a vector, so a table row can be passed straight on, and it adds no
	// -config. The first argument is therefore at index 1 even after UseIni.
	static void SetCommandLine(const std::vector<std::string> &args)
	{
		std::vector<const char *> argv = {"quorl"};
		for (const std::string &arg : args)
			argv.push_back(arg.c_str());
		ProgramArgs.SetFromArgv(int(argv.size()), argv.data());
	}

	// The names of the stored commands still waiting for the thinker tic.
	static std::vector<std::string> StoredCommandNames()
	{
		std::vector<std::string> names;
		FThinkerWalker walker(&DStoredCommand::StaticClass, MAX_STATNUM);
		while (DThinker *thinker = walker.Next())
			names.push_back(static_cast<DStoredCommand *>(thinker)->GetCommandName());
		return names;
	}
};

TEST_F(StartupSwitches, WarpBuildsTheStartMapOfTheGamesNumbering)
{
	struct FCase
	{
		bool NumberedMaps;
		std::vector<std::string> Args;
		const char *StartMap;
	};
	// One number is a map of episode 1, two are episode and map. In "2 12" the 12 is not taken as
	// a map, so the 2 counts as the map and gives E1M2. Text that is no number reads as 0. With
	// numbered maps the second number is ignored.
	const FCase cases[] = {
		{false, {"-warp", "3"}, "E1M3"},
		{false, {"-warp", "2", "5"}, "E2M5"},
		{false, {"-warp", "2", "12"}, "E1M2"},
		{false, {"-warp", "x"}, "E1M0"},
		{true, {"-warp", "7"}, "MAP07"},
		{true, {"-warp", "7", "3"}, "MAP07"},
		{false, {}, "E1M1"},
		{true, {}, "MAP01"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.StartMap);
		GameProfile.Flags = c.NumberedMaps ? uint32_t(GPF_NumberedMaps) : 0u;
		SetCommandLine(c.Args);
		D_ReadGameSwitches();
		EXPECT_STREQ(D_StartMap, c.StartMap);
		// The rows without arguments follow rows that set D_AutoStart, so they pass only if the
		// reader also clears it.
		EXPECT_EQ(D_AutoStart, !c.Args.empty());
	}
}

// Skills count from 1; what names no skill number is refused and the skill
// stays as it was.
TEST_F(StartupSwitches, SkillCountsFromOneAndRefusesWhatIsNoSkillNumber)
{
	const struct
	{
		const char *Value;
		int Expected;
		bool Starts;
	} cases[] = {{"3", 2, true}, {"5", 4, true}, {"0", 1, false}, {"x", 1, false}, {"-1", 1, false},
		{"12345678901", 1, false}};
	for (const auto &c : cases)
	{
		// Starting from 1 makes a refusal visible: the accepted rows end at 2 and 4, and a "0"
		// clamped to the lowest skill would end at 0.
		skill = 1;
		SetCommandLine({"-skill", c.Value});
		D_ReadGameSwitches();
		EXPECT_EQ(*skill, c.Expected) << c.Value;
		EXPECT_EQ(D_AutoStart, c.Starts) << c.Value;
	}
}

TEST_F(StartupSwitches, AFoundMapStartsThereAndLeavesNoStoredMapCommandBehind)
{
	// The map command belongs to the level flow; a do-nothing one stands in
	// while the program has none.
	std::unique_ptr<FConsoleCommand> mapCommand;
	if (C_FindCommand("map") == nullptr)
		mapCommand = std::make_unique<FConsoleCommand>("map", [](FCommandArgs &, AActor *, int) {});
	D_AddResourceFile(Root.Write("maps.wad", BuildMapWad("MAP01", SquareRoomMap().Map)).c_str());
	W_InitMultipleFiles(D_LoadList());
	GameProfile.Flags = 0;

	struct FCase
	{
		const char *Map;
		std::vector<std::string> StoredAfter;
		const char *StartMap;
		const char *SwitchAfter;
	};
	// MAP01 is in the loaded WAD, so its stored command goes and the switch becomes -map. MAP09 is
	// not, so the command stays and the default start map holds. The echo has to survive both.
	const FCase cases[] = {
		{"MAP01", {"echo"}, "MAP01", "-map"},
		{"MAP09", {"map", "echo"}, "E1M1", "+map"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Map);
		SetCommandLine({"+map", c.Map, "+echo", "kept"});
		C_RunPlusArguments();
		ASSERT_EQ(StoredCommandNames(), (std::vector<std::string>{"map", "echo"}));

		D_ReadGameSwitches();
		EXPECT_EQ(StoredCommandNames(), c.StoredAfter);
		EXPECT_STREQ(D_StartMap, c.StartMap);
		EXPECT_STREQ(ProgramArgs.ArgAt(1), c.SwitchAfter);
		DThinker::ClearAllThinkers();
	}
}

TEST_F(StartupSwitches, PatchesComeFromDehThenBexThenTheConfiguredDefaults)
{
	Root.Write("work/a.deh", "Patch File for DeHackEd\n");
	Root.Write("work/b.bex", "Patch File for DeHackEd\n");
	const std::string defaultPatch = Root.Write("default.deh", "Patch File for DeHackEd\n");
	// The first path does not exist. The last row expects the second one alone, so a missing
	// default is passed over and does not end the search.
	UseIni("[Tesk.DefaultDehacked]\nPath=" + Root.File("missing.deh") + "\nPath=" + defaultPatch + "\n");
	GameProfile.GameType = GAME_Tesk;

	struct FCase
	{
		std::vector<std::string> Args;
		std::vector<std::string> Applied;
	};
	// Names are given without extension and found in work/, the current directory. When both
	// switches are present, -deh wins and the -bex patch is not applied.
	const FCase cases[] = {
		{{"-deh", "a", "-bex", "b"}, {"a.deh"}},
		{{"-bex", "b"}, {"b.bex"}},
		// A name that is not there still counts as asking for patches.
		{{"-deh", "nothing"}, {}},
		{{}, {defaultPatch}},
	};
	for (const FCase &c : cases)
	{
		SetCommandLine(c.Args);
		DehackedPatchesGiven.clear();
		D_ApplyStartupPatches();
		EXPECT_EQ(DehackedPatchesGiven, c.Applied);
	}
}
}  // namespace
