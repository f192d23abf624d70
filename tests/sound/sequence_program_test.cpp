// Sound sequences as the program runs them: a door used in a demo on the door
// map is heard through SDL's disk audio driver, and silent when an add-on's
// sequence for doors plays nothing; playsequence without a name explains
// itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/demowriter.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
constexpr int DemoTics = 105;

// Player 1 on MAP46 presses use on tic 1 and does nothing else.
std::string DoorDemo()
{
	std::string body = "\2";
	body += std::string("\1\1\2", 3);  // buttons: use
	body += std::string("\1\1\0", 3);  // buttons released
	body += std::string(size_t(DemoTics - 3), '\2');
	body += '\7';
	std::string chunks = DemoHeaderChunk(521, 515, "MAP46", 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0);
	chunks += DemoChunk("BODY", body);
	return DemoForm(chunks);
}

// The loudest sample of the device's 16-bit output.
int Peak(const std::string &raw)
{
	int peak = 0;
	for (size_t at = 0; at + 1 < raw.size(); at += 2)
	{
		const int16_t sample = int16_t(uint8_t(raw[at]) | uint8_t(raw[at + 1]) << 8);
		peak = std::max(peak, std::abs(int(sample)));
	}
	return peak;
}

TEST(SoundSequenceProgram, AUsedDoorIsHeardUnlessItsSequenceIsSilent)
{
	struct FCase
	{
		const char *Name;
		std::vector<std::string> Extra;
		bool Heard;
	} cases[] = {
		{"the package's door", {}, true},
		{"a silent door", {"-file", "q/sndseq.txt"}, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTempDir dir;
		InstallQuorl(dir);
		dir.Write("d.lmp", DoorDemo());
		dir.Write("q/sndseq.txt", ":DoorNormal\nend\n");
		FProgramRun run;
		// Played at the normal pace, not timed: a timed run can open the door
		// and end its sequence before a busy machine lets the audio thread
		// mix a single buffer.
		run.Args = {"-frontend", "/nonexistent/menu", "-playdemo", "d"};
		run.Args.insert(run.Args.end(), c.Extra.begin(), c.Extra.end());
		run.StopWhen = OutputHas("Demo ended.");
		run.Environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=2", "SDL_DISKAUDIOFILE=" + dir.File("o.raw")};
		const FProgramResult result = RunInstalledQuorl(dir, run);
		ASSERT_EQ(result.ExitStatus, 0) << result.Out << result.Err;
		const int peak = Peak(ReadFileText(dir.File("o.raw")));
		EXPECT_EQ(peak > 0, c.Heard) << peak;
	}
}

TEST(SoundSequenceProgram, PlaySequenceWithoutANameShowsItsUsage)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run;
	run.Args = {"+playsequence", "+playsequence", "DoorNormal", "1", "2", "+playsequence", "DoorNormal", "+quit"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	const std::string usage = "Usage: playsequence <sound sequence name> [choice number]\n";
	size_t count = 0;
	for (size_t at = result.Out.find(usage); at != std::string::npos; at = result.Out.find(usage, at + 1))
		++count;
	// Once with no name, once with three arguments; the player has no body
	// yet, so the third starts nothing and prints nothing.
	EXPECT_EQ(count, 2u) << result.Out;
}
}  // namespace
