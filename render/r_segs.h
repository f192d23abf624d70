// Walls of the 3D view: one-sided walls, the upper and lower parts of
// two-sided lines, and the record each drawn wall leaves for the masked
// pass (its depth per column, the rows it leaves open, its masked middle).
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/basictypes.h"
#include "render/r_draw.h"
#include "render/r_view.h"

class FTexture;
struct FSeg;
struct FSide;
struct FVisPlane;

// Depth of the near plane in view-space units (a quarter of a map unit).
constexpr int64_t ViewNearDepth = FRACUNIT / 4;

// A wall as the BSP walk hands it over: its ends in view space after near
// clipping, with the distance along the side's texture at each end (16.16).
struct FWallSetup
{
	const FSeg *Seg;
	FViewSpacePoint A, B;
	int64_t UA, UB;
	bool Solid;  // nothing behind it shows: one-sided, or closed
	// The heights of the sectors on either side (the back's are the front's
	// on a one-sided wall), worked out once by the walk: each piece of the
	// wall and each comparison of its planes would otherwise ask again.
	fixed_t FrontCeiling = 0, FrontFloor = 0, BackCeiling = 0, BackFloor = 0;
};

// What the masked pass needs of a drawn wall, per column from X1 to X2.
struct FDrawSeg
{
	const FSeg *Seg = nullptr;
	int X1 = 0, X2 = -1;
	fixed_t MinScale = 0, MaxScale = 0;
	bool Solid = false;                   // nothing behind shows through
	int16_t *SpriteTopClip = nullptr;     // rows still open above and below, or null
	int16_t *SpriteBottomClip = nullptr;  // when the wall clips nothing
	fixed_t *Scales = nullptr;            // per column
	int32_t *MaskedColumns = nullptr;     // texture columns of the masked middle, or null
	bool MaskedDrawn = false;
};

// Render flags of a decal.
enum EDecalRenderFlags : uint32_t
{
	DECAL_FlipX = 0x0001,       // drawn mirrored
	DECAL_FullBright = 0x0010,  // drawn without the wall's light
	DECAL_Hidden = 0x8000,
	// Bits 10-11: the part of the wall the decal is clipped to.
	DECAL_ClipMiddle = 0 << 10,
	DECAL_ClipUpper = 1 << 10,
	DECAL_ClipOpen = 2 << 10,  // every row the wall had to itself
	DECAL_ClipLower = 3 << 10,
	DECAL_ClipMask = 3 << 10,
};
constexpr int DecalClipShift = 10;

// A decal as the decal code gives it: its picture, its anchor on the wall
// (the map point and the absolute height, 16.16), scales, render flags
// (EDecalRenderFlags), style, opacity, colour ramp (256 bytes, or null for
// none) and the palette index a shaded style fills with.
struct FDecalSprite
{
	int Picture = -1;
	fixed_t X = 0, Y = 0, Z = 0;
	fixed_t XScale = FRACUNIT, YScale = FRACUNIT;
	uint32_t RenderFlags = 0;
	uint32_t Style = 0x02030201;
	fixed_t Alpha = FRACUNIT;
	const uint8_t *Ramp = nullptr;
	uint8_t Color = 0;
};
// Reads one decal of a side's list and gives the next one. The decal code
// supplies it; without one no decal is drawn.
class DBaseDecal;
using FDecalReader = DBaseDecal *(*)(DBaseDecal *decal, const FSide *side, FDecalSprite &out);
extern FDecalReader R_DecalReader;

// Walls of the columns x1..x2 of a seg; marks the planes above and below,
// narrows the open rows and records the wall for the masked pass.
void R_StoreWallRange(const FWallSetup &wall, int x1, int x2, FVisPlane *&floorPlane,
	FVisPlane *&ceilingPlane);

// Drawn walls of the current view, in drawing order (near to far).
FDrawSeg *R_DrawSegs(int &count);
// The first drawn wall of the current view; a nested view starts after it.
int R_BeginNestedDrawSegs();
void R_EndNestedDrawSegs(int saved);
void R_ClearDrawSegs();
// Walls a frame records at most; sprites behind more are not clipped by them.
constexpr unsigned MaxDrawSegs = 1u << 16;
// Sized from the window and from what earlier frames used; call before each frame.
void R_SizeDrawSegs(int width);

// Draws the masked middle of a drawn wall in the columns x1..x2.
void R_DrawMaskedRange(FDrawSeg &ds, int x1, int x2);

// Draws a column of a source that repeats every height rows: the run is cut
// where it wraps, so the drawer never reads outside the source.
// frac is the source row of the first pixel, 16.16, any value.
void R_DrawWrappedColumn(FColumnDrawer drawer, FColumnDrawArgs &args, int64_t frac, const uint8_t *source,
	int height);

// One column of a picture with transparent rows, as sprites and masked
// middles draw it: texture column col, its top at topHeight (16.16 relative
// to the eye), at scale (16.16 pixels per unit; texture rows per unit
// yScale), in the rows clipTop..clipBottom only. With repeat the picture
// tiles upwards and downwards. args carries the drawer's colour tables.
struct FMaskedColumn
{
	FTexture *Texture = nullptr;
	int Column = 0;
	int64_t TopHeight = 0;
	fixed_t Scale = 0;
	fixed_t YScale = FRACUNIT;
	int ClipTop = 0, ClipBottom = -1;
	bool Repeat = false;
};
void R_DrawMaskedColumn(const FMaskedColumn &column, FColumnDrawer drawer, FColumnDrawArgs &args, int x);

// How far along the seg, from its start vertex, a map point lies (16.16):
// its offset projected on the seg's direction, through the direction's
// angle and the fine sine table, so a frame needs no square root.
int64_t R_DistanceAlongSeg(const FSeg &seg, fixed_t x, fixed_t y);

// The row of a height (16.16 relative to the eye) at a scale, 16.16 pixels.
inline int64_t R_RowOfHeight(int64_t height, fixed_t scale)
{
	// Heights beyond half the coordinate range take a coarser product that
	// cannot overflow; they are far off the window anyway.
	if (height >= -(int64_t(1) << 31) && height < (int64_t(1) << 31))
		return int64_t(RenderFrame.CenterYFrac) - ((height * scale) >> FRACBITS);
	height = std::clamp<int64_t>(height, -(int64_t(1) << 34), int64_t(1) << 34);
	return int64_t(RenderFrame.CenterYFrac) - ((height * (scale >> 4)) >> (FRACBITS - 4));
}
// The first row whose centre lies at or below a 16.16 pixel position.
inline int R_FirstRowAt(int64_t y)
{
	const int64_t row = (y + FRACUNIT / 2 - 1) >> FRACBITS;
	return int(std::clamp<int64_t>(row, -1, int64_t(RenderFrame.Height) + 1));
}
