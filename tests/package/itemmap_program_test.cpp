// MAP06's demo as the program plays it: written by the tests' demo writer
// from the route that walks every pickup and tries each locked door before
// and after the keys, it plays to its end with status 0 and no error.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/package/itemroute.h"
#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
// mkdemo.py's arguments for the route: each step's command from its first
// tic on.
std::vector<std::string> DemoWriterArgs(const std::string &out)
{
	const FItemRoute route = ItemMapRoute();
	std::vector<std::string> args = {out, "MAP06", std::to_string(route.Tics())};
	int tic = 0;
	for (const FRouteStep &step : route.Steps)
	{
		if (step.Tics == 0)
			continue;
		std::ostringstream cmd;
		cmd << tic << ":" << step.Forward << "," << step.Side << "," << step.Yaw << "," << int(step.Buttons);
		args.push_back("--cmd");
		args.push_back(cmd.str());
		tic += step.Tics;
	}
	return args;
}
}  // namespace

TEST(ItemMapProgram, TheWalkOverEveryPickupAndDoorPlaysToItsEnd)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun write;
	write.PassConfig = false;
	write.Args = DemoWriterArgs(dir.File("walk.lmp"));
	const FProgramResult written =
		RunProgram((std::string(QUORL_SOURCE_DIR) + "/tests/game/mkdemo.py").c_str(), dir, write);
	ASSERT_EQ(written.ExitStatus, 0) << written.Err;

	FProgramRun run;
	run.Args = {"-timedemo", "walk", "-nodraw"};
	run.TimeLimitSeconds = 60;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Out << result.Err;
	EXPECT_NE(result.Err.find(" gametics in "), std::string::npos) << result.Err;
	EXPECT_EQ(ErrorLines(result.Out + result.Err), std::vector<std::string>{}) << result.Out << result.Err;
}
