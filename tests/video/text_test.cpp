// Text colours and their escapes, measuring and breaking text, the standard
// fonts made from minimal data and from font definitions, and a small drawn
// text checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/d_gameprofile.h"
#include "tests/core/archive_support.h"
#include "tests/support/picturewriter.h"
#include "tests/support/recordingcanvas.h"
#include "tests/video/drawing_support.h"
#include "tests/video/video_support.h"
#include "video/v_font.h"
#include "video/v_fontparts.h"
#include "video/v_text.h"
#include "video/v_texture.h"

namespace
{
// Each text starts just after the escape byte, since the parser is handed only the selector. The 4
// and 5 passed in stand for the dash colour and the default colour, so the "-" and "z" rows can
// tell which of the two came back.
TEST(TextColor, EscapeSelectors)
{
	struct FCase
	{
		const char *Text;
		int Expected;
		size_t Consumed;
	};
	const FCase cases[] = {
		{"a", CR_Brick, 1},
		{"Kx", CR_Yellow, 1},
		{"u", CR_DarkGray, 1},
		{"z", 5, 1},               // past the last colour: the default passed in
		{"-", 4, 1},               // the dash colour passed in
		{"[Green]x", CR_Green, 7},
		{"[LightBlue]", CR_LightBlue, 11},
		{"[light blue]", CR_LightBlue, 12},
		{"[nothing]", CR_Untranslated, 9},
		{"[Red", CR_Red, 4},       // unclosed: ends at the end of the text
		{"!", -1, 1},              // no colour: no change
		{"", -1, 0},               // the end of the text is never passed
	};
	for (const FCase &c : cases)
	{
		const char *cursor = c.Text;
		EXPECT_EQ(V_ParseColorEscape(cursor, 4, 5), c.Expected) << c.Text;
		// The parser moves the cursor itself, and both brackets count: "[Green]x" uses 7
		// characters and leaves the cursor on x.
		EXPECT_EQ(size_t(cursor - c.Text), c.Consumed) << c.Text;
	}
	// Case and spaces do not matter in a colour name, and an unknown name gives CR_Untranslated.
	EXPECT_EQ(V_TextColorByName("DARK GRAY"), CR_DarkGray);
	EXPECT_EQ(V_TextColorByName("darkred"), CR_DarkRed);
	EXPECT_EQ(V_TextColorByName("mauve"), CR_Untranslated);
}

TEST(TextLayout, WidthSkipsEscapesAndTakesTheWidestLine)
{
	FTestFont font;
	// At 8 pixels a character the lines are 16, 32 and 8 wide, and the widest one is the result.
	EXPECT_EQ(V_TextWidth(&font, "ab\nabcd\nc"), 32);
	// The literal is split because c is a hex digit and would otherwise join the \x1c. That c is
	// the second escape's selector, so only "ab" has width.
	EXPECT_EQ(V_TextWidth(&font, "\x1c[Red]ab\x1c" "c"), 16);
	EXPECT_EQ(V_TextWidth(&font, ""), 0);
	EXPECT_EQ(V_TextWidth(nullptr, "ab"), 0);
}

std::vector<std::pair<int, std::string>> Split(FFont *font, int width, const char *text)
{
	// Copies the split lines into plain pairs, so the array can be freed before the comparison.
	// The array has no count: a line with a negative Width ends it, and for empty text that is the
	// first one.
	std::vector<std::pair<int, std::string>> lines;
	FSplitLine *split = V_SplitLines(font, width, text);
	for (FSplitLine *line = split; line->Width >= 0; ++line)
		lines.emplace_back(line->Width, line->Text);
	V_FreeSplitLines(split);
	return lines;
}

TEST(TextLayout, SplitBreaksAtSpacesAndKeepsEscapes)
{
	FTestFont font;  // 8 pixels a character
	using FLines = std::vector<std::pair<int, std::string>>;
	struct FCase
	{
		const char *Text;
		int Width;
		FLines Expected;
	};
	// In the first row "aaa bbb" is 7 * 8 = 56 pixels and one more word would pass 64, so the line
	// breaks there and the space is dropped. A word too long for the line is cut at the width. The
	// colour in force is repeated at the start of the next line and adds no width. Even with width
	// 0 each line takes one character, so the split still moves forward.
	const FCase cases[] = {
		{"aaa bbb ccc", 64, {{56, "aaa bbb"}, {24, "ccc"}}},
		{"ab\ncd", 64, {{16, "ab"}, {16, "cd"}}},
		{"aaaaaaaaaaaa", 40, {{40, "aaaaa"}, {40, "aaaaa"}, {16, "aa"}}},
		{"\x1c" "Daaa bbb ccc", 64, {{56, "\x1c" "Daaa bbb"}, {24, "\x1c" "Dccc"}}},
		{"a\x1c[Red]a bb", 24, {{16, "a\x1c[Red]a"}, {16, "\x1c[Red]bb"}}},
		{"abc", 0, {{8, "a"}, {8, "b"}, {8, "c"}}},
		{"", 64, {}},
	};
	for (const FCase &c : cases)
		EXPECT_EQ(Split(&font, c.Width, c.Text), c.Expected) << c.Text;
}

TEST(TextLayout, SplitStopsAt128Lines)
{
	FTestFont font;
	// 300 short lines go in and 128 come out; the rest are dropped, and the last one kept is a
	// whole line.
	std::string text;
	for (int i = 0; i < 300; ++i)
		text += "ab\n";
	const auto lines = Split(&font, 100, text.c_str());
	ASSERT_EQ(lines.size(), 128u);
	EXPECT_EQ(lines.back().second, "ab");
}

// Fonts made from lumps: each test starts and ends with no fonts and no
// textures.
class FFontTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		LoadTestPalette();
		Reset();
	}
	void TearDown() override { Reset(); }

	static void Reset()
	{
		// Glyphs are textures, so the fonts go before the texture manager. Colour ramps are
		// cleared as well, or one that a test redefines would reach the next test.
		V_ShutdownFonts();
		V_ClearTextColors();
		R_ShutdownTextureManager();
	}

	static std::string InitFonts()
	{
		// The capture has to be open before the fonts are made, because the tests check the
		// messages. The lumps a test needs must be loaded before this call.
		FOutputCapture capture(1);
		V_InitStdFonts();
		return capture.Finish();
	}
};

// A glyph picture: rows of '#' (light ink on the top row, dark below) and '.'.
std::string Glyph(std::initializer_list<const char *> rows)
{
	// The first row sets the width for all of them, so no row may be shorter and the list may not
	// be empty.
	const int width = int(strlen(*rows.begin()));
	FPictureImage image(width, int(rows.size()));
	int y = 0;
	for (const char *row : rows)
	{
		for (int x = 0; x < width; ++x)
		{
			// Two shades are needed so that a test can see both ends of a colour ramp. Anything
			// but '#' leaves the pixel as the image started, so a space works as padding too.
			if (row[x] == '#')
				image.At(x, y) = int16_t(y == 0 ? TestCubeIndex(4, 4, 4) : TestCubeIndex(2, 2, 2));
		}
		++y;
	}
	return BuildPictureLump(image);
}

TEST_F(FFontTest, StandardFontsAreNeverNullOnMinimalData)
{
	FTestLumps lumps({{"NOTHING", "x"}});
	const std::string printed = InitFonts();
	ASSERT_NE(ConsoleFont, nullptr);
	EXPECT_NE(printed.find("console font"), std::string::npos) << printed;
	// With no font data each font falls back on another: the small font on the console font, and
	// the second small font and the big font on the small font.
	EXPECT_EQ(SmallFont, ConsoleFont);
	EXPECT_EQ(SmallFont2, SmallFont);
	EXPECT_EQ(BigFont, SmallFont);
	EXPECT_GT(ConsoleFont->GetHeight(), 0);
	EXPECT_NE(ConsoleFont->GlyphFor('A', nullptr), nullptr) << "the box font draws every printable character";
	EXPECT_NE(ConsoleFont->GlyphFor(11, nullptr), nullptr) << "and the console's special characters";
	EXPECT_EQ(V_FindFont("confont"), ConsoleFont) << "names compare without case";
	EXPECT_EQ(V_GetExistingFont("HUDFONT_X"), nullptr);
	EXPECT_EQ(V_FindFont("NOSUCHFONT"), nullptr);

	// A font reference in an archive comes back by name; an unknown name
	// gives the small font.
	FArchiveWriter writer;
	FFont *stored = ConsoleFont;
	V_SerializeFont(*writer, stored);
	FFont *missing = nullptr;
	V_SerializeFont(*writer, missing);
	// References are read in the order they were written: first the console font, then the null
	// one, which comes back as the small font.
	FArchiveReader reader(writer.Bytes());
	FFont *read = nullptr;
	V_SerializeFont(*reader, read);
	EXPECT_EQ(read, ConsoleFont);
	V_SerializeFont(*reader, read);
	EXPECT_EQ(read, SmallFont);
}

TEST_F(FFontTest, DefinitionsPickTheLastThatAppliesAndExists)
{
	// Fixes the game, so that the definition marked for Morvane does not apply.
	GameProfile.GameType = GAME_Tesk;
	// A 32 x 32 sheet: cells of 2 x 2; 'A' (65) is at cell column 1, row 4.
	FPictureImage sheet(32, 32);
	// The sheet has 16 cells to a row and 65 = 4 * 16 + 1, so the cell's first pixel is at x 1 *
	// 2, y 4 * 2. It is the only cell with ink.
	sheet.At(2, 8) = int16_t(TestCubeIndex(5, 5, 5));
	// Of the three SmallFont entries the last two drop out, which leaves the first. Its lump
	// numbers are character codes, so TF084 is 'T'.
	const char *defs =
		"SmallFont { template \"TF%03d\" first 33; space 2 }\n"
		"SmallFont { template \"MISSING%d\" first 1 }\n"            // no lumps: skipped
		"SmallFont { sheet \"SHEET\"; game Morvane }\n"            // another game: skipped
		"BigFont { sheet SHEET }\n"
		"ConFont { sheet \"SHEET\"; space 8 }\n";
	FTestLumps lumps({{"FONTDEFS", defs}, {"SHEET", BuildPictureLump(sheet)},
		{"TF084", Glyph({"###", ".#.", ".#."})}});
	const std::string printed = InitFonts();
	// Passing over a definition prints nothing.
	EXPECT_EQ(printed, "");
	ASSERT_NE(SmallFont, nullptr);
	int width = 0;
	FTexture *t = SmallFont->GlyphFor('T', &width);
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(width, 3) << "the series font, not the sheet";
	EXPECT_EQ(SmallFont->GlyphFor('t', nullptr), t) << "small letters borrow the capitals";
	EXPECT_EQ(SmallFont->GlyphWidth(' '), 2);
	EXPECT_EQ(SmallFont2, SmallFont);

	ASSERT_NE(ConsoleFont, nullptr);
	EXPECT_STREQ(ConsoleFont->GetName(), "ConFont");
	FTexture *a = ConsoleFont->GlyphFor('A', &width);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(width, 2) << "a sheet glyph is one cell";
	EXPECT_EQ(ConsoleFont->GlyphFor('B', nullptr), nullptr) << "an empty cell has no glyph";
	EXPECT_EQ(ConsoleFont->GetHeight(), 2);
	// Two definitions that use the same sheet still make two separate fonts.
	EXPECT_NE(BigFont, ConsoleFont);
	EXPECT_EQ(V_GetExistingFont("bigfont"), BigFont);
}

TEST_F(FFontTest, TextColoursRedefineAndRefuseNewNames)
{
	const char *first = "Red { #100000 #F00000 }\n";
	V_ParseTextColors("TEXTCOLO", first, strlen(first));
	const char *later = "Red { #200000 #FF0000 } Mauve { #FF00FF }";
	// Opened after the first parse, so only messages about the later definitions are caught.
	FOutputCapture capture(1);
	V_ParseTextColors("TEXTCOLO", later, strlen(later));
	const std::string printed = capture.Finish();
	// Still two colours: the later Red replaces the earlier ramp instead of adding to it.
	ASSERT_EQ(V_TextColorRamp(CR_Red).Size(), 2u);
	EXPECT_EQ(V_TextColorRamp(CR_Red)[1], 0xFF0000u);
	EXPECT_NE(printed.find("Mauve"), std::string::npos) << printed;
	// An index past the last colour gives an empty ramp.
	EXPECT_EQ(V_TextColorRamp(NUM_TEXT_COLORS).Size(), 0u);
}

TEST_F(FFontTest, DrawsTesting123)
{
	const char *defs = "SmallFont { template \"TF%03d\" first 33; space 2 }";
	const char *colors = "White { #000000 #FFFFFF }";
	const std::string block = Glyph({"###", "###", "###", "###", "###"});
	FTestLumps lumps({{"FONTDEFS", defs}, {"TEXTCOLO", colors},
		{"TF084", Glyph({"### ", ".#..", ".#..", ".#..", ".#.."})},   // T
		{"TF069", Glyph({"### ", "#...", "###.", "#...", "###."})},   // E
		{"TF083", block}, {"TF073", block}, {"TF078", block}, {"TF071", block},
		{"TF049", Glyph({".#..", ".#..", ".#..", ".#..", ".#.."})},   // 1
		{"TF050", block}, {"TF051", block}});
	InitFonts();
	// Differs from both ends of the white ramp, so any pixel the text touches can be told from the
	// background.
	constexpr int Background = TestCubeIndex(0, 0, 1);
	FPixelCanvas canvas(64, 40, Background);
	canvas.Canvas.Font = SmallFont;
	V_DrawTextLine(&canvas.Canvas, CR_White, 0, 10, "Testing 123", DRAW_End);

	const int light = TestCubeIndex(5, 5, 5);  // the ramp's light end
	const int dark = TestCubeIndex(0, 0, 0);   // and its dark end
	struct FFact
	{
		int X, Y, Value;
		const char *Why;
	};
	// Advances: T, e, t and 1 are 4 (their pictures are), s i n g 2 3 are 3,
	// the space 2.
	const FFact facts[] = {
		{0, 10, light, "T's bar, the glyphs' lighter colour, on the ramp's light end"},
		{1, 12, dark, "T's stem, the darker colour, on the ramp's dark end"},
		{0, 12, Background, "beside the stem"},
		{4, 12, dark, "the small e drawn with the capital E"},
		{5, 11, Background, "inside the E"},
		{8, 10, light, "s starts after E's four columns"},
		{12, 13, dark, "the small t drawn with the capital T"},
		{24, 12, Background, "the space"},
		{25, 12, Background, "the space"},
		{26, 12, Background, "1 has no ink in its first column"},
		{27, 12, dark, "1's stem"},
		{31, 14, dark, "2"},
		{35, 14, dark, "3 ends at column 35"},
		{36, 14, Background, "nothing after the text"},
		{0, 9, Background, "nothing above the line"},
	};
	for (const FFact &fact : facts)
		EXPECT_EQ(canvas.At(fact.X, fact.Y), fact.Value) << fact.Why;
	// The right and bottom edges are exclusive: columns 0 to 35 and rows 10 to 14 changed.
	EXPECT_EQ(canvas.Changed(), (FRect{0, 10, 36, 15}));
}

TEST(TextDrawing, GlyphsGoThroughTheCanvasWithTheirColour)
{
	FRecordingScreen screen(320, 200);
	FTestFont font;
	screen.Font = &font;
	V_DrawTextLine(&screen, CR_Green, 10, 20, "ab\x1c" "Gc\nd", DRAW_End);
	const std::vector<FDrawnGlyph> glyphs = DrawnGlyphs(screen, font);
	// Five characters of the string, the escape, its selector and the newline among them, are not
	// all drawn: only a, b, c and d leave a glyph.
	ASSERT_EQ(glyphs.size(), 4u);
	EXPECT_EQ(glyphs[0].Color, CR_Green);
	// One 8 pixel advance from the start at 10; after the newline the pen returns to 10, one font
	// height lower.
	EXPECT_EQ(glyphs[1].X, 18);
	EXPECT_EQ(glyphs[2].Color, CR_Red) << "G is the seventh letter: colour 6";
	EXPECT_EQ(glyphs[3].X, 10);
	EXPECT_EQ(glyphs[3].Y, 20 + font.GetHeight());

	// Emptied so that the next list holds only the single glyph.
	screen.Draws.clear();
	V_DrawGlyph(&screen, CR_Red, 5, 6, 'q', DRAW_End);
	const std::vector<FDrawnGlyph> one = DrawnGlyphs(screen, font);
	ASSERT_EQ(one.size(), 1u);
	EXPECT_EQ(one[0].Character, 'q');
	EXPECT_EQ(one[0].Color, CR_Red);
}
}  // namespace
