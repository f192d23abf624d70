// The program's entry, run as a whole program.
#include <gtest/gtest.h>

#include "tests/support/programrunner.h"

// Launches the whole program through RunQuorl and checks its exit status and how its output
// begins, with rfind at position 0 serving as a starts-with test.
TEST(ProgramEntry, PrintsTheBannerFirstAndEndsCleanly)
{
	FTempDir dir;
	FProgramRun run;
	run.Args = {"-frontend", "/nonexistent/menu", "+quit"};
	const FProgramResult result = RunQuorl(dir, run);
	EXPECT_FALSE(result.TimedOut);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_EQ(result.Out.rfind("Quorl v2.2.0 - SVN revision 748 - SDL version\nCompiled on Aug  9 2008\n\n", 0), 0u)
		<< result.Out;
}

TEST(ProgramEntry, SDLThatCannotStartEndsWith255)
{
	FTempDir dir;
	FProgramRun run;
	run.Environment = {"SDL_VIDEODRIVER=nosuch"};
	const FProgramResult result = RunQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 255);
	EXPECT_EQ(result.Err.rfind("Could not initialize SDL:\n", 0), 0u) << result.Err;
	// sizeof counts the closing null, so at least two characters must follow the heading.
	EXPECT_GT(result.Err.size(), sizeof("Could not initialize SDL:\n"));
}
