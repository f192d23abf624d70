// Render styles as the 3D view draws them: whether a style shows at all (the
// sight checks ask), and the one place that turns a style, a translation and
// a light table into a drawer and its tables.
#include "render/r_draw.h"
#include "render/r_main.h"
#include "render/r_translate.h"
#include "video/v_palette.h"

fixed_t R_SoulAlpha = FRACUNIT * 3 / 4;

namespace
{
// Translation then light, made once per picture, not per pixel.
uint8_t CombinedMap[256];
}  // namespace

bool R_StyleIsVisible(uint32_t style, fixed_t alpha)
{
	return R_DecodeBlendStyle(FBlendStyle::FromPacked(style), alpha, R_SoulAlpha, r_drawfuzz).Kind != BLEND_Invisible;
}

FColumnDrawer R_ApplyPatchStyle(uint32_t style, fixed_t opacity, uint32_t translation, uint32_t shadeColor,
	const uint8_t *lightTable, FColumnDrawArgs &args)
{
	const FBlendMode mode = R_DecodeBlendStyle(FBlendStyle::FromPacked(style), opacity, R_SoulAlpha, r_drawfuzz);
	if (mode.Kind == BLEND_Invisible)
		return nullptr;

	const FTranslationTable *table = translation != 0 ? R_GetTranslation(translation) : nullptr;
	const uint8_t *remap = table != nullptr && table->NumEntries >= 256 ? table->Remap : nullptr;
	if (remap != nullptr && lightTable != nullptr)
	{
		for (int i = 0; i < 256; ++i)
			CombinedMap[i] = lightTable[remap[i]];
		args.Colormap = CombinedMap;
	}
	else if (remap != nullptr)
		args.Colormap = remap;
	else if (lightTable != nullptr)
		args.Colormap = lightTable;
	else
		args.Colormap = R_IdentityMap;

	args.SrcTable = GamePalette.BlendTables[mode.SrcWeight];
	args.DestTable = GamePalette.BlendTables[mode.DestWeight];
	args.Weight = mode.SrcWeight;
	const int red = int(shadeColor >> 16 & 0xFF);
	const int green = int(shadeColor >> 8 & 0xFF);
	const int blue = int(shadeColor & 0xFF);
	const uint8_t color = GamePalette.ColorCube[V_ColorCubeIndex(red, green, blue)];
	args.Color = lightTable != nullptr ? lightTable[color] : color;
	// Fuzz and translucency both blend here; the view's own fuzz drawer is
	// chosen by the masked pass from the decoded kind.
	return R_PickColumnDrawer(mode, args.Colormap != R_IdentityMap, mode.FillColor);
}
