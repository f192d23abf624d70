// The screen the program starts with and the display mode it sets, from the
// defaults and from the size switches, on the build's own package and game
// data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
struct FScreenRun
{
	std::vector<std::string> Args;
	std::vector<std::string> InOrder;
};

bool HoldsInOrder(const std::vector<std::string> &output, const std::vector<std::string> &wanted)
{
	auto at = output.begin();
	for (const std::string &line : wanted)
	{
		at = std::find(at, output.end(), line);
		if (at == output.end())
			return false;
		++at;
	}
	return true;
}
}  // namespace

TEST(ScreenProgram, StartsInMemoryThenSetsTheNearestMode)
{
	const FScreenRun runs[] = {
		{{}, {"V_Init: allocate screen.", "V_Init2: Initialise surfaces.", "Resolution: 320 x 240"}},
		{{"-width", "640", "-height", "400"}, {"V_Init: allocate screen.", "Resolution: 640 x 400"}},
		{{"-width", "300", "-height", "200", "-bits", "16"},
			{"A screen depth of 16 bits is not supported; 8 is taken", "Resolution: 320 x 200"}},
		{{"-width", "0", "-height", "99999"},
			{"A screen width of 0 is not usable; 320 is taken", "A screen height of 99999 is not usable; 240 is taken",
				"Resolution: 320 x 240"}},
	};
	for (const FScreenRun &run : runs)
	{
		FTempDir dir;
		FProgramRun program;
		program.Args = run.Args;
		// The display is set after the stored commands have run, so a "+quit"
		// would end the run before it: the title cycle runs until the limit.
		program.TimeLimitSeconds = 4;
		const FProgramResult result = RunQuorl(dir, program);
		EXPECT_TRUE(result.TimedOut) << result.Err;
		EXPECT_TRUE(HoldsInOrder(SplitLines(result.Out), run.InOrder)) << result.Out;
	}
}
