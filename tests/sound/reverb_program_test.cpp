// A SNDEAX lump of an add-on with an environment number out of range ends
// start-up with the script error that names the lump and its line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
TEST(ReverbProgram, AnEnvironmentOutOfRangeEndsStartUp)
{
	FTempDir dir;
	InstallQuorl(dir);
	const std::string wad = dir.Write("e.wad", FWadWriter().Lump("SNDEAX", "x 30 1\n{\nEnvironment 30\n}\n").Build());
	FProgramRun program;
	program.Args = {"-frontend", "/nonexistent/menu", "-file", wad, "+quit"};
	program.TimeLimitSeconds = 20;
	const std::string message = "Script error, \"SNDEAX\" line 3:\nThe Environment field is out of range.";
	program.StopWhen = OutputHasAll({message});
	const FProgramResult result = RunInstalledQuorl(dir, program);
	EXPECT_FALSE(result.TimedOut) << result.Out;
	EXPECT_NE((result.Out + result.Err).find(message), std::string::npos) << result.Out << result.Err;
}
}  // namespace
