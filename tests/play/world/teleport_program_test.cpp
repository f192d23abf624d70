// The generated data's teleporter map as the program plays it: a timed demo
// walks player 1 north across the classic teleport line; the per-tic lines
// of the debug file jump to the destination in the unreachable room (on its
// floor, facing east), stand there while the teleport freeze lasts, then
// walk on east. Every map thing has its class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/demowriter.h"
#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
constexpr int Tics = 140;
constexpr int FreezeTics = 18;
// The destination: x 1088, y 0, on the floor, facing east.
const std::string Destination = "(71303168, 0, 0, 0)";

std::string Word(int value)
{
	return {char((value >> 8) & 0xFF), char(value & 0xFF)};
}

// Forward at 6400 from the first tic on (flag 0x08: forward move), every
// later tic the same as its predecessor.
std::string WalkNorthDemo()
{
	std::string body = std::string("\1\x08", 2) + Word(6400);
	body += std::string(Tics - 1, '\2');
	body += '\7';
	std::string chunks = DemoHeaderChunk(521, 515, "MAP43", 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0) + DemoChunk("BODY", body);
	return DemoForm(chunks);
}

std::string PositionOf(const std::string &line)
{
	const size_t open = line.find('(');
	const size_t close = line.find(')');
	return open == std::string::npos || close == std::string::npos ? line : line.substr(open, close - open + 1);
}

long long XOf(const std::string &position)
{
	return std::stoll(position.substr(1));
}
}  // namespace

TEST(TeleportProgram, TheClassicLineSendsThePlayerToTheDestinationAndFreezesIt)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("t.lmp", WalkNorthDemo());
	FProgramRun run;
	run.Args = {"-timedemo", "t", "-nodraw", "-debugfile"};
	run.TimeLimitSeconds = 60;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	ASSERT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_EQ(result.Out.find("Unknown type"), std::string::npos) << result.Out;

	std::vector<std::string> positions;
	for (const std::string &line : SplitLines(ReadFileText(dir.File("debug0.txt"))))
	{
		if (line.rfind("tic ", 0) == 0 && line.find(" for pl 0: ") != std::string::npos)
			positions.push_back(PositionOf(line));
	}
	ASSERT_GE(positions.size(), size_t(Tics / 2));
	size_t arrival = 0;
	while (arrival < positions.size() && positions[arrival] != Destination)
		++arrival;
	ASSERT_LT(arrival, positions.size()) << "never reached the destination; last " << positions.back();
	ASSERT_GT(arrival, 0u);
	EXPECT_LT(XOf(positions[arrival - 1]), XOf(Destination)) << "a jump from room A";
	size_t still = arrival;
	while (still < positions.size() && positions[still] == Destination)
		++still;
	EXPECT_GE(still - arrival, size_t(FreezeTics));
	ASSERT_LT(still, positions.size()) << "never moved on";
	EXPECT_GT(XOf(positions[still]), XOf(Destination)) << positions[still];
}
