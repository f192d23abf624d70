// Decals as the program runs them: start-up reads the package's DECALDEF,
// MAP92's decal thing shows on the wall in view, and a bad identifier in a
// PWAD's DECALDEF ends start-up with the script error naming the lump and
// line.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/m_png.h"
#include "tests/support/fileholders.h"
#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
constexpr int ShotWidth = 320, ShotHeight = 240;

void WritePwad(const FTempDir &dir, const char *name, const std::string &decaldef)
{
	FWadWriter wad;
	wad.Lump("DECALDEF", decaldef);
	FILE *file = fopen(dir.File(name).c_str(), "wb");
	ASSERT_NE(file, nullptr);
	const std::string bytes = wad.Build();
	fwrite(bytes.data(), 1, bytes.size(), file);
	fclose(file);
}

// The screenshot's palette indexes, row by row.
std::vector<uint8_t> Screenshot(const FTempDir &dir, const char *name)
{
	std::vector<uint8_t> pixels;
	const FFilePtr file(fopen(dir.File(name).c_str(), "rb"));
	if (file == nullptr)
		return pixels;
	const FPngPtr png(M_PngOpenAndList(file.get()));
	if (png == nullptr)
		return pixels;
	const uint32_t idat = M_PngSeekChunk(png.get(), MakeChunkId('I', 'D', 'A', 'T'));
	pixels.resize(size_t(ShotWidth) * ShotHeight);
	if (idat == 0 || !M_PngInflateImage(png->File, pixels.data(), ShotWidth, ShotHeight, ShotWidth, 8, 3, 0, idat))
		pixels.clear();
	return pixels;
}

FProgramResult RunDecals(const FTempDir &dir, std::vector<std::string> args, FOutputWait wait)
{
	FProgramRun run;
	run.Args = std::move(args);
	run.StopWhen = std::move(wait);
	return RunInstalledQuorl(dir, run);
}

TEST(DecalsProgram, StartUpReadsThePackageDecals)
{
	FTempDir dir;
	InstallQuorl(dir);
	const FProgramResult result = RunDecals(dir, {"+quit"}, nullptr);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_TRUE(HasLine(result.Out, "DecalLibrary: Load decals.")) << result.Out;
	EXPECT_EQ(result.Out.find("Script error"), std::string::npos) << result.Out;
	EXPECT_EQ(result.Err.find("Script error"), std::string::npos) << result.Err;
}

TEST(DecalsProgram, ABadIdentifierInAPwadEndsStartUp)
{
	FTempDir dir;
	InstallQuorl(dir);
	WritePwad(dir, "bad.wad", "// one line before\ndecal x 300 { }\n");
	const FProgramResult result = RunDecals(dir, {"-file", "bad.wad", "+quit"}, nullptr);
	const std::string all = result.Out + result.Err;
	EXPECT_NE(all.find("Script error, \"DECALDEF\" line 2:\nDecal ID must be between 1 and 255"), std::string::npos)
		<< all;
}

TEST(DecalsProgram, TheDecalThingShowsOnTheWall)
{
	FTempDir dir;
	InstallQuorl(dir);
	const FProgramResult shown = RunDecals(dir, {"-warp", "92", "+screenshot", "d"}, OutputHas("Captured d.png"));
	ASSERT_TRUE(shown.Stopped) << shown.Out << shown.Err;
	// The same view where the chip has no number, so the thing finds no
	// decal to place.
	WritePwad(dir, "nochip.wad", "decal BulletChip { pic QCHIP1 }\n");
	const FProgramResult bare =
		RunDecals(dir, {"-file", "nochip.wad", "-warp", "92", "+screenshot", "e"}, OutputHas("Captured e.png"));
	ASSERT_TRUE(bare.Stopped) << bare.Out << bare.Err;
	const std::vector<uint8_t> with = Screenshot(dir, "d.png");
	const std::vector<uint8_t> without = Screenshot(dir, "e.png");
	ASSERT_FALSE(with.empty());
	ASSERT_EQ(with.size(), without.size());
	// The chip sits about 22 degrees left of the view's middle, at eye
	// height; the rest of the view is the same in both.
	int changedNear = 0, changedElsewhere = 0;
	int top = ShotHeight, bottom = -1, left = ShotWidth, right = -1;
	for (int y = 0; y < ShotHeight; ++y)
	{
		for (int x = 0; x < ShotWidth; ++x)
		{
			const size_t at = size_t(y) * ShotWidth + size_t(x);
			if (with[at] == without[at])
				continue;
			// The player's weapon rises from the left edge at the start of a
			// level, and each run shows it at whatever height its rise had
			// reached when the shot was taken.
			const bool weapon = x < 24;
			if (weapon)
				continue;
			const bool near = x >= 50 && x < 140 && y >= 60 && y < 150;
			++(near ? changedNear : changedElsewhere);
			if (!near)
			{
				top = std::min(top, y);
				bottom = std::max(bottom, y);
				left = std::min(left, x);
				right = std::max(right, x);
			}
		}
	}
	EXPECT_GT(changedNear, 10);
	EXPECT_EQ(changedElsewhere, 0) << "changed from (" << left << ", " << top << ") to (" << right << ", " << bottom
	                               << ")";
}

}  // namespace
