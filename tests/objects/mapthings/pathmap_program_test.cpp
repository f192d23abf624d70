// MAP91 as the program runs it: warped to, it draws its first frame with
// every path point and target found; a demo of the player walking into the
// side room and out again plays to its end.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/demowriter.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
// One tic's command of player 1 with the forward move given (x 256), packed
// against the one before: item 1 with the forward field, or item 2 for the
// same command again.
void AppendForward(std::string &body, int16_t &last, int16_t forward)
{
	if (forward == last)
	{
		body += '\2';
		return;
	}
	body += "\1\x08";
	body += char((uint16_t(forward) >> 8) & 0xFF);
	body += char(uint16_t(forward) & 0xFF);
	last = forward;
}

// Walks east into the side room, stands, walks back west out of it, stands.
std::string WalkInAndOutDemo()
{
	constexpr int16_t Walk = 6400;
	const struct
	{
		int Tics;
		int16_t Forward;
	} steps[] = {{100, Walk}, {20, 0}, {80, int16_t(-Walk)}, {20, 0}};
	std::string body;
	int16_t last = 0;
	for (const auto &step : steps)
		for (int tic = 0; tic < step.Tics; ++tic)
			AppendForward(body, last, step.Forward);
	body += '\7';
	std::string chunks = DemoHeaderChunk(521, 515, "MAP91", 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0) + DemoChunk("BODY", body);
	return DemoForm(chunks);
}

TEST(PathFollowerProgram, WarpingToTheMapDrawsItWithEveryPathFound)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"-warp", "91", "+screenshot", "a"};
	run.StopWhen = OutputHas("Captured a.png");
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_TRUE(result.Stopped) << result.Out << result.Err;
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_EQ(result.Out.find("Can't find"), std::string::npos) << result.Out;
	EXPECT_EQ(result.Out.find("Path needs"), std::string::npos) << result.Out;
	EXPECT_EQ(ReadFileText(dir.File("a.png")).rfind("\x89PNG", 0), 0u);
}

TEST(SectorActionProgram, AWalkIntoTheSideRoomAndOutPlaysToItsEnd)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("walk.lmp", WalkInAndOutDemo());
	FProgramRun run;
	run.Args = {"-timedemo", "walk", "-nodraw"};
	run.TimeLimitSeconds = 60;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_NE(result.Err.find(" gametics in "), std::string::npos) << result.Err;
	EXPECT_EQ(result.Out.find("Can't find"), std::string::npos) << result.Out;
}
}  // namespace
