// The screen the program starts with and the display mode it sets, from the
// defaults and from the size switches, on the build's own package and game
// data; and a screenshot asked for on the command line, which shows the first
// frame drawn.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/m_png.h"
#include "tests/support/fileholders.h"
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
		// would end the run before it: the title cycle runs until the lines
		// are there.
		program.StopWhen = OutputHasLinesInOrder(run.InOrder);
		const FProgramResult result = RunQuorl(dir, program);
		EXPECT_TRUE(result.Stopped) << result.Err;
		EXPECT_TRUE(HoldsInOrder(SplitLines(result.Out), run.InOrder)) << result.Out;
	}
}

TEST(ScreenProgram, ACommandLineScreenshotShowsTheFirstFrameDrawn)
{
	FTempDir dir;
	FProgramRun program;
	program.Args = {"+screenshot", "shot"};
	program.StopWhen = OutputHas("Captured shot.png");
	const FProgramResult result = RunQuorl(dir, program);
	EXPECT_TRUE(result.Stopped) << result.Err;
	EXPECT_NE(result.Out.find("Captured shot.png"), std::string::npos) << result.Out;

	const FFilePtr file(fopen(dir.File("shot.png").c_str(), "rb"));
	ASSERT_NE(file, nullptr);
	const FPngPtr png(M_PngOpenAndList(file.get()));
	ASSERT_NE(png, nullptr);
	const uint32_t idat = M_PngSeekChunk(png.get(), MakeChunkId('I', 'D', 'A', 'T'));
	ASSERT_GT(idat, 0u);
	std::vector<uint8_t> pixels(320 * 240);
	ASSERT_TRUE(M_PngInflateImage(png->File, pixels.data(), 320, 240, 320, 8, 3, 0, idat));
	// Taken before anything was drawn, the picture would be one colour.
	EXPECT_GT(std::set<uint8_t>(pixels.begin(), pixels.end()).size(), 4u);
}
