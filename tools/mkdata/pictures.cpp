// The flats and pictures of the game data, drawn with integer arithmetic: a
// hash stands in for noise and an ordered dither smooths gradients over the
// palette's few levels per channel. Text on the pages is set in the small
// font's own glyphs, scaled up.
#include "tools/mkdata/mkdata.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

const char *const WallPictureName = "QWALL1";
const char *const SkyPictureName = "SKY1";
const char *const SwitchPictureNames[2] = {"QSWTCH0", "QSWTCH1"};
const char *const SlidingDoorPictureName = "QSLDOOR";
const char *const SlidingDoorFrameNames[SlidingDoorFrameCount] = {"QSLDR0", "QSLDR1", "QSLDR2", "QSLDR3"};
const char *const PolyDoorPictureName = "QDOOR1";
const char *const FloorFlatName = "QFLOOR1";
const char *const CeilingFlatName = "QCEIL1";
const char *const LiquidFlatNames[3] = {"NUKAGE1", "NUKAGE2", "NUKAGE3"};

namespace
{
constexpr int FlatSize = 64;
constexpr int PageWidth = 320;
constexpr int PageHeight = 200;

struct FColor
{
	int Red, Green, Blue;
};

uint32_t Hash(uint32_t x, uint32_t y)
{
	uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
	h ^= h >> 15;
	h *= 0x2C1B3C6Du;
	h ^= h >> 12;
	return h;
}

// A colour between two, at step of steps.
FColor Mix(FColor from, FColor to, int step, int steps)
{
	return {from.Red + (to.Red - from.Red) * step / steps, from.Green + (to.Green - from.Green) * step / steps,
		from.Blue + (to.Blue - from.Blue) * step / steps};
}

FColor Shade(FColor color, int percent)
{
	return {color.Red * percent / 100, color.Green * percent / 100, color.Blue * percent / 100};
}

// The palette index for a colour at a pixel, dithered over a 4x4 ordered
// pattern by up to one cube step (51) either way.
int Dithered(FColor color, int x, int y)
{
	static const int Bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
	const int offset = (2 * Bayer[y & 3][x & 3] - 15) * 51 / 32;
	return NearestColor(color.Red + offset, color.Green + offset, color.Blue + offset);
}

int Plain(FColor color) { return NearestColor(color.Red, color.Green, color.Blue); }

void FillRect(FPictureImage &image, int left, int top, int width, int height, int index)
{
	for (int y = std::max(top, 0); y < std::min(top + height, image.Height); ++y)
		for (int x = std::max(left, 0); x < std::min(left + width, image.Width); ++x)
			image.At(x, y) = int16_t(index);
}

int TextWidth(std::string_view text, int scale)
{
	return text.empty() ? 0 : int(text.size()) * (GlyphWidth + 1) * scale - scale;
}

// Text in the glyphs at scale, each glyph row shaded from top to bottom, with
// a dark shadow one scaled pixel down and right when shadow is not negative.
void DrawText(FPictureImage &image, int left, int top, int scale, std::string_view text, FColor topColor,
	FColor bottomColor, int shadow)
{
	for (int pass = shadow < 0 ? 1 : 0; pass < 2; ++pass)
	{
		const int shift = pass == 0 ? scale : 0;
		for (size_t i = 0; i < text.size(); ++i)
		{
			const int glyphLeft = left + int(i) * (GlyphWidth + 1) * scale + shift;
			for (int gy = 0; gy < GlyphHeight; ++gy)
			{
				const int index = pass == 0 ? shadow : Plain(Mix(topColor, bottomColor, gy, GlyphHeight - 1));
				for (int gx = 0; gx < GlyphWidth; ++gx)
					if (GlyphInk(text[i], gx, gy))
						FillRect(image, glyphLeft + gx * scale, top + shift + gy * scale, scale, scale, index);
			}
		}
	}
}

void DrawCentred(FPictureImage &image, int top, int scale, std::string_view text, FColor topColor, FColor bottomColor)
{
	DrawText(image, (image.Width - TextWidth(text, scale)) / 2, top, scale, text, topColor, bottomColor,
		Plain({0, 0, 0}));
}

// A full-screen page: a dithered vertical gradient inside a bevelled frame,
// a heading and lines of text.
FPictureImage Page(FColor topColor, FColor bottomColor, std::string_view heading, int headingScale,
	std::initializer_list<std::string_view> lines)
{
	FPictureImage image(PageWidth, PageHeight);
	for (int y = 0; y < PageHeight; ++y)
		for (int x = 0; x < PageWidth; ++x)
			image.At(x, y) = int16_t(Dithered(Mix(topColor, bottomColor, y, PageHeight - 1), x, y));
	const int light = Plain(Mix(topColor, {255, 255, 255}, 1, 2));
	const int dark = Plain(Shade(bottomColor, 40));
	FillRect(image, 0, 0, PageWidth, 3, light);
	FillRect(image, 0, 0, 3, PageHeight, light);
	FillRect(image, 0, PageHeight - 3, PageWidth, 3, dark);
	FillRect(image, PageWidth - 3, 0, 3, PageHeight, dark);

	const FColor gold{255, 220, 80}, amber{200, 100, 0};
	int top = 24;
	DrawCentred(image, top, headingScale, heading, gold, amber);
	top += GlyphHeight * headingScale + 16;
	for (std::string_view line : lines)
	{
		DrawCentred(image, top, 2, line, {255, 255, 255}, {160, 160, 160});
		top += GlyphHeight * 2 + 4;
	}
	return image;
}

// The word shown while the game is paused, on a transparent background.
FPictureImage PausePicture()
{
	const std::string_view word = "PAUSE";
	const int scale = 3;
	FPictureImage image(TextWidth(word, scale) + scale, GlyphHeight * scale + scale);
	DrawText(image, 0, 0, scale, word, {255, 80, 80}, {160, 0, 0}, Plain({0, 0, 0}));
	return image;
}

// A row of the main menu: its name in red, twice the glyphs' size, on a
// transparent background, 16 rows high like the games' own rows.
FPictureImage MenuRowPicture(std::string_view word)
{
	const int scale = 2;
	FPictureImage image(TextWidth(word, scale) + scale, GlyphHeight * scale + scale);
	DrawText(image, 0, 0, scale, word, {255, 90, 70}, {170, 20, 10}, Plain({0, 0, 0}));
	return image;
}

// The menu's title: the project's name, large, in gold.
FPictureImage MenuTitlePicture()
{
	const std::string_view word = "QUORL";
	const int scale = 5;
	FPictureImage image(TextWidth(word, scale) + scale, GlyphHeight * scale + scale);
	DrawText(image, 0, 0, scale, word, {255, 230, 90}, {200, 110, 0}, Plain({0, 0, 0}));
	return image;
}

// The two frames of the menu cursor: a diamond whose core flashes from
// yellow to white.
FPictureImage MenuCursorPicture(int frame)
{
	const int size = 15;
	FPictureImage image(size, size);
	const int edge = Plain({200, 60, 0});
	const int core = frame == 0 ? Plain({255, 220, 0}) : Plain({255, 255, 255});
	for (int y = 0; y < size; ++y)
		for (int x = 0; x < size; ++x)
		{
			const int distance = std::abs(x - size / 2) + std::abs(y - size / 2);
			if (distance <= size / 2)
				image.At(x, y) = int16_t(distance >= size / 2 - 1 ? edge : core);
		}
	return image;
}

// One glyph of the small font: the glyph one column in from the left of an
// 8x8 picture, shaded from white at the top to mid grey at the bottom.
FPictureImage GlyphPicture(int code)
{
	FPictureImage image(8, 8);
	DrawText(image, 1, 0, 1, std::string(1, char(code)), {255, 255, 255}, {150, 150, 150}, -1);
	return image;
}

// The automap's mark digits: one glyph in pale yellow with a dark shadow,
// so a mark reads on any map colour.
FPictureImage MarkDigitPicture(int digit)
{
	FPictureImage image(GlyphWidth + 1, GlyphHeight + 1);
	DrawText(image, 0, 0, 1, std::string(1, char('0' + digit)), {255, 250, 170}, {220, 200, 90}, Plain({0, 0, 0}));
	return image;
}

// The eight 8x8 pieces of the frame around a reduced view. Each is mid grey
// with a dark bevel on the side that faces the view; which sides those are is
// given per piece as {right, bottom, left, top} facing the view.
FPictureImage BorderPicture(std::string_view piece)
{
	struct FPiece
	{
		std::string_view Name;
		bool Right, Bottom, Left, Top;
	};
	static const FPiece Pieces[] = {
		{"TL", true, true, false, false}, {"T", false, true, false, false}, {"TR", false, true, true, false},
		{"L", true, false, false, false}, {"R", false, false, true, false}, {"BL", true, false, false, true},
		{"B", false, false, false, true}, {"BR", false, false, true, true},
	};
	for (const FPiece &entry : Pieces)
	{
		if (entry.Name != piece)
			continue;
		const int dark = Plain({40, 40, 40});
		FPictureImage image(8, 8, int16_t(Plain({110, 110, 110})));
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 8; ++x)
			{
				// A corner's dark part is only the 2x2 square next to the view's corner.
				const bool nearX = entry.Right ? x >= 6 : entry.Left ? x < 2 : true;
				const bool nearY = entry.Bottom ? y >= 6 : entry.Top ? y < 2 : true;
				const bool corner = (entry.Right || entry.Left) && (entry.Bottom || entry.Top);
				const bool edge = corner ? nearX && nearY : (entry.Right || entry.Left) ? nearX : nearY;
				if (edge)
					image.At(x, y) = int16_t(dark);
			}
		return image;
	}
	throw std::invalid_argument("no border piece " + std::string(piece));
}

// A wall of staggered 32x16 bricks with grey mortar, every brick its own shade.
FPictureImage WallPicture()
{
	FPictureImage image(64, 128);
	const FColor brick{170, 70, 40}, mortar{130, 130, 120};
	for (int y = 0; y < image.Height; ++y)
		for (int x = 0; x < image.Width; ++x)
		{
			const int row = y / 16;
			const int shifted = x + (row % 2) * 16;
			const bool isMortar = y % 16 == 15 || shifted % 32 == 31;
			const int brickShade = 80 + int(Hash(uint32_t(shifted / 32), uint32_t(row)) % 30);
			const int grain = int(Hash(uint32_t(x), uint32_t(y)) % 12);
			image.At(x, y) = int16_t(isMortar ? Dithered(mortar, x, y) : Dithered(Shade(brick, brickShade + grain), x, y));
		}
	return image;
}

// The wall with a steel plate and a lamp on it: red while the switch is off,
// green once it is pressed, so a view tells the two apart at a glance.
FPictureImage SwitchPicture(bool pressed)
{
	FPictureImage image = WallPicture();
	const FColor steel{120, 125, 135}, rim{60, 60, 70};
	const FColor lamp = pressed ? FColor{40, 220, 60} : FColor{220, 40, 30};
	for (int y = 40; y < 88; ++y)
		for (int x = 16; x < 48; ++x)
		{
			const bool edge = x == 16 || x == 47 || y == 40 || y == 87;
			const bool inLamp = x >= 28 && x < 36 && y >= 52 && y < 60;
			const FColor color = edge ? rim : inLamp ? lamp : Shade(steel, 90 + int(Hash(uint32_t(x), uint32_t(y)) % 10));
			image.At(x, y) = int16_t(Dithered(color, x, y));
		}
	return image;
}

// The sliding door: two steel leaves with a gap of gap columns between them
// (0 is shut), the gap transparent, so its frames show it parting.
FPictureImage SlidingDoorPicture(int gap)
{
	FPictureImage image(64, 128);
	const FColor leaf{90, 110, 140}, seam{40, 45, 60};
	const int left = (image.Width - gap) / 2;
	for (int y = 0; y < image.Height; ++y)
		for (int x = 0; x < image.Width; ++x)
		{
			if (x >= left && x < left + gap)
				continue;
			const bool edge = x == left - 1 || x == left + gap || y % 32 == 31;
			const FColor color = edge ? seam : Shade(leaf, 90 + int(Hash(uint32_t(x), uint32_t(y)) % 10));
			image.At(x, y) = int16_t(Dithered(color, x, y));
		}
	return image;
}

// MAP44's polyobject door: plain panels in a magenta no other wall has, so
// a view tells at a glance whether the door stands in front.
FPictureImage PolyDoorPicture()
{
	FPictureImage image(64, 128);
	const FColor panel{200, 50, 200}, frame{120, 30, 120};
	for (int y = 0; y < image.Height; ++y)
		for (int x = 0; x < image.Width; ++x)
		{
			const bool edge = x % 32 == 0 || y % 64 == 0;
			image.At(x, y) = int16_t(Dithered(edge ? frame : panel, x, y));
		}
	return image;
}

// The sky behind open ceilings: a dusk gradient with soft bands of cloud, as
// wide as a quarter turn of view so it repeats four times around.
FPictureImage SkyPicture()
{
	FPictureImage image(256, 128);
	const FColor zenith{30, 40, 110}, horizon{230, 140, 90}, cloud{250, 220, 200};
	for (int y = 0; y < image.Height; ++y)
		for (int x = 0; x < image.Width; ++x)
		{
			const FColor sky = Mix(zenith, horizon, y, image.Height - 1);
			// Clouds thicken where a slow wave along x meets a band in y.
			const int wave = std::abs((x % 64) - 32) / 4;
			const int band = std::abs(((y + wave) % 40) - 20);
			const int density = band < 6 ? (6 - band) * 12 + int(Hash(uint32_t(x / 4), uint32_t(y / 2)) % 10) : 0;
			image.At(x, y) = int16_t(Dithered(Mix(sky, cloud, density, 100), x, y));
		}
	return image;
}

using FFlatPixel = int (*)(int x, int y);

// One frame of the liquid: ripples of a light and a dark shade of the frame's
// own colour. The three colours lie far apart, so every pixel of the floor
// changes from one frame to the next.
int LiquidPixel(int frame, int x, int y)
{
	static const FColor Colors[] = {{40, 200, 40}, {230, 210, 30}, {40, 170, 230}};
	const int ripple = std::abs(((x + 2 * y + 8 * frame) % 16) - 8);
	return Dithered(Shade(Colors[frame], 70 + ripple * 3), x, y);
}

int LiquidPixel1(int x, int y) { return LiquidPixel(0, x, y); }
int LiquidPixel2(int x, int y) { return LiquidPixel(1, x, y); }
int LiquidPixel3(int x, int y) { return LiquidPixel(2, x, y); }

int SkyPixel(int x, int y)
{
	return Dithered(Mix({40, 80, 200}, {150, 190, 255}, y, FlatSize - 1), x, y);
}

int RockPixel(int x, int y)
{
	const int stone = int(Hash(uint32_t(x / 8), uint32_t(y / 8)) % 40);
	const int grain = int(Hash(uint32_t(x), uint32_t(y)) % 30);
	return Dithered({20 + grain, 80 + stone + grain, 30 + grain / 2}, x, y);
}

int SlimePixel(int x, int y)
{
	// Diagonal bands that bend with a triangle wave.
	const int wave = std::abs((y % 32) - 16);
	const int band = ((x + y + wave) / 8) % 3;
	static const FColor Greens[] = {{40, 150, 20}, {90, 200, 40}, {20, 110, 10}};
	return Dithered(Greens[band], x, y);
}

int FloorPixel(int x, int y)
{
	if (x % 16 == 0 || y % 16 == 0)
		return Plain({60, 45, 30});
	const bool light = ((x / 16) + (y / 16)) % 2 == 0;
	const int grain = int(Hash(uint32_t(x), uint32_t(y)) % 16);
	return Dithered(light ? FColor{150 + grain, 110 + grain, 70} : FColor{110 + grain, 80 + grain, 50}, x, y);
}

int CeilingPixel(int x, int y)
{
	const int px = x % 32, py = y % 32;
	if (px == 0 || py == 0)
		return Plain({200, 200, 200});
	if (px == 31 || py == 31)
		return Plain({50, 50, 50});
	const bool lamp = px >= 12 && px < 20 && py >= 12 && py < 20;
	return lamp ? Plain({255, 255, 200}) : Dithered({120, 120, 125}, x, y);
}


// The terrain liquids' flats: a set of frames per liquid, rippling between
// a dark and a light shade of the liquid's colour.
struct FLiquidSet
{
	std::string_view Prefix;  // the name without the frame number
	int Frames;
	FColor Dark, Light;
};
const FLiquidSet LiquidSets[] = {
	{"FWATER", 4, {10, 30, 110}, {70, 120, 230}},
	{"SWATER", 4, {20, 60, 90}, {90, 170, 210}},
	{"SLIME0", 8, {30, 80, 10}, {120, 210, 50}},
	{"LAVA", 4, {150, 20, 0}, {255, 170, 40}},
	{"BLOOD", 3, {70, 0, 0}, {200, 30, 30}},
};

// The frame (from 0) of the set the name belongs to; -1 for none.
int LiquidFrame(const FLiquidSet &set, const std::string &name)
{
	if (name.size() != set.Prefix.size() + 1 || name.compare(0, set.Prefix.size(), set.Prefix) != 0)
		return -1;
	const int frame = name.back() - '1';
	return frame >= 0 && frame < set.Frames ? frame : -1;
}

std::string LiquidSetFlat(const FLiquidSet &set, int frame)
{
	std::string out;
	for (int y = 0; y < FlatSize; ++y)
	{
		for (int x = 0; x < FlatSize; ++x)
		{
			const int ripple = std::abs(((x + 2 * y + 8 * frame) % 16) - 8);
			out += char(Dithered(Mix(set.Dark, set.Light, ripple, 8), x, y));
		}
	}
	return out;
}
}  // namespace

std::vector<std::string> TerrainFlatNames()
{
	std::vector<std::string> names;
	for (const FLiquidSet &set : LiquidSets)
	{
		for (int frame = 0; frame < set.Frames; ++frame)
			names.push_back(std::string(set.Prefix) + char('1' + frame));
	}
	return names;
}

std::string BuildFlat(const std::string &name)
{
	for (const FLiquidSet &set : LiquidSets)
	{
		const int frame = LiquidFrame(set, name);
		if (frame >= 0)
			return LiquidSetFlat(set, frame);
	}
	struct FFlat
	{
		std::string_view Name;
		FFlatPixel Pixel;
	};
	const FFlat Flats[] = {
		{"F_SKY1", SkyPixel}, {"GRNROCK", RockPixel}, {"SLIME16", SlimePixel},
		{FloorFlatName, FloorPixel}, {CeilingFlatName, CeilingPixel}, {LiquidFlatNames[0], LiquidPixel1},
		{LiquidFlatNames[1], LiquidPixel2}, {LiquidFlatNames[2], LiquidPixel3},
	};
	for (const FFlat &flat : Flats)
	{
		if (flat.Name != name)
			continue;
		std::string out;
		for (int y = 0; y < FlatSize; ++y)
			for (int x = 0; x < FlatSize; ++x)
				out += char(flat.Pixel(x, y));
		return out;
	}
	throw std::invalid_argument("no flat " + name);
}

FPictureImage BuildPicture(const std::string &name)
{
	if (name == "TITLEPIC")
		return Page({10, 10, 40}, {80, 30, 110}, "QUORL", 8, {"", "GENERATED GAME DATA"});
	if (name == "CREDIT")
		return Page({10, 30, 30}, {30, 90, 80}, "QUORL", 4,
			{"EVERY PICTURE, FLAT", "AND MAP IN THIS FILE", "IS DRAWN BY THE", "PROJECT'S OWN CODE."});
	if (name == "HELP")
		return Page({40, 10, 10}, {110, 50, 20}, "HELP", 4, {"THIS PAGE IS PART OF", "THE GENERATED", "TEST DATA."});
	if (name == "M_PAUSE")
		return PausePicture();
	struct FMenuRow
	{
		std::string_view Lump, Word;
	};
	static const FMenuRow MenuRows[] = {{"M_NGAME", "NEW GAME"}, {"M_LOADG", "LOAD GAME"},
		{"M_SAVEG", "SAVE GAME"}, {"M_OPTION", "OPTIONS"}, {"M_RDTHIS", "READ THIS"}, {"M_QUITG", "QUIT GAME"}};
	for (const FMenuRow &row : MenuRows)
		if (row.Lump == name)
			return MenuRowPicture(row.Word);
	if (name == "M_SKULL1" || name == "M_SKULL2")
		return MenuCursorPicture(name[7] - '1');
	if (name == "M_TESK")
		return MenuTitlePicture();
	if (name == WallPictureName)
		return WallPicture();
	if (name == SkyPictureName)
		return SkyPicture();
	for (int pressed = 0; pressed < 2; ++pressed)
	{
		if (name == SwitchPictureNames[pressed])
			return SwitchPicture(pressed != 0);
	}
	if (name == SlidingDoorPictureName)
		return SlidingDoorPicture(0);
	if (name == PolyDoorPictureName)
		return PolyDoorPicture();
	for (int frame = 0; frame < SlidingDoorFrameCount; ++frame)
	{
		if (name == SlidingDoorFrameNames[frame])
			return SlidingDoorPicture(frame * SlidingDoorGapStep);
	}
	if (name.rfind("BRDR_", 0) == 0)
		return BorderPicture(std::string_view(name).substr(5));
	if (name.rfind("AMMNUM", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] <= '9')
		return MarkDigitPicture(name[6] - '0');
	if (name.rfind("STCFN", 0) == 0 && name.size() == 8)
		return GlyphPicture(atoi(name.c_str() + 5));
	throw std::invalid_argument("no picture " + name);
}
