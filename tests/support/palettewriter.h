// Writes the games' palette lumps: PLAYPAL, palettes of 256 red, green, blue
// triples (768 bytes each) back to back, and COLORMAP, tables of 256 palette
// indexes back to back. The games' own files hold 14 palettes and 34 tables;
// the writers take any number so tests can make short or long lumps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct FPaletteColor
{
	uint8_t Red = 0;
	uint8_t Green = 0;
	uint8_t Blue = 0;
};

using FPaletteColors = std::array<FPaletteColor, 256>;
using FColormapTable = std::array<uint8_t, 256>;

std::string BuildPlaypalLump(const std::vector<FPaletteColors> &palettes);

// A palette for tests: index 0 is a dark red found nowhere else, 1 to 216 a
// 6 x 6 x 6 colour cube (index 1 + 36 r + 6 g + b, each level 51 apart),
// 217 to 254 a ramp of 38 greys strictly between black and white, and 255 a
// near-magenta found nowhere else, so the rules that treat the two end
// indexes apart show in the results.
FPaletteColors BuildCubeGreyPalette();
constexpr int TestCubeIndex(int red, int green, int blue)
{
	return 1 + red * 36 + green * 6 + blue;
}
std::string BuildColormapLump(const std::vector<FColormapTable> &tables);
