// PLAYPAL and COLORMAP lumps.
#include "tests/support/palettewriter.h"

std::string BuildPlaypalLump(const std::vector<FPaletteColors> &palettes)
{
	std::string out;
	out.reserve(palettes.size() * 768);
	for (const FPaletteColors &palette : palettes)
		for (const FPaletteColor &color : palette)
		{
			out += char(color.Red);
			out += char(color.Green);
			out += char(color.Blue);
		}
	return out;
}

std::string BuildColormapLump(const std::vector<FColormapTable> &tables)
{
	std::string out;
	out.reserve(tables.size() * 256);
	for (const FColormapTable &table : tables)
		out.append(reinterpret_cast<const char *>(table.data()), table.size());
	return out;
}

FPaletteColors BuildCubeGreyPalette()
{
	FPaletteColors palette;
	palette[0] = {12, 4, 4};
	// The cube starts at index 1, so it leaves the dark red at 0 alone and ends at 1 + 5 * 36 + 5
	// * 6 + 5 = 216.
	for (int red = 0; red < 6; ++red)
		for (int green = 0; green < 6; ++green)
			for (int blue = 0; blue < 6; ++blue)
				palette[size_t(TestCubeIndex(red, green, blue))] = {uint8_t(red * 51), uint8_t(green * 51),
					uint8_t(blue * 51)};
	for (int step = 1; step <= 38; ++step)
	{
		// Adding 19, half of 39, rounds to the nearest level: step 1 gives 274 / 39 = 7 and step
		// 38 gives 9709 / 39 = 248, so neither pure black nor pure white appears.
		const uint8_t grey = uint8_t((step * 255 + 19) / 39);
		palette[size_t(216 + step)] = {grey, grey, grey};
	}
	palette[255] = {250, 10, 245};
	return palette;
}
