// Start-up as a user starts the program: a copy of it beside its package and
// game data, in a directory of its own (the program directory is where the
// program file really is), never allowed to start a menu program. Each run
// checks how the program ended, the stage lines it printed in their order and
// what the switches made it print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
const char *const FrontendLine = "GP2X_Exit, exec: /nonexistent/menu, chdir: /nonexistent";

// The last stage line a run prints: the stored commands (a "+quit") run right
// after the network check, the main loop begins after the last one.
const char *const FirstStage = "M_LoadDefaults: Load system defaults.";
const char *const NetworkCheckDone = "player 1 of 1 (1 nodes)";
const char *const DisplayStage = "V_Init2: Initialise surfaces.";
const char *const LoopStage = "D_TeskLoop: Game Loop Begin.";

struct FStartupRun
{
	const char *Name;
	std::vector<std::string> Args;
	// What stdout must hold as whole lines, in this order.
	std::vector<std::string> InOrder = {};
	// The stage lines are those of the list up to this one.
	const char *LastStage = NetworkCheckDone;
	int Status = 0;
	bool RunsUntilStopped = false;
	EInstall Installed = EInstall::WithPackageAndGameData;
	std::vector<std::string> Directories = {};
	const char *ErrStart = nullptr;
	// Where standard output went instead of the terminal, and how it starts.
	const char *OutputFile = nullptr;
	const char *OutputStart = nullptr;
	std::vector<std::string> FilesLeft = {};
};

std::string AddOnWithStartupText()
{
	return FWadWriter().Lump("LANGUAGE", "[enu default]\nSTARTUP1 = \"Welcome to the test pack\";\n").Build();
}

const FStartupRun Runs[] = {
	{.Name = "TitleCycle", .Args = {}, .LastStage = LoopStage, .RunsUntilStopped = true},
	{.Name = "SkillIsSetBeforeStoredCommandsRun", .Args = {"-skill", "5", "+get", "skill", "+quit"},
		.InOrder = {"\"skill\" is \"4\""}, .FilesLeft = {"quorl.ini"}},
	{.Name = "NoMonstersFast", .Args = {"-nomonsters", "-fast", "+get", "dmflags", "+quit"},
		.InOrder = {"\"dmflags\" is \"36864\""}},
	{.Name = "Deathmatch", .Args = {"-deathmatch", "+get", "dmflags", "+quit"},
		.InOrder = {"\"dmflags\" is \"16388\""}},
	{.Name = "AltDeathWins", .Args = {"-deathmatch", "-altdeath", "+get", "dmflags", "+quit"},
		.InOrder = {"\"dmflags\" is \"16384\""}},
	{.Name = "TimerOneMinute", .Args = {"-timer", "1", "+quit"}, .InOrder = {"Levels will end after 1 minute."}},
	{.Name = "TimerFraction", .Args = {"-timer", "2.5", "+quit"},
		.InOrder = {"Levels will end after 2.5 minutes."}},
	// Numbers no switch can take are refused with a message, and the
	// setting stays as it was.
	{.Name = "SkillBelowTheFirst", .Args = {"-skill", "0", "+get", "skill", "+quit"},
		.InOrder = {"-skill 0 is not a skill number (1 and up); the skill stays as it was", "\"skill\" is \"2\""}},
	{.Name = "SkillNotANumber", .Args = {"-skill", "x", "+get", "skill", "+quit"},
		.InOrder = {"-skill x is not a skill number (1 and up); the skill stays as it was", "\"skill\" is \"2\""}},
	{.Name = "SkillBeyondTheDefined", .Args = {"-skill", "9", "+get", "skill", "+quit"},
		.InOrder = {"-skill 9 names no skill (there are 5); the skill stays as it was", "\"skill\" is \"2\""}},
	{.Name = "TimerNotANumber", .Args = {"-timer", "nan", "+get", "timelimit", "+quit"},
		.InOrder = {"-timer nan is not a time in minutes (0 to 1022611); levels have no time limit from it",
			"\"timelimit\" is \"0\""}},
	{.Name = "TimerOutOfRange", .Args = {"-timer", "1e9", "+quit"},
		.InOrder = {"-timer 1e9 is not a time in minutes (0 to 1022611); levels have no time limit from it"}},
	// A -iwad that cannot be used says why before other game data starts.
	{.Name = "IwadMissingName", .Args = {"-iwad", "nosuch", "+quit"},
		.InOrder = {"-iwad nosuch was not used: no file of that name is here or in the search directories"}},
	{.Name = "IwadMissingFile", .Args = {"-iwad", "/nonexistent/game.wad", "+quit"},
		.InOrder = {"-iwad /nonexistent/game.wad was not used: the file does not exist"}},
	{.Name = "IwadDirectory", .Args = {"-iwad", "empty", "+quit"},
		.InOrder = {"-iwad empty was not used: it is a directory that holds no known game data file"},
		.Directories = {"empty"}},
	{.Name = "IwadNotGameData", .Args = {"-iwad", "s.wad", "+quit"},
		.InOrder = {"-iwad s.wad was not used: it is not a game data file"}},
	// A demo that can never be written is said when recording starts.
	{.Name = "RecordToNowhere", .Args = {"-record", "/nonexistent/demo"},
		.InOrder = {"Demo /nonexistent/demo.lmp cannot be written: No such file or directory", LoopStage},
		.LastStage = LoopStage, .RunsUntilStopped = true},
	{.Name = "Turbo", .Args = {"-turbo", "150", "+quit"}, .InOrder = {"turbo scale: 150%"}},
	{.Name = "MissingMap", .Args = {"+map", "NOSUCH", "+quit"}, .InOrder = {"Can't find map NOSUCH"}},
	{.Name = "DevelopmentMode", .Args = {"-devparm", "+quit"}, .InOrder = {"Development mode is on."}},
	{.Name = "StartupTextOfAnAddOn", .Args = {"-file", "s.wad", "+quit"},
		.InOrder = {"DecalLibrary: Load decals.", "Welcome to the test pack"}},
	{.Name = "NoPackage", .Args = {}, .LastStage = FirstStage, .Status = 255, .Installed = EInstall::ProgramOnly,
		.ErrStart = "Cannot find quorl.pk3"},
	{.Name = "NoGameData", .Args = {}, .LastStage = FirstStage, .Status = 255, .Installed = EInstall::WithPackage,
		.ErrStart = "Cannot find a game IWAD (tesk.wad, tesk2.wad, morvane.wad, etc.)."},
	{.Name = "StandardLogging", .Args = {"-stdlog", "+quit"}, .OutputFile = "stdout.txt",
		.OutputStart = "Standard output and error logging... \n", .FilesLeft = {"stdout.txt", "stderr.txt"}},
	// A log file that cannot be made leaves the output where it was.
	{.Name = "StandardLoggingFallsBack", .Args = {"-stdlog", "+quit"},
		.InOrder = {"Could not open stdout.txt for logging: Is a directory",
			"Standard output and error logging... "},
		.Directories = {"stdout.txt"}},
	{.Name = "G_DemoPlayback", .Args = {"-playdemo", "x"}, .LastStage = DisplayStage, .RunsUntilStopped = true},
};

std::vector<std::string> AllStageLines()
{
	return SplitLines(ReadFileText(std::string(QUORL_SOURCE_DIR) + "/tests/game/startup-lines.txt"));
}

std::vector<std::string> StageLinesUpTo(const char *last)
{
	std::vector<std::string> lines = AllStageLines();
	const auto end = std::find(lines.begin(), lines.end(), last);
	if (end != lines.end())
		lines.erase(end + 1, lines.end());
	return lines;
}

// The lines of the output that are stage lines, in the order printed.
std::vector<std::string> StageLinesOf(const std::vector<std::string> &output)
{
	const std::vector<std::string> stages = AllStageLines();
	std::vector<std::string> found;
	for (const std::string &line : output)
	{
		if (std::find(stages.begin(), stages.end(), line) != stages.end())
			found.push_back(line);
	}
	return found;
}

void PrintTo(const FStartupRun &run, std::ostream *out)
{
	*out << run.Name;
}

class StartupProgram : public ::testing::TestWithParam<FStartupRun>
{
};

TEST_P(StartupProgram, EndsAndPrintsAsTheSwitchesSay)
{
	const FStartupRun &run = GetParam();
	FTempDir dir;
	InstallQuorl(dir, run.Installed);
	dir.Write("s.wad", AddOnWithStartupText());
	for (const std::string &name : run.Directories)
		dir.MakeDir(name);

	FProgramRun program;
	program.Args = {"-frontend", "/nonexistent/menu"};
	program.Args.insert(program.Args.end(), run.Args.begin(), run.Args.end());
	if (run.RunsUntilStopped)
	{
		// Watched for a moment past its last stage, so that a later stage
		// printed by mistake still shows up.
		program.StopWhen = OutputHasLinesInOrder({run.LastStage});
		program.RunOnSeconds = KeepsRunningSeconds;
	}
	const FProgramResult result = RunInstalledQuorl(dir, program);

	EXPECT_FALSE(result.TimedOut);
	EXPECT_EQ(result.Stopped, run.RunsUntilStopped);
	if (!run.RunsUntilStopped)
	{
		EXPECT_EQ(result.ExitStatus, run.Status) << result.Err;
	}
	if (run.ErrStart != nullptr)
	{
		EXPECT_EQ(result.Err.substr(0, strlen(run.ErrStart)), run.ErrStart);
	}

	const std::string text = run.OutputFile != nullptr ? ReadFileText(dir.File(run.OutputFile)) : result.Out;
	if (run.OutputStart != nullptr)
	{
		EXPECT_EQ(text.substr(0, strlen(run.OutputStart)), run.OutputStart);
	}
	const std::vector<std::string> output = SplitLines(text);
	EXPECT_EQ(StageLinesOf(output), StageLinesUpTo(run.LastStage)) << text;
	EXPECT_TRUE(HoldsInOrder(output, run.InOrder)) << text;
	if (!run.RunsUntilStopped && run.Status == 0)
	{
		ASSERT_FALSE(output.empty());
		EXPECT_EQ(output.back(), FrontendLine);
	}
	for (const std::string &name : run.FilesLeft)
		EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
}

INSTANTIATE_TEST_SUITE_P(Runs, StartupProgram, ::testing::ValuesIn(Runs),
	[](const ::testing::TestParamInfo<FStartupRun> &info) { return std::string(info.param.Name); });
}  // namespace
