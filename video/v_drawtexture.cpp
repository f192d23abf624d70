// Drawing one picture on a canvas: the tag list becomes a parameter block,
// the parameter block a drawer and a remap, and the picture is walked column
// by column with a DDA, each column's opaque spans scaled to destination rows
// and handed to the shared column drawers.
//
// Geometry is worked out in doubles once per column and per span; the pixel
// loops themselves are the drawers' fixed-point ones. A source index is never
// past the span it was computed for, whatever the scale.
#include <algorithm>
#include <cmath>

#include "render/r_draw.h"
#include "video/v_draw.h"
#include "video/v_drawparms.h"
#include "video/v_palette.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
// The first destination pixel whose centre lies at or past the edge. Edges
// far off the canvas are pulled in first, so the conversion stays defined.
int FirstPixelAt(double edge)
{
	return int(std::ceil(std::clamp(edge, -1e9, 1e9) - 0.5));
}

// A source position in 16.16, clamped to [low, high] before it becomes an
// integer.
fixed_t ToFixed(double pixels, double low, double high)
{
	return fixed_t(std::clamp(pixels * FRACUNIT, low, high));
}

// One draw's drawer, remap and tables, fixed before the first column.
struct FColumnSetup
{
	FColumnDrawer Drawer = nullptr;
	FColumnDrawer GapDrawer = nullptr;  // unmasked draws: transparent rows as pixel 0
	FColumnDrawArgs Args;
	uint8_t GapColor = 0;
	uint8_t Remap[256];
};

// Each palette entry faded towards the overlay colour by its alpha byte.
void ApplyOverlay(uint8_t remap[256], uint32_t overlay)
{
	const int amount = int(overlay >> 24);
	const int red = int(overlay >> 16 & 0xFF);
	const int green = int(overlay >> 8 & 0xFF);
	const int blue = int(overlay & 0xFF);
	for (int i = 0; i < 256; ++i)
	{
		const uint8_t *entry = GamePalette.BaseColors + size_t(remap[i]) * 4;
		const int r = entry[2] + (red - entry[2]) * amount / 255;
		const int g = entry[1] + (green - entry[1]) * amount / 255;
		const int b = entry[0] + (blue - entry[0]) * amount / 255;
		remap[i] = GamePalette.ColorCube[V_ColorCubeIndex(r, g, b)];
	}
}

bool SetUpColumns(const FDrawParms &parms, FColumnSetup &setup)
{
	FBlendStyle style = parms.Style;
	if (!parms.StyleGiven)
		style = FBlendStyle::FromPacked(parms.Alpha < FRACUNIT ? STYLE_Translucent : STYLE_Normal);
	if (parms.AlphaChannel)
		style.Flags |= STYLEF_AlphaFromPixel;
	const bool fill = parms.FillColor >= 0 || (style.Flags & STYLEF_FillColor) != 0;
	// 2D drawing has no soul translucency of its own: the caller's alpha stands.
	const FBlendMode mode = R_DecodeBlendStyle(style, parms.Alpha, parms.Alpha, false);

	const uint8_t *translation = parms.Translation != nullptr ? parms.Translation : R_IdentityMap;
	std::copy(translation, translation + 256, setup.Remap);
	const bool overlay = (parms.OverlayColor >> 24) != 0;
	if (overlay)
		ApplyOverlay(setup.Remap, parms.OverlayColor);
	const bool translated = parms.Translation != nullptr || overlay;

	setup.Drawer = R_PickColumnDrawer(mode, translated, fill);
	if (setup.Drawer == nullptr)
		return false;
	if (!parms.Masked && !mode.AlphaFromPixel)
		setup.GapDrawer = R_PickColumnDrawer(mode, false, true);

	FColumnDrawArgs &args = setup.Args;
	args.Colormap = setup.Remap;
	args.SrcTable = GamePalette.BlendTables[std::clamp(mode.SrcWeight, 0, 64)];
	args.DestTable = GamePalette.BlendTables[std::clamp(mode.DestWeight, 0, 64)];
	args.Weight = std::clamp(mode.SrcWeight, 0, 64);
	// A fill colour is a palette index of its own, not a picture pixel, so the
	// remap leaves it alone.
	args.Color = uint8_t(parms.FillColor >= 0 ? parms.FillColor : 0);
	setup.GapColor = fill ? args.Color : setup.Remap[0];
	return true;
}

// Destination rows [first, last) of texture rows [top, top + length).
struct FRowRange
{
	int First, Last;
};

FRowRange RowsOf(const FDrawParms &parms, double rowScale, int top, int length)
{
	const int first = std::max(FirstPixelAt(parms.Y + top * rowScale), parms.ClipTop);
	const int last = std::min(FirstPixelAt(parms.Y + (top + length) * rowScale), parms.ClipBottom);
	return {first, last};
}

void DrawRun(DCanvas *canvas, FColumnSetup &setup, FColumnDrawer drawer, int column, const FDrawParms &parms,
	int textureHeight, int top, int length, const uint8_t *pixels)
{
	const double rowScale = parms.DestHeight / textureHeight;
	const FRowRange rows = RowsOf(parms, rowScale, top, length);
	if (rows.First >= rows.Last)
		return;
	const double step = textureHeight / parms.DestHeight;
	const double start = (rows.First + 0.5 - parms.Y) * step - top;
	FColumnDrawArgs args = setup.Args;
	args.Step = ToFixed(step, 1, double(length) * FRACUNIT);
	args.Frac = ToFixed(start, 0, double(length) * FRACUNIT - 1);
	args.Count = rows.Last - rows.First;
	// Rounding in the step must not carry the last row past the run.
	while (args.Count > 0 && (int64_t(args.Frac) + int64_t(args.Count - 1) * args.Step) >> FRACBITS >= length)
		--args.Count;
	args.Source = pixels != nullptr ? pixels + top : nullptr;
	if (pixels == nullptr)
		args.Color = setup.GapColor;
	args.Dest = canvas->Buffer + size_t(rows.First) * size_t(canvas->Pitch) + size_t(column);
	args.Pitch = canvas->Pitch;
	drawer(args);
}

void DrawColumns(DCanvas *canvas, FTexture *texture, const FDrawParms &parms, FColumnSetup &setup)
{
	const double columnScale = parms.DestWidth / parms.TexWidth;
	const int first = std::max(FirstPixelAt(parms.X + parms.WindowLeft * columnScale), parms.ClipLeft);
	const int last = std::min(FirstPixelAt(parms.X + parms.WindowRight * columnScale), parms.ClipRight);
	const double pixelsPerDest = texture->Width / parms.DestWidth;
	const int height = texture->Height;

	// A magnified picture repeats each of its columns; it is fetched once.
	int fetched = -1;
	const FTextureSpan *spans = nullptr;
	const uint8_t *pixels = nullptr;
	for (int x = first; x < last; ++x)
	{
		int column = int(std::clamp(std::floor((x + 0.5 - parms.X) * pixelsPerDest), 0.0, texture->Width - 1.0));
		if (parms.FlipX)
			column = texture->Width - 1 - column;
		if (column != fetched)
		{
			spans = nullptr;
			pixels = texture->ColumnData(unsigned(column), &spans);
			fetched = column;
		}
		if (pixels == nullptr || spans == nullptr)
			continue;
		int covered = 0;
		for (const FTextureSpan *span = spans; span->Length != 0; ++span)
		{
			const int top = std::min<int>(span->TopOffset, height);
			const int length = std::min<int>(span->Length, height - top);
			if (setup.GapDrawer != nullptr && top > covered)
				DrawRun(canvas, setup, setup.GapDrawer, x, parms, height, covered, top - covered, nullptr);
			if (length > 0)
				DrawRun(canvas, setup, setup.Drawer, x, parms, height, top, length, pixels);
			covered = std::max(covered, top + length);
		}
		if (setup.GapDrawer != nullptr && covered < height)
			DrawRun(canvas, setup, setup.GapDrawer, x, parms, height, covered, height - covered, nullptr);
	}
}
}  // namespace

void DCanvas::DrawTextureV(FTexture *texture, int x, int y, const FDrawTagItem *tags)
{
	FDrawParms parms;
	if (!V_ParseDrawTags(this, texture, x, y, tags, parms))
		return;
	FColumnSetup setup;
	if (!SetUpColumns(parms, setup))
		return;
	if (!HasBuffer())
		return;
	Lock();
	if (Buffer != nullptr)
		DrawColumns(this, texture, parms, setup);
	Unlock();
}

void V_DrawTaggedList(DCanvas *canvas, FTexture *texture, int x, int y, const FDrawTagItem *tags)
{
	if (canvas == nullptr || texture == nullptr)
		return;
	canvas->DrawTextureV(texture, x, y, tags);
}
