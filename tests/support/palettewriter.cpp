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
