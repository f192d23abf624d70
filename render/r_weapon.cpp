// The weapon layers over the view. Each layer's picture is placed on a
// 320 x 200 frame centred on the view window, at the layer's offset plus
// the weapon bob, less the picture's own offsets, and scaled as the view is
// (the window's width over 320 across, times the view's height factor
// down). They take the body's render style and the light where it stands,
// as the items the body carries adjust them (AInventory::AdjustWeaponSprite).
#include "render/r_things.h"

#include <algorithm>
#include <climits>

#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_draw.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_segs.h"
#include "render/r_view.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

FWeaponLayerReader R_WeaponLayerReader = nullptr;

namespace
{
void DrawLayer(const FWeaponSprite &layer, fixed_t bobX, fixed_t bobY, const FBlendMode &mode, FColumnDrawer drawer,
	const uint8_t *colormap)
{
	FTexture *tex = TextureRegistry[layer.Picture];
	if (tex == nullptr || tex->Width == 0 || tex->Height == 0)
		return;
	const FRenderFrame &view = RenderFrame;
	// Screen pixels per unit of the weapon frame, 16.16.
	const int64_t xScale = (int64_t(view.Width) << FRACBITS) / 320;
	const int64_t yScale = xScale * view.FocalY / std::max<fixed_t>(view.FocalX, 1);
	const fixed_t texScaleX = tex->ScaleX > 0 ? tex->ScaleX : FRACUNIT;
	const fixed_t texScaleY = tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT;
	const int64_t left = int64_t(layer.X) + bobX - (160 << FRACBITS) - ((int64_t(tex->LeftOffset) << 32) / texScaleX);
	const int64_t top = int64_t(layer.Y) + bobY - (100 << FRACBITS) - ((int64_t(tex->TopOffset) << 32) / texScaleY);
	const int64_t width = (int64_t(tex->Width) << 32) / texScaleX;
	// Window pixels (16.16) of the picture's edges.
	const int64_t x1f = int64_t(view.CenterXFrac) + ((left * xScale) >> FRACBITS);
	const int64_t x2f = x1f + ((width * xScale) >> FRACBITS);
	const int64_t y1f = (int64_t(view.Height) << (FRACBITS - 1)) + ((top * yScale) >> FRACBITS);
	const int x1 = int(std::max<int64_t>((x1f + FRACUNIT / 2 - 1) >> FRACBITS, 0));
	const int x2 = int(std::min<int64_t>(((x2f + FRACUNIT / 2 - 1) >> FRACBITS) - 1, view.Width - 1));
	if (x1 > x2 || yScale <= 0 || xScale <= 0)
		return;
	const fixed_t scale = fixed_t(std::min<int64_t>(yScale, INT32_MAX));
	// The masked column drawer measures heights from the eye row.
	const int64_t topHeight = ((int64_t(view.CenterYFrac) - y1f) << FRACBITS) / scale;
	const int64_t columnStep = (int64_t(tex->Width) << (2 * FRACBITS)) / std::max<int64_t>(x2f - x1f, 1);

	FColumnDrawArgs args;
	args.Colormap = colormap;
	args.SrcTable = GamePalette.BlendTables[std::clamp(mode.SrcWeight, 0, 64)];
	args.DestTable = GamePalette.BlendTables[std::clamp(mode.DestWeight, 0, 64)];
	tex->FreshColumns();
	for (int x = x1; x <= x2; ++x)
	{
		const int64_t texel = ((((int64_t(x) << FRACBITS) + FRACUNIT / 2 - x1f) * columnStep) >> FRACBITS) >> FRACBITS;
		const FMaskedColumn column{.Texture = tex,
			.Column = int(std::clamp<int64_t>(texel, 0, tex->Width - 1)),
			.TopHeight = topHeight,
			.Scale = scale,
			.YScale = texScaleY,
			.ClipTop = 0,
			.ClipBottom = view.Height - 1};
		R_DrawMaskedColumn(column, drawer, args, x);
	}
}

// The look's fixed map, else the light: the weapon is at arm's length, lit
// as a wall close by.
const uint8_t *LayerTable(const FWeaponSpriteLook &look, const FWeaponSprite &layer, const FColormap *colormap,
	int light)
{
	if (const uint8_t *fixed = R_NumberedFixedColormap(look.Colormap, colormap))
		return fixed;
	const int level = layer.FullBright ? 0 : R_WallLightLevel(light, RenderFrame.FocalX);
	return R_ColormapTables(colormap) + level * 256;
}
}  // namespace

// Each layer starts from the body's look and the view's fixed map; the
// camera's items may change that look (an invisibility dims the weapon).
void R_DrawPlayerSprites(FPlayer *player, AActor *body)
{
	if (player == nullptr || body == nullptr || R_WeaponLayerReader == nullptr)
		return;
	FThingSprite bodyLook;
	if (R_ThingSpriteReader != nullptr)
		R_ThingSpriteReader(body, bodyLook);
	const FSubsector *where = R_SubsectorAtPoint(body->X, body->Y);
	const FSector *sector = where != nullptr ? where->Sector : nullptr;
	const int light = sector != nullptr ? std::clamp(sector->LightLevel + R_ExtraLight() * ExtraLightUnit, 0, 255) : 255;
	const FColormap *colormap = sector != nullptr ? sector->ColorMap : nullptr;
	fixed_t bobX = 0, bobY = 0;
	P_WeaponBobOffset(player, R_TicFraction, bobX, bobY);
	for (int i = 0; i < NUMWEAPONLAYERS; ++i)
	{
		FWeaponSprite layer;
		if (!R_WeaponLayerReader(player, i, layer) || layer.Picture <= 0)
			continue;
		FWeaponSpriteLook look{bodyLook.Style, bodyLook.Alpha, R_ViewFixedColormap()};
		if (body->invchain != nullptr)
			body->invchain->AdjustWeaponSprite(look);
		const FBlendMode mode = R_DecodeBlendStyle(FBlendStyle::FromPacked(look.Style), look.Alpha, R_SoulAlpha, r_drawfuzz);
		const FColumnDrawer drawer =
			mode.Kind == BLEND_Opaque ? R_DrawColumnTranslated : R_PickColumnDrawer(mode, true, false);
		if (drawer == nullptr)
			continue;
		DrawLayer(layer, bobX, bobY, mode, drawer, LayerTable(look, layer, colormap, light));
	}
}
