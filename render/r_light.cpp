// Light falloff and the light rules. A light level picks the table it has
// close by; further away the table darkens by visibility x 160 / distance
// tables fewer (a wall at 160 units under the usual visibility loses 8).
// The factors are set once per view, so a column costs one multiplication
// and a clamp, and a row of a plane a few multiplications.
#include "render/r_light.h"

#include <climits>
#include <cmath>

#include "game/g_level.h"
#include "maps/r_defs.h"
#include "render/r_main.h"

namespace
{
constexpr float DefaultVisibility = 8.0f;
constexpr double FalloffDistance = 160.0;

float Visibility = DefaultVisibility;
fixed_t Projection = 160 * FRACUNIT;
// Tables lost at scale 1.0 (16.16), and tables lost at distance 1.0 (16.16
// times a 16.16 distance).
int64_t WallFalloff;
int64_t PlaneFalloff;

int32_t ExtraLight;
int32_t FixedLightmap;

void UpdateFalloff()
{
	const double lost = double(Visibility) * FalloffDistance;
	WallFalloff = int64_t(lost * 4294967296.0 / double(Projection));
	PlaneFalloff = int64_t(lost * 65536.0);
}

// The table a light level starts from when seen up close: light counts in
// steps of 16, each step four tables, as the maps were lit for.
int StartLevel(int light)
{
	light = light < 0 ? 0 : light > 255 ? 255 : light;
	return (LightSteps - 1 - light / LightStepSize) * TablesPerLightStep;
}

int ClampLevel(int64_t level)
{
	return level < 0 ? 0 : level >= NUMCOLORMAPS ? NUMCOLORMAPS - 1 : int(level);
}

int ClampLight(int light)
{
	return light < 0 ? 0 : light > 255 ? 255 : light;
}

int PlaneLight(const FSector *sector, int8_t own, uint8_t flags)
{
	const int light = (flags & 0x01) != 0 ? int(uint8_t(own)) : sector->LightLevel + own;
	return ClampLight(ClampLight(light) + ExtraLight * ExtraLightUnit);
}
}  // namespace

float R_GetLightVisibility()
{
	return Visibility;
}

void R_SetLightVisibility(float visibility)
{
	// Negative visibility would brighten with distance; no number is no change.
	if (!(visibility >= 0.0f))
		visibility = 0.0f;
	if (visibility > 1000.0f)
		visibility = 1000.0f;
	Visibility = visibility;
	UpdateFalloff();
	++R_ViewSetupSerial;
}

void R_SetLightProjection(fixed_t projection)
{
	Projection = projection > 0 ? projection : FRACUNIT;
	UpdateFalloff();
}

int R_WallLightLevel(int light, fixed_t scale)
{
	const int64_t lost = (int64_t(scale < 0 ? 0 : scale) * WallFalloff) >> 32;
	return ClampLevel(StartLevel(light) - lost);
}

FWallLight R_WallLight(const FColormap *colormap, int light)
{
	FWallLight out;
	out.Fixed = R_FixedColormap(colormap);
	if (out.Fixed == nullptr)
		out.Tables = R_ColormapTables(colormap);
	out.Start = StartLevel(light);
	out.Falloff = WallFalloff;
	return out;
}

int R_PlaneLightLevel(int light, fixed_t distance)
{
	// Tables lost are falloff / distance, but only up to the start level
	// matters: found by halving that range with products, as a row of a
	// plane asks for it and the device has no divide.
	const int64_t d = distance > 0 ? distance : 1;
	const int start = StartLevel(light);
	int lo = 0, hi = start;
	while (lo < hi)
	{
		const int mid = (lo + hi + 1) / 2;
		if (mid * d <= PlaneFalloff)
			lo = mid;
		else
			hi = mid - 1;
	}
	return ClampLevel(start - lo);
}

int R_FloorLight(const FSector *sector)
{
	return PlaneLight(sector, sector->FloorLight, sector->FloorLightFlags);
}

int R_CeilingLight(const FSector *sector)
{
	return PlaneLight(sector, sector->CeilingLight, sector->CeilingLightFlags);
}

int R_SideLight(const FSide *side, const FLine *line, int sectorLight)
{
	const bool absolute = (side->Flags & WALLF_AbsLighting) != 0;
	int light = absolute ? int(uint8_t(side->Light)) : sectorLight + side->Light;
	if (line != nullptr && (!absolute || (side->Flags & WALLF_AutoContrast) != 0))
	{
		if (line->Dx == 0)
			light += LevelState.VertWallShade;
		else if (line->Dy == 0)
			light += LevelState.HorizWallShade;
	}
	return ClampLight(ClampLight(light) + ExtraLight * ExtraLightUnit);
}

void R_SetViewLight(int32_t extraLight, int32_t fixedLightmap)
{
	if (extraLight == INT32_MIN)
	{
		ExtraLight = 0;
		FixedLightmap = InverseFixedColormap;
		return;
	}
	// More than 16 units is full light everywhere already.
	ExtraLight = extraLight < -16 ? -16 : extraLight > 16 ? 16 : extraLight;
	FixedLightmap = fixedLightmap;
}

int R_ExtraLight()
{
	return ExtraLight;
}

int32_t R_ViewFixedColormap()
{
	return FixedLightmap;
}

const uint8_t *R_FixedColormap(const FColormap *colormap)
{
	return R_NumberedFixedColormap(FixedLightmap, colormap);
}

const uint8_t *R_NumberedFixedColormap(int32_t number, const FColormap *colormap)
{
	if (number >= 1 && number < NUMCOLORMAPS)
		return R_ColormapTables(colormap) + number * 256;
	if (number >= InverseFixedColormap && number < InverseFixedColormap + NUMSPECIALCOLORMAPS)
		return SpecialColormaps[number - InverseFixedColormap];
	return nullptr;
}

namespace
{
// The falloff starts from the usual projection of a 320-pixel view.
[[maybe_unused]] const bool FalloffReady = (UpdateFalloff(), true);
}  // namespace
