// The drawing operations every game bar shares. Bar coordinates are moved to
// the bar's place and drawn on the virtual screen when the bar is scaled, so
// one decision about the bar's place holds for every picture on it; HUD
// coordinates go to the screen as they are, under the HUD rules. The number
// operations take their glyphs from fixed places of the bar's picture list.
#include "ui/statusbar/sbar.h"

#include <cstdlib>

#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
// Enough for every digit of a 32-bit value.
constexpr int MaxDigits = 10;

// The shadows of the HUD numbers: 2 pixels right and down, or 1 for the
// spaced numbers.
constexpr int ShadowOffset = 2;
constexpr int SpacedShadowOffset = 1;

// The tiny numbers' three places, and their largest value.
constexpr int TinyPlaceStep = 4;
constexpr int TinyMax = 999;
// The wide numbers' three places.
constexpr int WidePlaceStep = 9;
constexpr int WideMax = 999;

// The decimal digits of a value's magnitude, units first; at least one. The
// magnitude is taken in 64 bits, so the lowest int has one too.
struct FDigits
{
	int Digit[MaxDigits];
	int Count = 0;
	bool Negative = false;
};

FDigits DigitsOf(int value)
{
	FDigits digits;
	digits.Negative = value < 0;
	int64_t magnitude = std::llabs(int64_t(value));
	do
	{
		digits.Digit[digits.Count++] = int(magnitude % 10);
		magnitude /= 10;
	} while (magnitude != 0 && digits.Count < MaxDigits);
	return digits;
}

int PictureWidth(const FTexture *picture)
{
	return picture != nullptr ? picture->Width : 0;
}

// One glyph of a shadowed number, its left edge already placed.
struct FPlacedGlyph
{
	FTexture *Picture;
	int X;
};

// Draws every shadow before any glyph, so that no glyph lies under the
// shadow of its neighbour.
void PaintShadowed(const FPlacedGlyph *glyphs, int count, int y, int shadow, int hudRules)
{
	DCanvas *screen = ScreenFrameBuffer;
	for (int i = 0; i < count; ++i)
		V_DrawTagged(screen, glyphs[i].Picture, glyphs[i].X + shadow, y + shadow, DRAW_HudRules, hudRules,
			DRAW_FillColor, 0, DRAW_Alpha, SBAR_ShadowAlpha, DRAW_End);
	for (int i = 0; i < count; ++i)
		V_DrawTagged(screen, glyphs[i].Picture, glyphs[i].X, y, DRAW_HudRules, hudRules, DRAW_End);
}

// Places a number right-aligned, each glyph centred on its place: the units
// place is centred at unitsCentre, each further place one step to the left,
// and the minus sign follows the highest digit.
int PlaceCentred(const FDigits &digits, FTexture *const *digitPics, FTexture *minus, int unitsCentre, int step,
                 FPlacedGlyph *out)
{
	int count = 0;
	int centre = unitsCentre;
	for (int i = 0; i < digits.Count; ++i, centre -= step)
	{
		FTexture *glyph = digitPics[digits.Digit[i]];
		out[count++] = {glyph, centre - PictureWidth(glyph) / 2};
	}
	if (digits.Negative)
		out[count++] = {minus, centre - PictureWidth(minus) / 2};
	return count;
}
}  // namespace

void FBaseStatusBar::PaintPic(FTexture *picture, int x, int y) const
{
	V_DrawTagged(ScreenFrameBuffer, picture, x + BarLeft, y + BarTop, DRAW_Virtual320Center, IsScaled, DRAW_End);
}

void FBaseStatusBar::PaintPicSlice(FTexture *picture, int left, int width) const
{
	V_DrawTagged(ScreenFrameBuffer, picture, BarLeft, BarTop, DRAW_WindowLeft, left, DRAW_WindowRight, left + width,
		DRAW_Virtual320Center, IsScaled, DRAW_End);
}

void FBaseStatusBar::PaintPicAlpha(FTexture *picture, int x, int y, fixed_t alpha) const
{
	V_DrawTagged(ScreenFrameBuffer, picture, x + BarLeft, y + BarTop, DRAW_Alpha, alpha, DRAW_Virtual320Center,
		IsScaled, DRAW_End);
}

void FBaseStatusBar::PaintPicDark(FTexture *picture, int x, int y, bool dark) const
{
	V_DrawTagged(ScreenFrameBuffer, picture, x + BarLeft, y + BarTop, DRAW_Colour, dark ? SBAR_DarkColour : 0u,
		DRAW_Virtual320Center, IsScaled, DRAW_End);
}

void FBaseStatusBar::PaintPicRemapped(FTexture *picture, int x, int y, const uint8_t *translation) const
{
	V_DrawTagged(ScreenFrameBuffer, picture, x + BarLeft, y + BarTop, DRAW_Translation, translation,
		DRAW_Virtual320Center, IsScaled, DRAW_End);
}

void FBaseStatusBar::PaintTinyNumber(int value, int x, int y) const
{
	// Callers count things; a negative count shows as 0.
	const FDigits digits = DigitsOf(value < 0 ? 0 : value > TinyMax ? TinyMax : value);
	for (int i = 0; i < digits.Count; ++i)
		V_DrawTagged(ScreenFrameBuffer, Pics[SBG_TinyDigits + digits.Digit[i]],
			x + 2 * TinyPlaceStep - i * TinyPlaceStep + BarLeft, y + BarTop, DRAW_Translation, nullptr,
			DRAW_Virtual320Center, IsScaled, DRAW_End);
}

void FBaseStatusBar::PaintTinyNumberHud(int value, int x, int y, int hudRules) const
{
	const FDigits digits = DigitsOf(value < 0 ? 0 : value > TinyMax ? TinyMax : value);
	for (int i = 0; i < digits.Count; ++i)
		V_DrawTagged(ScreenFrameBuffer, Pics[SBG_TinyDigits + digits.Digit[i]],
			x + 2 * TinyPlaceStep - i * TinyPlaceStep, y, DRAW_Translation, nullptr, DRAW_HudRules, hudRules,
			DRAW_End);
}

void FBaseStatusBar::PaintRightNumber(int value, int x, int y, int width) const
{
	const int w = PictureWidth(Pics[SBG_RightDigits]);
	const bool negative = value < 0;
	// The places left for digits once the minus sign has its own.
	const int places = width - (negative ? 1 : 0);
	if (places <= 0)
		return;
	int64_t largest = 1;
	for (int i = 0; i < places && largest <= INT32_MAX; ++i)
		largest *= 10;
	--largest;
	int64_t magnitude = std::llabs(int64_t(value));
	if (magnitude > largest)
		magnitude = largest;
	int place = x - w;
	do
	{
		PaintPic(Pics[SBG_RightDigits + int(magnitude % 10)], place, y);
		magnitude /= 10;
		place -= w;
	} while (magnitude != 0);
	if (negative)
		PaintPic(Pics[SBG_RightMinus], place, y);
}

void FBaseStatusBar::PaintWideNumber(int value, int x, int y, int base) const
{
	if (value < -9)
	{
		PaintPic(Pics[SBG_WideLow], x + 1, y + 1);
		return;
	}
	const FDigits digits = DigitsOf(value > WideMax ? WideMax : value);
	for (int i = 0; i < digits.Count; ++i)
		PaintPic(Pics[base + digits.Digit[i]], x + 2 * WidePlaceStep - i * WidePlaceStep, y);
	if (digits.Negative)
		PaintPic(Pics[SBG_WideMinus], x + WidePlaceStep, y);
}

void FBaseStatusBar::PaintShadowNumber(int value, int x, int y, int width) const
{
	const int w = PictureWidth(Pics[SBG_ShadowWidth]);
	FTexture *digitPics[10];
	for (int i = 0; i < 10; ++i)
		digitPics[i] = Pics[SBG_RightDigits + i];
	FPlacedGlyph glyphs[MaxDigits + 1];
	const int count = PlaceCentred(DigitsOf(value), digitPics, Pics[SBG_RightMinus], x + w / 2 + (width - 1) * w,
		w, glyphs);
	PaintShadowed(glyphs, count, y, ShadowOffset, 0);
}

void FBaseStatusBar::PaintShadowNumberSpaced(int value, int x, int y, int hudRules, int spacing) const
{
	const FDigits digits = DigitsOf(value);
	FPlacedGlyph glyphs[MaxDigits + 1];
	int count = 0;
	int place = x + 2 * spacing;
	for (int i = 0; i < digits.Count; ++i, place -= spacing)
		glyphs[count++] = {Pics[SBG_SpacedDigits + digits.Digit[i]], place};
	if (digits.Negative)
		glyphs[count++] = {Pics[SBG_WideMinus], place};
	PaintShadowed(glyphs, count, y, SpacedShadowOffset, hudRules);
}

void FBaseStatusBar::PaintFontNumber(int value, int x, int y, int width) const
{
	if (BigFont == nullptr)
		return;
	FTexture *digitPics[10];
	for (int i = 0; i < 10; ++i)
	{
		int advance = 0;
		digitPics[i] = BigFont->GlyphFor('0' + i, &advance);
	}
	int advance = 0;
	FTexture *minus = BigFont->GlyphFor('-', &advance);
	int w = PictureWidth(digitPics[0]);
	if (w > 1)
		--w;
	FPlacedGlyph glyphs[MaxDigits + 1];
	const int count = PlaceCentred(DigitsOf(value), digitPics, minus, x + w / 2 + (width - 1) * w, w, glyphs);
	PaintShadowed(glyphs, count, y, ShadowOffset, 0);
}
