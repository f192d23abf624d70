// The screen the program starts with and the display mode it sets, from the
// defaults and from the size switches, on the build's own package and game
// data; and a screenshot asked for on the command line, which shows the first
// frame drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "core/m_png.h"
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

TEST(ScreenProgram, ACommandLineScreenshotShowsTheFirstFrameDrawn)
{
	FTempDir dir;
	FProgramRun program;
	program.Args = {"+screenshot", "shot"};
	program.TimeLimitSeconds = 4;
	const FProgramResult result = RunQuorl(dir, program);
	EXPECT_TRUE(result.TimedOut) << result.Err;
	EXPECT_NE(result.Out.find("Captured shot.png"), std::string::npos) << result.Out;

	FILE *file = fopen(dir.File("shot.png").c_str(), "rb");
	ASSERT_NE(file, nullptr);
	FPNGHandle *png = M_PngOpenAndList(file);
	if (png == nullptr)
		fclose(file);
	ASSERT_NE(png, nullptr);
	const uint32_t idat = M_PngSeekChunk(png, MakeChunkId('I', 'D', 'A', 'T'));
	std::vector<uint8_t> pixels(320 * 240);
	const bool decoded = idat > 0 && M_PngInflateImage(png->File, pixels.data(), 320, 240, 320, 8, 3, 0, idat);
	M_FreePNGHandle(png);
	fclose(file);
	ASSERT_TRUE(decoded);
	// Taken before anything was drawn, the picture would be one colour.
	EXPECT_GT(std::set<uint8_t>(pixels.begin(), pixels.end()).size(), 4u);
}
