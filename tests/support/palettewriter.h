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
std::string BuildColormapLump(const std::vector<FColormapTable> &tables);
