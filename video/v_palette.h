// The game palette, gamma, blends, colour matching, colour names and the
// shared colour-map records.
//
// Palettes are arrays of 256 entries of four bytes each, in the order blue,
// green, red and a fourth byte (alpha in the game palette, ignored elsewhere).
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/c_cvars.h"

class DFrameBuffer;
class FScriptScanner;

// The game palette and the tables derived from it when it is loaded.
struct FGamePalette
{
	uint8_t BaseColors[256 * 4];
	// The index nearest to black.
	uint8_t BlackIndex;
	// Remap of palette indexes for opaque drawing: entry 0 is the index of
	// 1..255 nearest to colour 0, the others map to themselves.
	uint8_t Remap[256];
	// The index of 0..254 nearest to colour 255; texture building writes it
	// where a picture has pixel value 255.
	uint8_t Substitute255;
	// Blend tables: BlendTables[w][i] packs colour i scaled by w/64 as
	// red << 20 | blue << 10 | green, each channel (channel x w) >> 4. Adding
	// two of them and or-ing with 0x1f07c1f leaves, after masking, a cube index.
	uint32_t BlendTables[65][256];
	// The nearest palette index of each 5-bit colour, indexed by
	// r5 << 10 | g5 << 5 | b5.
	uint8_t ColorCube[32 * 32 * 32];
};

extern FGamePalette GamePalette;

// The cube index of an 8-bit-per-channel colour.
inline int V_ColorCubeIndex(int red, int green, int blue)
{
	return ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
}

// Overall display gamma (default 1.0); every change is handed to the screen.
EXTERN_CVAR(Float, Gamma)

// Loads the game palette from PLAYPAL, builds the tables above and hands the
// palette to the palette matcher.
void V_InitPaletteData();
// The same from 256 red, green, blue triples.
void V_SetGamePalette(const uint8_t *rgb);
// t[i] = round(255 x (i/255)^(1/gamma)), gamma clamped to 0.1..10 and a
// non-finite gamma taken as 1.
void V_FillGammaTable(DFrameBuffer *frameBuffer, float gamma, uint8_t table[256]);
// Blends count entries towards a colour by amount/256 (0 copies, 256 fills).
void V_BlendPalette(uint8_t *dest, const uint8_t *source, int count, int red, int green,
	int blue, int amount);
// The full-screen blend colour (amount 0..256); all zero clears it. The
// forced form sets it even when nothing changed.
void V_SetScreenBlend(int red, int green, int blue, int amount);
void V_ForceScreenBlend(int red, int green, int blue, int amount);

// Index in [first, end) of the palette entry nearest to the colour by squared
// distance. Ties go to the lower index; first is returned when first >= end.
// The range must lie inside the palette's 256 entries.
int V_NearestColorIndex(const uint8_t *palette, int red, int green, int blue, int first, int end);

// Components in 0..1; hue in degrees.
void V_RGBtoHSV(float red, float green, float blue, float *hue, float *saturation, float *value);
void V_HSVtoRGB(float *red, float *green, float *blue, float hue, float saturation, float value);

// 0xRRGGBB from a colour name or hexadecimal colour text; the scanner, when
// given, names the script in messages.
uint32_t V_ParseColorName(FScriptScanner *scanner, const char *text);
// 0xRRGGBB from hexadecimal colour text, with no palette given.
uint32_t V_ParseColorText(const uint8_t *palette, const char *text);
// Writes "#rrggbb" for a listed colour name; leaves out empty otherwise.
void V_LookupColorName(char *out, size_t outSize, const char *name);

// A colour-map record: 32 light levels of 256 palette indexes for one light
// colour, fade colour and desaturation. Records are shared and never change
// once made; the renderer builds its light tables on them.
struct FColormap
{
	uint32_t LightColor;  // 0xRRGGBB
	uint32_t FadeColor;   // 0xRRGGBB
	int Desaturation;     // 0..255
	FColormap *Next;

	// The 32 x 256 bytes. Matching them costs 8192 colour searches, and the
	// level's plain record is never read when the data has its own colour
	// map, so they are matched on the first read.
	const uint8_t *Maps() const;

	// The record's own storage for the tables, and whether they are matched.
	uint8_t *Storage = nullptr;
	mutable bool Built = false;
};

// The record with these three values, made on first use.
FColormap *GetSpecialLights(uint32_t lightColor, uint32_t fadeColor, int desaturation);

// The level's base colour map, and the level-entry changes to it.
extern FColormap *BaseColormap;
void V_SetBaseColormapColors(FColormap *&colormap, uint32_t lightColor, int desaturation);
void V_SetBaseColormapFade(FColormap *&colormap, uint32_t fadeColor);
