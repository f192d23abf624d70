// The crosshair and the full-screen colour blend that every status bar
// shares: the crosshair picture chosen by number and screen width, its colour
// by setting or by the followed player's health, and the blend that stacks
// the followed player's power-ups, pickups, damage, poison, hazards, freezing
// and script fades over the whole screen. The bar's own operations
// (FBaseStatusBar::PaintCrosshair, PulseCrosshair, SumScreenBlend) are in
// ui/statusbar/sbar.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/c_cvars.h"

class FTexture;

// The crosshair picture the `crosshair` variable chose, or null.
extern FTexture *ST_CrosshairPic;
// The last crosshair colour (0xRRGGBB; all ones before the first) and its
// palette index: the palette is searched only when the colour changes.
extern uint32_t ST_CrosshairRGB;
extern int ST_CrosshairIndex;

// The damage count beyond which the damage blend no longer grows.
constexpr int ST_DamageCountMax = 113;
// The damage blend's strength by damage count, 0..255.
extern const uint8_t ST_DamageCurve[ST_DamageCountMax + 1];

// Loads the picture of the `crosshair` variable's number for the current
// screen: 'S' pictures below 640 columns, 'B' from there on, falling back to
// number 1 of that size and then to XHAIRS1. Number 0 means none.
void ST_LoadCrosshair();
// The lump name tried first for a crosshair number on a screen of that width,
// "XHAIR" with 'S' or 'B' and the number's magnitude.
void ST_CrosshairLumpName(int number, int screenWidth, char *name, size_t size);
// The crosshair colour (0xRRGGBB) for a health: green from 85 up, red to 24,
// through yellow between.
uint32_t ST_CrosshairHealthColor(int health);

// Stacks one colour (components and alpha 0..1) over a running blend of red,
// green, blue and alpha: nothing for an alpha of 0 or less, an alpha above 1
// counts as 1.
void ST_StackBlend(float red, float green, float blue, float alpha, float blend[4]);

EXTERN_CVAR(Int, crosshair)
EXTERN_CVAR(Color, crosshaircolor)
EXTERN_CVAR(Bool, crosshairhealth)
EXTERN_CVAR(Bool, crosshairscale)
EXTERN_CVAR(Bool, crosshairgrow)
