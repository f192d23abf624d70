// The installed program plays a demo on MAP02 of the generated data in which
// player 1 holds the fire button from the first tic, long enough for the
// start pistol to fire all its bullets and the switch away from it to run;
// the demo plays to its end without an error line.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

TEST(TeskWeaponReplay, HoldingFireFromTheStartPlaysTheDemoToItsEndWithoutErrors)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun write;
	write.PassConfig = false;
	write.Args = {dir.File("fire.lmp"), "MAP02", "700", "--cmd", "0:0,0,0,1"};
	const FProgramResult written =
		RunProgram((std::string(QUORL_SOURCE_DIR) + "/tests/game/mkdemo.py").c_str(), dir, write);
	ASSERT_EQ(written.ExitStatus, 0) << written.Err;

	FProgramRun run;
	run.Args = {"-timedemo", "fire", "-nodraw"};
	run.TimeLimitSeconds = 60;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Out << result.Err;
	EXPECT_NE(result.Err.find("timed 700 gametics in "), std::string::npos) << result.Err;
	EXPECT_EQ(ErrorLines(result.Out + result.Err), std::vector<std::string>{}) << result.Out << result.Err;
}
