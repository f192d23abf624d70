// The exit handler at a real process exit: it announces the hand-over and,
// with nothing it may run, leaves the process its own status.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/programrunner.h"

namespace
{
TEST(ExitHandler, AnnouncesTheFrontendAndKeepsTheStatus)
{
	FTempDir dir;
	FProgramRun run;
	run.PassConfig = false;
	run.Args = {"-frontend", "/nonexistent/menu"};
	const FProgramResult result = RunProgram(QUORL_EXIT_RUN_PATH, dir, run);
	EXPECT_EQ(result.ExitStatus, 3);
	ASSERT_FALSE(result.Out.empty());
	const std::string out = result.Out.substr(0, result.Out.size() - 1);
	EXPECT_EQ(out.substr(out.rfind('\n') + 1), "GP2X_Exit, exec: /nonexistent/menu, chdir: /nonexistent");
}

TEST(ExitHandler, AFatalErrorWhileExitingStillReachesTheFrontendAndEndsWith255)
{
	FTempDir dir;
	FProgramRun run;
	run.PassConfig = false;
	run.Args = {"-frontend", "/nonexistent/menu", "-fatal"};
	const FProgramResult result = RunProgram(QUORL_EXIT_RUN_PATH, dir, run);
	EXPECT_EQ(result.ExitStatus, 255);
	EXPECT_EQ(result.Err, "exit function failed\n");
	EXPECT_NE(result.Out.find("GP2X_Exit, exec: /nonexistent/menu, chdir: /nonexistent\n"), std::string::npos);
}
}  // namespace
