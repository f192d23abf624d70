// The game palette, gamma, blends, colour matching and colour names.
//
// Palettes are arrays of 256 entries of four bytes each, in the order blue,
// green, red and a fourth byte that nothing here reads.
#pragma once

#include <cstddef>
#include <cstdint>

class DFrameBuffer;
class FScriptScanner;
struct FColormap;

// The game palette's base colours.
extern uint8_t GamePaletteColors[256 * 4];

// Overall display gamma.
extern float Gamma;

// The level's base colour map.
extern FColormap *BaseColormap;

// Loads the game palette and hands it to the palette matcher.
void V_InitPaletteData();
void V_FillGammaTable(DFrameBuffer *frameBuffer, float gamma, uint8_t table[256]);
// Blends count entries towards a colour by amount/256 (0 copies, 256 fills).
void V_BlendPalette(uint8_t *dest, const uint8_t *source, int count, int red, int green,
	int blue, int amount);
// The full-screen blend colour; all zero clears it.
void V_SetScreenBlend(int red, int green, int blue, int amount);

// Index in [first, end) of the palette entry nearest to the colour by squared
// distance. Ties go to the lower index; first is returned when first >= end.
// The range must lie inside the palette's 256 entries.
int V_NearestColorIndex(const uint8_t *palette, int red, int green, int blue, int first, int end);

// Components in 0..1; hue in degrees.
void V_RGBtoHSV(float red, float green, float blue, float *hue, float *saturation, float *value);

// 0xRRGGBB from a colour name or hexadecimal colour text; the scanner, when
// given, names the script in messages.
uint32_t V_ParseColorName(FScriptScanner *scanner, const char *text);
// 0xRRGGBB from hexadecimal colour text, with no palette given.
uint32_t V_ParseColorText(const uint8_t *palette, const char *text);
// Writes "#rrggbb" for a listed colour name; leaves out empty otherwise.
void V_LookupColorName(char *out, size_t outSize, const char *name);

void V_SetBaseColormapColors(FColormap *colormap, uint32_t lightColor, int desaturation);
void V_SetBaseColormapFade(FColormap *colormap, uint32_t fadeColor);
