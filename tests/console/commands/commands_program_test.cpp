// The general commands as "+" arguments of the console harness, which
// registers the console's clean-up as start-up does.
#include <gtest/gtest.h>

#include <string>

#include "tests/console/console_run_support.h"
#include "tests/support/tempdir.h"

namespace
{
// Starts the console as a program of its own with "+" arguments and judges it by its output, error
// text and exit status. Three tests go through RunConsole; the fatal-error test fills in an
// FProgramRun, since it sets its own time limit and PassConfig.
TEST(CommandsProgram, GameVersion)
{
	FTempDir dir;
	const FProgramResult result = RunConsole(dir, {"+gameversion"});
	EXPECT_NE(result.Out.find("2.2.0 (r748) : Aug  9 2008\n"), std::string::npos) << result.Out;
}

TEST(CommandsProgram, FatalErrorShowsItsTextUnformatted)
{
	FTempDir dir;
	FProgramRun run;
	run.Args = {"+error_fatal", "%s%n%s"};
	run.PassConfig = false;
	run.TimeLimitSeconds = 20;
	const FProgramResult result = RunProgram(QUORL_CONSOLE_RUN_PATH, dir, run);
	EXPECT_FALSE(result.TimedOut);
	EXPECT_EQ(result.ExitStatus, 255);
	// Read as a format, the text would lose its percent signs and reach for arguments that were
	// not passed.
	EXPECT_NE(result.Err.find("%s%n%s"), std::string::npos) << result.Err;
}

TEST(CommandsProgram, AtExitCommandsRunLast)
{
	FTempDir dir;
	const FProgramResult result = RunConsole(dir, {"+atexit", "echo bye", "+atexit"});
	// The bare second "+atexit" lists what is registered; the run at exit prints "bye" later.
	const size_t listing = result.Out.find("Registered atexit commands:\necho bye\n");
	EXPECT_NE(listing, std::string::npos) << result.Out;
	// For shorter output size() - 4 would wrap around and substr would throw.
	ASSERT_GE(result.Out.size(), 4u);
	EXPECT_EQ(result.Out.substr(result.Out.size() - 4), "bye\n") << result.Out;
}

TEST(CommandsProgram, DirListsFilesAndDirectories)
{
	FTempDir dir;
	FTempDir tree;
	tree.Write("a.wad", "");
	tree.MakeDir("sub");
	const FProgramResult result = RunConsole(dir, {"+dir", tree.Path()});
	EXPECT_NE(result.Out.find("\na.wad\n"), std::string::npos) << result.Out;
	EXPECT_NE(result.Out.find("\nsub <dir>\n"), std::string::npos) << result.Out;
}
}  // namespace
