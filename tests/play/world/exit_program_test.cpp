// The generated data's exit-line map as the program plays it: a timed demo
// walks player 1 north across the walk-over exit. Alone the player reaches
// the next map; in a deathmatch the level ends in the intermission after the
// exit is announced; when the server forbids exits the player dies instead,
// with the package's obituary of a refused exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/demowriter.h"
#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
constexpr int Tics = 105;

std::string Word(int value)
{
	return {char((value >> 8) & 0xFF), char(value & 0xFF)};
}

// Forward at 6400 from the first tic on when walking (flag 0x08: forward
// move), else nothing; every later tic the same as its predecessor.
std::string ExitDemo(bool walk, const std::string &serverSettings)
{
	std::string body = walk ? std::string("\1\x08", 2) + Word(6400) : std::string("\2");
	body += std::string(Tics - 1, '\2');
	body += '\7';
	std::string chunks = DemoHeaderChunk(521, 515, "MAP45", 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", serverSettings + std::string(1, '\0')) + DemoCompChunk(0) + DemoChunk("BODY", body);
	return DemoForm(chunks);
}

int CountLines(const std::string &text, const std::string &wanted)
{
	const std::vector<std::string> lines = SplitLines(text);
	return int(std::count(lines.begin(), lines.end(), wanted));
}

// Lines "died (0) on tic N (real)" with N a decimal number.
int CountRealDeaths(const std::string &debug)
{
	const std::string head = "died (0) on tic ", tail = " (real)";
	int count = 0;
	for (const std::string &line : SplitLines(debug))
	{
		if (line.size() <= head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
		    line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
			continue;
		const std::string tic = line.substr(head.size(), line.size() - head.size() - tail.size());
		count += tic.find_first_not_of("0123456789") == std::string::npos ? 1 : 0;
	}
	return count;
}
}  // namespace

TEST(ExitSpecialProgram, TheExitLineLeavesDiesOrEndsTheMatch)
{
	struct Case
	{
		const char *Name;
		bool Walk;
		std::string Settings;
		int NextMapLines;  // "MAP02 - " in the output
		int Exited;        // "Player exited the level."
		int Deaths;        // "died (0) on tic N (real)" in the debug file
		bool Obituary;     // the refused exit's obituary
	} const cases[] = {
		{"alone", true, "", 1, 0, 0, false},
		{"standing still", false, "", 0, 0, 0, false},
		{"in a deathmatch", true, "\\deathmatch\\1", 0, 1, 0, false},
		{"in a deathmatch without exits", true, "\\deathmatch\\1\\dmflags\\1024", 0, 0, 1, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTempDir dir;
		InstallQuorl(dir);
		dir.Write("e.lmp", ExitDemo(c.Walk, c.Settings));
		FProgramRun run;
		run.Args = {"-timedemo", "e", "-nodraw", "-debugfile"};
		run.TimeLimitSeconds = 60;
		const FProgramResult result = RunInstalledQuorl(dir, run);
		ASSERT_EQ(result.ExitStatus, 0) << result.Err;
		EXPECT_EQ(CountOf(result.Out, "MAP02 - "), c.NextMapLines) << result.Out;
		EXPECT_EQ(CountLines(result.Out, "Player exited the level."), c.Exited) << result.Out;
		const std::string debug = ReadFileText(dir.File("debug0.txt"));
		EXPECT_EQ(CountRealDeaths(debug), c.Deaths);
		EXPECT_EQ(result.Out.find("Player tried to leave.") != std::string::npos, c.Obituary) << result.Out;
		if (c.Obituary)
		{
			EXPECT_EQ(result.Out.find("exited"), std::string::npos);
		}
	}
}
