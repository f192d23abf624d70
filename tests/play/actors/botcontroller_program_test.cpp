// Bots as the program adds them: the console command outside a game, the
// "-bots" names joining a deathmatch level, and a bots.cfg that would paste
// keys into a bot's user info keeping every bot out.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
FProgramResult RunWithBots(const FTempDir &dir, const std::string &config, const FOutputWait &until)
{
	InstallQuorl(dir);
	dir.Write("bots.cfg", config);
	FProgramRun run;
	// MAP02 has a deathmatch start.
	run.Args = {"-deathmatch", "-warp", "2", "-bots", "Gorb", "Mira"};
	run.StopWhen = until;
	run.TimeLimitSeconds = 30;
	return RunInstalledQuorl(dir, run);
}
}  // namespace

TEST(BotControllerProgram, AddbotOutsideAGameSaysSo)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"+addbot", "+quit"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_FALSE(result.TimedOut);
	EXPECT_TRUE(HasLine(result.Out, "Bots cannot be added when not in a game!")) << result.Out;
}

TEST(BotControllerProgram, BotsNamedAtStartUpJoinTheDeathmatch)
{
	FTempDir dir;
	const FProgramResult result = RunWithBots(dir, "{\nname Gorb\naiming 60\nteam 1\n}\n{\nname Mira\n}\n",
		OutputHas("Mira joined the game"));
	EXPECT_TRUE(result.Stopped) << result.Out;
	EXPECT_TRUE(HoldsInOrder(SplitLines(result.Out),
		{"2 bots read from bots.cfg", "Gorb joined the game", "Mira joined the game"}))
		<< result.Out;
}

TEST(BotControllerProgram, AValueWithABackslashKeepsEveryBotOut)
{
	FTempDir dir;
	const FProgramResult result =
		RunWithBots(dir, "{\nname x\\team\\3\n}\n", OutputHas("couldn't find Mira in bots.cfg"));
	EXPECT_TRUE(result.Stopped) << result.Out;
	EXPECT_NE(result.Out.find("bots.cfg\" line 2:\nBad value 'x\\team\\3'"), std::string::npos) << result.Out;
	EXPECT_EQ(result.Out.find("joined"), std::string::npos) << result.Out;
}
