// The tic exchange of a whole program run: started with "-debugfile" and
// stopped after three seconds, the program must have run about a tic per tic
// of time, numbered from 0 without gaps, with its packets going out to node 0
// and coming back, also when "-dup" groups the tics.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{

struct FLoopRun
{
	const char *Name;
	std::vector<std::string> Args;
};

void PrintTo(const FLoopRun &run, std::ostream *out) { *out << run.Name; }

bool HasLine(const std::vector<std::string> &lines, const std::string &wanted)
{
	for (const std::string &line : lines)
	{
		if (line == wanted)
			return true;
	}
	return false;
}

class NetLoopProgram : public ::testing::TestWithParam<FLoopRun>
{
};

} // namespace

TEST_P(NetLoopProgram, RunsTicsAsTimePassesAndLoopsItsPacketsBack)
{
	FTempDir dir;
	InstallQuorl(dir);

	FProgramRun program;
	program.Args = {"-frontend", "/nonexistent/menu", "-debugfile"};
	program.Args.insert(program.Args.end(), GetParam().Args.begin(), GetParam().Args.end());
	// The tics counted are those of a fixed time, so this run does end at
	// its time limit.
	program.TimeLimitSeconds = 3;
	const FProgramResult result = RunInstalledQuorl(dir, program);

	EXPECT_TRUE(result.TimedOut) << result.Err;
	const std::vector<std::string> output = SplitLines(result.Out);
	EXPECT_TRUE(HasLine(output, "debug output to: debug0.txt")) << result.Out;
	EXPECT_TRUE(HasLine(output, "player 1 of 1 (1 nodes)")) << result.Out;

	int runTics = 0;
	int sends = 0;
	int gets = 0;
	for (const std::string &line : SplitLines(ReadFileText(dir.File("debug0.txt"))))
	{
		if (line.rfind("run tic ", 0) == 0)
		{
			EXPECT_EQ(line, "run tic " + std::to_string(runTics));
			++runTics;
		}
		if (line.find(" send 0 = ") != std::string::npos)
			++sends;
		if (line.find("  get 0 = ") != std::string::npos)
			++gets;
	}
	EXPECT_GE(runTics, 35);
	EXPECT_LE(runTics, 106);
	EXPECT_GT(sends, 0);
	EXPECT_GT(gets, 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, NetLoopProgram,
	::testing::Values(FLoopRun{"OneTicPerCommand", {}}, FLoopRun{"ThreeTicsPerCommand", {"-dup", "3"}}),
	[](const ::testing::TestParamInfo<FLoopRun> &info) { return std::string(info.param.Name); });
