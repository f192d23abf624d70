// The column and span drawers: the inner loops that put texture pixels on an
// 8-bit canvas. 2D drawing uses them now and the 3D view draws through the
// same ones, so there is one copy of every blend rule.
//
// A drawer is picked once per column or span run (a plain function pointer);
// it then runs a tight loop in 16.16 fixed point with no call per pixel. The
// caller guarantees that every source index the loop reaches lies inside the
// source, and that the destination rows are inside the canvas.
//
// Blends go through GamePalette's blend tables and colour cube: a table of
// weight w packs a colour scaled by w/64, two of them add up to a packed
// colour, and the cube turns that back into a palette index.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "render/r_blendstyle.h"

// One vertical run of destination pixels fed from one column of a source.
struct FColumnDrawArgs
{
	uint8_t *Dest = nullptr;           // the first destination pixel
	int Pitch = 0;                     // bytes from one row to the next
	int Count = 0;                     // rows to draw
	const uint8_t *Source = nullptr;   // the source column (or run of it)
	fixed_t Frac = 0;                  // source position of the first row
	fixed_t Step = 0;                  // source advance per row
	const uint8_t *Colormap = nullptr; // remap of source indexes (translated, blended)
	const uint32_t *SrcTable = nullptr;  // blend table of the source weight
	const uint32_t *DestTable = nullptr; // blend table of the destination weight
	uint8_t Color = 0;                 // fill colour
	int Weight = 64;                   // shaded: the source weight, 0..64
};

// One horizontal run of destination pixels fed from a power-of-two source
// stored column by column (width 2^XBits, height 2^YBits), wrapping. Each
// exponent lies in 0..16 (a source side is a 16-bit count); a span with
// another draws nothing.
struct FSpanDrawArgs
{
	uint8_t *Dest = nullptr;
	int Count = 0;
	const uint8_t *Source = nullptr;
	fixed_t XFrac = 0;
	fixed_t YFrac = 0;
	fixed_t XStep = 0;
	fixed_t YStep = 0;
	int XBits = 6;
	int YBits = 6;
	const uint8_t *Colormap = nullptr;
	const uint32_t *SrcTable = nullptr;
	const uint32_t *DestTable = nullptr;
};

using FColumnDrawer = void (*)(const FColumnDrawArgs &args);
using FSpanDrawer = void (*)(const FSpanDrawArgs &args);

// Columns: copied; through Colormap; blended by the two tables (weights that
// add up to at most 64); added with each channel clamped; one colour; one
// colour blended; and shaded, where each source pixel value is the alpha of
// Color, scaled by Weight.
void R_DrawColumn(const FColumnDrawArgs &args);
void R_DrawColumnTranslated(const FColumnDrawArgs &args);
// R_DrawColumnTranslated over a source of power-of-two height that the run
// may pass the end of: the source position wraps by rowMask ((height <<
// FRACBITS) - 1), which draws in one call what would otherwise take one
// call per pass through the source.
void R_DrawColumnTranslatedWrapped(const FColumnDrawArgs &args, uint32_t rowMask);
void R_DrawColumnBlend(const FColumnDrawArgs &args);
void R_DrawColumnAdd(const FColumnDrawArgs &args);
void R_DrawColumnFill(const FColumnDrawArgs &args);
void R_DrawColumnFillBlend(const FColumnDrawArgs &args);
void R_DrawColumnFillAdd(const FColumnDrawArgs &args);
void R_DrawColumnShaded(const FColumnDrawArgs &args);

// Spans: the same for horizontal runs.
void R_DrawSpan(const FSpanDrawArgs &args);
void R_DrawSpanTranslated(const FSpanDrawArgs &args);
void R_DrawSpanBlend(const FSpanDrawArgs &args);
void R_DrawSpanAdd(const FSpanDrawArgs &args);

// The two 8-bit pixels blended as the tables say: the plain rule when the
// weights add up to at most 64, else each channel clamped.
uint8_t R_BlendPixels(const uint32_t *srcTable, uint8_t src, const uint32_t *destTable, uint8_t dest);
uint8_t R_AddPixels(const uint32_t *srcTable, uint8_t src, const uint32_t *destTable, uint8_t dest);

// The column drawer of a decoded style: translated picks the remapping form
// of an opaque draw, fill the fill-colour forms. Null for nothing to draw.
FColumnDrawer R_PickColumnDrawer(const FBlendMode &mode, bool translated, bool fill);
// The identity remap, for blended draws that have no translation.
extern const uint8_t R_IdentityMap[256];

// The soul translucency (transsouls), 16.16; styles with the soul flag use
// it as their alpha.
extern fixed_t R_SoulAlpha;
// False when the packed style with that alpha (16.16) draws nothing.
bool R_StyleIsVisible(uint32_t style, fixed_t alpha);
// Chooses the column drawer for a picture in a packed style and sets the
// arguments every column of it shares: the colour map (the translation,
// then the light table; either may be null), the blend tables, and for fill
// and shaded styles the colour (0xRRGGBB, lit). A translation that does not
// exist draws untranslated. Null when nothing is to be drawn. The colour map
// may point into a buffer that the next call rewrites.
FColumnDrawer R_ApplyPatchStyle(uint32_t style, fixed_t opacity, uint32_t translation, uint32_t shadeColor,
	const uint8_t *lightTable, FColumnDrawArgs &args);
