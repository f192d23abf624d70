// The palette and the colour maps.
//
// The base palette is a 6x6x6 colour cube followed by a 40-step grey ramp, so
// any colour has a near match and index 0 is black. The other 13 palettes are
// the tints the games flash on damage (8 reds), on picking things up (4 golds)
// and in the radiation suit (1 green). The colour maps fade the base colours
// from full brightness to black in 32 steps, then hold an inverse-grey map
// and an all-black one, each entry matched back into the palette.
#include "tools/mkdata/mkdata.h"

#include <algorithm>

#include "video/v_palette.h"

namespace
{
constexpr int CubeLevels = 6;
constexpr int GreySteps = 40;
constexpr int LightLevels = 32;

FPaletteColors MakeBasePalette()
{
	FPaletteColors palette;
	int index = 0;
	for (int red = 0; red < CubeLevels; ++red)
		for (int green = 0; green < CubeLevels; ++green)
			for (int blue = 0; blue < CubeLevels; ++blue)
				palette[size_t(index++)] = {uint8_t(red * 51), uint8_t(green * 51), uint8_t(blue * 51)};
	for (int step = 1; step <= GreySteps; ++step)
	{
		const uint8_t grey = uint8_t((step * 255 + (GreySteps + 1) / 2) / (GreySteps + 1));
		palette[size_t(index++)] = {grey, grey, grey};
	}
	return palette;
}

// The palette in the four-byte blue, green, red form colour matching reads.
std::vector<uint8_t> MatchingPalette()
{
	std::vector<uint8_t> entries(256 * 4, 0);
	const FPaletteColors &palette = BasePalette();
	for (size_t i = 0; i < palette.size(); ++i)
	{
		entries[i * 4 + 0] = palette[i].Blue;
		entries[i * 4 + 1] = palette[i].Green;
		entries[i * 4 + 2] = palette[i].Red;
	}
	return entries;
}

uint8_t Blend(uint8_t from, int to, int amount)
{
	return uint8_t(from + (to - from) * amount / 256);
}

FPaletteColors Tinted(int red, int green, int blue, int amount)
{
	FPaletteColors palette = BasePalette();
	for (FPaletteColor &color : palette)
		color = {Blend(color.Red, red, amount), Blend(color.Green, green, amount), Blend(color.Blue, blue, amount)};
	return palette;
}
}  // namespace

const FPaletteColors &BasePalette()
{
	static const FPaletteColors palette = MakeBasePalette();
	return palette;
}

int NearestColor(int red, int green, int blue)
{
	static const std::vector<uint8_t> entries = MatchingPalette();
	return V_NearestColorIndex(entries.data(), std::clamp(red, 0, 255), std::clamp(green, 0, 255),
		std::clamp(blue, 0, 255), 0, 256);
}

std::vector<FPaletteColors> GamePalettes()
{
	std::vector<FPaletteColors> palettes{BasePalette()};
	for (int step = 1; step <= 8; ++step)
		palettes.push_back(Tinted(255, 0, 0, step * 28));
	for (int step = 1; step <= 4; ++step)
		palettes.push_back(Tinted(215, 186, 69, step * 32));
	palettes.push_back(Tinted(0, 255, 0, 64));
	return palettes;
}

std::vector<FColormapTable> GameColormaps()
{
	const FPaletteColors &palette = BasePalette();
	std::vector<FColormapTable> tables;
	for (int level = 0; level < LightLevels; ++level)
	{
		const int scale = LightLevels - 1 - level;
		FColormapTable table;
		for (size_t i = 0; i < table.size(); ++i)
		{
			const auto fade = [scale](int value) { return (value * scale + (LightLevels - 1) / 2) / (LightLevels - 1); };
			table[i] = uint8_t(NearestColor(fade(palette[i].Red), fade(palette[i].Green), fade(palette[i].Blue)));
		}
		tables.push_back(table);
	}

	FColormapTable inverse;
	for (size_t i = 0; i < inverse.size(); ++i)
	{
		const int luminance = (palette[i].Red * 77 + palette[i].Green * 150 + palette[i].Blue * 29) / 256;
		inverse[i] = uint8_t(NearestColor(255 - luminance, 255 - luminance, 255 - luminance));
	}
	tables.push_back(inverse);

	FColormapTable black;
	black.fill(uint8_t(NearestColor(0, 0, 0)));
	tables.push_back(black);
	return tables;
}
