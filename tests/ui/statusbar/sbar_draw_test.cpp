// The bar's drawing operations: where each number operation puts which glyph,
// the values that do not fit their places, shadows before glyphs, and the
// pictures drawn in bar coordinates with their tags.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/statusbar/sbar_fixture.h"
#include "video/v_draw.h"

namespace
{
// One drawn glyph: "P<n>" for position n of Pics, or the font's character;
// shadows carry a trailing "s".
struct FGlyphAt
{
	std::string Glyph;
	int X, Y;
	bool operator==(const FGlyphAt &other) const = default;
};

// Lets a failed comparison print glyphs as "P13s@44,32". It stands in the namespace of FGlyphAt,
// where the test library finds it by argument-dependent lookup.
std::ostream &operator<<(std::ostream &out, const FGlyphAt &glyph)
{
	return out << glyph.Glyph << "@" << glyph.X << "," << glyph.Y;
}

class StatusBarDrawing : public StatusBarTest
{
protected:
	// Turns the recorded draws into names and places in the order they were made, so a comparison
	// also pins that shadows come before glyphs. Whatever is not in the picture list is taken for
	// a character of the test font.
	std::vector<FGlyphAt> Drawn() const
	{
		std::vector<FGlyphAt> drawn;
		for (const FRecordedDraw &draw : Screen->Draws)
		{
			const int index = PicIndexOf(draw.Texture);
			std::string name = index >= 0 ? "P" + std::to_string(index)
			                              : std::string(1, char(Font.CharacterOf(draw.Texture)));
			// A fill colour marks a shadow. Its colour must be 0 and its alpha the shared shadow
			// alpha, which is checked here so that the tables need only the trailing "s".
			if (draw.HasTag(DRAW_FillColor))
			{
				EXPECT_EQ(draw.TagValue(DRAW_FillColor, -1), 0) << name;
				EXPECT_EQ(draw.TagValue(DRAW_Alpha), SBAR_ShadowAlpha) << name;
				name += "s";
			}
			drawn.push_back({name, draw.X, draw.Y});
		}
		return drawn;
	}
};
}  // namespace

// An unscaled bar on 640 x 480 sits at (160, 448): bar coordinates move by
// that, HUD coordinates do not.
TEST_F(StatusBarDrawing, NumbersPutEachGlyphInItsPlace)
{
	// The bar works out its place in its constructor, from the screen and from st_scale, so both
	// have to be set before it is made. Here that gives (640 - 320) / 2 = 160 and 480 - 32 = 448.
	UseScreen(640, 480);
	st_scale = false;
	FBaseStatusBar bar(32);
	FillPics(bar);
	ASSERT_EQ(bar.BarLeft, 160);
	ASSERT_EQ(bar.BarTop, 448);

	using FPaint = std::function<void(const FBaseStatusBar &)>;
	// Digits come units first. Tiny 1000 is cut to 999: digit 9 is P32, as tiny 0 is P23, and the
	// units stand at 160 + 10 + 8 = 178, the others 4 further left each. Right-aligned numbers
	// step by the 6 pixels of P13 and end at the given x, so the units of -5 start at 160 + 100 -
	// 6 = 254.
	const struct
	{
		// A minus sign takes one of the places, so -1234 in three places becomes -99. The wide
		// form steps by 9, shows up to 999 even when asked for two places, and replaces -10 by a
		// single picture.
		const char *Name;
		FPaint Paint;
		// A shadow place is 10 wide and each glyph is centred in it: the 6 wide P13 in the place
		// at 40 lands on 42, the 8 wide P14 on 41. The font's places are one pixel narrower than
		// its glyphs, so the "3" in the place at 27 starts at 26.
		std::vector<FGlyphAt> Want;
	} cases[] = {
		{"tiny 1000 shows 999", [](auto &b) { b.PaintTinyNumber(1000, 10, 5); },
		 {{"P32", 178, 453}, {"P32", 174, 453}, {"P32", 170, 453}}},
		{"tiny 7: units only", [](auto &b) { b.PaintTinyNumber(7, 10, 5); }, {{"P30", 178, 453}}},
		{"tiny 0", [](auto &b) { b.PaintTinyNumber(0, 10, 5); }, {{"P23", 178, 453}}},
		{"tiny hud 42", [](auto &b) { b.PaintTinyNumberHud(42, 10, 5, 1); }, {{"P25", 18, 5}, {"P27", 14, 5}}},
		{"right -5 in 3", [](auto &b) { b.PaintRightNumber(-5, 100, 0, 3); }, {{"P18", 254, 448}, {"P12", 248, 448}}},
		{"right 1234 in 3 shows 999", [](auto &b) { b.PaintRightNumber(1234, 100, 0, 3); },
		 {{"P22", 254, 448}, {"P22", 248, 448}, {"P22", 242, 448}}},
		{"right -1234 in 3 shows -99", [](auto &b) { b.PaintRightNumber(-1234, 100, 0, 3); },
		 {{"P22", 254, 448}, {"P22", 248, 448}, {"P12", 242, 448}}},
		{"right lowest int in 3 shows -99", [](auto &b) { b.PaintRightNumber(INT_MIN, 100, 0, 3); },
		 {{"P22", 254, 448}, {"P22", 248, 448}, {"P12", 242, 448}}},
		{"right 0 in 2", [](auto &b) { b.PaintRightNumber(0, 100, 0, 2); }, {{"P13", 254, 448}}},
		{"right 123 in 2 shows 99", [](auto &b) { b.PaintRightNumber(123, 100, 0, 2); },
		 {{"P22", 254, 448}, {"P22", 248, 448}}},
		{"wide -10: the low picture", [](auto &b) { b.PaintWideNumber(-10, 50, 0, 2); }, {{"P0", 211, 449}}},
		{"wide lowest int", [](auto &b) { b.PaintWideNumber(INT_MIN, 50, 0, 2); }, {{"P0", 211, 449}}},
		{"wide -7", [](auto &b) { b.PaintWideNumber(-7, 50, 0, 2); }, {{"P9", 228, 448}, {"P1", 219, 448}}},
		{"wide 45", [](auto &b) { b.PaintWideNumber(45, 50, 0, 2); }, {{"P7", 228, 448}, {"P6", 219, 448}}},
		{"wide 5000 shows 999", [](auto &b) { b.PaintWideNumber(5000, 50, 0, 2); },
		 {{"P11", 228, 448}, {"P11", 219, 448}, {"P11", 210, 448}}},
		// Places 10 wide (position 16); each glyph is centred on its place.
		{"shadow 0", [](auto &b) { b.PaintShadowNumber(0, 20, 30, 3); }, {{"P13s", 44, 32}, {"P13", 42, 30}}},
		{"shadow -31", [](auto &b) { b.PaintShadowNumber(-31, 20, 30, 3); },
		 {{"P14s", 43, 32}, {"P16s", 32, 32}, {"P12s", 23, 32}, {"P14", 41, 30}, {"P16", 30, 30}, {"P12", 21, 30}}},
		{"spaced -12", [](auto &b) { b.PaintShadowNumberSpaced(-12, 10, 0, 1, 7); },
		 {{"P4s", 25, 1}, {"P3s", 18, 1}, {"P1s", 11, 1}, {"P4", 24, 0}, {"P3", 17, 0}, {"P1", 10, 0}}},
		// The font's "0" is 8 wide: places of 7.
		{"font -3", [](auto &b) { b.PaintFontNumber(-3, 20, 0, 2); },
		 {{"3s", 28, 2}, {"-s", 21, 2}, {"3", 26, 0}, {"-", 19, 0}}},
	};
	for (const auto &c : cases)
	{
		// Each case is compared with the complete list of draws, so those of the case before have
		// to go.
		Screen->Draws.clear();
		c.Paint(bar);
		EXPECT_EQ(Drawn(), c.Want) << c.Name;
	}
}

// The draws recorded are one for the tiny number and two each, shadow and glyph, for the other two
// operations. All of them must carry the HUD tag and none the tag that places bar pictures.
TEST_F(StatusBarDrawing, HudNumbersTakeTheHudRules)
{
	FBaseStatusBar bar(0);
	FillPics(bar);
	bar.PaintTinyNumberHud(5, -30, -20, 1);
	bar.PaintShadowNumber(5, -30, -20, 2);
	bar.PaintShadowNumberSpaced(5, -30, -20, 1, 8);
	ASSERT_EQ(Screen->Draws.size(), 5u);
	// The value of the tag differs between the calls: 1 for the tiny number, 0 for the shadowed
	// pair, 1 for the spaced pair.
	const int64_t want[] = {1, 0, 0, 1, 1};
	for (size_t i = 0; i < Screen->Draws.size(); ++i)
	{
		EXPECT_TRUE(Screen->Draws[i].HasTag(DRAW_HudRules)) << i;
		EXPECT_EQ(Screen->Draws[i].TagValue(DRAW_HudRules), want[i]) << i;
		EXPECT_FALSE(Screen->Draws[i].HasTag(DRAW_Virtual320Center)) << i;
	}
	// The two checks belong together: the tag must be present, and what it carries must be null.
	EXPECT_TRUE(Screen->Draws[0].HasTag(DRAW_Translation));
	EXPECT_EQ(Screen->Draws[0].TagPointer(DRAW_Translation), nullptr);
}

// The lowest int has a magnitude too: all ten digits and the minus sign.
TEST_F(StatusBarDrawing, TheLowestIntShowsEveryDigit)
{
	FBaseStatusBar bar(0);
	FillPics(bar);
	bar.PaintShadowNumberSpaced(INT_MIN, 0, 0, 0, 10);
	const std::vector<FGlyphAt> drawn = Drawn();
	// Ten digits and a minus sign are eleven glyphs, and each has a shadow. The shadows fill the
	// first half, so reading starts at 11.
	ASSERT_EQ(drawn.size(), 22u);
	std::string glyphs;
	for (size_t i = 11; i < drawn.size(); ++i)
		glyphs += drawn[i].Glyph == "P1" ? "-" : std::to_string(std::stoi(drawn[i].Glyph.substr(1)) - SBG_SpacedDigits);
	// The glyphs come units first, so -2147483648 reads backwards. The first name is "P10", which
	// is digit 10 - 2 = 8, while "P1" is the minus sign.
	EXPECT_EQ(glyphs, "8463847412-");
}

TEST_F(StatusBarDrawing, PicturesCarryTheBarsPlaceAndTags)
{
	UseScreen(640, 480);
	// The test compares the address of the table and not its contents, to see that the bar hands
	// on the very pointer it was given.
	static const uint8_t remap[256] = {};
	for (const bool scaled : {false, true})
	{
		st_scale = scaled;
		FBaseStatusBar bar(32);
		FillPics(bar);
		Screen->Draws.clear();
		bar.PaintPicSlice(bar.Pics[5], 10, 20);
		bar.PaintPicAlpha(bar.Pics[5], 1, 2, FRACUNIT / 4);
		bar.PaintPicDark(bar.Pics[5], 1, 2, true);
		bar.PaintPicDark(bar.Pics[5], 1, 2, false);
		bar.PaintPicRemapped(bar.Pics[5], 1, 2, remap);
		// Missing pictures draw nothing.
		bar.PaintPic(bar.Pics[40], 1, 2);
		// Five draws follow from five calls with a picture. Position 40 lies beyond the 33 that
		// FillPics fills, and the slice has a null picture, so neither of the last two calls may
		// add one.
		bar.PaintPicSlice(nullptr, 0, 4);
		ASSERT_EQ(Screen->Draws.size(), 5u) << scaled;
		// A scaled bar hands over virtual 320 x 200 coordinates, with its top at 200 - 32 = 168,
		// and leaves the stretching to the canvas through the virtual tag. An unscaled bar adds
		// its real place on the screen itself.
		const int left = scaled ? 0 : 160, top = scaled ? 168 : 448;
		const FRecordedDraw &slice = Screen->Draws[0];
		EXPECT_EQ(slice.X, left);
		EXPECT_EQ(slice.Y, top);
		// A slice is drawn at the bar's own origin and cut by a window in picture columns: from
		// 10, 20 wide, gives 10 to 30. The offset therefore shows in the window and not in X.
		EXPECT_EQ(slice.TagValue(DRAW_WindowLeft), 10);
		EXPECT_EQ(slice.TagValue(DRAW_WindowRight), 30);
		for (const FRecordedDraw &draw : Screen->Draws)
			EXPECT_EQ(draw.TagValue(DRAW_Virtual320Center, -1), scaled ? 1 : 0);
		EXPECT_EQ(Screen->Draws[1].X, left + 1);
		EXPECT_EQ(Screen->Draws[1].Y, top + 2);
		EXPECT_EQ(Screen->Draws[1].TagValue(DRAW_Alpha), FRACUNIT / 4);
		EXPECT_EQ(Screen->Draws[2].TagValue(DRAW_Colour), int64_t(0xAA000000u));
		// The default of -1 keeps a missing tag from passing as the colour 0 that the undarkened
		// call must send.
		EXPECT_EQ(Screen->Draws[3].TagValue(DRAW_Colour, -1), 0);
		EXPECT_EQ(Screen->Draws[4].TagPointer(DRAW_Translation), remap);
	}
}
