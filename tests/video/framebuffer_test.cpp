// The frame buffer base: the savegame picture, the palette as shown, and the
// operations a memory screen answers itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "core/fcompressedfile.h"
#include "core/files.h"
#include "core/m_png.h"
#include "tests/support/fileholders.h"
#include "tests/video/video_support.h"
#include "video/v_palette.h"
#include "video/v_video.h"

namespace
{
class FFlashingScreen : public DFrameBuffer
{
public:
	FFlashingScreen() : DFrameBuffer(4, 4) {}
	// Amount 256 is a full blend, so whatever the base colour, the shown one is the flash colour
	// itself.
	void GetFlashBlend(uint32_t &color, int &amount) override
	{
		color = 0xFF0000;
		amount = 256;
	}
};
}  // namespace

TEST(FrameBuffer, SavePictureIsAPalettedPngOfTheAskedSize)
{
	LoadTestPalette();
	DFrameBuffer screen(32, 20);
	FFilePtr file(tmpfile());
	ASSERT_NE(file, nullptr);
	// The asked 216x162 differs from the 32x20 screen, so a picture that took its size from the
	// screen would fail the header checks. M_FinishPNG has to close the picture before the file is
	// rewound and read.
	screen.WriteSavePicture(0, file.get(), 216, 162);
	ASSERT_TRUE(M_FinishPNG(file.get()));
	rewind(file.get());

	FPngPtr png(M_PngOpenAndList(file.get()));
	ASSERT_NE(png, nullptr);
	ASSERT_EQ(M_PngSeekChunk(png.get(), MakeChunkId('I', 'H', 'D', 'R')), 13u);
	// IHDR holds big-endian width and height in bytes 0 to 7, then bit depth, and the colour type
	// in byte 9.
	uint8_t header[13];
	ASSERT_EQ(png->File->Read(header, 13), 13);
	EXPECT_EQ(header[0] << 24 | header[1] << 16 | header[2] << 8 | header[3], 216);
	EXPECT_EQ(header[4] << 24 | header[5] << 16 | header[6] << 8 | header[7], 162);
	EXPECT_EQ(header[9], 3) << "paletted";

	const uint32_t idat = M_PngSeekChunk(png.get(), MakeChunkId('I', 'D', 'A', 'T'));
	ASSERT_GT(idat, 0u);
	// The filler makes pixels that the decoder leaves unwritten show up in the black check.
	std::vector<uint8_t> pixels(216 * 162, 0xEE);
	ASSERT_TRUE(M_PngInflateImage(png->File, pixels.data(), 216, 162, 216, 8, 3, 0, idat));
	for (uint8_t pixel : pixels)
		ASSERT_EQ(pixel, GamePalette.BlackIndex) << "an undrawn view is black";
}

TEST(FrameBuffer, BadPlayerOrSizeWritesTheStub)
{
	DFrameBuffer screen(4, 4);
	// Two cases spoil only the player; the last keeps player 0, which the test above draws with,
	// and spoils only the width.
	for (const auto &[player, width] : {std::pair{-1, 216}, std::pair{99, 216}, std::pair{0, 0}})
	{
		FFilePtr file(tmpfile());
		screen.WriteSavePicture(player, file.get(), width, 162);
		ASSERT_TRUE(M_FinishPNG(file.get()));
		rewind(file.get());
		const FPngPtr png(M_PngOpenAndList(file.get()));
		EXPECT_NE(png, nullptr) << "still a PNG file";
	}
}

TEST(FrameBuffer, BlendedPaletteFollowsTheFlash)
{
	LoadTestPalette();
	DFrameBuffer plain(4, 4);
	uint8_t shown[256 * 4];
	plain.GetBlendedPalette(shown);
	EXPECT_EQ(memcmp(shown, GamePalette.BaseColors, sizeof(shown)), 0);

	// White shows the full red flash best: its blue and green bytes must fall from 255 to 0 while
	// red, the third byte, stays.
	FFlashingScreen flashing;
	flashing.GetBlendedPalette(shown);
	const int white = TestCubeIndex(5, 5, 5);
	EXPECT_EQ(shown[white * 4 + 0], 0);
	EXPECT_EQ(shown[white * 4 + 1], 0);
	EXPECT_EQ(shown[white * 4 + 2], 255);
	EXPECT_EQ(GamePalette.BaseColors[white * 4 + 1], 255) << "the game palette stays";
}

TEST(FrameBuffer, MemoryScreenAnswersAsOnePageWithoutWipes)
{
	DFrameBuffer screen(8, 8);
	EXPECT_FALSE(screen.Busy);
	EXPECT_EQ(screen.NumPages(), 1);
	EXPECT_FALSE(screen.Start2DDrawing(false));
	EXPECT_FALSE(screen.WipeBegin(0));
	EXPECT_FALSE(screen.IsFullScreenMode());
	EXPECT_EQ(screen.GetPalette(), GamePalette.BaseColors);
	const uint8_t *pixels = nullptr;
	int pitch = 0, kind = -1;
	screen.GetScreenshotBuffer(pixels, pitch, kind);
	EXPECT_NE(pixels, nullptr);
	EXPECT_EQ(kind, 0);
	// The release must balance the call above, or the screen would stay locked.
	screen.ReleaseScreenshotBuffer();
	EXPECT_FALSE(screen.IsLocked());
}
