// Screen shapes: aspect classes, the clean scaling factors, and the
// conversion of paletted frames to displays of other depths.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "video/v_modes.h"
#include "video/v_pixelformat.h"
#include "video/v_video.h"

TEST(ScreenShape, AspectClassesAndCleanFactors)
{
	struct FCase
	{
		int Width, Height;
		int Aspect;
		int Clean;
	};
	const FCase cases[] = {
		{320, 200, 0, 1},   // 1.6, yet the classic size counts as 4:3
		{640, 400, 0, 2},
		{320, 240, 0, 1},
		{640, 480, 0, 2},
		{1280, 720, 1, 3},  // 4:3 area 960 wide
		{854, 480, 1, 2},
		{960, 600, 2, 2},   // 4:3 area 800 wide
		{1440, 900, 2, 3},
		{1280, 1024, 4, 4},
		{1000, 800, 4, 3},
		{1300, 1000, 0, 4},  // 1.3 is past 5:4 and short of 16:10
		{319, 199, 2, 1},   // never below 1
		{0, 0, 0, 1},
	};
	for (const FCase &c : cases)
	{
		EXPECT_EQ(V_AspectClass(c.Width, c.Height), c.Aspect) << c.Width << "x" << c.Height;
		V_CalcCleanFactors(c.Width, c.Height);
		EXPECT_EQ(CleanXfac, c.Clean) << c.Width << "x" << c.Height;
		EXPECT_EQ(CleanYfac, c.Clean) << c.Width << "x" << c.Height;
	}
	EXPECT_EQ(V_AspectColumns(0), 48);
	EXPECT_EQ(V_AspectColumns(1), 36);
	EXPECT_EQ(V_AspectColumns(2), 40);
	EXPECT_EQ(V_AspectColumns(-1), 48);
	EXPECT_EQ(V_AspectColumns(99), 48);
	V_CalcCleanFactors(320, 200);
}

TEST(PixelConversion, PacksChannelsByTheDisplaysMasks)
{
	uint8_t palette[256 * 4] = {};
	const uint8_t red[4] = {0, 0, 255, 0};
	const uint8_t mixed[4] = {0x10, 0x84, 0xF8, 0};  // blue, green, red
	memcpy(palette + 4 * 1, red, 4);
	memcpy(palette + 4 * 2, mixed, 4);
	const uint8_t source[2 * 3] = {1, 2, 0, 2, 1, 0};  // two rows of three

	FPixelConverter rgb565;
	V_InitPixelConversion(&rgb565, 16, 0xF800, 0x07E0, 0x001F);
	rgb565.SetPalette(palette);
	uint16_t out16[2 * 2];
	rgb565.ConvertRows(source, 3, out16, 2 * sizeof(uint16_t), 2, 2, 65536, 65536, 0, 0);
	EXPECT_EQ(out16[0], 0xF800);
	EXPECT_EQ(out16[1], 0xF800 | (0x84 >> 2) << 5 | 0x10 >> 3);
	EXPECT_EQ(out16[2], out16[1]);
	EXPECT_EQ(out16[3], 0xF800);

	FPixelConverter bgr32;
	V_InitPixelConversion(&bgr32, 32, 0x000000FF, 0x0000FF00, 0x00FF0000);
	bgr32.SetPalette(palette);
	uint32_t out32[2] = {7, 7};
	// The second row from its second column, at double step.
	bgr32.ConvertRows(source, 3, out32, sizeof(out32), 1, 1, 2 * 65536, 65536, 1, 1);
	EXPECT_EQ(out32[0], 0x000000FFu);
	EXPECT_EQ(out32[1], 7u);

	FPixelConverter paletted;
	V_InitPixelConversion(&paletted, 8, 0, 0, 0);
	paletted.SetPalette(palette);
	uint8_t untouched[4] = {9, 9, 9, 9};
	paletted.ConvertRows(source, 3, untouched, 4, 2, 1, 65536, 65536, 0, 0);
	EXPECT_EQ(untouched[0], 9) << "an 8-bit display needs no conversion";
}
