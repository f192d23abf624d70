// The default colour map and the special ones. The default map is the game
// data's own table lump when it has the 32 light levels, since the games'
// art was shaded by hand; without one it is built from the palette. The
// special maps are the project's ramps: each palette colour's brightness
// mapped onto one hue (an inverted grey for the invulnerability look).
#include <cstring>
#include <vector>

#include "core/w_lump.h"
#include "core/w_wad.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "video/v_palette.h"

uint8_t SpecialColormaps[NUMSPECIALCOLORMAPS][256];
const uint8_t *DefaultColormap;

namespace
{
constexpr size_t ColormapBytes = size_t(NUMCOLORMAPS) * 256;
std::vector<uint8_t> DefaultTables;

int Brightness(int index)
{
	const uint8_t *entry = GamePalette.BaseColors + index * 4;
	return (entry[2] * 77 + entry[1] * 143 + entry[0] * 36) >> 8;
}

// Red, green and blue at full brightness of each special map; the first is
// the inverted grey.
struct FRamp
{
	int Red, Green, Blue;
	bool Inverted;
};
constexpr FRamp SpecialRamps[NUMSPECIALCOLORMAPS] = {
	{255, 255, 255, true},
	{255, 200, 40, false},
	{255, 40, 32, false},
	{40, 255, 48, false},
};

void BuildSpecialColormaps()
{
	for (int map = 0; map < NUMSPECIALCOLORMAPS; ++map)
	{
		const FRamp &ramp = SpecialRamps[map];
		for (int i = 0; i < 256; ++i)
		{
			int level = Brightness(i);
			if (ramp.Inverted)
				level = 255 - level;
			SpecialColormaps[map][i] = uint8_t(V_NearestColorIndex(GamePalette.BaseColors, ramp.Red * level / 255,
				ramp.Green * level / 255, ramp.Blue * level / 255, 0, 256));
		}
	}
}

void UseBuiltDefault()
{
	const FColormap *built = GetSpecialLights(0xFFFFFF, 0, 0);
	DefaultTables.assign(built->Maps(), built->Maps() + ColormapBytes);
	DefaultColormap = DefaultTables.data();
}
}  // namespace

void R_InitColormaps()
{
	BuildSpecialColormaps();
	// Always from the data loaded now: a table kept from an earlier start-up
	// would light this data with another palette's shades.
	R_SetDefaultColormap("COLORMAP");
}

void R_SetDefaultColormap(const char *lumpName)
{
	int lump = W_FindLumpNum(lumpName, NSP_COLORMAPS);
	if (lump < 0)
		lump = W_FindLumpNum(lumpName);
	if (lump < 0 || W_LumpLength(lump) < int32_t(ColormapBytes))
	{
		UseBuiltDefault();
		return;
	}
	std::vector<uint8_t> bytes(size_t(W_LumpLength(lump)));
	W_ReadLump(lump, bytes.data());
	bytes.resize(ColormapBytes);
	DefaultTables = std::move(bytes);
	DefaultColormap = DefaultTables.data();
}

const uint8_t *R_ColormapTables(const FColormap *colormap)
{
	const bool plain = colormap == nullptr ||
		(colormap->LightColor == 0xFFFFFF && colormap->FadeColor == 0 && colormap->Desaturation == 0);
	if (!plain)
		return colormap->Maps();
	if (DefaultColormap == nullptr)
		UseBuiltDefault();
	return DefaultColormap;
}
