// Starting a level from the command line as a user does: a copy of the
// program beside its package and the generated game data, stopped a moment
// after it has shown what it did. Each run shows which level it entered, once,
// or what it printed instead, and keeps running.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
struct FLevelRun
{
	const char *Name;
	std::vector<std::string> Args;
	const char *Printed;  // exactly once in standard output
	const char *Absent;   // nowhere in it; null for no check
};

// The level line follows the separator bar; the map's title comes from the
// package's map definitions. A "+map" argument of its own runs as a command.
const FLevelRun Runs[] = {
	{"Warp", {"-warp", "1"}, "\034+MAP01 - Octagon Hall\n\n", nullptr},
	{"MapCommand", {"+map MAP02"}, "\034+MAP02 - Long Hall Under Open Sky\n\n", "\034+MAP01"},
	{"MissingMap", {"+map NOSUCH"}, "No map NOSUCH\n", "\034+MAP"},
};

void PrintTo(const FLevelRun &run, std::ostream *out) { *out << run.Name; }

size_t Occurrences(const std::string &text, const std::string &part)
{
	size_t count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		++count;
	return count;
}

class LevelFlowProgram : public ::testing::TestWithParam<FLevelRun>
{
};

TEST_P(LevelFlowProgram, EntersTheLevelAskedForAndKeepsRunning)
{
	const FLevelRun &run = GetParam();
	FTempDir dir;
	InstallQuorl(dir);

	FProgramRun program;
	program.Args = run.Args;
	program.StopWhen = OutputHas(run.Printed);
	program.RunOnSeconds = KeepsRunningSeconds;
	const FProgramResult result = RunInstalledQuorl(dir, program);

	EXPECT_TRUE(result.Stopped) << result.Err;
	EXPECT_EQ(Occurrences(result.Out, run.Printed), 1u) << result.Out;
	if (run.Absent != nullptr)
	{
		EXPECT_EQ(result.Out.find(run.Absent), std::string::npos) << result.Out;
	}
}

INSTANTIATE_TEST_SUITE_P(Runs, LevelFlowProgram, ::testing::ValuesIn(Runs),
	[](const ::testing::TestParamInfo<FLevelRun> &info) { return std::string(info.param.Name); });
}  // namespace
