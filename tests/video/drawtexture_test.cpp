// Drawing pictures under tag lists on a 64 x 40 canvas: where the picture
// lands and which pixels it leaves, for placement, scaling, clipping,
// mirroring, translation, fill colour, masking and blending.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scopedstate.h"
#include "tests/video/drawing_support.h"
#include "tests/video/video_support.h"
#include "video/v_draw.h"
#include "video/v_drawparms.h"

namespace
{
// Draws small pictures through tag lists and checks the rectangle of changed pixels together with
// single samples. A case names its tags, the shared helper closes the list and draws on a fresh
// canvas, and the result is compared with coordinates worked out by hand. Changes are found by
// comparing with this background index, so a picture pixel of the same index would go unnoticed.
// Canvas size, clean factors and HUD scale all affect where a picture lands.
constexpr int Background = TestCubeIndex(0, 0, 1);
// Marks a transparent pixel in the picture rows below.
constexpr int T = -1;

// Pixels 20 + 10 * row + column; the second pixel of the middle row is
// transparent.
FTestTexture MakePicture()
{
	return FTestTexture({{20, 21, 22, 23}, {30, T, 32, 33}, {40, 41, 42, 43}});
}

struct FSample
{
	int X, Y, Value;
};

// A Rect of all zeros means that nothing may be drawn. Samples are canvas positions, not picture
// positions.
struct FPlacementCase
{
	const char *Why;
	int X, Y;
	std::vector<FDrawTagItem> Tags;
	FRect Rect;
	std::vector<FSample> Samples;
};

// For tags that carry a number; the translation tag takes its table through the pointer field and
// is written out in full.
FDrawTagItem Tag(uint32_t tag, int64_t value)
{
	return FDrawTagItem{tag, value, nullptr};
}

class FDrawTextureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		LoadTestPalette();
		// CleanFactorsScale changes both factors without putting them back itself; it relies on
		// State, which lives as long as the fixture.
		State.Keep(CleanXfac).Keep(CleanYfac);
	}

	// The list is taken by value so that the end tag can be added without changing the case.
	// Without that tag the reader would have nothing to stop at.
	static void Draw(FPixelCanvas &canvas, FTexture &picture, int x, int y, std::vector<FDrawTagItem> tags)
	{
		tags.push_back(FDrawTagItem{DRAW_End, 0, nullptr});
		V_DrawTaggedList(&canvas.Canvas, &picture, x, y, tags.data());
	}

	FScopedState State;
};

TEST_F(FDrawTextureTest, TagsPlaceScaleAndClipThePicture)
{
	// Each index moves up by 100, so picture pixel 20 shows as 120.
	static uint8_t plus100[256];
	for (int i = 0; i < 256; ++i)
		plus100[i] = uint8_t(i + 100);
	// The picture is 4 x 3. Drawn at -2, -1, its third column and second row reach the corner,
	// hence 32. Stretched to 8 x 6, each pixel covers 2 x 2, so the hole fills (2, 2) to (3, 3).
	// The 32 x 20 virtual screen doubles 5, 2 to 10, 4; in the 4:3 area, 53 of the 64 columns, it
	// starts at column 5. HUD rules turn -10, -5 into 64 - 10 = 54 and 40 - 5 = 35.
	const std::vector<FPlacementCase> cases = {
		{"plain", 10, 5, {}, {10, 5, 14, 8}, {{10, 5, 20}, {11, 6, Background}, {13, 7, 43}}},
		{"offsets move the picture back", 10, 5, {Tag(DRAW_LeftOffset, 2), Tag(DRAW_TopOffset, 1)},
			{8, 4, 12, 7}, {{8, 4, 20}}},
		{"centre offset", 10, 5, {Tag(DRAW_CenterOffset, 1)}, {8, 3, 12, 6}, {{8, 3, 20}}},
		{"bottom centre offset", 10, 5, {Tag(DRAW_BottomCenterOffset, 1)}, {8, 2, 12, 5}, {{11, 4, 43}}},
		{"destination size", 0, 0, {Tag(DRAW_Width, 8), Tag(DRAW_Height, 6)}, {0, 0, 8, 6},
			{{1, 1, 20}, {2, 2, Background}, {3, 3, Background}, {4, 2, 32}, {7, 5, 43}}},
		{"clipped by the canvas's far edges", 62, 38, {}, {62, 38, 64, 40}, {{62, 39, 30}, {63, 39, Background}}},
		{"clipped by the near edges", -2, -1, {}, {0, 0, 2, 2}, {{0, 0, 32}, {1, 1, 43}}},
		{"clip tags", 10, 5, {Tag(DRAW_ClipLeft, 11), Tag(DRAW_ClipRight, 13), Tag(DRAW_ClipTop, 6)},
			{11, 6, 13, 8}, {{12, 6, 32}, {11, 7, 41}}},
		{"mirrored", 10, 5, {Tag(DRAW_FlipX, 1)}, {10, 5, 14, 8}, {{10, 5, 23}, {13, 5, 20}, {12, 6, Background}}},
		{"window of columns", 10, 5, {Tag(DRAW_WindowLeft, 1), Tag(DRAW_WindowRight, 3)}, {11, 5, 13, 8},
			{{11, 5, 21}}},
		{"translation", 10, 5, {FDrawTagItem{DRAW_Translation, 0, plus100}}, {10, 5, 14, 8},
			{{10, 5, 120}, {11, 6, Background}}},
		{"fill colour", 10, 5, {Tag(DRAW_FillColor, 7)}, {10, 5, 14, 8}, {{10, 5, 7}, {13, 7, 7}, {11, 6, Background}}},
		{"unmasked: transparent pixels become 0", 10, 5, {Tag(DRAW_Masked, 0)}, {10, 5, 14, 8}, {{11, 6, 0}}},
		{"virtual screen over the whole canvas", 5, 2,
			{Tag(DRAW_VirtualWidth, 32), Tag(DRAW_VirtualHeight, 20), Tag(DRAW_NoWidescreenFix, 1)}, {10, 4, 18, 10},
			{{10, 4, 20}, {17, 9, 43}}},
		{"virtual screen in the 4:3 area of a 16:10 canvas", 0, 0,
			{Tag(DRAW_VirtualWidth, 32), Tag(DRAW_VirtualHeight, 20)}, {5, 0, 12, 6}, {{5, 0, 20}}},
		{"HUD rules: negative coordinates from the far edges", -10, -5, {Tag(DRAW_HudRules, 0)},
			{54, 35, 58, 38}, {{54, 35, 20}}},
		{"HUD rules 1: x from the centre", -2, 5, {Tag(DRAW_HudRules, 1)}, {30, 5, 34, 8}, {{30, 5, 20}}},
		{"an unknown tag is skipped", 10, 5, {Tag(0x12345, 7)}, {10, 5, 14, 8}, {{10, 5, 20}}},
		{"overlay colour fades to black", 10, 5, {Tag(DRAW_Colour, 0xFF000000)}, {10, 5, 14, 8},
			{{10, 5, TestCubeIndex(0, 0, 0)}}},
		{"style operation 0 draws nothing", 10, 5, {Tag(DRAW_Style, 0x02030200)}, {0, 0, 0, 0}, {}},
		{"zero width draws nothing", 10, 5, {Tag(DRAW_Width, 0)}, {0, 0, 0, 0}, {}},
	};
	for (const FPlacementCase &c : cases)
	{
		// A new canvas for each case keeps one case's pixels out of the next one's rectangle.
		FPixelCanvas canvas(64, 40, Background);
		FTestTexture picture = MakePicture();
		Draw(canvas, picture, c.X, c.Y, c.Tags);
		EXPECT_EQ(canvas.Changed(), c.Rect) << c.Why;
		for (const FSample &sample : c.Samples)
			EXPECT_EQ(canvas.At(sample.X, sample.Y), sample.Value) << c.Why << " at " << sample.X << ", " << sample.Y;
	}
}

TEST_F(FDrawTextureTest, CleanFactorsScale)
{
	CleanXfac = 2;
	CleanYfac = 2;
	struct FCase
	{
		const char *Why;
		int X, Y;
		uint32_t Tag;
		FRect Rect;
	};
	// Clean coordinates are measured from the middle of a 320 x 200 screen, so 160, 100 lands on
	// the canvas centre 32, 20. Size only leaves 10, 5 alone and doubles 4 x 3 to 8 x 6.
	const FCase cases[] = {
		{"clean: position and size around the centre", 160, 100, DRAW_Clean, {32, 20, 40, 26}},
		{"clean size: size only", 10, 5, DRAW_CleanSize, {10, 5, 18, 11}},
	};
	for (const FCase &c : cases)
	{
		FPixelCanvas canvas(64, 40, Background);
		FTestTexture picture = MakePicture();
		Draw(canvas, picture, c.X, c.Y, {Tag(c.Tag, 1)});
		EXPECT_EQ(canvas.Changed(), c.Rect) << c.Why;
	}

	// With hud_scale the position and size are scaled before the far-edge
	// rule: x -10 becomes 20 pixels from the right edge.
	hud_scale = true;
	// The scaled x of -20 gives 64 - 20 = 44 and y becomes 4; the doubled size ends the picture at
	// 52 and 10.
	FPixelCanvas canvas(64, 40, Background);
	FTestTexture picture = MakePicture();
	Draw(canvas, picture, -10, 2, {Tag(DRAW_HudRules, 0)});
	// State keeps only the clean factors, so this switch has to be turned off by hand or later
	// draws would be scaled too.
	hud_scale = false;
	EXPECT_EQ(canvas.Changed(), (FRect{44, 4, 52, 10}));
}

// A full-screen picture (a virtual screen of its own size, as title pages
// and finale stages are drawn) keeps its aspect in the centred 4:3 area of
// any screen, and the bars around that area are filled.
TEST_F(FDrawTextureTest, FullScreenPicturesKeepTheirAspectCentred)
{
	const int left = TestCubeIndex(5, 0, 0), right = TestCubeIndex(0, 5, 0), top = TestCubeIndex(0, 0, 5);
	const int bottom = TestCubeIndex(5, 5, 0), middle = TestCubeIndex(3, 3, 3), sentinel = TestCubeIndex(1, 2, 3);
	// Each edge has its own colour, so a lost row or column shows. The side colours win in the
	// corners, which is why the checks sample the middle of each edge.
	FTestTexture page(320, 200, [=](int x, int y) {
		return x == 0 ? left : x == 319 ? right : y == 0 ? top : y == 199 ? bottom : middle;
	});
	const int black = GamePalette.BlackIndex;
	struct FCase
	{
		int Width, Height;
		int AreaLeft, AreaTop, AreaRight, AreaBottom;  // exclusive right and bottom
	} const cases[] = {
		{640, 360, 80, 0, 560, 360},   // 16:9: the title loses nothing, 80-pixel bars
		{320, 240, 0, 0, 320, 240},    // 4:3: the whole screen
		{800, 500, 67, 0, 733, 500},   // 16:10
		{320, 256, 0, 8, 320, 248},    // 5:4: bars above and below
	};
	for (const FCase &c : cases)
	{
		DSimpleCanvas canvas(c.Width, c.Height);
		canvas.Lock();
		// The sentinel is neither a page colour nor black, so a pixel missed by both the picture
		// and the bars can be counted.
		canvas.ClearRect(0, 0, c.Width, c.Height, sentinel, 0);
		V_DrawTagged(&canvas, &page, 0, 0, DRAW_VirtualWidth, 320u, DRAW_VirtualHeight, 200u, DRAW_Masked, 0u, DRAW_End);
		// The bars come after the picture, so a bar one pixel too wide would cover an edge colour
		// and fail the checks below.
		canvas.FillAspectBars(nullptr);
		auto at = [&canvas](int x, int y) { return int(canvas.Buffer[ptrdiff_t(y) * canvas.Pitch + x]); };
		const int midX = (c.AreaLeft + c.AreaRight) / 2, midY = (c.AreaTop + c.AreaBottom) / 2;
		const std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
		EXPECT_EQ(at(c.AreaLeft, midY), left) << size;
		EXPECT_EQ(at(c.AreaRight - 1, midY), right) << size;
		EXPECT_EQ(at(midX, c.AreaTop), top) << size;
		EXPECT_EQ(at(midX, c.AreaBottom - 1), bottom) << size;
		EXPECT_EQ(at(midX, midY), middle) << size;
		// Every pixel is the picture's or the border's: none keeps the sentinel.
		int border = 0, kept = 0;
		for (int y = 0; y < c.Height; ++y)
			for (int x = 0; x < c.Width; ++x)
			{
				// Only black pixels outside the area count as border. At 640 x 360 there have to
				// be 640 * 360 - 480 * 360 = 57600 of them.
				const bool inside = x >= c.AreaLeft && x < c.AreaRight && y >= c.AreaTop && y < c.AreaBottom;
				kept += at(x, y) == sentinel;
				border += !inside && at(x, y) == black;
			}
		EXPECT_EQ(kept, 0) << size;
		EXPECT_EQ(border, c.Width * c.Height - (c.AreaRight - c.AreaLeft) * (c.AreaBottom - c.AreaTop)) << size;
		canvas.Unlock();
	}
}

TEST_F(FDrawTextureTest, AlphaAndAlphaChannelBlend)
{
	const int red1 = TestCubeIndex(1, 0, 0);
	const int red3 = TestCubeIndex(3, 0, 0);
	const int red5 = TestCubeIndex(5, 0, 0);

	FPixelCanvas canvas(64, 40, red1);
	FTestTexture solid({{red5, red5}, {red5, T}});
	// Red goes from 51 to (51 + 255) / 2 = 153, which is level 3.
	Draw(canvas, solid, 4, 4, {Tag(DRAW_Alpha, FRACUNIT / 2)});
	EXPECT_EQ(canvas.At(4, 4), red3) << "half alpha: halfway from level 1 to level 5";
	EXPECT_EQ(canvas.At(5, 5), red1) << "transparent pixels stay untouched";

	// Here the pixel values are alphas for the fill colour rather than palette indexes: 255 paints
	// it fully, 0 leaves the background and 127 gives about half.
	FTestTexture alphas({{255, 0, 127}});
	Draw(canvas, alphas, 10, 10, {Tag(DRAW_AlphaChannel, 1), Tag(DRAW_FillColor, red5)});
	EXPECT_EQ(canvas.At(10, 10), red5);
	EXPECT_EQ(canvas.At(11, 10), red1);
	EXPECT_EQ(canvas.At(12, 10), red3);
}

TEST_F(FDrawTextureTest, NothingForNullTextureOrCanvas)
{
	FPixelCanvas canvas(8, 8, Background);
	FDrawTagItem end{DRAW_End, 0, nullptr};
	// The list holds nothing but its end tag, so the missing texture, and then the missing canvas,
	// is the only thing out of the ordinary. Both calls have to return without drawing.
	V_DrawTaggedList(&canvas.Canvas, nullptr, 0, 0, &end);
	FTestTexture picture = MakePicture();
	V_DrawTaggedList(nullptr, &picture, 0, 0, &end);
	EXPECT_EQ(canvas.Changed(), (FRect{0, 0, 0, 0}));
}
}  // namespace
