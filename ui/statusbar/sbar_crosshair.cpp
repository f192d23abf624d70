// The crosshair and the screen blend: which crosshair picture is loaded, in
// which colour and size it is drawn over the view, and how the followed
// player's state becomes the full-screen colour blend of each frame.
//
// Everything the blend reads comes from play (counts, items, scripts' fades)
// and may be out of range or not a number, so every component and alpha is
// clamped to 0..1 before it becomes an integer.
#include "ui/statusbar/sbar_crosshair.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/palettematcher.h"
#include "core/w_wad.h"
#include "video/v_texture.h"
#include "video/v_video.h"

FTexture *ST_CrosshairPic;
uint32_t ST_CrosshairRGB = 0xFFFFFFFF;
int ST_CrosshairIndex;

const uint8_t ST_DamageCurve[ST_DamageCountMax + 1] = {
	0,   8,   16,  23,  30,  36,  42,  47,  53,  58,  62,  67,  71,  75,  79,  83,  87,  90,  94,
	97,  100, 103, 107, 109, 112, 115, 118, 120, 123, 125, 128, 130, 133, 135, 137, 139, 141, 143,
	145, 147, 149, 151, 153, 155, 157, 159, 160, 162, 164, 165, 167, 169, 170, 172, 173, 175, 176,
	178, 179, 181, 182, 183, 185, 186, 187, 189, 190, 191, 192, 194, 195, 196, 197, 198, 200, 201,
	202, 203, 204, 205, 206, 207, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221,
	221, 222, 223, 224, 225, 226, 227, 228, 229, 229, 230, 231, 232, 233, 234, 235, 235, 236, 237,
};

CUSTOM_CVAR(Int, crosshair, 0, CVF_Saved | CVF_Global)
{
	ST_LoadCrosshair();
}
CVAR(Color, crosshaircolor, 0xFF0000, CVF_Saved | CVF_Global)
CVAR(Bool, crosshairhealth, true, CVF_Saved | CVF_Global)
CVAR(Bool, crosshairscale, false, CVF_Saved | CVF_Global)
CVAR(Bool, crosshairgrow, false, CVF_Saved | CVF_Global)

namespace
{
// Screens from this width on take the big crosshairs.
constexpr int BigCrosshairWidth = 640;
constexpr size_t CrosshairNameSize = 24;
constexpr size_t LumpNameLength = 8;
constexpr const char *LastResortCrosshair = "XHAIRS1";

// The health from which the crosshair is pure green, and the band below it
// in which it runs from red through yellow.
constexpr int HealthyCrosshair = 85;
constexpr int RedCrosshairBelow = 25;
constexpr int CrosshairBand = 30;

bool CrosshairLumpExists(const char *name)
{
	return strlen(name) <= LumpNameLength && W_FindLumpNum(name, NSP_GRAPHICS) >= 0;
}

char CrosshairSizeLetter(int screenWidth)
{
	return screenWidth < BigCrosshairWidth ? 'S' : 'B';
}

int ScreenWidth()
{
	return ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Width : 0;
}
}  // namespace

void ST_CrosshairLumpName(int number, int screenWidth, char *name, size_t size)
{
	// The magnitude of the lowest int does not fit an int.
	const int64_t magnitude = std::llabs(int64_t(number));
	snprintf(name, size, "XHAIR%c%" PRId64, CrosshairSizeLetter(screenWidth), magnitude);
}

void ST_LoadCrosshair()
{
	if (ST_CrosshairPic != nullptr)
		ST_CrosshairPic->Unload();
	ST_CrosshairPic = nullptr;
	const int number = *crosshair;
	if (number == 0)
		return;
	char name[CrosshairNameSize];
	ST_CrosshairLumpName(number, ScreenWidth(), name, sizeof(name));
	if (!CrosshairLumpExists(name))
		snprintf(name, sizeof(name), "XHAIR%c1", CrosshairSizeLetter(ScreenWidth()));
	if (!CrosshairLumpExists(name))
		snprintf(name, sizeof(name), "%s", LastResortCrosshair);
	const int id = R_AddPatchByName(name, NSP_GRAPHICS);
	ST_CrosshairPic = id >= 0 ? R_GetTexture(id) : nullptr;
}

uint32_t ST_CrosshairHealthColor(int health)
{
	if (health >= HealthyCrosshair)
		return 0x00FF00;
	const int band = health - RedCrosshairBelow;
	if (band < 0)
		return 0xFF0000;
	if (band < CrosshairBand)
		return 0xFF0000 | uint32_t(band * 255 / CrosshairBand) << 8;
	return uint32_t((2 * CrosshairBand - band) * 255 / CrosshairBand) << 16 | 0x00FF00;
}

void ST_StackBlend(float red, float green, float blue, float alpha, float blend[4])
{
	if (!(alpha > 0.0f))
		return;
	alpha = std::min(alpha, 1.0f);
	const auto unit = [](float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; };
	const float stacked = blend[3] + alpha * (1.0f - blend[3]);
	const float keep = blend[3] / stacked;
	blend[0] = blend[0] * keep + unit(red) * (1.0f - keep);
	blend[1] = blend[1] * keep + unit(green) * (1.0f - keep);
	blend[2] = blend[2] * keep + unit(blue) * (1.0f - keep);
	blend[3] = stacked;
}
