// A timed demo of a walking, strafing, turning and jumping player, played by
// two fresh copies of the program with the debug file on: both write the
// same per-tic lines of the player think, and the player got somewhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/demowriter.h"
#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
constexpr int Tics = 350;

std::string Word(int value)
{
	return {char((value >> 8) & 0xFF), char(value & 0xFF)};
}

// Walk from tic 0, strafe right while turning from tic 120, run and jump
// from tic 240; each new command packed against the one before (flag byte:
// 0x01 buttons, 0x04 yaw, 0x08 forward, 0x10 side), every other tic the
// same as its predecessor.
std::string WalkingDemo()
{
	std::string body;
	for (int tic = 0; tic < Tics; ++tic)
	{
		if (tic == 0)
			body += std::string("\1\x08", 2) + Word(6400);
		else if (tic == 120)
			body += std::string("\1\x1C", 2) + Word(300) + Word(0) + Word(2560);
		else if (tic == 240)
			body += std::string("\1\x1D\x04", 3) + Word(0) + Word(12800) + Word(0);
		else
			body += '\2';
	}
	body += '\7';
	std::string chunks = DemoHeaderChunk(521, 515, "MAP01", 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0) + DemoChunk("BODY", body);
	return DemoForm(chunks);
}

// The "tic " lines of one run in a fresh directory.
std::vector<std::string> TicLines()
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("w.lmp", WalkingDemo());
	FProgramRun run;
	run.Args = {"-timedemo", "w", "-nodraw", "-debugfile"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	std::vector<std::string> lines;
	for (const std::string &line : SplitLines(ReadFileText(dir.File("debug0.txt"))))
		if (line.rfind("tic ", 0) == 0)
			lines.push_back(line);
	return lines;
}

// "tic N for pl P: (X, Y, Z, A) ..." without the tic number.
std::string PositionOf(const std::string &line)
{
	const size_t open = line.find('(');
	const size_t close = line.find(')');
	return open == std::string::npos || close == std::string::npos ? line : line.substr(open, close - open);
}
}  // namespace

TEST(PlayerReplayProgram, TwoFreshRunsOfADemoThinkAlike)
{
	const std::vector<std::string> first = TicLines();
	const std::vector<std::string> second = TicLines();
	ASSERT_GE(first.size(), size_t(300));
	EXPECT_EQ(first, second);
	EXPECT_NE(PositionOf(first.front()), PositionOf(first.back()));
	EXPECT_EQ(first[0].rfind("tic 0 for pl 0: (", 0), 0u) << first[0];
	EXPECT_NE(first[0].find(" f:6400 s:0 u:0"), std::string::npos) << first[0];
}
