// Terrains, the exit floor and the time limit as the program plays them: a
// copy of the program with the package and the game data in a fresh
// directory, a TERRAIN text given with -file where a run needs one, and
// short demos of a player standing or walking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/demowriter.h"
#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
std::string Word(int value)
{
	return {char((value >> 8) & 0xFF), char(value & 0xFF)};
}

// One player on the map for the tics, walking forward at the speed given
// from the first tic (0: standing), then the demo's end.
std::string Demo(const std::string &map, int tics, int forward = 0)
{
	std::string body;
	for (int tic = 0; tic < tics; ++tic)
	{
		if (tic == 0 && forward != 0)
			body += std::string("\1\x08", 2) + Word(forward);
		else
			body += '\2';
	}
	body += '\7';
	std::string chunks = DemoHeaderChunk(521, 515, map, 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0) + DemoChunk("BODY", body);
	return DemoForm(chunks);
}

// The lines of the debug file that start with the prefix.
std::vector<std::string> DebugLines(const FTempDir &dir, const std::string &prefix)
{
	std::vector<std::string> lines;
	for (const std::string &line : SplitLines(ReadFileText(dir.File("debug0.txt"))))
	{
		if (line.rfind(prefix, 0) == 0)
			lines.push_back(line);
	}
	return lines;
}

FProgramResult TimeDemo(const FTempDir &dir, const std::string &demo, const std::string &terrain)
{
	FProgramRun run;
	if (!terrain.empty())
	{
		dir.Write("terrain.txt", terrain);
		run.Args = {"-file", "terrain.txt"};
	}
	for (const char *arg : {"-timedemo", "d", "-nodraw", "-debugfile"})
		run.Args.push_back(arg);
	dir.Write("d.lmp", demo);
	run.TimeLimitSeconds = 60;
	return RunInstalledQuorl(dir, run);
}
}  // namespace

TEST(TerrainProgram, ThePackageTerrainsStartQuietly)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"+quit"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	for (const char *message : {"Unknown flat", "Unknown terrain", "Unknown sound", "not an Actor", "not defined yet"})
		EXPECT_EQ(CountOf(result.Out + result.Err, message), 0) << message << "\n" << result.Out;
}

TEST(TerrainProgram, ABadTerrainStopsTheStartWithTheScriptError)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("terrain.txt", "terrain Bad\n{\n bogus 1\n}\n");
	FProgramRun run;
	run.Args = {"-file", "terrain.txt", "+quit"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 255);
	EXPECT_NE(result.Err.find("Script error, \"TERRAIN\" line 3:"), std::string::npos) << result.Err;
	EXPECT_NE(result.Err.find("Bad syntax."), std::string::npos) << result.Err;
}

// The exit floor hurts the player standing on it until health is low, and
// then leaves for the next map.
TEST(TerrainProgram, TheExitFloorLeavesTheLevel)
{
	FTempDir dir;
	InstallQuorl(dir);
	const FProgramResult result = TimeDemo(dir, Demo("MAP41", 700), "");
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_EQ(CountOf(result.Out, "MAP02 - "), 1) << result.Out;
}

// A terrain that hurts kills the player standing on it, with the slime
// obituary; the plain floor hurts no one.
TEST(TerrainProgram, ADamagingTerrainKillsTheStandingPlayer)
{
	const std::string acid = "terrain Acid\n{\n damageamount 10\n damagetimemask 7\n damagetype Slime\n}\n"
	                         "floor QFLOOR1 Acid\n";
	for (const bool withAcid : {true, false})
	{
		SCOPED_TRACE(withAcid ? "acid" : "the plain floor");
		FTempDir dir;
		InstallQuorl(dir);
		const FProgramResult result = TimeDemo(dir, Demo("MAP02", 350), withAcid ? acid : "");
		EXPECT_EQ(result.ExitStatus, 0) << result.Err;
		int deaths = 0;
		for (const std::string &line : DebugLines(dir, "died (0) on tic "))
			deaths += line.size() > 7 && line.compare(line.size() - 7, 7, " (real)") == 0;
		EXPECT_EQ(deaths, withAcid ? 1 : 0);
		EXPECT_EQ(CountOf(result.Out, "soaked in something toxic."), withAcid ? 1 : 0) << result.Out;
	}
}

// The move factor and friction of a walking player, as the player think's
// debug lines show them: ice takes the highest friction; a floor declared
// normal moves as the plain floor does.
TEST(TerrainProgram, TerrainFrictionMovesTheWalkingPlayer)
{
	const struct
	{
		const char *Name;
		std::string Terrain;
		const char *Movement;
	} cases[] = {
		{"ice", "terrain Ice\n{\n friction 2.0\n}\nfloor QFLOOR1 Ice\n", " 602 65536 w0 ["},
		{"declared normal", "terrain Ice\n{\n friction 1.0\n}\nfloor QFLOOR1 Ice\n", " 2048 59392 w0 ["},
		{"the plain floor", "", " 2048 59392 w0 ["},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTempDir dir;
		InstallQuorl(dir);
		const FProgramResult result = TimeDemo(dir, Demo("MAP02", 70, 6400), c.Terrain);
		EXPECT_EQ(result.ExitStatus, 0) << result.Err;
		std::vector<std::string> moves;
		for (const std::string &line : SplitLines(ReadFileText(dir.File("debug0.txt"))))
		{
			if (line.find("move player for pl 0") != std::string::npos)
				moves.push_back(line);
		}
		ASSERT_FALSE(moves.empty());
		for (const std::string &line : moves)
			EXPECT_NE(line.find(c.Movement), std::string::npos) << line;
	}
}

// The time limit ends a deathmatch level once, at 0.02 minutes (42 tics); a
// negative limit is none, however long the level runs.
TEST(TerrainProgram, TheTimeLimitEndsTheDeathmatchLevel)
{
	const std::string announcement = "The time limit has been reached.";
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"-deathmatch", "-timer", "0.02", "-warp", "2"};
	run.StopWhen = OutputHas(announcement + "\n");
	run.RunOnSeconds = KeepsRunningSeconds;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_TRUE(result.Stopped) << result.Out << result.Err;
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_EQ(CountOf(result.Out, announcement), 1) << result.Out;
}

TEST(TerrainProgram, ANegativeTimeLimitIsNone)
{
	constexpr size_t LimitTics = 42;
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"-deathmatch", "-timer", "-1", "-warp", "2", "-debugfile"};
	run.StopWhen = OutputHas("Game Loop Begin.");
	// Long enough for three times the tics of the limit above.
	run.RunOnSeconds = 3.6;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_TRUE(result.Stopped) << result.Out << result.Err;
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_EQ(CountOf(result.Out, "The time limit has been reached."), 0) << result.Out;
	EXPECT_GT(DebugLines(dir, "tic ").size(), LimitTics) << "the level ran past where a limit would end it";
}
