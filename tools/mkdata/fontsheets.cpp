// The engine's own glyph sheets: pictures of 16 x 16 equal cells for the
// characters 0-255, an empty cell being a character without a glyph. They
// give the fonts of games whose data holds none: the small font and the
// console font in 8 x 8 cells, the big font at twice the width in 12 x 15
// cells. The console sheet also draws the console's special characters
// (scroll and top markers, cursor, progress bar, prompt, separator bar).
//
// Glyph rows are shaded from light to dark so that a text colour's ramp,
// spread over the colours a font uses, shows as a gradient.
#include "tools/mkdata/mkdata.h"

#include <functional>

namespace
{
constexpr int Cells = 16;

struct FSheet
{
	const char *Member;
	int CellWidth;
	int CellHeight;
	bool Specials;
	bool Wide;
};

const FSheet Sheets[] = {
	{"graphics/smallfnt.lmp", 8, 8, false, false},
	{"graphics/confont.lmp", 8, 8, true, false},
	{"graphics/bigfnt.lmp", 12, 15, false, true},
};

// The console's special characters as 8 x 8 ink tests.
using FInk = std::function<bool(int x, int y)>;

struct FSpecial
{
	int Code;
	FInk Ink;
};

const FSpecial Specials[] = {
	{10, [](int x, int y) { return y == 4 && x % 2 == 0; }},                     // scroll marker
	{11, [](int x, int y) { return y >= 6 && x >= 1 && x <= 6; }},               // cursor
	{12, [](int x, int y) { return y == 3 && x % 4 < 2; }},                      // top reached
	{16, [](int x, int y) { return (y == 1 || y == 6) || (x <= 1 && y > 1 && y < 6); }},  // bar left end
	{17, [](int, int y) { return y == 1 || y == 6; }},                           // bar middle
	{18, [](int x, int y) { return (y == 1 || y == 6) || (x >= 6 && y > 1 && y < 6); }},  // bar right end
	{19, [](int x, int y) { return x >= 2 && x <= 5 && y >= 2 && y <= 5; }},     // bar marker
	{28, [](int x, int y) { return GlyphInk('>', x - 1, y); }},                  // prompt
	{29, [](int x, int y) { return (x >= 1 && (y == 3 || y == 4)) || (x == 1 && y >= 2 && y <= 5); }},
	{30, [](int, int y) { return y == 3 || y == 4; }},                           // separator middle
	{31, [](int x, int y) { return (x <= 6 && (y == 3 || y == 4)) || (x == 6 && y >= 2 && y <= 5); }},
};

int RowColor(int row, int rows)
{
	const int level = 255 - 110 * row / (rows > 1 ? rows - 1 : 1);
	return NearestColor(level, level, level);
}

void DrawCell(FPictureImage &image, const FSheet &sheet, int code, const FInk &ink)
{
	const int left = (code % Cells) * sheet.CellWidth;
	const int top = (code / Cells) * sheet.CellHeight;
	for (int y = 0; y < sheet.CellHeight; ++y)
	{
		const int color = RowColor(y, sheet.CellHeight);
		for (int x = 0; x < sheet.CellWidth; ++x)
		{
			if (ink(x, y))
				image.At(left + x, top + y) = int16_t(color);
		}
	}
}

// The glyph of a character at the sheet's size: one column of space on the
// left; wide sheets double each column and each row but the last, which
// holds the strokes below the line.
FInk GlyphOf(const FSheet &sheet, int code)
{
	if (!sheet.Wide)
		return [code](int x, int y) { return GlyphInk(code, x - 1, y); };
	return [code](int x, int y) {
		const int gy = y < 2 * (GlyphHeight - 1) ? y / 2 : GlyphHeight - 1;
		return x >= 1 && GlyphInk(code, (x - 1) / 2, gy);
	};
}

std::string BuildSheet(const FSheet &sheet)
{
	FPictureImage image(sheet.CellWidth * Cells, sheet.CellHeight * Cells);
	for (int code = 33; code < 128; ++code)
		DrawCell(image, sheet, code, GlyphOf(sheet, code));
	if (sheet.Specials)
	{
		for (const FSpecial &special : Specials)
			DrawCell(image, sheet, special.Code, special.Ink);
	}
	return BuildPictureLump(image);
}
}  // namespace

std::vector<FPackageMember> BuildFontSheets()
{
	std::vector<FPackageMember> members;
	for (const FSheet &sheet : Sheets)
		members.push_back({sheet.Member, BuildSheet(sheet)});
	return members;
}
