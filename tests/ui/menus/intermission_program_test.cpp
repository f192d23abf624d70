// The intermission in the program: a timed demo changes the map to MAP02 by
// net command at tic 35, then the buttons it presses move the statistics and
// the "now entering" screen on, or, without presses, the statistics wait and
// MAP02 is never entered within the demo.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/demowriter.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
constexpr int DemoTics = 600;
constexpr int ChangeMapTic = 35;
// Net command 14, change map, to "MAP02".
const std::string ChangeToMap02("\x0e" "MAP02\0", 7);

// One player who presses attack on the given tics and releases it on the
// next one.
std::string PressingDemo(const std::vector<int> &presses)
{
	std::map<int, int> buttons;
	for (int tic : presses)
	{
		buttons[tic] = 1;
		buttons[tic + 1] = 0;
	}
	std::string body;
	for (int tic = 0; tic < DemoTics; ++tic)
	{
		if (tic == ChangeMapTic)
			body += ChangeToMap02;
		const auto change = buttons.find(tic);
		if (change == buttons.end())
		{
			body += '\2';  // the same command as the tic before
			continue;
		}
		body += '\1';  // a command of its own: the buttons field
		body += '\1';
		body += char(change->second);
	}
	body += '\7';
	std::string chunks = DemoHeaderChunk(521, 515, "MAP01", 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0);
	chunks += DemoChunk("BODY", body);
	return DemoForm(chunks);
}

int CountOf(const std::string &text, const std::string &part)
{
	int count = 0;
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
		++count;
	return count;
}

TEST(IntermissionProgram, PressesMoveTheIntermissionOn)
{
	struct FCase
	{
		const char *Name;
		std::vector<int> Presses;
		bool WaitForButton;
		int Entered;
	};
	const FCase cases[] = {
		{"a press after the counting, then the next map and closing screens time out", {300}, false, 1},
		{"without a press the statistics wait", {}, false, 0},
		{"wi_noautostartmap keeps the closing screen", {300}, true, 0},
		{"wi_noautostartmap and a second press", {300, 500}, true, 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTempDir dir;
		InstallQuorl(dir);
		dir.Write("a.lmp", PressingDemo(c.Presses));
		FProgramRun run;
		run.Args = {"-timedemo", "a", "-nodraw"};
		if (c.WaitForButton)
			run.Args.push_back("+wi_noautostartmap 1");
		const FProgramResult result = RunInstalledQuorl(dir, run);
		EXPECT_EQ(result.ExitStatus, 0) << result.Err;
		EXPECT_EQ(CountOf(result.Out, "MAP02 - "), c.Entered) << result.Out;
	}
}
}  // namespace
