// Fonts made of glyph pictures: a glyph series (one picture per character,
// named by a template with the character's number), a glyph sheet (one
// picture of 16 x 16 equal cells for the characters 0-255, an empty cell
// having no glyph) and the built-in box font of last resort.
//
// Each font ranks the colours its glyphs use by luminance and maps them onto
// every text colour's ramp, so a font drawn in any colour keeps its shading.
// Glyphs of a series belong to the texture registry; sheet and box glyphs are
// cut into small textures of their own that the font owns.
#include "video/v_font.h"

#include "video/v_fontparts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "core/w_wad.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

namespace
{
// A glyph cut from a sheet or drawn here: column-major pixels and one span
// list per column.
class FGlyphTexture : public FTexture
{
public:
	// pixels are width x height column-major; opaque marks the ink.
	FGlyphTexture(int width, int height, const uint8_t *pixels, const bool *opaque)
		: Pixels(size_t(width) * size_t(height))
	{
		Width = uint16_t(width);
		Height = uint16_t(height);
		UseType = USE_FontGlyph;
		CalcBitSize();
		memcpy(Pixels.data(), pixels, Pixels.size());
		TArray<uint8_t> mask;
		mask.Resize(unsigned(Pixels.size()));
		for (size_t i = 0; i < Pixels.size(); ++i)
			mask[unsigned(i)] = opaque[i] ? 1 : 0;
		V_BuildColumnSpans(mask.Data(), width, height, Spans, SpanStart);
	}

	const uint8_t *ColumnData(unsigned int column, const FTextureSpan **spans) override
	{
		column = std::min<unsigned>(column, unsigned(Width - 1));
		if (spans != nullptr)
			*spans = &Spans[SpanStart[column]];
		return &Pixels[size_t(column) * Height];
	}

	const uint8_t *PixelData() override { return Pixels.data(); }

private:
	std::vector<uint8_t> Pixels;
	TArray<FTextureSpan> Spans;
	TArray<uint32_t> SpanStart;
};

constexpr int SheetCells = 16;
// Pictures never hold pixel value 255 (texture building puts a substitute in
// its place), so font colours are picked below it.
constexpr int LastDrawnIndex = 255;

// A glyph's size as drawn: pixels over its 16.16 scale, within an int.
int DrawnSize(int pixels, fixed_t scale)
{
	const int64_t size = int64_t(pixels) * FRACUNIT / std::max<fixed_t>(scale, 1);
	return int(std::min<int64_t>(size, INT32_MAX));
}

int Luminance(int index)
{
	const uint8_t *entry = GamePalette.BaseColors + size_t(index) * 4;
	return entry[2] * 299 + entry[1] * 587 + entry[0] * 114;
}

// The colour at position t (0 dark .. 1 light) of a ramp.
uint32_t RampColor(const TArray<uint32_t> &ramp, double t)
{
	if (ramp.Size() == 1)
		return ramp[0];
	const double position = t * (ramp.Size() - 1);
	const unsigned low = std::min(unsigned(position), ramp.Size() - 2);
	const double f = position - low;
	const uint32_t a = ramp[low];
	const uint32_t b = ramp[low + 1];
	uint32_t color = 0;
	for (int shift = 0; shift <= 16; shift += 8)
	{
		const double ca = (a >> shift) & 0xFF;
		const double cb = (b >> shift) & 0xFF;
		color |= uint32_t(ca + (cb - ca) * f + 0.5) << shift;
	}
	return color;
}

// Marks the palette indexes that the glyph's opaque pixels use.
void CollectColors(FTexture *glyph, bool used[256])
{
	for (int x = 0; x < glyph->Width; ++x)
	{
		const FTextureSpan *spans = nullptr;
		const uint8_t *pixels = glyph->ColumnData(unsigned(x), &spans);
		if (pixels == nullptr || spans == nullptr)
			continue;
		for (; spans->Length != 0; ++spans)
		{
			const int end = std::min<int>(spans->TopOffset + spans->Length, glyph->Height);
			for (int y = spans->TopOffset; y < end; ++y)
				used[pixels[y]] = true;
		}
	}
}

// The character number's text in the template's one "%d" or "%0Nd"; false
// when the template has anything else in that form or the name is too long.
// Definitions come from game data, so the template never reaches printf.
bool FormatSeriesName(const char *nameTemplate, int number, char out[9])
{
	const char *percent = strchr(nameTemplate, '%');
	if (percent == nullptr)
		return false;
	const char *c = percent + 1;
	int width = 0;
	if (*c == '0')
		++c;
	if (*c >= '1' && *c <= '8')
		width = *c++ - '0';
	if (*c != 'd' || strchr(c + 1, '%') != nullptr)
		return false;
	char digits[12];
	int count = 0;
	for (int n = number; count == 0 || n > 0; n /= 10)
		digits[count++] = char('0' + n % 10);
	const size_t prefix = size_t(percent - nameTemplate);
	const size_t suffix = strlen(c + 1);
	const int shown = std::max(count, width);
	// Each part bounded on its own too, so the compiler sees the copies fit.
	if (prefix > 8 || suffix > 8 || prefix + size_t(shown) + suffix > 8)
		return false;
	memcpy(out, nameTemplate, prefix);
	size_t at = prefix;
	for (int i = shown; i > count; --i)
		out[at++] = '0';
	// The bound repeats the length check above for the compiler's sake.
	while (count > 0 && at < 8)
		out[at++] = digits[--count];
	memcpy(out + at, c + 1, suffix);
	out[at + suffix] = '\0';
	return true;
}

// The brightest palette entry, the ink of the box font.
int BrightestIndex()
{
	int best = 0;
	for (int i = 1; i < LastDrawnIndex; ++i)
	{
		if (Luminance(i) > Luminance(best))
			best = i;
	}
	return best;
}
}  // namespace

// ---------------------------------------------------------------------------
// FFont: a font with no glyphs; every character advances by the space width.

FTexture *FFont::GlyphFor(int, int *width)
{
	if (width != nullptr)
		*width = SpaceWidth;
	return nullptr;
}

int FFont::GlyphWidth(int)
{
	return SpaceWidth;
}

const uint8_t *FFont::GetColorTranslation(int) const
{
	return nullptr;
}

// ---------------------------------------------------------------------------
// FGlyphFont

FGlyphFont::FGlyphFont(const char *name, int spaceWidth)
{
	snprintf(Name, sizeof(Name), "%s", name);
	SpaceWidth = spaceWidth;
}

FGlyphFont::~FGlyphFont()
{
	for (int i = 0; i < 256; ++i)
	{
		if (Owned[i])
			delete Glyphs[i];
	}
	delete[] Remaps;
}

FTexture *FGlyphFont::GlyphFor(int code, int *width)
{
	FTexture *glyph = code >= 0 && code < 256 ? Glyphs[code] : nullptr;
	// The games' fonts have capitals only; small letters borrow them.
	if (glyph == nullptr && code >= 'a' && code <= 'z')
		glyph = Glyphs[code - 'a' + 'A'];
	if (width != nullptr)
		*width = glyph != nullptr ? DrawnSize(glyph->Width, glyph->ScaleX) : SpaceWidth;
	return glyph;
}

int FGlyphFont::GlyphWidth(int code)
{
	int width = 0;
	GlyphFor(code, &width);
	return width;
}

const uint8_t *FGlyphFont::GetColorTranslation(int color) const
{
	if (Remaps == nullptr || color < 0 || color >= NUM_TEXT_COLORS || color == CR_Untranslated)
		return nullptr;
	return Remaps[color];
}

void FGlyphFont::SetGlyph(int code, FTexture *glyph, bool owned)
{
	if (code < 0 || code >= 256)
		return;
	if (Owned[code])
		delete Glyphs[code];
	Glyphs[code] = glyph;
	Owned[code] = owned && glyph != nullptr;
}

int FGlyphFont::GlyphCount() const
{
	return int(std::count_if(Glyphs, Glyphs + 256, [](const FTexture *g) { return g != nullptr; }));
}

void FGlyphFont::Finish()
{
	bool used[256] = {};
	for (FTexture *glyph : Glyphs)
	{
		if (glyph == nullptr)
			continue;
		FontHeight = std::max(FontHeight, DrawnSize(glyph->Height, glyph->ScaleY));
		CollectColors(glyph, used);
	}
	if (SpaceWidth < 0)
	{
		const int n = GlyphWidth('N');
		SpaceWidth = n > 0 ? (n + 1) / 2 : 4;
	}

	int ranked[256];
	int count = 0;
	for (int i = 0; i < 256; ++i)
	{
		if (used[i])
			ranked[count++] = i;
	}
	std::stable_sort(ranked, ranked + count, [](int a, int b) { return Luminance(a) < Luminance(b); });

	delete[] Remaps;
	Remaps = new uint8_t[NUM_TEXT_COLORS][256];
	for (int color = 0; color < NUM_TEXT_COLORS; ++color)
	{
		uint8_t *remap = Remaps[color];
		for (int i = 0; i < 256; ++i)
			remap[i] = uint8_t(i);
		const TArray<uint32_t> &ramp = V_TextColorRamp(color);
		if (color == CR_Untranslated || ramp.Size() == 0)
			continue;
		for (int rank = 0; rank < count; ++rank)
		{
			const double t = count > 1 ? double(rank) / (count - 1) : 1.0;
			const uint32_t rgb = RampColor(ramp, t);
			remap[ranked[rank]] = uint8_t(V_NearestColorIndex(GamePalette.BaseColors, int(rgb >> 16 & 0xFF),
				int(rgb >> 8 & 0xFF), int(rgb & 0xFF), 0, LastDrawnIndex));
		}
	}
}

// ---------------------------------------------------------------------------
// The three forms

FGlyphFont *V_MakeSeriesFont(const char *name, const char *nameTemplate, int first, int base, int space)
{
	FGlyphFont *font = new FGlyphFont(name, space);
	for (int number = std::max(first, 0); base + number < 256; ++number)
	{
		char lumpName[9];
		if (!FormatSeriesName(nameTemplate, number, lumpName))
			break;
		if (W_FindLumpNum(lumpName, NSP_GRAPHICS) < 0)
			continue;
		const int id = R_AddPatchByName(lumpName, NSP_GRAPHICS);
		if (FTexture *glyph = R_GetTexture(id); glyph != nullptr && base + number >= 0)
			font->SetGlyph(base + number, glyph, false);
	}
	if (font->GlyphCount() == 0)
	{
		delete font;
		return nullptr;
	}
	font->Finish();
	return font;
}

FGlyphFont *V_MakeSheetFont(const char *name, int lump, int space)
{
	FTexture *sheet = lump >= 0 ? R_CreateTextureFromLump(lump, USE_FontGlyph) : nullptr;
	if (sheet == nullptr)
		return nullptr;
	const int cellWidth = sheet->Width / SheetCells;
	const int cellHeight = sheet->Height / SheetCells;
	if (cellWidth == 0 || cellHeight == 0)
	{
		delete sheet;
		return nullptr;
	}

	// The sheet's columns, with their opacity, in one column-major copy.
	const size_t sheetPixels = size_t(sheet->Width) * sheet->Height;
	std::vector<uint8_t> pixels(sheetPixels, 0);
	std::vector<char> opaque(sheetPixels, 0);
	for (int x = 0; x < sheet->Width; ++x)
	{
		const FTextureSpan *spans = nullptr;
		const uint8_t *column = sheet->ColumnData(unsigned(x), &spans);
		if (column == nullptr || spans == nullptr)
			continue;
		const size_t at = size_t(x) * sheet->Height;
		memcpy(&pixels[at], column, sheet->Height);
		for (; spans->Length != 0; ++spans)
		{
			const int end = std::min<int>(spans->TopOffset + spans->Length, sheet->Height);
			for (int y = spans->TopOffset; y < end; ++y)
				opaque[at + size_t(y)] = 1;
		}
	}

	FGlyphFont *font = new FGlyphFont(name, space);
	std::vector<uint8_t> cell(size_t(cellWidth) * cellHeight);
	std::unique_ptr<bool[]> cellInk(new bool[cell.size()]);
	for (int code = 0; code < 256; ++code)
	{
		const int left = (code % SheetCells) * cellWidth;
		const int top = (code / SheetCells) * cellHeight;
		bool any = false;
		for (int x = 0; x < cellWidth; ++x)
		{
			for (int y = 0; y < cellHeight; ++y)
			{
				const size_t from = size_t(left + x) * sheet->Height + size_t(top + y);
				const size_t to = size_t(x) * cellHeight + size_t(y);
				cell[to] = pixels[from];
				cellInk[to] = opaque[from] != 0;
				any = any || cellInk[to];
			}
		}
		if (any)
			font->SetGlyph(code, new FGlyphTexture(cellWidth, cellHeight, cell.data(), cellInk.get()), true);
	}
	delete sheet;
	if (font->GlyphCount() == 0)
	{
		delete font;
		return nullptr;
	}
	font->Finish();
	return font;
}

FGlyphFont *V_MakeBoxFont(const char *name)
{
	constexpr int Size = 8;
	const uint8_t ink = uint8_t(BrightestIndex());
	uint8_t pixels[Size * Size];
	bool opaque[Size * Size];
	memset(pixels, ink, sizeof(pixels));
	// A hollow box one pixel in from the cell's edges; the console's special
	// characters get the same box, which keeps them visible if not pretty.
	for (int x = 0; x < Size; ++x)
	{
		for (int y = 0; y < Size; ++y)
		{
			const bool inside = x >= 1 && x <= Size - 2 && y >= 1 && y <= Size - 2;
			const bool edge = x == 1 || x == Size - 2 || y == 1 || y == Size - 2;
			opaque[x * Size + y] = inside && edge;
		}
	}
	FGlyphFont *font = new FGlyphFont(name, Size);
	for (int code = 1; code < 256; ++code)
	{
		if (code == ' ' || code == '\n' || code == TextColorEscapeByte)
			continue;
		font->SetGlyph(code, new FGlyphTexture(Size, Size, pixels, opaque), true);
	}
	font->Finish();
	return font;
}
