// The automap's command and variables in the program: togglemap is a command,
// am_rotate, am_overlay and the colours are saved with the settings (the
// colours in their text form), am_cheat never is.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{

std::string ReadFile(const std::string &path)
{
	std::ifstream in(path);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

TEST(AutomapProgramTest, TogglemapRunsAndOnlyTheSavedVariablesReachTheConfig)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"-frontend", "/nonexistent/menu", "+togglemap", "+get am_backcolor", "+get am_cheat", "+quit"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	const std::string output = result.Out + result.Err;
	EXPECT_NE(output.find("\"am_backcolor\" is \"6c 54 40\""), std::string::npos) << output;
	EXPECT_NE(output.find("\"am_cheat\" is \"0\""), std::string::npos) << output;
	EXPECT_EQ(output.find("Unknown command"), std::string::npos) << output;
	run.Args = {"-frontend", "/nonexistent/menu", "+am_rotate 1", "+am_overlay 2", "+am_cheat 1",
	            "+am_ovwallcolor \"0a 14 1e\"", "+quit"};
	EXPECT_EQ(RunInstalledQuorl(dir, run).ExitStatus, 0);
	const std::string config = ReadFile(dir.File("quorl.ini"));
	EXPECT_NE(config.find("\nam_rotate=1\n"), std::string::npos) << config;
	EXPECT_NE(config.find("\nam_overlay=2\n"), std::string::npos) << config;
	EXPECT_NE(config.find("\nam_ovwallcolor=0a 14 1e\n"), std::string::npos) << config;
	EXPECT_EQ(config.find("am_cheat="), std::string::npos) << config;
}

}  // namespace
