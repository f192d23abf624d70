// Light for the 3D view: which of a colour map's 32 tables (0 full light,
// 31 darkest) a wall column or a plane row uses, from the light level and
// how far away it is; the level's wall shading; the player's extra light and
// fixed colour maps; and the default and special colour maps.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

struct FColormap;
struct FSector;
struct FSide;
struct FLine;

constexpr int NUMCOLORMAPS = 32;
// Light levels count in 16 steps of 16; each step is four tables darker up
// close, so level L starts at table (15 - L / 16) x 4.
constexpr int LightSteps = 16;
constexpr int LightStepSize = 16;
constexpr int TablesPerLightStep = 4;
// Each unit of a player's extra light brightens the view by this much.
constexpr int ExtraLightUnit = 16;
// The fixed colour map the lowest extra light value asks for.
constexpr int InverseFixedColormap = 32;
// The special colour maps 32..35 (inverse, gold, red, green), 256 bytes each.
constexpr int NUMSPECIALCOLORMAPS = 4;
extern uint8_t SpecialColormaps[NUMSPECIALCOLORMAPS][256];

// The light visibility (r_visibility): how fast light falls off with
// distance; 8 is the usual, 0 keeps everything at its own light.
float R_GetLightVisibility();
void R_SetLightVisibility(float visibility);

// Per view (after a change of window, field of view or visibility): the
// projection, in 16.16 screen pixels, that makes a wall at distance d have
// scale projection / d.
void R_SetLightProjection(fixed_t projection);

// The table (0..NUMCOLORMAPS-1) for a light level 0..255 seen at a wall
// scale, or at a plane distance (16.16 map units).
int R_WallLightLevel(int light, fixed_t scale);
int R_PlaneLightLevel(int light, fixed_t distance);

// The light tables of one wall's columns, set up once for the wall: the same
// tables R_LightTable gives for R_WallLightLevel at each column's scale.
struct FWallLight
{
	const uint8_t *Fixed = nullptr;   // every column's table, when the view has one
	const uint8_t *Tables = nullptr;  // the colour map's 32 tables
	int Start = 0;                    // the table up close
	int64_t Falloff = 0;              // tables lost at scale 1.0, 32 fraction bits

	const uint8_t *At(fixed_t scale) const
	{
		if (Fixed != nullptr)
			return Fixed;
		const int64_t level = Start - ((int64_t(scale < 0 ? 0 : scale) * Falloff) >> 32);
		return Tables + (level < 0 ? 0 : level >= NUMCOLORMAPS ? NUMCOLORMAPS - 1 : int(level)) * 256;
	}
};
FWallLight R_WallLight(const FColormap *colormap, int light);

// Light levels with their rules: the sector's light plus the floor's or
// ceiling's own (relative, or absolute with flag 0x01); a side's light
// likewise, with the level's wall shade for vertical and horizontal lines
// on relative sides and on absolute ones flagged 0x08; then the view's
// extra light. Each result is clamped to 0..255.
int R_FloorLight(const FSector *sector);
int R_CeilingLight(const FSector *sector);
int R_SideLight(const FSide *side, const FLine *line, int sectorLight);

// Set by the view set-up from the view player each frame: the extra light
// (INT32_MIN asks for the inverse map and counts as 0) and the fixed colour
// map (0 none, 1..31 one table of the colour map, 32..35 special).
void R_SetViewLight(int32_t extraLight, int32_t fixedLightmap);
int R_ExtraLight();
// The view's fixed colour map number as set (0 none).
int32_t R_ViewFixedColormap();
// The fixed map for this view, or null when light works normally. A fixed
// table of 1..31 comes from the colour map being drawn, so it is asked per map.
const uint8_t *R_FixedColormap(const FColormap *colormap);
// The same for a fixed colour map number other than the view's.
const uint8_t *R_NumberedFixedColormap(int32_t number, const FColormap *colormap);

// The 32 tables of a colour-map record (32 x 256 bytes); the plain one
// (white light, black fade, no desaturation, or none) is the default map.
const uint8_t *R_ColormapTables(const FColormap *colormap);
// The table to draw with: the fixed map when there is one, else level.
inline const uint8_t *R_LightTable(const FColormap *colormap, int level)
{
	if (const uint8_t *fixed = R_FixedColormap(colormap))
		return fixed;
	return R_ColormapTables(colormap) + (level < 0 ? 0 : level >= NUMCOLORMAPS ? NUMCOLORMAPS - 1 : level) * 256;
}

// The default colour map's 32 tables.
extern const uint8_t *DefaultColormap;
// Builds the special colour maps and a default map from the palette.
void R_InitColormaps();
