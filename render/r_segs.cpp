// Wall drawing. For each column of a wall the BSP walk hands over, the
// depth and texture column come from intersecting the column's ray with the
// wall in view space (integer arithmetic, one division each), the rows from
// the heights at that depth; the column is drawn through the shared column
// drawers with the light table of its distance.
//
// Drawn walls are recorded for the masked pass in pools sized before the
// frame; a frame that runs out records no more (sprites behind the missing
// records are then not clipped by them) and the next frame has larger pools.
#include "render/r_segs.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/g_level.h"
#include "maps/r_defs.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_planes.h"
#include "render/r_translate.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

namespace
{
TArray<FDrawSeg> DrawSegPool;
unsigned DrawSegCount;
unsigned DrawSegBase;
TArray<int16_t> ShortPool;
size_t ShortCount;
TArray<int32_t> WidePool;
size_t WideCount;
bool Overflowed;
// Per column of the wall being drawn: the rows of its upper, middle and
// lower parts, for the decals that are clipped to one of them.
enum ETier
{
	TIER_Upper,
	TIER_Middle,
	TIER_Lower,
	TIER_Open,  // every row the wall had to itself
	NUM_TIERS
};
TArray<int16_t> TierTop[NUM_TIERS];
TArray<int16_t> TierBottom[NUM_TIERS];

constexpr fixed_t SmallestScale = 64;
constexpr int32_t NoMaskedColumn = INT32_MIN;

template <typename T>
T *Take(TArray<T> &pool, size_t &count, int n)
{
	if (n <= 0 || count + size_t(n) > pool.Size())
	{
		Overflowed = true;
		return nullptr;
	}
	T *out = pool.Data() + count;
	count += size_t(n);
	return out;
}

// Where the column's ray meets the wall.
struct FWallColumn
{
	int64_t Depth;   // view-space units
	int64_t U;       // 16.16 along the texture
	fixed_t Scale;   // 16.16 pixels per unit, vertically
	fixed_t LightScale;
};

FWallColumn ColumnOf(const FWallSetup &wall, int x)
{
	const FRenderFrame &view = RenderFrame;
	const int64_t offset = (int64_t(x) << 8) + 128 - (int64_t(view.CenterXFrac) >> 8);
	const int64_t ax = wall.A.Side, az = wall.A.Depth;
	const int64_t dx = wall.B.Side - ax, dz = wall.B.Depth - az;
	const int64_t den = view.FocalX8 * dx - offset * dz;
	const int64_t num = offset * az - view.FocalX8 * ax;
	int64_t t = den != 0 ? (num << 16) / den : 0;
	t = std::clamp<int64_t>(t, 0, FRACUNIT);
	FWallColumn out;
	out.Depth = std::max(az + ((dz * t) >> 16), ViewNearDepth);
	out.U = wall.UA + (((wall.UB - wall.UA) * t) >> 16);
	out.Scale = fixed_t(std::clamp<int64_t>((int64_t(view.FocalY) << 4) / out.Depth, SmallestScale, INT32_MAX));
	out.LightScale = fixed_t(std::clamp<int64_t>((int64_t(view.FocalX) << 4) / out.Depth, 0, INT32_MAX));
	return out;
}

// Drawn height of a texture in 16.16 units.
int64_t TextureHeight(const FTexture *tex)
{
	const fixed_t scale = tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT;
	return (int64_t(tex->Height) << 32) / scale;
}

int TextureColumn(const FTexture *tex, int64_t u)
{
	const fixed_t scale = tex->ScaleX > 0 ? tex->ScaleX : FRACUNIT;
	const int64_t texel = ((u * scale) >> FRACBITS) >> FRACBITS;
	const int64_t width = tex->Width;
	return int(((texel % width) + width) % width);
}

// A wall texture's pixels, fetched once per wall rather than per column.
struct FWallTexture
{
	FTexture *Texture = nullptr;
	const uint8_t *Pixels = nullptr;

	explicit FWallTexture(FTexture *tex)
	{
		if (tex == nullptr || tex->Width == 0 || tex->Height == 0)
			return;
		Pixels = tex->PixelData();
		if (Pixels != nullptr)
			Texture = tex;
	}
};

// One tier of a wall in one column: rows yl..yh of the texture whose top is
// at texTop (16.16 relative to the eye).
void DrawTier(const FWallTexture &wallTex, int x, int yl, int yh, int64_t texTop, const FWallColumn &column,
	const uint8_t *colormap)
{
	const FTexture *tex = wallTex.Texture;
	if (tex == nullptr || yl > yh)
		return;
	const uint8_t *source = wallTex.Pixels + size_t(TextureColumn(tex, column.U)) * tex->Height;
	const FRenderFrame &view = RenderFrame;
	const int64_t iscale = (int64_t(1) << 32) / column.Scale;
	const fixed_t yscale = tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT;
	const int64_t v = texTop + ((((int64_t(yl) << FRACBITS) + FRACUNIT / 2 - view.CenterYFrac) * iscale) >> FRACBITS);
	FColumnDrawArgs args;
	args.Dest = view.Origin + ptrdiff_t(yl) * view.Pitch + x;
	args.Pitch = view.Pitch;
	args.Count = yh - yl + 1;
	args.Step = fixed_t(std::min<int64_t>((iscale * yscale) >> FRACBITS, INT32_MAX));
	args.Colormap = colormap;
	R_DrawWrappedColumn(R_DrawColumnTranslated, args, (v * yscale) >> FRACBITS, source, tex->Height);
}

void MarkPlane(FVisPlane *plane, int x, int top, int bottom)
{
	if (plane == nullptr || top > bottom)
		return;
	plane->Top[x] = uint16_t(top);
	plane->Bottom[x] = uint16_t(bottom);
}

bool SamePlanes(const FSector *a, const FSector *b, bool ceiling)
{
	if (ceiling)
		return R_CeilingHeight(a) == R_CeilingHeight(b) && a->CeilingTexture == b->CeilingTexture &&
			R_CeilingLight(a) == R_CeilingLight(b) && a->CeilingXOffset == b->CeilingXOffset &&
			a->CeilingYOffset == b->CeilingYOffset && a->CeilingXScale == b->CeilingXScale &&
			a->CeilingYScale == b->CeilingYScale && a->CeilingAngle == b->CeilingAngle &&
			a->CeilingSkyBox == b->CeilingSkyBox && a->ColorMap == b->ColorMap;
	return R_FloorHeight(a) == R_FloorHeight(b) && a->FloorTexture == b->FloorTexture &&
		R_FloorLight(a) == R_FloorLight(b) && a->FloorXOffset == b->FloorXOffset &&
		a->FloorYOffset == b->FloorYOffset && a->FloorXScale == b->FloorXScale &&
		a->FloorYScale == b->FloorYScale && a->FloorAngle == b->FloorAngle &&
		a->FloorSkyBox == b->FloorSkyBox && a->ColorMap == b->ColorMap;
}

FTexture *WallTexture(int id)
{
	return id > 0 ? TextureRegistry.Translated(id) : nullptr;
}
}  // namespace

int64_t R_RowOfHeight(int64_t height, fixed_t scale)
{
	// Heights beyond half the coordinate range take a coarser product that
	// cannot overflow; they are far off the window anyway.
	if (height >= -(int64_t(1) << 31) && height < (int64_t(1) << 31))
		return int64_t(RenderFrame.CenterYFrac) - ((height * scale) >> FRACBITS);
	height = std::clamp<int64_t>(height, -(int64_t(1) << 34), int64_t(1) << 34);
	return int64_t(RenderFrame.CenterYFrac) - ((height * (scale >> 4)) >> (FRACBITS - 4));
}

int R_FirstRowAt(int64_t y)
{
	const int64_t row = (y + FRACUNIT / 2 - 1) >> FRACBITS;
	return int(std::clamp<int64_t>(row, -1, int64_t(RenderFrame.Height) + 1));
}

void R_DrawWrappedColumn(FColumnDrawer drawer, FColumnDrawArgs &args, int64_t frac, const uint8_t *source,
	int height)
{
	if (height <= 0 || args.Count <= 0)
		return;
	const int64_t period = int64_t(height) << FRACBITS;
	frac %= period;
	if (frac < 0)
		frac += period;
	int left = args.Count;
	args.Source = source;
	while (left > 0)
	{
		// Rows until the source position reaches the end of the source.
		int64_t rows = args.Step > 0 ? (period - frac + args.Step - 1) / args.Step : left;
		rows = std::clamp<int64_t>(rows, 1, left);
		args.Frac = fixed_t(frac);
		args.Count = int(rows);
		drawer(args);
		args.Dest += ptrdiff_t(rows) * args.Pitch;
		left -= int(rows);
		frac = (frac + rows * args.Step) % period;
	}
}

void R_DrawMaskedColumn(const FMaskedColumn &column, FColumnDrawer drawer, FColumnDrawArgs &args, int x)
{
	FTexture *tex = column.Texture;
	if (tex == nullptr || tex->Width == 0 || tex->Height == 0 || column.ClipTop > column.ClipBottom || drawer == nullptr)
		return;
	// The table the caller refreshed before its column loop; no virtual call.
	unsigned index = unsigned(column.Column);
	if (index >= tex->Width)
		index %= tex->Width;
	const FTextureColumn &entry = tex->Columns()[index];
	const FTextureSpan *const spans = entry.Spans;
	const uint8_t *const source = entry.Pixels;
	if (source == nullptr || spans == nullptr)
		return;
	const FRenderFrame &view = RenderFrame;
	const fixed_t yscale = column.YScale > 0 ? column.YScale : FRACUNIT;
	const fixed_t scale = std::max(column.Scale, SmallestScale);
	const int64_t iscale = (int64_t(1) << 32) / scale;
	const int64_t step = std::min<int64_t>((iscale * yscale) >> FRACBITS, INT32_MAX);
	const int64_t texHeight = (int64_t(tex->Height) << 32) / yscale;
	// Texture rows (16.16) at the centre of a screen row, for the copy of the
	// picture that starts at top.
	auto texelAt = [&](int row, int64_t top) {
		const int64_t v = top + ((((int64_t(row) << FRACBITS) + FRACUNIT / 2 - view.CenterYFrac) * iscale) >> FRACBITS);
		return (v * yscale) >> FRACBITS;
	};
	int64_t firstCopy = 0, lastCopy = 0;
	if (column.Repeat && texHeight > 0)
	{
		const int64_t vTop = column.TopHeight + ((((int64_t(column.ClipTop) << FRACBITS) - view.CenterYFrac) * iscale) >> FRACBITS);
		const int64_t vBottom = column.TopHeight + ((((int64_t(column.ClipBottom + 1) << FRACBITS) - view.CenterYFrac) * iscale) >> FRACBITS);
		firstCopy = vTop >= 0 ? vTop / texHeight : (vTop - texHeight + 1) / texHeight;
		lastCopy = vBottom >= 0 ? vBottom / texHeight : (vBottom - texHeight + 1) / texHeight;
	}
	uint8_t *const windowTop = view.Origin + x;
	for (int64_t copy = firstCopy; copy <= lastCopy; ++copy)
	{
		const int64_t top = column.TopHeight - copy * texHeight;
		for (const FTextureSpan *span = spans; span->Length != 0; ++span)
		{
			const int64_t spanTop = (int64_t(span->TopOffset) << 32) / yscale;
			const int64_t spanBottom = (int64_t(span->TopOffset + span->Length) << 32) / yscale;
			int yl = R_FirstRowAt(R_RowOfHeight(top - spanTop, scale));
			int yh = R_FirstRowAt(R_RowOfHeight(top - spanBottom, scale)) - 1;
			yl = std::max(yl, column.ClipTop);
			yh = std::min(yh, column.ClipBottom);
			if (yl > yh)
				continue;
			// Rounding may put the first or last row just outside the run.
			const int64_t runStart = int64_t(span->TopOffset) << FRACBITS;
			const int64_t runEnd = int64_t(span->TopOffset + span->Length) << FRACBITS;
			int64_t frac = std::max(texelAt(yl, top), runStart);
			if (frac >= runEnd)
				continue;
			int64_t count = yh - yl + 1;
			if (step > 0)
				count = std::min<int64_t>(count, (runEnd - 1 - frac) / step + 1);
			args.Dest = windowTop + ptrdiff_t(yl) * view.Pitch;
			args.Pitch = view.Pitch;
			args.Source = source;
			args.Frac = fixed_t(frac);
			args.Step = fixed_t(step);
			args.Count = int(count);
			drawer(args);
		}
	}
}

void R_SizeDrawSegs(int width)
{
	const unsigned wanted = std::max<unsigned>(256, unsigned(std::max(0, LevelSegCount)) / 2 + 64);
	unsigned segs = std::max(wanted, DrawSegPool.Size());
	size_t shorts = std::max<size_t>(size_t(width) * 64, ShortPool.Size());
	size_t wides = std::max<size_t>(size_t(width) * 64, WidePool.Size());
	if (Overflowed)
	{
		segs *= 2;
		shorts *= 2;
		wides *= 2;
		Overflowed = false;
	}
	if (segs != DrawSegPool.Size())
		DrawSegPool.Resize(segs);
	for (int tier = 0; tier < NUM_TIERS; ++tier)
		if (TierTop[tier].Size() < unsigned(width))
		{
			TierTop[tier].Resize(unsigned(width));
			TierBottom[tier].Resize(unsigned(width));
		}
	if (shorts != ShortPool.Size())
		ShortPool.Resize(unsigned(shorts));
	if (wides != WidePool.Size())
		WidePool.Resize(unsigned(wides));
}

void R_ClearDrawSegs()
{
	DrawSegCount = DrawSegBase = 0;
	ShortCount = WideCount = 0;
}

int R_BeginNestedDrawSegs()
{
	const unsigned saved = DrawSegBase;
	DrawSegBase = DrawSegCount;
	return int(saved);
}

void R_EndNestedDrawSegs(int saved)
{
	DrawSegCount = DrawSegBase;
	DrawSegBase = unsigned(std::clamp(saved, 0, int(DrawSegCount)));
}

FDecalReader R_DecalReader = nullptr;

namespace
{
constexpr uint32_t DecalFlipX = 0x0001;
constexpr uint32_t DecalFullBright = 0x0010;
constexpr uint32_t DecalHidden = 0x8000;

void DrawDecal(const FWallSetup &wall, int x1, int x2, const FDecalSprite &decal, int sideLight,
	const FColormap *colormap)
{
	FTexture *tex = decal.Picture > 0 ? TextureRegistry[decal.Picture] : nullptr;
	if ((decal.RenderFlags & DecalHidden) != 0 || tex == nullptr || tex->Width == 0 || tex->Height == 0)
		return;
	const FSeg *seg = wall.Seg;
	const fixed_t texScaleX = tex->ScaleX > 0 ? tex->ScaleX : FRACUNIT;
	const fixed_t texScaleY = tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT;
	const int64_t unitsX = (int64_t(decal.XScale) << FRACBITS) / texScaleX;
	const int64_t unitsY = (int64_t(decal.YScale) << FRACBITS) / texScaleY;
	if (unitsX <= 0 || unitsY <= 0 || unitsX > (int64_t(256) << FRACBITS) || unitsY > (int64_t(256) << FRACBITS))
		return;
	// The anchor's distance along the seg from its start, 16.16.
	const double dx = double(seg->EndVertex->X) - seg->StartVertex->X;
	const double dy = double(seg->EndVertex->Y) - seg->StartVertex->Y;
	const double length = std::sqrt(dx * dx + dy * dy);
	if (length <= 0)
		return;
	const double along = ((double(decal.X) - seg->StartVertex->X) * dx + (double(decal.Y) - seg->StartVertex->Y) * dy) / length;
	const int64_t left = int64_t(along) + seg->Offset + seg->Sidedef->TextureOffset - int64_t(tex->LeftOffset) * unitsX;
	const int64_t topHeight = int64_t(decal.Z) + int64_t(tex->TopOffset) * unitsY - RenderFrame.Z;
	const fixed_t rowsPerUnit = fixed_t(std::clamp<int64_t>((int64_t(1) << 32) / unitsY, 1, INT32_MAX));

	const FBlendMode mode = R_DecodeBlendStyle(FBlendStyle::FromPacked(decal.Style), decal.Alpha, R_SoulAlpha, r_drawfuzz);
	const bool fill = (FBlendStyle::FromPacked(decal.Style).Flags & STYLEF_FillColor) != 0;
	const FColumnDrawer drawer = mode.Kind == BLEND_Opaque && !fill ? R_DrawColumnTranslated : R_PickColumnDrawer(mode, true, fill);
	if (drawer == nullptr)
		return;
	// The ramp (ramp 0 is none) and the light at the middle of the decal make
	// one table for all its columns.
	const FWallColumn middle = ColumnOf(wall, (x1 + x2) / 2);
	const uint8_t *light = R_LightTable(colormap,
		(decal.RenderFlags & DecalFullBright) ? 0 : R_WallLightLevel(sideLight, middle.LightScale));
	static uint8_t combined[256];
	const FTranslationTable *ramp = decal.Ramp != 0 ? R_GetTranslation(decal.Ramp) : nullptr;
	if (ramp != nullptr && ramp->Remap != nullptr && ramp->NumEntries >= 256)
	{
		for (int i = 0; i < 256; ++i)
			combined[i] = light[ramp->Remap[i]];
		light = combined;
	}
	tex->FreshColumns();
	FColumnDrawArgs args;
	args.Colormap = light;
	args.SrcTable = GamePalette.BlendTables[std::clamp(mode.SrcWeight, 0, 64)];
	args.DestTable = GamePalette.BlendTables[std::clamp(mode.DestWeight, 0, 64)];

	static constexpr ETier ClipTiers[4] = {TIER_Middle, TIER_Upper, TIER_Open, TIER_Lower};
	const ETier tier = ClipTiers[(decal.RenderFlags >> 10) & 3];
	for (int x = x1; x <= x2; ++x)
	{
		const int i = x - x1;
		const int clipTop = TierTop[tier][unsigned(i)], clipBottom = TierBottom[tier][unsigned(i)];
		if (clipTop > clipBottom)
			continue;
		const FWallColumn column = ColumnOf(wall, x);
		const int64_t texel = (column.U - left) / unitsX;
		if (texel < 0 || texel >= tex->Width)
			continue;
		const int picked = (decal.RenderFlags & DecalFlipX) ? tex->Width - 1 - int(texel) : int(texel);
		R_DrawMaskedColumn({tex, picked, topHeight, column.Scale, rowsPerUnit, clipTop, clipBottom, false}, drawer, args, x);
	}
}

void DrawDecals(const FWallSetup &wall, int x1, int x2, const FSide *side, int sideLight, const FColormap *colormap)
{
	if (R_DecalReader == nullptr || side->DecalHead == nullptr)
		return;
	// A list that loops is cut after as many decals as could exist.
	unsigned guard = 1u << 16;
	for (DBaseDecal *decal = side->DecalHead; decal != nullptr && guard-- > 0;)
	{
		FDecalSprite sprite;
		DBaseDecal *next = R_DecalReader(decal, side, sprite);
		DrawDecal(wall, x1, x2, sprite, sideLight, colormap);
		decal = next;
	}
}

void SetTier(ETier tier, int i, int top, int bottom)
{
	TierTop[tier][unsigned(i)] = int16_t(top);
	TierBottom[tier][unsigned(i)] = int16_t(bottom);
}
}  // namespace

FDrawSeg *R_DrawSegs(int &count)
{
	count = int(DrawSegCount - DrawSegBase);
	return DrawSegPool.Data() + DrawSegBase;
}

void R_StoreWallRange(const FWallSetup &wall, int x1, int x2, FVisPlane *&floorPlane, FVisPlane *&ceilingPlane)
{
	if (x1 > x2)
		return;
	const FSeg *seg = wall.Seg;
	const FSector *front = seg->FrontSector;
	const FSector *back = seg->BackSector;
	const FSide *side = seg->Sidedef;
	FLine *line = seg->Linedef;
	if (front == nullptr || side == nullptr || line == nullptr)
		return;
	const FRenderFrame &view = RenderFrame;
	const int64_t eye = view.Z;
	const bool skyCeiling = front->CeilingTexture == LevelSkyFlat && LevelSkyFlat > 0;
	const bool skyFloor = front->FloorTexture == LevelSkyFlat && LevelSkyFlat > 0;
	const int64_t fc = R_CeilingHeight(front) - eye;
	const int64_t ff = R_FloorHeight(front) - eye;
	int64_t bc = fc, bf = ff;
	bool markCeiling = fc > 0 || skyCeiling;
	bool markFloor = ff < 0 || skyFloor;
	FTexture *top = nullptr, *bottom = nullptr, *middle = nullptr;
	int64_t topTexTop = 0, bottomTexTop = 0, midTexTop = 0;
	const bool solid = back == nullptr || wall.Solid;

	if (back == nullptr)
	{
		middle = WallTexture(side->MidTexture);
		if (middle != nullptr)
			midTexTop = ((line->Flags & LF_DontPegBottom) ? ff + TextureHeight(middle) : fc) + side->RowOffset;
	}
	else
	{
		bc = R_CeilingHeight(back) - eye;
		bf = R_FloorHeight(back) - eye;
		// Two skies meet without a wall between them.
		if (skyCeiling && back->CeilingTexture == LevelSkyFlat)
			bc = fc;
		if (!solid)
		{
			markCeiling = markCeiling && !SamePlanes(front, back, true);
			markFloor = markFloor && !SamePlanes(front, back, false);
		}
		if (bc < fc && (top = WallTexture(side->TopTexture)) != nullptr)
			topTexTop = ((line->Flags & LF_DontPegTop) ? fc : bc + TextureHeight(top)) + side->RowOffset;
		if (bf > ff && (bottom = WallTexture(side->BottomTexture)) != nullptr)
			bottomTexTop = ((line->Flags & LF_DontPegBottom) ? fc : bf) + side->RowOffset;
	}

	if (markCeiling)
		ceilingPlane = R_CheckPlane(ceilingPlane, x1, x2);
	if (markFloor)
		floorPlane = R_CheckPlane(floorPlane, x1, x2);

	const FWallTexture topPixels(top), bottomPixels(bottom), middlePixels(middle);
	const int count = x2 - x1 + 1;
	FDrawSeg *ds = nullptr;
	if (DrawSegCount < DrawSegPool.Size())
	{
		ds = &DrawSegPool[DrawSegCount];
		*ds = FDrawSeg{seg, x1, x2, INT32_MAX, 0, solid, nullptr, nullptr, nullptr, nullptr, false};
		ds->Scales = Take(WidePool, WideCount, count);
		if (ds->Scales == nullptr)
			ds = nullptr;
		else
		{
			++DrawSegCount;
			if (!solid)
			{
				ds->SpriteTopClip = Take(ShortPool, ShortCount, count);
				ds->SpriteBottomClip = Take(ShortPool, ShortCount, count);
				if (side->MidTexture > 0)
					ds->MaskedColumns = Take(WidePool, WideCount, count);
			}
		}
	}
	else
		Overflowed = true;

	const int sideLight = R_SideLight(side, line, front->LightLevel);
	const FColormap *colormap = front->ColorMap;
	FTexture *maskedMiddle = back != nullptr ? WallTexture(side->MidTexture) : nullptr;
	int16_t *ceilingClip = ViewCeilingClip.Data();
	int16_t *floorClip = ViewFloorClip.Data();

	for (int x = x1; x <= x2; ++x)
	{
		const FWallColumn column = ColumnOf(wall, x);
		const int first = ceilingClip[x] + 1;
		const int last = floorClip[x] - 1;
		const int yc = R_FirstRowAt(R_RowOfHeight(fc, column.Scale));
		const int yf = R_FirstRowAt(R_RowOfHeight(ff, column.Scale)) - 1;
		int yl = std::max(yc, first);
		int yh = std::min(yf, last);
		if (markCeiling)
			MarkPlane(ceilingPlane, x, first, std::min(yl - 1, last));
		if (markFloor)
			MarkPlane(floorPlane, x, std::max(yh + 1, first), last);
		const uint8_t *light = R_LightTable(colormap, R_WallLightLevel(sideLight, column.LightScale));
		const int i = x - x1;
		SetTier(TIER_Open, i, yl, yh);
		SetTier(TIER_Upper, i, 0, -1);
		SetTier(TIER_Lower, i, 0, -1);
		SetTier(TIER_Middle, i, yl, yh);

		if (back == nullptr)
		{
			DrawTier(middlePixels, x, yl, yh, midTexTop, column, light);
			ceilingClip[x] = int16_t(view.Height);
			floorClip[x] = -1;
		}
		else
		{
			if (bc < fc)
			{
				const int mid = std::min(R_FirstRowAt(R_RowOfHeight(bc, column.Scale)) - 1, yh);
				if (mid >= yl)
				{
					DrawTier(topPixels, x, yl, mid, topTexTop, column, light);
					ceilingClip[x] = int16_t(mid);
					SetTier(TIER_Upper, i, yl, mid);
				}
				else
					ceilingClip[x] = int16_t(yl - 1);
			}
			else if (markCeiling)
				ceilingClip[x] = int16_t(yl - 1);
			if (bf > ff)
			{
				const int mid = std::max(R_FirstRowAt(R_RowOfHeight(bf, column.Scale)), int(ceilingClip[x]) + 1);
				if (mid <= yh)
				{
					DrawTier(bottomPixels, x, mid, yh, bottomTexTop, column, light);
					floorClip[x] = int16_t(mid);
					SetTier(TIER_Lower, i, mid, yh);
				}
				else
					floorClip[x] = int16_t(yh + 1);
			}
			else if (markFloor)
				floorClip[x] = int16_t(yh + 1);
			SetTier(TIER_Middle, i, std::max(yl, ceilingClip[x] + 1), std::min(yh, floorClip[x] - 1));
			if (solid)
			{
				ceilingClip[x] = int16_t(view.Height);
				floorClip[x] = -1;
			}
		}

		if (ds != nullptr)
		{
			ds->Scales[i] = column.Scale;
			ds->MinScale = std::min(ds->MinScale, column.Scale);
			ds->MaxScale = std::max(ds->MaxScale, column.Scale);
			if (ds->SpriteTopClip != nullptr && ds->SpriteBottomClip != nullptr)
			{
				ds->SpriteTopClip[i] = ceilingClip[x];
				ds->SpriteBottomClip[i] = floorClip[x];
			}
			if (ds->MaskedColumns != nullptr)
				ds->MaskedColumns[i] = maskedMiddle != nullptr ? TextureColumn(maskedMiddle, column.U) : NoMaskedColumn;
		}
	}
	DrawDecals(wall, x1, x2, side, sideLight, colormap);
	line->Flags |= LF_Mapped;
	const_cast<FSector *>(front)->MoreFlags |= SECF_Drawn;
}

void R_DrawMaskedRange(FDrawSeg &ds, int x1, int x2)
{
	if (ds.MaskedColumns == nullptr || ds.SpriteTopClip == nullptr || ds.SpriteBottomClip == nullptr)
		return;
	const FSeg *seg = ds.Seg;
	const FSide *side = seg->Sidedef;
	const FLine *line = seg->Linedef;
	const FSector *front = seg->FrontSector;
	const FSector *back = seg->BackSector;
	FTexture *tex = WallTexture(side->MidTexture);
	if (tex == nullptr || front == nullptr || back == nullptr || line->Alpha == 0)
		return;
	x1 = std::max(x1, ds.X1);
	x2 = std::min(x2, ds.X2);
	const int64_t eye = RenderFrame.Z;
	const int64_t openTop = std::min(R_CeilingHeight(front), R_CeilingHeight(back)) - eye;
	const int64_t openBottom = std::max(R_FloorHeight(front), R_FloorHeight(back)) - eye;
	// The level may ask for either on every line.
	const bool wrap = (line->Flags & LF_WrapMidTexture) != 0 || (LevelState.Flags2 & LEVEL2_WrapMidTextures) != 0;
	const bool clipToOpening =
		(line->Flags & LF_ClipMidTexture) != 0 || (LevelState.Flags2 & LEVEL2_ClipMidTextures) != 0;
	const int64_t texTop = ((line->Flags & LF_DontPegBottom) ? openBottom + TextureHeight(tex) : openTop) + side->RowOffset;

	// The line's opacity, added instead of blended with side flag 0x04.
	const uint32_t packed = (side->Flags & WALLF_AddTrans) ? 0x00010201u : line->Alpha == 255 ? STYLE_Normal : STYLE_Translucent;
	const FBlendMode mode = R_DecodeBlendStyle(FBlendStyle::FromPacked(packed), fixed_t(line->Alpha) * FRACUNIT / 255,
		FRACUNIT, false);
	const FColumnDrawer drawer = mode.Kind == BLEND_Opaque ? R_DrawColumnTranslated : R_PickColumnDrawer(mode, true, false);
	if (drawer == nullptr)
		return;
	FColumnDrawArgs args;
	args.SrcTable = GamePalette.BlendTables[mode.SrcWeight];
	args.DestTable = GamePalette.BlendTables[mode.DestWeight];
	const int sideLight = R_SideLight(side, line, front->LightLevel);
	tex->FreshColumns();

	for (int x = x1; x <= x2; ++x)
	{
		const int i = x - ds.X1;
		if (ds.MaskedColumns[i] == NoMaskedColumn)
			continue;
		const fixed_t scale = ds.Scales[i];
		FMaskedColumn column{tex, ds.MaskedColumns[i], texTop, scale, tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT, ds.SpriteTopClip[i] + 1,
			ds.SpriteBottomClip[i] - 1, wrap};
		if (wrap || clipToOpening)
		{
			column.ClipTop = std::max(column.ClipTop, R_FirstRowAt(R_RowOfHeight(openTop, scale)));
			column.ClipBottom = std::min(column.ClipBottom, R_FirstRowAt(R_RowOfHeight(openBottom, scale)) - 1);
		}
		const fixed_t lightScale = fixed_t((int64_t(scale) * RenderFrame.FocalX) / std::max<fixed_t>(RenderFrame.FocalY, 1));
		args.Colormap = R_LightTable(front->ColorMap, R_WallLightLevel(sideLight, lightScale));
		R_DrawMaskedColumn(column, drawer, args, x);
		ds.MaskedColumns[i] = NoMaskedColumn;
	}
}
