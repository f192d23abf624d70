// Canvas operations on small canvases: every one clips to the canvas, the
// lock publishes the pixels, and rectangles scale from the virtual screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/c_cvars.h"
#include "tests/support/testtexture.h"
#include "tests/video/video_support.h"
#include "video/v_modes.h"
#include "video/v_palette.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
// Draws on small pixel grids and compares what is left in memory with the expected picture. The
// clipping, block, dimming and fill tests share one locked 8 x 5 canvas, which can be turned into
// text so that a failure shows the picture; the rest make a canvas of the size they need. Buffer
// points at pixels only between lock and unlock, so reads through it stay inside such a pair.
// Tests that match or blend colours also need the test palette loaded first.
constexpr int W = 8;
constexpr int H = 5;

// A locked canvas whose rows read as text: '.' for 0, digits and letters for
// the indexes the tests draw with.
class FCanvasTest : public ::testing::Test
{
protected:
	DSimpleCanvas Canvas{W, H};

	// The tests write to Buffer straight away, and it is null until the lock, so the lock is held
	// from here until TearDown.
	void SetUp() override
	{
		LoadTestPalette();
		Canvas.Lock();
	}
	void TearDown() override { Canvas.Unlock(); }

	// Index 0 prints as '.', so drawing with 0 looks the same as not drawing. Index 10 prints as
	// 'a' and 35 as 'z'; higher ones leave the letters. Each row ends in a line break, the last
	// one too.
	std::string Rows() const
	{
		std::string out;
		for (int y = 0; y < H; ++y)
		{
			for (int x = 0; x < W; ++x)
			{
				const uint8_t p = Canvas.Buffer[y * Canvas.Pitch + x];
				out += p == 0 ? '.' : p < 10 ? char('0' + p) : char('a' + p - 10);
			}
			out += '\n';
		}
		return out;
	}
};

}  // namespace

TEST_F(FCanvasTest, ClearRectClipsToEveryEdge)
{
	struct FCase
	{
		int Left, Top, Right, Bottom;
		const char *Expected;
	};
	// Right and bottom are exclusive: -3, -2, 2, 1 leaves columns 0 and 1 of row 0. The
	// billion-wide case has a width of 2000000000, which still fits an int.
	const FCase cases[] = {
		{-3, -2, 2, 1, "11......\n........\n........\n........\n........\n"},
		{6, 3, 100, 100, "........\n........\n........\n......11\n......11\n"},
		{-1000000000, 2, 1000000000, 3, "........\n........\n11111111\n........\n........\n"},
		{3, 1, 3, 4, "........\n........\n........\n........\n........\n"},  // empty
		{5, 4, 2, 1, "........\n........\n........\n........\n........\n"},  // inverted
		{8, 0, 12, 5, "........\n........\n........\n........\n........\n"},  // beyond the right
	};
	for (const FCase &c : cases)
	{
		// Clearing W * H bytes in one go relies on Pitch being equal to W at this size.
		memset(Canvas.Buffer, 0, W * H);
		Canvas.ClearRect(c.Left, c.Top, c.Right, c.Bottom, 1, 0);
		EXPECT_EQ(Rows(), c.Expected) << c.Left << "," << c.Top << "," << c.Right << "," << c.Bottom;
	}
}

TEST_F(FCanvasTest, ColourWithoutIndexIsMatched)
{
	// An index of -1 asks for the palette entry nearest to the RGB value, so pure red has to come
	// out as the cube's red corner.
	Canvas.ClearRect(0, 0, 1, 1, -1, 0xFF0000);
	Canvas.DrawPixel(1, 0, -1, 0x0000FF);
	EXPECT_EQ(Canvas.Buffer[0], TestCubeIndex(5, 0, 0));
	EXPECT_EQ(Canvas.Buffer[1], TestCubeIndex(0, 0, 5));
}

TEST_F(FCanvasTest, LinesAndPixelsClip)
{
	// Later lines overwrite earlier ones: the diagonal replaces the 2 at (1, 1) with a 3, which
	// gives the row 23222222.
	Canvas.DrawLine(-1000000, 1, 1000000, 1, 2, 0);  // a long row through
	Canvas.DrawLine(-4, -4, 12, 12, 3, 0);            // a diagonal entering at a corner
	Canvas.DrawLine(20, -3, 40, 9, 5, 0);             // wholly outside
	Canvas.DrawPixel(-1, 0, 9, 0);
	// With a pitch of 8, an unclipped x of 8 would land on the first pixel of the next row, so a
	// stray 9 would show in the text.
	Canvas.DrawPixel(W, 0, 9, 0);
	Canvas.DrawPixel(0, H, 9, 0);
	Canvas.DrawPixel(7, 4, 6, 0);
	EXPECT_EQ(Rows(), "3.......\n23222222\n..3.....\n...3....\n....3..6\n");
}

TEST_F(FCanvasTest, BlocksCopyOnlyTheOverlap)
{
	// A 3 x 2 block put over the top-left corner, partly off the canvas.
	const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
	// Only the block's second row and its last two columns reach the canvas, so 5 and 6 land at
	// the corner. The next call leaves just the block's first pixel, 1, at (7, 4).
	Canvas.PutBlock(-1, -1, 3, 2, block);
	Canvas.PutBlock(7, 4, 3, 2, block);
	EXPECT_EQ(Rows(), "56......\n........\n........\n........\n.......1\n");

	uint8_t out[6];
	memset(out, 9, sizeof(out));
	// Reading back from the same position fills only the two overlapping bytes; the 9s show that
	// the rest of the caller's buffer is left as it was.
	Canvas.GetBlock(-1, -1, 3, 2, out);
	const uint8_t expected[6] = {9, 9, 9, 9, 5, 6};
	EXPECT_EQ(memcmp(out, expected, 6), 0);
}

TEST_F(FCanvasTest, DimmingBlendsTowardTheColour)
{
	const uint8_t white = uint8_t(TestCubeIndex(5, 5, 5));
	memset(Canvas.Buffer, white, W * H);
	// The last two arguments are a width and a height: 4 x 4 from (-2, -2) ends before (2, 2),
	// which therefore stays white.
	Canvas.DimRect(0x000000, 1.0f, -2, -2, 4, 4);
	Canvas.DimRect(0x000000, 0.5f, 7, 0, 9, 1);
	Canvas.DimRect(0x000000, 0.0f, 0, 4, 8, 1);
	EXPECT_EQ(Canvas.Buffer[0], TestCubeIndex(0, 0, 0));
	EXPECT_EQ(Canvas.Buffer[1 * W + 1], TestCubeIndex(0, 0, 0));
	EXPECT_EQ(Canvas.Buffer[2 * W + 2], white);
	// Palette entries take four bytes. The cube's levels are 51 apart, so 102 and 153 both miss
	// the tolerance and the match has to be a finer grey.
	const uint8_t *half = GamePalette.BaseColors + 4 * Canvas.Buffer[7];
	EXPECT_NEAR(half[0], 128, 8);  // about half of white
	EXPECT_EQ(Canvas.Buffer[6], white);
	EXPECT_EQ(Canvas.Buffer[4 * W], white);
}

TEST_F(FCanvasTest, TextureFillTilesFromTheOriginAndKeepsHoles)
{
	// Indexes 1 2 / 3 4, with a hole where the 2 would be.
	FTestTexture texture({{1, FTestTexture::Transparent}, {3, 4}});
	// Here 5 and 3 are the exclusive right and bottom, and 1, 0 is the tiling origin. At x = 0 the
	// texture column is -1, which has to wrap to 1: the hole in row 0 and the 4 in row 1.
	Canvas.FillWithTexture(-1, 0, 5, 3, &texture, 1, 0);
	EXPECT_EQ(Rows(), ".1.1....\n43434...\n.1.1....\n........\n........\n");
	Canvas.FillWithTexture(0, 0, 8, 5, nullptr);
}

TEST(Canvas, LockPublishesOwnPixelsAndCounts)
{
	DSimpleCanvas canvas(4, 3);
	EXPECT_TRUE(canvas.HasBuffer());
	EXPECT_EQ(canvas.Buffer, nullptr);
	// This takes the first lock; the Lock below makes the count 2, so a single Unlock keeps the
	// pixels published.
	EXPECT_FALSE(canvas.LockBuffered(false)) << "contents are never lost";
	ASSERT_NE(canvas.Buffer, nullptr);
	canvas.Lock();
	canvas.Unlock();
	EXPECT_TRUE(canvas.IsLocked());
	EXPECT_NE(canvas.Buffer, nullptr);
	canvas.Unlock();
	EXPECT_FALSE(canvas.IsLocked());
	EXPECT_EQ(canvas.Buffer, nullptr);
	canvas.Unlock();  // an extra unlock, as error recovery makes
	EXPECT_EQ(canvas.LockCount, 0);

	// Drawing into an unlocked canvas does nothing.
	canvas.ClearRect(0, 0, 4, 3, 1, 0);
	canvas.DrawPixel(0, 0, 1, 0);

	const uint8_t *pixels = nullptr;
	int pitch = -1, kind = -1;
	canvas.GetScreenshotBuffer(pixels, pitch, kind);
	EXPECT_NE(pixels, nullptr);
	EXPECT_EQ(pitch, 4);
	EXPECT_EQ(kind, 0);
	// A 0 here proves that the two draws with index 1 made while unlocked left no mark.
	EXPECT_EQ(pixels[0], 0);
	canvas.ReleaseScreenshotBuffer();
	EXPECT_FALSE(canvas.IsLocked());
}

TEST(Canvas, WithoutPixelsNothingIsDrawnOrHandedOut)
{
	for (const auto &[width, height] : {std::pair{0, 5}, std::pair{5, -1}})
	{
		DSimpleCanvas canvas(width, height);
		EXPECT_FALSE(canvas.HasBuffer());
		canvas.Lock();
		canvas.ClearRect(0, 0, 5, 5, 1, 0);
		canvas.DrawLine(0, 0, 4, 4, 1, 0);
		canvas.DimScreen();
		canvas.Unlock();
		const uint8_t unset = 0;
		// Starting from a non-null pointer shows that the call itself sets it to null.
		const uint8_t *pixels = &unset;
		int pitch = 0, kind = 0;
		canvas.GetScreenshotBuffer(pixels, pitch, kind);
		EXPECT_EQ(pixels, nullptr);
		EXPECT_FALSE(canvas.IsLocked());
	}
}

TEST(Canvas, AspectBarsCoverOnlyTheOutside)
{
	LoadTestPalette();
	struct FCase
	{
		int Width, Height;
		int InsideX, InsideY;  // a pixel of the 4:3 area
		int OutsideX, OutsideY;  // a pixel of a bar, or -1 for none
	};
	// The inside and outside samples are neighbours across the edge of a bar, so an error of one
	// pixel fails. At 640 x 360 the area is 360 * 4 / 3 = 480 wide, leaving (640 - 480) / 2 = 80.
	// 320 x 200 and 640 x 400 count as filling the screen, although 800 x 500 has the same ratio
	// and gets bars.
	const FCase cases[] = {
		{320, 240, 0, 0, -1, -1},
		{640, 360, 80, 180, 79, 180},    // 16:9: 4:3 area of 36/48, bars of 80
		{320, 200, 0, 0, -1, -1},
		{640, 400, 0, 0, -1, -1},
		{800, 500, 67, 250, 66, 250},    // 16:10: 40/48, bars of 67
		{320, 256, 160, 8, 160, 7},      // 5:4: bars above and below
	};
	for (const FCase &c : cases)
	{
		DSimpleCanvas canvas(c.Width, c.Height);
		canvas.Lock();
		canvas.ClearRect(0, 0, c.Width, c.Height, 7, 0);
		canvas.FillAspectBars();
		EXPECT_EQ(canvas.Buffer[c.InsideY * canvas.Pitch + c.InsideX], 7) << c.Width << "x" << c.Height;
		if (c.OutsideX >= 0)
		{
			EXPECT_EQ(canvas.Buffer[c.OutsideY * canvas.Pitch + c.OutsideX], GamePalette.BlackIndex)
				<< c.Width << "x" << c.Height;
		}
		canvas.Unlock();
	}
}

TEST(Canvas, VirtualRectanglesScaleToTheScreen)
{
	struct FCase
	{
		int Width, Height;
		bool Bottom, Aspect;
		int X, Y, W, H;
	};
	// With Aspect, 640 x 360 gives x = 80 + 10 * 480 / 320 = 95. At 320 x 256, y is 5 * 240 / 200
	// = 6 plus the upper bar of 8, or plus both bars, 16, when Bottom is set.
	const FCase cases[] = {
		{640, 400, false, false, 20, 10, 200, 100},
		{640, 480, false, false, 20, 12, 200, 120},
		{640, 360, false, true, 95, 9, 150, 90},      // the 4:3 area is 480 wide at 80
		{640, 360, false, false, 20, 9, 200, 90},
		{320, 256, false, true, 10, 14, 100, 60},     // 4:3 area 240 high, centred
		{320, 256, true, true, 10, 22, 100, 60},      // at the bottom
	};
	for (const FCase &c : cases)
	{
		DCanvas canvas(c.Width, c.Height);
		// The rectangle is scaled in place, so it has to be set afresh for each case.
		int x = 10, y = 5, w = 100, h = 50;
		canvas.ScaleVirtualRect(x, y, w, h, 320, 200, c.Bottom, c.Aspect);
		EXPECT_EQ(x, c.X) << c.Width << "x" << c.Height;
		EXPECT_EQ(y, c.Y) << c.Width << "x" << c.Height;
		EXPECT_EQ(w, c.W) << c.Width << "x" << c.Height;
		EXPECT_EQ(h, c.H) << c.Width << "x" << c.Height;
	}
}

TEST(Canvas, DimScreenUsesTheDimColourOrTheGivenOne)
{
	LoadTestPalette();
	DSimpleCanvas canvas(2, 1);
	canvas.Lock();
	memset(canvas.Buffer, TestCubeIndex(5, 5, 5), 2);
	C_SetCVarByName("dimamount", "1");
	C_SetCVarByName("dimcolor", "00 00 ff");
	canvas.DimScreen();
	EXPECT_EQ(canvas.Buffer[0], TestCubeIndex(0, 0, 5));
	canvas.DimScreen(0xFF0000);
	EXPECT_EQ(canvas.Buffer[1], TestCubeIndex(5, 0, 0));
	// The console variables outlive this test; left at full blue they would change how later tests
	// dim.
	C_SetCVarByName("dimamount", "0.5");
	C_SetCVarByName("dimcolor", "00 00 00");
	canvas.Unlock();
}
