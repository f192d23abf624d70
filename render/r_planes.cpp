// Plane records of the 3D view and their drawing as spans. The records live
// in blocks made when a frame first needs them and kept for later frames, so
// the pool holds about as many records as the busiest view used; a block never
// moves, so a record stays put while the frame adds more. Records with the
// same look are found through a small hash of their first records, so a
// frame's search does not grow with its number of planes.
#include "render/r_planes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "game/g_level.h"
#include "maps/p_level.h"
#include "objects/a_skyviewpoint.h"
#include "render/r_draw.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_segs.h"
#include "render/r_skybox.h"
#include "render/r_tables.h"
#include "render/r_view.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

namespace
{
constexpr unsigned PlanesPerBlock = 32;
constexpr int NoPlane = -1;
// The blend tables' full weight, and the alpha bits below a weight step.
constexpr int BlendWeightFull = 64;
constexpr int AlphaToWeightShift = 10;

struct FPlaneBlock
{
	FVisPlane Planes[PlanesPerBlock];
	int32_t HashNext[PlanesPerBlock];  // the next older record of the same bucket
	// Top and Bottom of each record, PlaneWidth each and one more column on
	// either side of Top, which stays unmarked so that spans close there.
	std::unique_ptr<uint16_t[]> Rows;
};

std::vector<std::unique_ptr<FPlaneBlock>> Blocks;
unsigned PlaneCount;
unsigned PlaneBase;  // the first record of the view being drawn
int PlaneWidth;
bool Overflowed;
TArray<int> SpanStart;  // per row: the column its open span began at
// Per bucket: the newest record first made for a look; copies made for
// overlapping columns are never found by look, so they stay out.
int32_t HashHeads[PlaneHashBuckets];

FVisPlane &PlaneAt(unsigned index)
{
	return Blocks[index / PlanesPerBlock]->Planes[index % PlanesPerBlock];
}

int32_t &HashNextOf(unsigned index)
{
	return Blocks[index / PlanesPerBlock]->HashNext[index % PlanesPerBlock];
}

unsigned HashOf(const FVisPlane &key)
{
	uint32_t h = uint32_t(key.Height) * 0x9E3779B1u;
	h ^= uint32_t(key.Picture) * 0x85EBCA6Bu;
	h ^= uint32_t(key.Light) * 0xC2B2AE35u;
	h ^= uint32_t(key.SkyTexture) * 0x27D4EB2Fu;
	h ^= h >> 15;
	return h % PlaneHashBuckets;
}

bool SamePlane(const FVisPlane &p, const FVisPlane &key)
{
	return p.Height == key.Height && p.Picture == key.Picture && p.Light == key.Light &&
		p.XOffset == key.XOffset && p.YOffset == key.YOffset && p.XScale == key.XScale &&
		p.YScale == key.YScale && p.Rotation == key.Rotation && p.SkyBox == key.SkyBox &&
		p.SkyTexture == key.SkyTexture && p.Colormap == key.Colormap;
}

// Makes the block for the next record when the pool has none left; false
// when the pool may not grow further.
bool RoomForPlane()
{
	if (PlaneCount < Blocks.size() * PlanesPerBlock)
		return true;
	if (PlaneCount >= MaxPlanes)
		return false;
	auto block = std::make_unique<FPlaneBlock>();
	const size_t perPlane = 2 * size_t(PlaneWidth) + 2;
	block->Rows = std::make_unique<uint16_t[]>(size_t(PlanesPerBlock) * perPlane);
	for (unsigned i = 0; i < PlanesPerBlock; ++i)
	{
		block->Planes[i].Top = block->Rows.get() + size_t(i) * perPlane + 1;
		block->Planes[i].Bottom = block->Planes[i].Top + PlaneWidth + 1;
	}
	Blocks.push_back(std::move(block));
	return true;
}

FVisPlane *NewPlane(const FVisPlane &key)
{
	if (!RoomForPlane())
	{
		Overflowed = true;
		return nullptr;
	}
	FVisPlane &plane = PlaneAt(PlaneCount);
	uint16_t *const top = plane.Top;
	uint16_t *const bottom = plane.Bottom;
	++PlaneCount;
	plane = key;
	plane.Top = top;
	plane.Bottom = bottom;
	plane.MinX = plane.MarkedMinX = RenderFrame.Width;
	plane.MaxX = plane.MarkedMaxX = -1;
	std::fill(plane.Top - 1, plane.Top + PlaneWidth + 1, PlaneRowUnused);
	return &plane;
}

fixed_t Mul(fixed_t a, fixed_t b)
{
	return fixed_t((int64_t(a) * b) >> FRACBITS);
}

int FloorLog2(int value)
{
	int bits = 0;
	while (bits < 15 && (2 << bits) <= value)
		++bits;
	return bits;
}

// One row of a plane from column x1 to x2.
struct FSpanSetup
{
	const FVisPlane *Plane = nullptr;
	FTexture *Flat = nullptr;
	const uint8_t *Pixels = nullptr;
	int XBits = 0, YBits = 0;
	fixed_t Dh = 0;  // distance of the plane from the eye, not negative
	fixed_t RotSin = 0, RotCos = 0;
	int Weight = BlendWeightFull;  // below it, the flat is laid over what is drawn
};

// Per row of the window: FocalY over the row centre's distance from the
// horizon, with 32 fraction bits kept as two halves, so that a plane's
// distance at the row takes products and a check instead of a division.
// Filled as rows are first drawn after the horizon or the focal length moved.
struct FRowSlope
{
	int64_t Dy;              // 16.16 pixels, at least 1
	uint64_t High, Low;      // the slope's bits above and below bit 16
	bool Usable;             // High small enough for the products
	uint32_t Stamp;
};
TArray<FRowSlope> RowSlopes;
uint32_t RowStamp = 1;
fixed_t RowCenter, RowFocal;
// 2^48 / FocalX, for the focal length it was taken of.
fixed_t SideReciprocalOf;
uint64_t SideReciprocal;

const FRowSlope &RowSlopeAt(int y)
{
	const FRenderFrame &view = RenderFrame;
	if (RowSlopes.Size() < unsigned(y) + 1)
	{
		RowSlopes.Resize(unsigned(y) + 1);
		++RowStamp;
	}
	if (view.CenterYFrac != RowCenter || view.FocalY != RowFocal)
	{
		RowCenter = view.CenterYFrac;
		RowFocal = view.FocalY;
		++RowStamp;
	}
	FRowSlope &row = RowSlopes[unsigned(y)];
	if (row.Stamp == RowStamp)
		return row;
	int64_t dy = (int64_t(y) << FRACBITS) + FRACUNIT / 2 - view.CenterYFrac;
	if (dy < 0)
		dy = -dy;
	row.Dy = dy < 1 ? 1 : dy;
	row.Usable = view.FocalY > 0;
	if (row.Usable)
	{
		const uint64_t slope = (uint64_t(uint32_t(view.FocalY)) << 32) / uint64_t(row.Dy);
		row.High = slope >> 16;
		row.Low = slope & 0xFFFF;
		row.Usable = row.High < (uint64_t(1) << 32);
	}
	row.Stamp = RowStamp;
	return row;
}

// Dh x FocalY / dy, rounded down as the division would: the slope's product
// is at most one short, since Dh is below 2^31 and the slope is short of the
// true one by less than 2^-32.
int64_t PlaneDistance(fixed_t dh, int y)
{
	const FRowSlope &row = RowSlopeAt(y);
	const int64_t wanted = int64_t(dh) * RenderFrame.FocalY;
	if (!row.Usable)
		return wanted / row.Dy;
	const uint64_t h = uint64_t(dh);
	int64_t q = int64_t((h * row.High + ((h * row.Low) >> 16)) >> 16);
	if ((q + 1) * row.Dy <= wanted)
		++q;
	return q;
}

// distance x FRACUNIT / FocalX, rounded down, by a reciprocal of FocalX
// and a check, as for PlaneDistance.
int64_t SideStepOf(int64_t distance)
{
	const int64_t focal = RenderFrame.FocalX;
	if (focal < FRACUNIT)
		return focal > 0 ? distance * FRACUNIT / focal : 0x7FFFFFFF;
	if (SideReciprocalOf != focal)
	{
		SideReciprocalOf = fixed_t(focal);
		SideReciprocal = (uint64_t(1) << 48) / uint64_t(focal);
	}
	int64_t q = int64_t((uint64_t(distance) * SideReciprocal) >> 32);
	if ((q + 1) * focal <= (distance << FRACBITS))
		++q;
	return q;
}

void DrawSpan(const FSpanSetup &setup, int y, int x1, int x2)
{
	const FRenderFrame &view = RenderFrame;
	int64_t distance = PlaneDistance(setup.Dh, y);
	distance = std::min<int64_t>(distance, 0x7FFFFFFF);
	const fixed_t dist = fixed_t(distance);
	const FVisPlane &plane = *setup.Plane;

	const fixed_t side = Mul(dist, ViewColumnSlope[unsigned(x1)]);
	const fixed_t sideStep = fixed_t(std::min<int64_t>(SideStepOf(distance), 0x7FFFFFFF));
	// World position of the first pixel and the step per column.
	const fixed_t wx = view.X + Mul(dist, view.Cos) + Mul(side, view.Sin);
	const fixed_t wy = view.Y + Mul(dist, view.Sin) - Mul(side, view.Cos);
	const fixed_t sx = Mul(sideStep, view.Sin);
	const fixed_t sy = -Mul(sideStep, view.Cos);
	// Into the flat's frame: the picture is read at the point turned back by
	// the rotation plus the offsets, its rows running against map y.
	const fixed_t u = Mul(wx, setup.RotCos) + Mul(wy, setup.RotSin);
	const fixed_t v = Mul(wx, setup.RotSin) - Mul(wy, setup.RotCos);
	const fixed_t su = Mul(sx, setup.RotCos) + Mul(sy, setup.RotSin);
	const fixed_t sv = Mul(sx, setup.RotSin) - Mul(sy, setup.RotCos);

	FSpanDrawArgs args;
	args.Dest = view.Origin + ptrdiff_t(y) * view.Pitch + x1;
	args.Count = x2 - x1 + 1;
	args.Source = setup.Pixels;
	args.XFrac = Mul(u + plane.XOffset, plane.XScale);
	args.YFrac = Mul(v - plane.YOffset, plane.YScale);
	args.XStep = Mul(su, plane.XScale);
	args.YStep = Mul(sv, plane.YScale);
	args.XBits = setup.XBits;
	args.YBits = setup.YBits;
	args.Colormap = R_LightTable(plane.Colormap, R_PlaneLightLevel(plane.Light, dist));
	if (setup.Weight >= BlendWeightFull)
	{
		R_DrawSpanTranslated(args);
		return;
	}
	args.SrcTable = GamePalette.BlendTables[setup.Weight];
	args.DestTable = GamePalette.BlendTables[BlendWeightFull - setup.Weight];
	R_DrawSpanBlend(args);
}

// Turns the per-column row ranges of a plane into row spans: a span opens
// where a row enters the plane and closes where it leaves.
void MakeSpans(const FSpanSetup &setup, int x, int t1, int b1, int t2, int b2)
{
	for (; t1 < t2 && t1 <= b1; ++t1)
		DrawSpan(setup, t1, SpanStart[unsigned(t1)], x - 1);
	for (; b1 > b2 && b1 >= t1; --b1)
		DrawSpan(setup, b1, SpanStart[unsigned(b1)], x - 1);
	for (; t2 < t1 && t2 <= b2; ++t2)
		SpanStart[unsigned(t2)] = x;
	for (; b2 > b1 && b2 >= t2; --b2)
		SpanStart[unsigned(b2)] = x;
}

// The flat of the plane; weight below BlendWeightFull lays it over the
// picture already there.
void DrawFlatPlane(const FVisPlane &plane, int weight = BlendWeightFull)
{
	if (weight <= 0)
		return;
	FTexture *flat = TextureRegistry.Translated(plane.Picture);
	if (flat == nullptr || flat->Width == 0 || flat->Height == 0)
		return;
	const uint8_t *pixels = flat->PixelData();
	if (pixels == nullptr)
		return;
	const int64_t dh = int64_t(plane.Height) - RenderFrame.Z;
	FSpanSetup setup{.Plane = &plane,
		.Flat = flat,
		.Pixels = pixels,
		.XBits = FloorLog2(flat->Width),
		.YBits = FloorLog2(flat->Height),
		.Dh = fixed_t(std::min<int64_t>(dh < 0 ? -dh : dh, 0x7FFFFFFF)),
		.Weight = std::min(weight, BlendWeightFull)};
	const unsigned fine = (0u - plane.Rotation) >> AngleToFineShift;
	setup.RotSin = -FineSineTable[fine];
	setup.RotCos = FineSineTable[fine + FineAngles / 4];

	// Columns MarkedMinX - 1 and MarkedMaxX + 1 are unmarked, which closes
	// every span; every column outside MarkedMinX..MarkedMaxX is.
	auto rows = [&](int x, int &t, int &b) {
		const int tv = plane.Top[x];
		if (tv == PlaneRowUnused)
		{
			t = RenderFrame.Height;
			b = -1;
			return;
		}
		t = tv;
		b = plane.Bottom[x];
	};
	int pt, pb;
	rows(plane.MarkedMinX - 1, pt, pb);
	for (int x = plane.MarkedMinX; x <= plane.MarkedMaxX + 1; ++x)
	{
		int t, b;
		rows(x, t, b);
		// A column with the rows of the one before opens and closes nothing.
		if (t == pt && b == pb)
			continue;
		MakeSpans(setup, x, pt, pb, t, b);
		pt = t;
		pb = b;
	}
}

// Sky columns: 1024 texture columns per turn, moved by the scroll speed
// per tic; rows in sky units, 100 at the horizon and one per pixel of a
// 90-degree 320 x 200 view, so the top of the picture meets the top of
// such a view. Skies are not lit.
void DrawSkyPlane(const FVisPlane &plane)
{
	FTexture *sky = TextureRegistry.Translated(plane.SkyTexture);
	if (sky == nullptr || sky->Width == 0 || sky->Height == 0)
		return;
	const uint8_t *pixels = sky->PixelData();
	if (pixels == nullptr)
		return;
	const FRenderFrame &view = RenderFrame;
	const bool second = plane.SkyTexture == R_Sky.Texture2 && plane.SkyTexture != R_Sky.Texture1;
	const fixed_t rowScale = second ? R_Sky.RowScale2 : R_Sky.RowScale1;
	const unsigned scroll = unsigned(R_SkyScroll(second ? ESkyLayer::Second : ESkyLayer::First, LevelState.LevelTime));
	const int64_t unitsPerRow = (int64_t(160) << 32) / std::max<fixed_t>(view.FocalY, 1);
	const fixed_t step = fixed_t(std::min<int64_t>((unitsPerRow * rowScale) >> FRACBITS, 0x7FFFFFFF));
	const uint8_t *colormap = view.FixedMap != nullptr ? view.FixedMap : R_ColormapTables(nullptr);
	// Skies are mostly as wide as a power of two, which a mask wraps.
	const unsigned widthMask = (sky->Width & (sky->Width - 1)) == 0 ? sky->Width - 1 : 0;
	for (int x = plane.MarkedMinX; x <= plane.MarkedMaxX; ++x)
	{
		const int top = plane.Top[x], bottom = plane.Bottom[x];
		if (top == PlaneRowUnused || top > bottom)
			continue;
		const angle_t angle = view.Angle + ViewColumnAngle[unsigned(x)];
		const unsigned turn = (angle >> 22) + scroll;
		const unsigned column = widthMask != 0 ? turn & widthMask : turn % sky->Width;
		const int64_t first = (int64_t(100) << FRACBITS) +
			((((int64_t(top) << FRACBITS) + FRACUNIT / 2 - view.CenterYFrac) * unitsPerRow) >> FRACBITS);
		FColumnDrawArgs args;
		args.Dest = view.Origin + ptrdiff_t(top) * view.Pitch + x;
		args.Pitch = view.Pitch;
		args.Count = bottom - top + 1;
		args.Step = step;
		args.Colormap = colormap;
		R_DrawWrappedColumn(R_DrawColumnTranslated, args, (first * rowScale) >> FRACBITS,
			pixels + size_t(column) * sky->Height, sky->Height);
	}
}
// A flat plane shows the view of a viewpoint that is always drawn, unless
// the flat over it would hide it entirely.
ASkyViewpoint *StackedView(ASkyViewpoint *viewpoint)
{
	if (viewpoint == nullptr || viewpoint->Always == 0 || viewpoint->PlaneAlpha >= PlaneOpaque)
		return nullptr;
	return R_SkyBoxUsable(viewpoint);
}

// The blend weight of a stacked plane's flat: none at alpha 0.
int StackedFlatWeight(const ASkyViewpoint &viewpoint)
{
	const int32_t alpha = std::clamp<int32_t>(viewpoint.PlaneAlpha, 0, PlaneOpaque);
	return (alpha + (1 << (AlphaToWeightShift - 1))) >> AlphaToWeightShift;
}
}  // namespace

void R_SizePlanes(int width, int height)
{
	width = std::max(width, 1);
	if (width != PlaneWidth)
	{
		Blocks.clear();
		PlaneWidth = width;
	}
	Overflowed = false;
	if (SpanStart.Size() < unsigned(height))
		SpanStart.Resize(unsigned(height));
}

bool R_PlanesOverflowed()
{
	return Overflowed;
}

unsigned R_PlanePoolSize()
{
	return unsigned(Blocks.size()) * PlanesPerBlock;
}

void R_ClearPlanes()
{
	PlaneCount = 0;
	PlaneBase = 0;
	std::fill(std::begin(HashHeads), std::end(HashHeads), NoPlane);
}

int R_BeginNestedPlanes()
{
	const unsigned saved = PlaneBase;
	PlaneBase = PlaneCount;
	return int(saved);
}

void R_EndNestedPlanes(int saved)
{
	PlaneCount = PlaneBase;
	PlaneBase = unsigned(std::clamp(saved, 0, int(PlaneCount)));
	// Chains run from newer to older records, so dropping the nested view's
	// records leaves each chain's older part as it was.
	for (int32_t &head : HashHeads)
		while (head != NoPlane && unsigned(head) >= PlaneCount)
			head = HashNextOf(unsigned(head));
}

int R_SkyTextureFor(const FSector *sector)
{
	const int32_t sky = sector->Sky;
	if (sky == 0)
		return R_Sky.Texture1;
	if (sky == 0x10000)
		return R_Sky.Texture2;
	// A line's front upper texture names the sky, when that line exists and
	// has one; anything else shows the first sky.
	if ((sky & 0x10000) != 0)
	{
		const int line = (sky & 0xFFFF) - 1;
		if (line >= 0 && line < Level.Lines.Size())
		{
			const int32_t front = Level.Lines[line].SideFront;
			if (front >= 0 && front < Level.Sides.Size() && Level.Sides[front].TopTexture > 0)
				return Level.Sides[front].TopTexture;
		}
	}
	return R_Sky.Texture1;
}

FVisPlane *R_FindPlane(const FSector *sector, bool ceiling)
{
	FVisPlane key{};
	const int picture = ceiling ? sector->CeilingTexture : sector->FloorTexture;
	key.Colormap = sector->ColorMap;
	if (picture == LevelSkyFlat && LevelSkyFlat > 0)
	{
		// Every sky of one texture is one record, whatever its height.
		key.SkyTexture = R_SkyTextureFor(sector);
		key.SkyBox = R_SkyBoxUsable(ceiling ? sector->CeilingSkyBox : sector->FloorSkyBox);
		key.Picture = -1;
		if (key.SkyBox != nullptr)
			key.SkyTexture = 0;
		else if (key.SkyTexture <= 0)
			key.SkyTexture = -1;
		key.Colormap = nullptr;
	}
	else
	{
		key.Height = ceiling ? R_CeilingHeight(sector) : R_FloorHeight(sector);
		key.Picture = picture;
		key.Light = ceiling ? R_CeilingLight(sector) : R_FloorLight(sector);
		key.XOffset = ceiling ? sector->CeilingXOffset : sector->FloorXOffset;
		key.YOffset = ceiling ? sector->CeilingYOffset : sector->FloorYOffset;
		key.XScale = ceiling ? sector->CeilingXScale : sector->FloorXScale;
		key.YScale = ceiling ? sector->CeilingYScale : sector->FloorYScale;
		key.Rotation = ceiling ? sector->CeilingAngle : sector->FloorAngle;
		key.SkyBox = StackedView(ceiling ? sector->CeilingSkyBox : sector->FloorSkyBox);
	}
	int32_t &head = HashHeads[HashOf(key)];
	// Records older than the view being drawn belong to the view around it.
	for (int32_t i = head; i != NoPlane && unsigned(i) >= PlaneBase; i = HashNextOf(unsigned(i)))
		if (SamePlane(PlaneAt(unsigned(i)), key))
			return &PlaneAt(unsigned(i));
	const unsigned index = PlaneCount;
	FVisPlane *plane = NewPlane(key);
	if (plane == nullptr)
		return nullptr;
	HashNextOf(index) = head;
	head = int32_t(index);
	return plane;
}

FVisPlane *R_CheckPlane(FVisPlane *plane, int start, int stop)
{
	if (plane == nullptr)
		return nullptr;
	const int from = std::max(start, plane->MarkedMinX);
	const int to = std::min(stop, plane->MarkedMaxX);
	bool taken = false;
	for (int x = from; x <= to && !taken; ++x)
		taken = plane->Top[x] != PlaneRowUnused;
	if (!taken)
	{
		plane->MinX = std::min(plane->MinX, start);
		plane->MaxX = std::max(plane->MaxX, stop);
		return plane;
	}
	FVisPlane *copy = NewPlane(*plane);
	if (copy == nullptr)
		return nullptr;
	copy->MinX = start;
	copy->MaxX = stop;
	return copy;
}

void R_DrawPlanes()
{
	// Sky boxes add planes of their own behind the ones looked at here.
	const unsigned end = PlaneCount;
	for (unsigned i = PlaneBase; i < end; ++i)
	{
		const FVisPlane &plane = PlaneAt(i);
		if (plane.MinX > plane.MaxX)
			continue;
		if (plane.SkyBox != nullptr)
		{
			R_DrawSkyBox(plane);
			if (plane.Picture >= 0)
				DrawFlatPlane(plane, StackedFlatWeight(*plane.SkyBox));
		}
		else if (plane.SkyTexture != 0)
			DrawSkyPlane(plane);
		else
			DrawFlatPlane(plane);
	}
}

