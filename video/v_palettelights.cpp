// The shared colour-map records: for one light colour, fade colour and
// desaturation, 32 light levels of 256 palette indexes.
//
// Sectors point at these records and compare them by address, so a record is
// made once per combination, never changes and lives as long as the program.
// Making one matches 8192 colours, which is why they are found before they
// are made and why the tables are matched only when first read.
#include "video/v_palette.h"

#include <memory>
#include <vector>

#include "core/palettematcher.h"

FColormap *BaseColormap;

namespace
{
constexpr int LightLevels = 32;

struct FColormapRecord
{
	FColormap Map;
	uint8_t Tables[LightLevels * 256];
};

std::vector<std::unique_ptr<FColormapRecord>> &Records()
{
	static std::vector<std::unique_ptr<FColormapRecord>> records;
	return records;
}

FColormap *FirstColormap;

int Channel(uint32_t color, int shift)
{
	return int((color >> shift) & 0xFF);
}

// Level 0 is full light, level 31 nearly all fade colour.
void BuildTables(const FColormap &map, uint8_t *tables)
{
	const uint32_t light = map.LightColor;
	const uint32_t fade = map.FadeColor;
	const int desaturation = map.Desaturation;
	for (int i = 0; i < 256; ++i)
	{
		const uint8_t *entry = GamePalette.BaseColors + i * 4;
		int rgb[3] = {entry[2], entry[1], entry[0]};
		const int grey = (rgb[0] * 77 + rgb[1] * 143 + rgb[2] * 36) >> 8;
		for (int c = 0; c < 3; ++c)
		{
			rgb[c] += (grey - rgb[c]) * desaturation / 255;
			rgb[c] = rgb[c] * Channel(light, 16 - 8 * c) / 255;
		}
		for (int level = 0; level < LightLevels; ++level)
		{
			int out[3];
			for (int c = 0; c < 3; ++c)
				out[c] = (rgb[c] * (LightLevels - level) + Channel(fade, 16 - 8 * c) * level) / LightLevels;
			tables[level * 256 + i] = uint8_t(PaletteMatcher.Pick(out[0], out[1], out[2]));
		}
	}
}
}  // namespace

const uint8_t *FColormap::Maps() const
{
	if (!Built)
	{
		BuildTables(*this, Storage);
		Built = true;
	}
	return Storage;
}

FColormap *GetSpecialLights(uint32_t lightColor, uint32_t fadeColor, int desaturation)
{
	lightColor &= 0xFFFFFF;
	fadeColor &= 0xFFFFFF;
	desaturation = desaturation < 0 ? 0 : desaturation > 255 ? 255 : desaturation;
	for (FColormap *map = FirstColormap; map != nullptr; map = map->Next)
		if (map->LightColor == lightColor && map->FadeColor == fadeColor && map->Desaturation == desaturation)
			return map;

	auto record = std::make_unique<FColormapRecord>();
	record->Map.LightColor = lightColor;
	record->Map.FadeColor = fadeColor;
	record->Map.Desaturation = desaturation;
	record->Map.Storage = record->Tables;
	record->Map.Next = FirstColormap;
	FirstColormap = &record->Map;
	Records().push_back(std::move(record));
	return FirstColormap;
}

void V_SetBaseColormapColors(FColormap *&colormap, uint32_t lightColor, int desaturation)
{
	const uint32_t fade = colormap != nullptr ? colormap->FadeColor : 0;
	colormap = GetSpecialLights(lightColor, fade, desaturation);
}

void V_SetBaseColormapFade(FColormap *&colormap, uint32_t fadeColor)
{
	const uint32_t light = colormap != nullptr ? colormap->LightColor : 0xFFFFFF;
	const int desaturation = colormap != nullptr ? colormap->Desaturation : 0;
	colormap = GetSpecialLights(light, fadeColor, desaturation);
}
