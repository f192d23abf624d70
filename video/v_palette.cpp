// The game palette and what is derived from it: the black index, the opaque
// remap, the substitute for pixel value 255, the blend tables and the colour
// cube; with them the display gamma, palette blends and the screen blend.
//
// Everything that blends two palette colours (wipes, translucent drawing,
// dimming) does it with two table reads, an add and one cube read, so the
// tables are laid out for that: each channel of a blended colour gets 10 bits
// (red at 20, blue at 10, green at 0), whose top 5 bits are the cube's
// channel index once the carries of both addends are in.
#include "video/v_palette.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "console/c_cvars.h"
#include "core/palettematcher.h"
#include "core/w_lump.h"
#include "core/w_wad.h"
#include "platform/i_error.h"
#include "video/v_video.h"

FGamePalette GamePalette;

// Every change reaches the screen, so the brightness controls show at once.
CUSTOM_CVAR(Float, Gamma, 1.0f, CVF_Saved)
{
	if (ScreenFrameBuffer != nullptr)
		ScreenFrameBuffer->SetGamma(self);
}

namespace
{
constexpr int PaletteBytes = 768;

struct FScreenBlend
{
	int Red = 0;
	int Green = 0;
	int Blue = 0;
	int Amount = 0;
};

FScreenBlend ScreenBlend;

// A 5-bit channel widened to 8 bits with its top bits repeated, so 31 gives 255.
int Widen5(int value)
{
	return (value << 3) | (value >> 2);
}

void BuildBlendTables(FGamePalette &palette)
{
	for (int weight = 0; weight <= 64; ++weight)
		for (int i = 0; i < 256; ++i)
		{
			const uint8_t *entry = palette.BaseColors + i * 4;
			const uint32_t red = uint32_t(entry[2] * weight) >> 4;
			const uint32_t green = uint32_t(entry[1] * weight) >> 4;
			const uint32_t blue = uint32_t(entry[0] * weight) >> 4;
			palette.BlendTables[weight][i] = red << 20 | blue << 10 | green;
		}
}

// The cube is built block by block: for a block of 4 x 4 x 4 cells, an entry
// whose nearest possible distance to the block's colours exceeds the farthest
// distance of some other entry can win no cell in it, so each cell searches
// only the entries left. Those stay in index order and a tie keeps the first,
// which gives every cell the very index of the full search (the pickable
// range, ties to the lower index) at a small part of its cost.
constexpr int CubeSide = 32;
constexpr int CubeBlockSide = 4;

struct FCubeEntry
{
	int Red, Green, Blue;
	uint8_t Index;
};

int Squared(int value)
{
	return value * value;
}

// The distance from a channel value to the nearest and the farthest value of
// [low, high], squared.
int NearestSquared(int value, int low, int high)
{
	return value < low ? Squared(low - value) : value > high ? Squared(value - high) : 0;
}

int FarthestSquared(int value, int low, int high)
{
	return Squared(value - low > high - value ? value - low : high - value);
}

void FillCubeBlock(FGamePalette &palette, const FCubeEntry *entries, int count, const int first[3])
{
	int low[3], high[3];
	for (int c = 0; c < 3; ++c)
	{
		low[c] = Widen5(first[c]);
		high[c] = Widen5(first[c] + CubeBlockSide - 1);
	}
	int bound = INT_MAX;
	for (int i = 0; i < count; ++i)
	{
		const FCubeEntry &e = entries[i];
		const int farthest = FarthestSquared(e.Red, low[0], high[0]) + FarthestSquared(e.Green, low[1], high[1]) +
			FarthestSquared(e.Blue, low[2], high[2]);
		bound = farthest < bound ? farthest : bound;
	}
	FCubeEntry candidates[256];
	int candidateCount = 0;
	for (int i = 0; i < count; ++i)
	{
		const FCubeEntry &e = entries[i];
		const int nearest = NearestSquared(e.Red, low[0], high[0]) + NearestSquared(e.Green, low[1], high[1]) +
			NearestSquared(e.Blue, low[2], high[2]);
		if (nearest <= bound)
			candidates[candidateCount++] = e;
	}
	for (int red = first[0]; red < first[0] + CubeBlockSide; ++red)
		for (int green = first[1]; green < first[1] + CubeBlockSide; ++green)
			for (int blue = first[2]; blue < first[2] + CubeBlockSide; ++blue)
			{
				const int r = Widen5(red), g = Widen5(green), b = Widen5(blue);
				int best = 0;
				int bestDistance = INT_MAX;
				for (int i = 0; i < candidateCount; ++i)
				{
					const FCubeEntry &e = candidates[i];
					const int distance = Squared(r - e.Red) + Squared(g - e.Green) + Squared(b - e.Blue);
					if (distance < bestDistance)
					{
						bestDistance = distance;
						best = i;
					}
				}
				palette.ColorCube[red << 10 | green << 5 | blue] = candidates[best].Index;
			}
}

void BuildColorCube(FGamePalette &palette)
{
	FCubeEntry entries[256];
	int count = 0;
	for (int i = FPaletteMatcher::FirstPickable; i < FPaletteMatcher::EndPickable; ++i)
	{
		const uint8_t *entry = palette.BaseColors + i * 4;
		entries[count++] = {entry[2], entry[1], entry[0], uint8_t(i)};
	}
	for (int red = 0; red < CubeSide; red += CubeBlockSide)
		for (int green = 0; green < CubeSide; green += CubeBlockSide)
			for (int blue = 0; blue < CubeSide; blue += CubeBlockSide)
			{
				const int first[3] = {red, green, blue};
				FillCubeBlock(palette, entries, count, first);
			}
}
}  // namespace

void V_SetGamePalette(const uint8_t *rgb)
{
	FGamePalette &palette = GamePalette;
	for (int i = 0; i < 256; ++i)
	{
		palette.BaseColors[i * 4 + 0] = rgb[i * 3 + 2];
		palette.BaseColors[i * 4 + 1] = rgb[i * 3 + 1];
		palette.BaseColors[i * 4 + 2] = rgb[i * 3 + 0];
		palette.BaseColors[i * 4 + 3] = 255;
	}
	const uint8_t *colors = palette.BaseColors;
	palette.BlackIndex = uint8_t(V_NearestColorIndex(colors, 0, 0, 0, 0, 256));
	for (int i = 0; i < 256; ++i)
		palette.Remap[i] = uint8_t(i);
	palette.Remap[0] = uint8_t(V_NearestColorIndex(colors, colors[2], colors[1], colors[0], 1, 256));
	const uint8_t *last = colors + 255 * 4;
	palette.Substitute255 = uint8_t(V_NearestColorIndex(colors, last[2], last[1], last[0], 0, 255));

	PaletteMatcher.SetPalette(colors);
	BuildBlendTables(palette);
	BuildColorCube(palette);
}

void V_InitPaletteData()
{
	const int lump = W_FindLumpNum("PLAYPAL");
	if (lump < 0)
		I_RaiseError("The palette lump PLAYPAL is missing");
	const int32_t length = W_LumpLength(lump);
	if (length < PaletteBytes)
		I_RaiseError("The palette lump PLAYPAL is %d bytes long; a palette needs %d", int(length), PaletteBytes);

	uint8_t rgb[PaletteBytes];
	FWadLump reader = W_OpenLumpNum(lump);
	if (reader.Read(rgb, PaletteBytes) != PaletteBytes)
		I_RaiseError("The palette lump PLAYPAL cannot be read");
	V_SetGamePalette(rgb);
}

void V_FillGammaTable(DFrameBuffer *, float gamma, uint8_t table[256])
{
	double g = std::isfinite(gamma) ? double(gamma) : 1.0;
	g = std::clamp(g, 0.1, 10.0);
	const double exponent = 1.0 / g;
	for (int i = 0; i < 256; ++i)
		table[i] = uint8_t(std::lround(255.0 * std::pow(i / 255.0, exponent)));
}

void V_BlendPalette(uint8_t *dest, const uint8_t *source, int count, int red, int green, int blue,
	int amount)
{
	// Amounts outside 0..256 would push channels past a byte.
	const int a = std::clamp(amount, 0, 256);
	const int keep = 256 - a;
	const int target[3] = {std::clamp(blue, 0, 255), std::clamp(green, 0, 255), std::clamp(red, 0, 255)};
	for (int i = 0; i < count; ++i, dest += 4, source += 4)
	{
		for (int c = 0; c < 3; ++c)
			dest[c] = uint8_t((source[c] * keep + target[c] * a) >> 8);
		dest[3] = source[3];
	}
}

void V_ForceScreenBlend(int red, int green, int blue, int amount)
{
	ScreenBlend = {.Red = red, .Green = green, .Blue = blue, .Amount = amount};
	if (ScreenFrameBuffer != nullptr)
	{
		const uint32_t color = uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
		ScreenFrameBuffer->SetFlashBlend(color, amount);
	}
}

void V_SetScreenBlend(int red, int green, int blue, int amount)
{
	if (amount == 0 && ScreenBlend.Amount == 0)
		return;
	const FScreenBlend &b = ScreenBlend;
	if (b.Red == red && b.Green == green && b.Blue == blue && b.Amount == amount)
		return;
	V_ForceScreenBlend(red, green, blue, amount);
}

void V_RGBtoHSV(float red, float green, float blue, float *hue, float *saturation, float *value)
{
	const float high = std::max({red, green, blue});
	const float low = std::min({red, green, blue});
	const float delta = high - low;
	*value = high;
	*saturation = high > 0.0f ? delta / high : 0.0f;
	if (delta <= 0.0f)
	{
		*hue = 0.0f;
		return;
	}
	float h;
	if (red == high)
		h = (green - blue) / delta;
	else if (green == high)
		h = 2.0f + (blue - red) / delta;
	else
		h = 4.0f + (red - green) / delta;
	h *= 60.0f;
	if (h < 0.0f)
		h += 360.0f;
	*hue = h;
}

void V_HSVtoRGB(float *red, float *green, float *blue, float hue, float saturation, float value)
{
	if (saturation <= 0.0f)
	{
		*red = *green = *blue = value;
		return;
	}
	float h = std::fmod(hue, 360.0f);
	if (h < 0.0f)
		h += 360.0f;
	h /= 60.0f;
	const int sector = std::min(int(h), 5);
	const float f = h - float(sector);
	const float p = value * (1.0f - saturation);
	const float q = value * (1.0f - saturation * f);
	const float t = value * (1.0f - saturation * (1.0f - f));
	const float rgb[6][3] = {
		{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q},
	};
	*red = rgb[sector][0];
	*green = rgb[sector][1];
	*blue = rgb[sector][2];
}
