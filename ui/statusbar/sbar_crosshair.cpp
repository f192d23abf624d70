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

#include "console/c_console.h"
#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/name.h"
#include "core/palettematcher.h"
#include "core/w_wad.h"
#include "game/g_gamestate.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"
#include "video/v_draw.h"
#include "video/v_palette.h"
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

// The blends of the followed player's state, components 0..1.
struct FBlendColour
{
	float Red, Green, Blue;
};
constexpr FBlendColour BonusBlend = {0.8431f, 0.7333f, 0.2706f};
constexpr FBlendColour PoisonBlend = {0.04f, 0.2571f, 0.0f};
constexpr FBlendColour HazardBlend = {0.0f, 1.0f, 0.0f};
constexpr FBlendColour IceBlend = {0.25f, 0.25f, 0.853f};
constexpr float HazardAlpha = 0.125f;
constexpr float IceAlpha = 0.4f;
// The bonus flash: 8/255 of alpha per count up to 128/255, then a half.
constexpr int BonusAlphaPerCount = 8;
constexpr int BonusAlphaSteps = 128;
constexpr float BonusAlphaCap = 0.5f;
// Poison: alpha per count below the cap's count, then 175/255.
constexpr int PoisonFullCount = 64;
constexpr float PoisonAlphaPerCount = 0.010723039f;
constexpr float PoisonAlphaCap = 0.6862745f;
// Hazard tics beyond this always blend; below, every other 8 tics do.
constexpr int HazardSteadyTics = 560;
constexpr int HazardBlinkBit = 8;
// The damage blend is capped at this of 255, and is red until the body's
// class sets a colour of its own.
constexpr int DamageStrengthCap = 228;
constexpr uint32_t DefaultDamageColour = 0xFF0000;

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

// 0..1, NaN 0.
float UnitClamp(float value)
{
	return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

void StackColour(const FBlendColour &colour, float alpha, float blend[4])
{
	ST_StackBlend(colour.Red, colour.Green, colour.Blue, alpha, blend);
}

void StackRgb(uint32_t rgb, float alpha, float blend[4])
{
	ST_StackBlend(float(rgb >> 16 & 0xFF) / 255.0f, float(rgb >> 8 & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
	              alpha, blend);
}

void StackItemBlends(const AActor &body, float blend[4])
{
	for (AInventory *item = body.invchain; item != nullptr; item = item->invchain)
	{
		const uint32_t argb = item->ScreenBlend();
		if ((argb >> 24) != 0)
			StackRgb(argb, float(argb >> 24) / 255.0f, blend);
	}
}

void StackDamage(int damageCount, float blend[4])
{
	const int strength = ST_DamageCurve[std::clamp(damageCount, 0, ST_DamageCountMax)];
	if (strength == 0)
		return;
	uint32_t colour = DefaultDamageColour;
	// The colour is the console player's class's, as the pain it shows.
	if (APlayerPawn *body = G_Players[Game.ConsolePlayerNumber].body)
	{
		if (!body->damagescreencolor.Enabled)
		{
			body->damagescreencolor.Color = DefaultDamageColour;
			body->damagescreencolor.Enabled = 1;
		}
		colour = body->damagescreencolor.Color;
	}
	StackRgb(colour, float(std::min(strength, DamageStrengthCap)) / 255.0f, blend);
}

// A script's fade of the player the view looks through; only while nothing
// covers the view.
void StackFade(const FPlayer &viewer, float blend[4])
{
	const AActor *camera = viewer.viewTarget != nullptr ? viewer.viewTarget : viewer.body;
	if (camera == nullptr || M_MenuOpen != 0 || ConsoleState != CST_Hidden)
		return;
	const FPlayer &faded = camera->playerrecord != nullptr ? *camera->playerrecord : viewer;
	if (faded.blendAlpha > 0.0f)
		ST_StackBlend(faded.blendRed, faded.blendGreen, faded.blendBlue, faded.blendAlpha, blend);
}

void StackPlayerState(const FPlayer &viewer, float blend[4])
{
	const AActor *body = viewer.body;
	if (body != nullptr)
		StackItemBlends(*body, blend);
	if (viewer.pickupFlashCount > 0)
	{
		const int64_t steps = int64_t(viewer.pickupFlashCount) * BonusAlphaPerCount;
		StackColour(BonusBlend, steps <= BonusAlphaSteps ? float(steps) / 255.0f : BonusAlphaCap, blend);
	}
	StackDamage(viewer.painFlashCount, blend);
	if (viewer.poisonLeft > 0)
	{
		const float alpha = viewer.poisonLeft < PoisonFullCount ? float(viewer.poisonLeft) * PoisonAlphaPerCount
		                                                         : PoisonAlphaCap;
		StackColour(PoisonBlend, alpha, blend);
	}
	if (viewer.hazardTics > HazardSteadyTics || (viewer.hazardTics > 0 && (viewer.hazardTics & HazardBlinkBit) != 0))
		StackColour(HazardBlend, HazardAlpha, blend);
	if (body != nullptr && body->damagetype == NAME_Ice)
		StackColour(IceBlend, IceAlpha, blend);
	StackFade(viewer, blend);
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

void FBaseStatusBar::PulseCrosshair()
{
	CrosshairGrowth = SBAR_CrosshairPulse;
}

void FBaseStatusBar::PaintCrosshair()
{
	DFrameBuffer *screen = ScreenFrameBuffer;
	if (screen == nullptr || ST_CrosshairPic == nullptr || Game.GameState == GS_TitleLevel)
		return;
	if ((G_Players[Game.ConsolePlayerNumber].stateFlags & PLF_CHASECAM) != 0)
		return;

	fixed_t scale = FRACUNIT;
	if (*crosshairscale)
		scale = ClampToInt32((int64_t(screen->Height) << FRACBITS) / SBAR_VirtualHeight);
	if (*crosshairgrow)
		scale = ClampToInt32(int64_t(scale) * CrosshairGrowth >> FRACBITS);

	const uint32_t colour = *crosshairhealth && Viewer != nullptr ? ST_CrosshairHealthColor(Viewer->health)
	                                                             : crosshaircolor.GetColor() & 0xFFFFFF;
	if (colour != ST_CrosshairRGB)
	{
		ST_CrosshairRGB = colour;
		ST_CrosshairIndex = PaletteMatcher.Pick(int(colour >> 16), int(colour >> 8 & 0xFF), int(colour & 0xFF));
	}

	const int64_t width = int64_t(scale) * ST_CrosshairPic->Width >> FRACBITS;
	const int64_t height = int64_t(scale) * ST_CrosshairPic->Height >> FRACBITS;
	// The picture's own offsets put its centre pixel on the view's centre.
	V_DrawTagged(screen, ST_CrosshairPic, ViewAreaLeft + ViewAreaWidth / 2, ViewAreaTop + ViewAreaHeight / 2,
	             DRAW_Width, width, DRAW_Height, height, DRAW_AlphaChannel, 1, DRAW_FillColor, ST_CrosshairIndex,
	             DRAW_End);
}

void FBaseStatusBar::SumScreenBlend(float blend[4])
{
	if (R_ViewBaseBlend.Alpha > 0.0f)
	{
		const FViewBlend &base = R_ViewBaseBlend;
		StackRgb(uint32_t(base.Red) << 16 | uint32_t(base.Green) << 8 | base.Blue, base.Alpha, blend);
	}
	if (Viewer != nullptr)
		StackPlayerState(*Viewer, blend);
	V_SetScreenBlend(int(255.0f * UnitClamp(blend[0])), int(255.0f * UnitClamp(blend[1])),
	                 int(255.0f * UnitClamp(blend[2])), int(256.0f * UnitClamp(blend[3])));
}
