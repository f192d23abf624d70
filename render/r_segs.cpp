// Wall drawing. For each column of a wall the BSP walk hands over, the
// texture column comes from intersecting the column's ray with the wall in
// view space, and the scale (the rows of the heights) from the wall's
// projection, which is linear across the window and stepped; the column is
// drawn through the shared column drawers with the light table of its
// distance. The device divides slowly, so a column's quotients are found
// from the columns before it and made exact by steps of their remainders.
//
// Drawn walls are recorded for the masked pass: the records in a pool that
// grows as the walk needs it (up to MaxDrawSegs), their per-column arrays in
// pools sized before the frame; a frame that runs out records no more
// (sprites behind the missing records are then not clipped by them) and the
// next frame has larger pools.
#include "render/r_segs.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "game/g_level.h"
#include "maps/p_level.h"
#include "render/r_bsp.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_planes.h"
#include "render/r_tables.h"
#include "render/r_translate.h"
#include "render/r_wide.h"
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
constexpr unsigned SmallestDrawSegPool = 256;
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
	int64_t U;         // 16.16 along the texture
	fixed_t Scale;     // 16.16 pixels per unit, vertically
	fixed_t LightScale;
	int64_t InvScale;  // 2^32 / Scale: texture units per row, 16.16
};

constexpr int64_t WideOne = int64_t(1) << 32;
// A quotient still off after this many exact steps towards it takes the
// division instead.
constexpr int MaxQuotientSteps = 8;

bool IsPowerOfTwo(int64_t value)
{
	return value > 0 && (value & (value - 1)) == 0;
}

// num / den as a 16.16 fraction clamped to 0..1. Both may use up to 52
// bits; they are scaled down together until the shifted numerator fits.
// From a guess (NoGuess: one from the reciprocal table) the quotient is
// found by exact steps of the remainder, so a close guess costs no division;
// every guess gives the same result.
constexpr int64_t NoGuess = -1;
int64_t WallFraction(int64_t num, int64_t den, int64_t guess = NoGuess)
{
	if (den == 0)
		return 0;
	if (den < 0)
	{
		den = -den;
		num = -num;
	}
	if (num <= 0)
		return 0;
	if (num >= den)
		return FRACUNIT;
	while (den >= (int64_t(1) << 46))
	{
		den >>= 1;
		num >>= 1;
	}
	if (den <= 0)
		return 0;
	const int64_t wanted = num << 16;
	if (guess == NoGuess)
		guess = R_ApproxQuotient(wanted, den);
	int64_t t = std::clamp<int64_t>(guess, 0, FRACUNIT);
	int64_t rest = wanted - t * den;
	for (int step = 0; step < MaxQuotientSteps; ++step)
	{
		if (rest < 0)
		{
			--t;
			rest += den;
		}
		else if (rest >= den)
		{
			++t;
			rest -= den;
		}
		else
			return t;
	}
	return wanted / den;
}

// 2^32 / scale rounded down, from a guess of it: Newton's steps for the
// reciprocal take only products and shifts, then exact steps finish.
int64_t InverseScale(fixed_t scale, int64_t guess)
{
	const int64_t s = std::max(scale, SmallestScale);
	int64_t g = guess;
	for (int step = 0; step < 2; ++step)
	{
		const int64_t error = WideOne - s * g;
		// Further off than half the value, the step may overshoot.
		if (g <= 0 || error > WideOne / 2 || error < -WideOne / 2)
			return WideOne / s;
		if (error >= 0 && error < s)
			return g;
		g += (g * error) >> 32;
	}
	int64_t rest = WideOne - s * g;
	for (int step = 0; step < MaxQuotientSteps; ++step)
	{
		if (rest < 0)
		{
			--g;
			rest += s;
		}
		else if (rest >= s)
		{
			++g;
			rest -= s;
		}
		else
			return g;
	}
	return WideOne / s;
}

// The column of a wall worked out on its own: the fraction along the wall by
// division, the depth from it and the scales from the depth.
FWallColumn ColumnOf(const FWallSetup &wall, int x)
{
	const FRenderFrame &view = RenderFrame;
	const int64_t offset = (int64_t(x) << 8) + 128 - (int64_t(view.CenterXFrac) >> 8);
	const int64_t ax = wall.A.Side, az = wall.A.Depth;
	const int64_t dx = wall.B.Side - ax, dz = wall.B.Depth - az;
	const int64_t den = view.FocalX8 * dx - offset * dz;
	const int64_t num = offset * az - view.FocalX8 * ax;
	FWallColumn out;
	const int64_t t = WallFraction(num, den);
	const int64_t depth = std::max(az + ((dz * t) >> 16), ViewNearDepth);
	out.U = wall.UA + (((wall.UB - wall.UA) * t) >> 16);
	out.Scale = fixed_t(std::clamp<int64_t>((int64_t(view.FocalY) << FRACBITS) / depth, SmallestScale, INT32_MAX));
	out.LightScale = fixed_t(std::clamp<int64_t>((int64_t(view.FocalX) << FRACBITS) / depth, 0, INT32_MAX));
	out.InvScale = WideOne / out.Scale;
	return out;
}

// The columns of a wall from left to right. A wall's inverse depth is
// linear across the window, and so are its scale and light scale: they are
// set up once per wall and stepped with 16 more fraction bits than they are
// used with, which keeps them within a hundredth of a unit of the exact
// projection across the widest window (a 16.16 step drifts by a unit of the
// scale every column or two, which moves the edges of a tall wall seen across
// a wide window by pixels), where working them out from the
// depth at each column rounded the depth first. The fraction along the wall,
// and with it the texture column, is projective and takes a column's one
// division; the inverse scale follows from the column before by products.

// |az dx - dz ax| in 128 bits, and its sign.
FWide CrossMagnitude(int64_t az, int64_t dx, int64_t dz, int64_t ax, bool &negative)
{
	const FWide cross = WideSub(WideMulSigned(az, dx), WideMulSigned(dz, ax));
	negative = (cross.Hi >> 63) != 0;
	return negative ? WideSub({}, cross) : cross;
}

// value times a ratio of the sign given, rounded to nearest: false when it
// passes 63 bits.
bool TimesSigned(const FRatio &ratio, int64_t value, bool ratioNegative, int64_t &out)
{
	const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
	const uint64_t q = ratio.Times(magnitude);
	if (q == NoWideQuotient)
		return false;
	out = (value < 0) != ratioNegative ? -int64_t(q) : int64_t(q);
	return true;
}

// FocalX / FocalY of the view, 4.60 (0 past 8), worked out again when the view's focal
// lengths change.
struct FLightPerScale
{
	fixed_t FocalX = 0, FocalY = 0;
	uint64_t Ratio = 0;
};
FLightPerScale LightRatio;
constexpr int RatioBits = 60;

uint64_t LightPerScale()
{
	const FRenderFrame &view = RenderFrame;
	if (view.FocalX != LightRatio.FocalX || view.FocalY != LightRatio.FocalY)
	{
		const FWideDivisor focalY({0, uint64_t(uint32_t(view.FocalY))});
		const uint64_t ratio = focalY.Divide({0, uint64_t(uint32_t(view.FocalX))}, RatioBits);
		LightRatio = {view.FocalX, view.FocalY, ratio == NoWideQuotient ? 0 : ratio};
	}
	return LightRatio.Ratio;
}

// value ratio / 2^RatioBits, rounded to nearest.
int64_t TimesRatio(int64_t value, uint64_t ratio)
{
	const uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
	const FWide twice = WideShiftRight(WideMul(magnitude, ratio), RatioBits - 1);
	const int64_t rounded =
		twice.Hi != 0 ? INT64_MAX : int64_t(std::min<uint64_t>((twice.Lo + 1) >> 1, uint64_t(INT64_MAX)));
	return value < 0 ? -rounded : rounded;
}

// The inverse scale of the column drawn last: walls drawn one after another
// mostly meet, so it starts the next wall's first column as well.
int64_t LastInverseScale;

class FWallStepper
{
public:
	FWallStepper(const FWallSetup &wall, int x1) : Wall(wall), First(x1)
	{
		const FRenderFrame &view = RenderFrame;
		const int64_t offset = (int64_t(x1) << 8) + 128 - (int64_t(view.CenterXFrac) >> 8);
		const int64_t ax = wall.A.Side, az = wall.A.Depth;
		const int64_t dx = wall.B.Side - ax, dz = wall.B.Depth - az;
		Den = view.FocalX8 * dx - offset * dz;
		Num = offset * az - view.FocalX8 * ax;
		DenStep = -256 * dz;
		NumStep = 256 * az;
		// The depth at a column is FocalX8 (az dx - dz ax) / den, so the
		// scale FocalY / depth is den times a constant of the wall. The
		// products pass 64 bits; they are worked out in 128, with no
		// division and no floating point.
		bool crossNegative = false;
		const FWide cross = CrossMagnitude(az, dx, dz, ax, crossNegative);
		// A wall seen from behind or edge on, or scales past what the
		// stepping can hold, are worked out column by column.
		if (cross == FWide{} || view.FocalY <= 0 || view.FocalX <= 0 || view.FocalX8 <= 0 || Den == 0 ||
			(Den < 0) != crossNegative)
			return;
		// FocalY 2^32 / (FocalX8 cross).
		const FRatio perDen = FWideDivisor(WideMulBy(cross, uint64_t(view.FocalX8)))
			.Ratio(WideShiftLeft({0, uint64_t(view.FocalY)}, 32));
		constexpr int64_t Largest = int64_t(1) << 62;
		if (!TimesSigned(perDen, Den, crossNegative, Scale16) || Scale16 >= Largest ||
			!TimesSigned(perDen, DenStep, crossNegative, Scale16Step) ||
			std::abs(Scale16Step) >= Largest / 4096)
			return;
		// The light scale is the scale times FocalX / FocalY.
		const uint64_t ratio = LightPerScale();
		if (ratio == 0)
			return;
		Light16 = TimesRatio(Scale16, ratio);
		Light16Step = TimesRatio(Scale16Step, ratio);
		Stepped = true;
	}

	// The column x; columns are asked for from left to right.
	FWallColumn Next(int x)
	{
		FWallColumn out = ScaleAt(x);
		out.LightScale = LightScaleAt(x, out);
		AddTexture(x, out);
		return out;
	}

	// The scale of column x, with the rest of the column as well where the
	// wall is not stepped.
	FWallColumn ScaleAt(int x) const
	{
		if (!Stepped)
			return ColumnOf(Wall, x);
		const int64_t i = x - First;
		FWallColumn out;
		out.Scale = fixed_t(std::clamp<int64_t>((Scale16 + i * Scale16Step) >> 16, SmallestScale, INT32_MAX));
		return out;
	}

	// The light scale of column x, whose scale ScaleAt gave.
	fixed_t LightScaleAt(int x, const FWallColumn &column) const
	{
		if (!Stepped)
			return column.LightScale;
		const int64_t i = x - First;
		return fixed_t(std::clamp<int64_t>((Light16 + i * Light16Step) >> 16, 0, INT32_MAX));
	}

	// The texture coordinate and inverse scale of column x, whose scale
	// ScaleAt gave. Columns may be left out; the quotients then start from
	// guesses of their own, which give the same results.
	void AddTexture(int x, FWallColumn &out)
	{
		if (!Stepped)
			return;
		const int64_t i = x - First;
		const int64_t scale16 = Scale16 + i * Scale16Step;
		out.InvScale = InverseScale(out.Scale, LastInverseScale);
		LastInverseScale = out.InvScale;
		// The fraction's step from one column to the next is a constant over
		// the product of the two columns' denominators, so it shrinks by the
		// ratio of the denominators two columns apart, which is the ratio of
		// the scales there: the next fraction is guessed to within a step
		// or two, and the remainder makes it exact.
		int64_t guess = NoGuess;
		if (Known >= 2 && x == LastX + 1 && BeforeScale16 > 0)
		{
			// Unsigned, so that a ratio far off wraps instead of overflowing;
			// such a ratio (more than 16) only gives no guess.
			const uint64_t ratio40 = uint64_t(BeforeScale16 >> 8) * uint64_t(out.InvScale);
			if (ratio40 < (uint64_t(1) << 44))
				guess = LastT + (((LastT - BeforeT) * int64_t(ratio40)) >> 40);
		}
		const int64_t t = WallFraction(Num + i * NumStep, Den + i * DenStep, guess);
		Known = x == LastX + 1 ? std::min(Known + 1, 2) : 1;
		LastX = x;
		BeforeT = LastT;
		LastT = t;
		BeforeScale16 = LastScale16;
		LastScale16 = scale16;
		out.U = Wall.UA + (((Wall.UB - Wall.UA) * t) >> 16);
	}

private:
	const FWallSetup &Wall;
	int First;
	int64_t Num = 0, Den = 0, NumStep = 0, DenStep = 0;
	bool Stepped = false;
	int64_t Scale16 = 0, Scale16Step = 0, Light16 = 0, Light16Step = 0;
	// The columns just before: how many are known in a row (0..2), the last
	// one's x, and their fractions and stepped scales.
	int Known = 0;
	int LastX = 0;
	int64_t LastT = 0, BeforeT = 0;
	int64_t LastScale16 = 0, BeforeScale16 = 0;
};

// One column of the wall being drawn: its scale at once, its texture
// coordinate and light table only once a part of the wall is drawn or
// recorded in it. Many columns of two-sided walls only narrow the open rows.
class FColumnAt
{
public:
	FColumnAt(FWallStepper &stepper, const FWallLight &light, int x)
		: Stepper(stepper), Light(light), Column(stepper.ScaleAt(x)), X(x)
	{
	}

	fixed_t Scale() const { return Column.Scale; }
	const FWallColumn &Textured()
	{
		if (!HasTexture)
		{
			Stepper.AddTexture(X, Column);
			HasTexture = true;
		}
		return Column;
	}
	const uint8_t *LightTable()
	{
		if (Table == nullptr)
			Table = Light.At(Stepper.LightScaleAt(X, Column));
		return Table;
	}

private:
	FWallStepper &Stepper;
	const FWallLight &Light;
	FWallColumn Column;
	int X;
	bool HasTexture = false;
	const uint8_t *Table = nullptr;
};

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
	if (IsPowerOfTwo(width))
		return int(texel & (width - 1));
	if (texel >= 0 && texel < width)
		return int(texel);
	return int(((texel % width) + width) % width);
}

// A wall texture's pixels and shape, fetched once per wall rather than per
// column.
struct FWallTexture
{
	FTexture *Texture = nullptr;
	const uint8_t *Pixels = nullptr;
	int Height = 0;
	fixed_t ScaleX = FRACUNIT, ScaleY = FRACUNIT;
	int64_t WidthMask = -1;  // width - 1 for a power-of-two width, else -1
	int64_t RowMask = -1;    // (height << FRACBITS) - 1 for a power-of-two height, else -1

	explicit FWallTexture(FTexture *tex)
	{
		if (tex == nullptr || tex->Width == 0 || tex->Height == 0)
			return;
		Pixels = tex->PixelData();
		if (Pixels == nullptr)
			return;
		Texture = tex;
		Height = tex->Height;
		ScaleX = tex->ScaleX > 0 ? tex->ScaleX : FRACUNIT;
		ScaleY = tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT;
		if (IsPowerOfTwo(tex->Width))
			WidthMask = int64_t(tex->Width) - 1;
		if (IsPowerOfTwo(tex->Height))
			RowMask = (int64_t(tex->Height) << FRACBITS) - 1;
	}

	// The pixels of the texture column at u (16.16 along the wall), as
	// TextureColumn picks it.
	const uint8_t *ColumnAt(int64_t u) const
	{
		const int column = WidthMask >= 0 ? int((((u * ScaleX) >> FRACBITS) >> FRACBITS) & WidthMask)
		                                  : TextureColumn(Texture, u);
		return Pixels + size_t(column) * size_t(Height);
	}
};

// One tier of a wall in one column: rows yl..yh of the texture whose top is
// at texTop (16.16 relative to the eye). Built into each of its three
// callers: a call per drawn part of a column saved and restored as many
// registers as the part's own set-up takes.
[[gnu::always_inline]] inline void DrawTier(const FWallTexture &wallTex, int x, int yl, int yh, int64_t texTop, FColumnAt &at)
{
	if (wallTex.Texture == nullptr || yl > yh)
		return;
	const FWallColumn &column = at.Textured();
	const FRenderFrame &view = RenderFrame;
	const int64_t iscale = column.InvScale;
	const fixed_t yscale = wallTex.ScaleY;
	const int64_t v = texTop + ((((int64_t(yl) << FRACBITS) + FRACUNIT / 2 - view.CenterYFrac) * iscale) >> FRACBITS);
	FColumnDrawArgs args;
	args.Dest = view.Origin + ptrdiff_t(yl) * view.Pitch + x;
	args.Pitch = view.Pitch;
	args.Count = yh - yl + 1;
	args.Step = fixed_t(std::min<int64_t>((iscale * yscale) >> FRACBITS, INT32_MAX));
	args.Colormap = at.LightTable();
	const uint8_t *source = wallTex.ColumnAt(column.U);
	int64_t frac = (v * yscale) >> FRACBITS;
	// A power-of-two height wraps by a mask: one drawer call where
	// R_DrawWrappedColumn would make one per pass through the source, and
	// the plain drawer for the many runs that end before the source does.
	if (wallTex.RowMask >= 0)
	{
		frac &= wallTex.RowMask;
		args.Source = source;
		args.Frac = fixed_t(frac);
		if (args.Step <= 0 || frac + int64_t(args.Count - 1) * args.Step <= wallTex.RowMask)
			R_DrawColumnTranslated(args);
		else
			R_DrawColumnTranslatedWrapped(args, uint32_t(wallTex.RowMask));
		return;
	}
	R_DrawWrappedColumn(R_DrawColumnTranslated, args, frac, source, wallTex.Height);
}

// Do the front and back planes of a wall look alike? The heights are the
// wall's own, worked out by the walk.
bool SamePlanes(const FWallSetup &wall, bool ceiling)
{
	const FSector *a = wall.Seg->FrontSector;
	const FSector *b = wall.Seg->BackSector;
	if (ceiling)
		return wall.FrontCeiling == wall.BackCeiling && a->CeilingTexture == b->CeilingTexture &&
			R_CeilingLight(a) == R_CeilingLight(b) && a->CeilingXOffset == b->CeilingXOffset &&
			a->CeilingYOffset == b->CeilingYOffset && a->CeilingXScale == b->CeilingXScale &&
			a->CeilingYScale == b->CeilingYScale && a->CeilingAngle == b->CeilingAngle &&
			a->CeilingSkyBox == b->CeilingSkyBox && a->ColorMap == b->ColorMap;
	return wall.FrontFloor == wall.BackFloor && a->FloorTexture == b->FloorTexture &&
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

int64_t R_DistanceAlongSeg(const FSeg &seg, fixed_t x, fixed_t y)
{
	const fixed_t sx = seg.StartVertex->X, sy = seg.StartVertex->Y;
	const unsigned fine = R_VectorAngle(sx, sy, seg.EndVertex->X, seg.EndVertex->Y) >> AngleToFineShift;
	const int64_t dx = int64_t(x) - sx, dy = int64_t(y) - sy;
	return (dx * FineSineTable[fine + FineAngles / 4] + dy * FineSineTable[fine]) >> FRACBITS;
}

namespace
{
// value modulo period, 0..period-1, dividing only when it must.
int64_t WrapInto(int64_t value, int64_t period)
{
	if (IsPowerOfTwo(period))
		return value & (period - 1);
	if (value >= 0 && value < period)
		return value;
	if (value >= period && value - period < period)
		return value - period;
	value %= period;
	return value < 0 ? value + period : value;
}
}  // namespace

void R_DrawWrappedColumn(FColumnDrawer drawer, FColumnDrawArgs &args, int64_t frac, const uint8_t *source,
	int height)
{
	if (height <= 0 || args.Count <= 0)
		return;
	const int64_t period = int64_t(height) << FRACBITS;
	frac = WrapInto(frac, period);
	args.Source = source;
	// Most runs end before the source does: one call.
	if (args.Step <= 0 || frac + int64_t(args.Count - 1) * args.Step < period)
	{
		args.Frac = fixed_t(frac);
		drawer(args);
		return;
	}
	int left = args.Count;
	while (left > 0)
	{
		// Rows until the source position reaches the end of the source; a
		// run that ends before it needs no division to know.
		int64_t rows = left;
		if (args.Step > 0 && frac + int64_t(left - 1) * args.Step >= period)
			rows = std::clamp<int64_t>((period - frac + args.Step - 1) / args.Step, 1, left);
		args.Frac = fixed_t(frac);
		args.Count = int(rows);
		drawer(args);
		args.Dest += ptrdiff_t(rows) * args.Pitch;
		left -= int(rows);
		frac = WrapInto(frac + rows * args.Step, period);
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
	unsigned segs = std::max(SmallestDrawSegPool, DrawSegPool.Size());
	size_t shorts = std::max<size_t>(size_t(width) * 64, ShortPool.Size());
	size_t wides = std::max<size_t>(size_t(width) * 64, WidePool.Size());
	if (Overflowed)
	{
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
void DrawDecal(const FWallSetup &wall, int x1, int x2, const FDecalSprite &decal, int sideLight,
	const FColormap *colormap)
{
	FTexture *tex = decal.Picture > 0 ? TextureRegistry[decal.Picture] : nullptr;
	if ((decal.RenderFlags & DECAL_Hidden) != 0 || tex == nullptr || tex->Width == 0 || tex->Height == 0)
		return;
	const FSeg *seg = wall.Seg;
	const fixed_t texScaleX = tex->ScaleX > 0 ? tex->ScaleX : FRACUNIT;
	const fixed_t texScaleY = tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT;
	const int64_t unitsX = (int64_t(decal.XScale) << FRACBITS) / texScaleX;
	const int64_t unitsY = (int64_t(decal.YScale) << FRACBITS) / texScaleY;
	if (unitsX <= 0 || unitsY <= 0 || unitsX > (int64_t(256) << FRACBITS) || unitsY > (int64_t(256) << FRACBITS))
		return;
	if (seg->StartVertex->X == seg->EndVertex->X && seg->StartVertex->Y == seg->EndVertex->Y)
		return;
	// The anchor's distance along the seg from its start, 16.16.
	const int64_t along = R_DistanceAlongSeg(*seg, decal.X, decal.Y);
	const int64_t left = along + seg->Offset + seg->Sidedef->TextureOffset - int64_t(tex->LeftOffset) * unitsX;
	const int64_t topHeight = int64_t(decal.Z) + int64_t(tex->TopOffset) * unitsY - RenderFrame.Z;
	const fixed_t rowsPerUnit = fixed_t(std::clamp<int64_t>((int64_t(1) << 32) / unitsY, 1, INT32_MAX));

	const FBlendMode mode = R_DecodeBlendStyle(FBlendStyle::FromPacked(decal.Style), decal.Alpha, R_SoulAlpha, r_drawfuzz);
	const bool fill = (FBlendStyle::FromPacked(decal.Style).Flags & STYLEF_FillColor) != 0;
	const FColumnDrawer drawer = mode.Kind == BLEND_Opaque && !fill ? R_DrawColumnTranslated : R_PickColumnDrawer(mode, true, fill);
	if (drawer == nullptr)
		return;
	// The ramp and the light at the middle of the decal make one table for
	// all its columns.
	const FWallColumn middle = ColumnOf(wall, (x1 + x2) / 2);
	const uint8_t *light = R_LightTable(colormap,
		(decal.RenderFlags & DECAL_FullBright) ? 0 : R_WallLightLevel(sideLight, middle.LightScale));
	static uint8_t combined[256];
	if (decal.Ramp != nullptr)
	{
		for (int i = 0; i < 256; ++i)
			combined[i] = light[decal.Ramp[i]];
		light = combined;
	}
	tex->FreshColumns();
	FColumnDrawArgs args;
	args.Colormap = light;
	args.SrcTable = GamePalette.BlendTables[std::clamp(mode.SrcWeight, 0, 64)];
	args.DestTable = GamePalette.BlendTables[std::clamp(mode.DestWeight, 0, 64)];
	args.Color = light[decal.Color];

	static constexpr ETier ClipTiers[4] = {TIER_Middle, TIER_Upper, TIER_Open, TIER_Lower};
	const ETier tier = ClipTiers[(decal.RenderFlags & DECAL_ClipMask) >> DecalClipShift];
	FWallStepper stepper(wall, x1);
	for (int x = x1; x <= x2; ++x)
	{
		const int i = x - x1;
		const int clipTop = TierTop[tier][unsigned(i)], clipBottom = TierBottom[tier][unsigned(i)];
		if (clipTop > clipBottom)
			continue;
		const FWallColumn column = stepper.Next(x);
		const int64_t texel = (column.U - left) / unitsX;
		if (texel < 0 || texel >= tex->Width)
			continue;
		const int picked = (decal.RenderFlags & DECAL_FlipX) ? tex->Width - 1 - int(texel) : int(texel);
		const FMaskedColumn masked{.Texture = tex,
			.Column = picked,
			.TopHeight = topHeight,
			.Scale = column.Scale,
			.YScale = rowsPerUnit,
			.ClipTop = clipTop,
			.ClipBottom = clipBottom};
		R_DrawMaskedColumn(masked, drawer, args, x);
	}
}

bool HasDecals(const FSide *side)
{
	return R_DecalReader != nullptr && side->DecalHead != nullptr;
}

void DrawDecals(const FWallSetup &wall, int x1, int x2, const FSide *side, int sideLight, const FColormap *colormap)
{
	if (!HasDecals(side))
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

namespace
{
// The parts of a wall and where each texture's top lies, all relative to the
// eye (16.16); a part without a texture is not drawn but still clips.
struct FWallTiers
{
	int64_t FrontCeiling = 0, FrontFloor = 0;
	int64_t BackCeiling = 0, BackFloor = 0;  // the front's heights on a one-sided wall
	bool OneSided = false;
	bool Solid = false;  // nothing behind shows through
	bool MarkCeiling = false, MarkFloor = false;
	FTexture *Top = nullptr, *Bottom = nullptr, *Middle = nullptr;
	int64_t TopTexTop = 0, BottomTexTop = 0, MidTexTop = 0;

	bool HasUpper() const { return BackCeiling < FrontCeiling; }
	bool HasLower() const { return BackFloor > FrontFloor; }
};

// Picks the parts a seg shows, their textures and their pegging, and
// whether the planes above and below it must be marked.
FWallTiers ChooseTiers(const FWallSetup &wall)
{
	const FSeg *seg = wall.Seg;
	const FSector *front = seg->FrontSector;
	const FSector *back = seg->BackSector;
	const FSide *side = seg->Sidedef;
	const FLine *line = seg->Linedef;
	const int64_t eye = RenderFrame.Z;
	const bool skyCeiling = front->CeilingTexture == LevelSkyFlat && LevelSkyFlat > 0;
	const bool skyFloor = front->FloorTexture == LevelSkyFlat && LevelSkyFlat > 0;
	FWallTiers tiers;
	tiers.FrontCeiling = tiers.BackCeiling = wall.FrontCeiling - eye;
	tiers.FrontFloor = tiers.BackFloor = wall.FrontFloor - eye;
	tiers.MarkCeiling = tiers.FrontCeiling > 0 || skyCeiling;
	tiers.MarkFloor = tiers.FrontFloor < 0 || skyFloor;
	tiers.OneSided = back == nullptr;
	tiers.Solid = back == nullptr || wall.Solid;

	if (back == nullptr)
	{
		tiers.Middle = WallTexture(side->MidTexture);
		if (tiers.Middle != nullptr)
			tiers.MidTexTop = ((line->Flags & LF_DontPegBottom) ? tiers.FrontFloor + TextureHeight(tiers.Middle)
			                                                     : tiers.FrontCeiling) + side->RowOffset;
		return tiers;
	}
	tiers.BackCeiling = wall.BackCeiling - eye;
	tiers.BackFloor = wall.BackFloor - eye;
	// Two skies meet without a wall between them: the front ceiling takes the
	// back's height, so no upper wall is drawn and the sky fills the rows
	// down to the back's ceiling.
	if (skyCeiling && back->CeilingTexture == LevelSkyFlat)
		tiers.FrontCeiling = tiers.BackCeiling;
	if (!tiers.Solid)
	{
		tiers.MarkCeiling = tiers.MarkCeiling && !SamePlanes(wall, true);
		tiers.MarkFloor = tiers.MarkFloor && !SamePlanes(wall, false);
	}
	if (tiers.HasUpper() && (tiers.Top = WallTexture(side->TopTexture)) != nullptr)
		tiers.TopTexTop = ((line->Flags & LF_DontPegTop) ? tiers.FrontCeiling
		                                                 : tiers.BackCeiling + TextureHeight(tiers.Top)) + side->RowOffset;
	if (tiers.HasLower() && (tiers.Bottom = WallTexture(side->BottomTexture)) != nullptr)
		tiers.BottomTexTop = ((line->Flags & LF_DontPegBottom) ? tiers.FrontCeiling : tiers.BackFloor) + side->RowOffset;
	return tiers;
}

// The record of a wall for the masked pass, with its per-column arrays; null
// (and the pools marked for growth) when the frame's pools are used up.
FDrawSeg *ReserveDrawSeg(const FSeg *seg, int x1, int x2, bool solid)
{
	if (DrawSegCount >= DrawSegPool.Size())
	{
		// Records hold no pointers into their own pool and nothing keeps one
		// across walls, so the pool may move while the walk adds to it.
		if (DrawSegPool.Size() >= MaxDrawSegs)
		{
			Overflowed = true;
			return nullptr;
		}
		DrawSegPool.Resize(std::min(MaxDrawSegs, DrawSegPool.Size() * 2));
	}
	const int count = x2 - x1 + 1;
	FDrawSeg *ds = &DrawSegPool[DrawSegCount];
	*ds = FDrawSeg{.Seg = seg, .X1 = x1, .X2 = x2, .MinScale = INT32_MAX, .MaxScale = 0, .Solid = solid};
	ds->Scales = Take(WidePool, WideCount, count);
	if (ds->Scales == nullptr)
		return nullptr;
	++DrawSegCount;
	if (solid)
		return ds;
	ds->SpriteTopClip = Take(ShortPool, ShortCount, count);
	ds->SpriteBottomClip = Take(ShortPool, ShortCount, count);
	if (seg->Sidedef->MidTexture > 0)
		ds->MaskedColumns = Take(WidePool, WideCount, count);
	return ds;
}

// The first row at or below a wall's heights at a column's scale, as
// R_FirstRowAt(R_RowOfHeight(height, scale)) gives it, with what stays the
// same across the wall worked out once.
struct FWallRows
{
	int64_t Centre = 0;  // the window's middle plus the rounding to a row centre
	int64_t Bottom = 0;  // the lowest row given, one past the window
	bool Short = false;  // every height fits 32 bits, so the short product serves

	explicit FWallRows(const FWallTiers &tiers)
	{
		auto fits = [](int64_t height) { return height >= -(int64_t(1) << 31) && height < (int64_t(1) << 31); };
		Centre = int64_t(RenderFrame.CenterYFrac) + FRACUNIT / 2 - 1;
		Bottom = int64_t(RenderFrame.Height) + 1;
		Short = fits(tiers.FrontCeiling) && fits(tiers.FrontFloor) && fits(tiers.BackCeiling) && fits(tiers.BackFloor);
	}

	int At(int64_t height, fixed_t scale) const
	{
		if (!Short)
			return R_FirstRowAt(R_RowOfHeight(height, scale));
		return int(std::clamp<int64_t>((Centre - ((height * scale) >> FRACBITS)) >> FRACBITS, -1, Bottom));
	}
};

// What the column loop of one wall draws with.
struct FWallColumns
{
	const FWallSetup &Wall;
	const FWallTiers &Tiers;
	const FWallTexture TopPixels, BottomPixels, MiddlePixels;
	FVisPlane *FloorPlane;
	FVisPlane *CeilingPlane;
	FDrawSeg *Record;         // null when the pools ran out
	FTexture *MaskedMiddle;   // two-sided walls only
	int SideLight;
	const FColormap *Colormap;
	bool KeepTiers;  // the side has decals, which are clipped to the wall's parts
	FWallLight Light;
	FWallRows Rows;
};

// The upper and lower parts of a two-sided wall in one column, rows yl..yh;
// narrows the open rows to what is left between them.
void DrawTwoSidedColumn(const FWallColumns &walls, int x, int i, int yl, int yh, FColumnAt &column)
{
	const FWallTiers &tiers = walls.Tiers;
	int16_t *ceilingClip = ViewCeilingClip.Data();
	int16_t *floorClip = ViewFloorClip.Data();
	if (tiers.HasUpper())
	{
		const int mid = std::min(walls.Rows.At(tiers.BackCeiling, column.Scale()) - 1, yh);
		if (mid >= yl)
		{
			DrawTier(walls.TopPixels, x, yl, mid, tiers.TopTexTop, column);
			ceilingClip[x] = int16_t(mid);
			if (walls.KeepTiers)
				SetTier(TIER_Upper, i, yl, mid);
		}
		else
			ceilingClip[x] = int16_t(yl - 1);
	}
	else if (tiers.MarkCeiling)
		ceilingClip[x] = int16_t(yl - 1);
	if (tiers.HasLower())
	{
		const int mid = std::max(walls.Rows.At(tiers.BackFloor, column.Scale()), int(ceilingClip[x]) + 1);
		if (mid <= yh)
		{
			DrawTier(walls.BottomPixels, x, mid, yh, tiers.BottomTexTop, column);
			floorClip[x] = int16_t(mid);
			if (walls.KeepTiers)
				SetTier(TIER_Lower, i, mid, yh);
		}
		else
			floorClip[x] = int16_t(yh + 1);
	}
	else if (tiers.MarkFloor)
		floorClip[x] = int16_t(yh + 1);
	if (walls.KeepTiers)
		SetTier(TIER_Middle, i, std::max(yl, ceilingClip[x] + 1), std::min(yh, floorClip[x] - 1));
	if (tiers.Solid)
	{
		ceilingClip[x] = int16_t(RenderFrame.Height);
		floorClip[x] = -1;
	}
}

// Notes a drawn column in the wall's record: its scale, the rows it left
// open for sprites, and the texture column of its masked middle.
void RecordColumn(const FWallColumns &walls, int x, int i, FColumnAt &column)
{
	FDrawSeg *ds = walls.Record;
	if (ds == nullptr)
		return;
	const fixed_t scale = column.Scale();
	ds->Scales[i] = scale;
	ds->MinScale = std::min(ds->MinScale, scale);
	ds->MaxScale = std::max(ds->MaxScale, scale);
	if (ds->SpriteTopClip != nullptr && ds->SpriteBottomClip != nullptr)
	{
		ds->SpriteTopClip[i] = ViewCeilingClip[unsigned(x)];
		ds->SpriteBottomClip[i] = ViewFloorClip[unsigned(x)];
	}
	if (ds->MaskedColumns != nullptr)
		ds->MaskedColumns[i] =
			walls.MaskedMiddle != nullptr ? TextureColumn(walls.MaskedMiddle, column.Textured().U) : NoMaskedColumn;
}

// The column loop: per column, the planes above and below are marked, the
// wall's parts drawn, the open rows narrowed and the column recorded.
void DrawWallColumns(const FWallColumns &walls, int x1, int x2)
{
	const FWallTiers &tiers = walls.Tiers;
	const int viewHeight = RenderFrame.Height;
	int16_t *ceilingClip = ViewCeilingClip.Data();
	int16_t *floorClip = ViewFloorClip.Data();
	FWallStepper stepper(walls.Wall, x1);
	for (int x = x1; x <= x2; ++x)
	{
		FColumnAt column(stepper, walls.Light, x);
		const int first = ceilingClip[x] + 1;
		const int last = floorClip[x] - 1;
		const int yc = walls.Rows.At(tiers.FrontCeiling, column.Scale());
		const int yf = walls.Rows.At(tiers.FrontFloor, column.Scale()) - 1;
		const int yl = std::max(yc, first);
		const int yh = std::min(yf, last);
		if (tiers.MarkCeiling)
			R_MarkPlane(walls.CeilingPlane, x, first, std::min(yl - 1, last));
		if (tiers.MarkFloor)
			R_MarkPlane(walls.FloorPlane, x, std::max(yh + 1, first), last);
		const int i = x - x1;
		if (walls.KeepTiers)
		{
			SetTier(TIER_Open, i, yl, yh);
			SetTier(TIER_Upper, i, 0, -1);
			SetTier(TIER_Lower, i, 0, -1);
			SetTier(TIER_Middle, i, yl, yh);
		}

		if (tiers.OneSided)
		{
			DrawTier(walls.MiddlePixels, x, yl, yh, tiers.MidTexTop, column);
			ceilingClip[x] = int16_t(viewHeight);
			floorClip[x] = -1;
		}
		else
			DrawTwoSidedColumn(walls, x, i, yl, yh, column);
		RecordColumn(walls, x, i, column);
		if (!tiers.Solid && ceilingClip[x] >= floorClip[x] - 1)
			R_NoteClosedColumn(x);
	}
}
}  // namespace

void R_StoreWallRange(const FWallSetup &wall, int x1, int x2, FVisPlane *&floorPlane, FVisPlane *&ceilingPlane)
{
	if (x1 > x2)
		return;
	const FSeg *seg = wall.Seg;
	const FSector *front = seg->FrontSector;
	const FSide *side = seg->Sidedef;
	FLine *line = seg->Linedef;
	if (front == nullptr || side == nullptr || line == nullptr)
		return;
	const FWallTiers tiers = ChooseTiers(wall);
	if (tiers.MarkCeiling)
		ceilingPlane = R_CheckPlane(ceilingPlane, x1, x2);
	if (tiers.MarkFloor)
		floorPlane = R_CheckPlane(floorPlane, x1, x2);

	const int sideLight = R_SideLight(side, line, front->LightLevel);
	const FWallColumns walls{
		.Wall = wall,
		.Tiers = tiers,
		.TopPixels = FWallTexture(tiers.Top),
		.BottomPixels = FWallTexture(tiers.Bottom),
		.MiddlePixels = FWallTexture(tiers.Middle),
		.FloorPlane = floorPlane,
		.CeilingPlane = ceilingPlane,
		.Record = ReserveDrawSeg(seg, x1, x2, tiers.Solid),
		.MaskedMiddle = tiers.OneSided ? nullptr : WallTexture(side->MidTexture),
		.SideLight = sideLight,
		.Colormap = front->ColorMap,
		.KeepTiers = HasDecals(side),
		.Light = R_WallLight(front->ColorMap, sideLight),
		.Rows = FWallRows(tiers),
	};
	DrawWallColumns(walls, x1, x2);
	DrawDecals(wall, x1, x2, side, walls.SideLight, walls.Colormap);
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

	// The line's opacity, added instead of blended on an additive side.
	const uint32_t packed = (side->Flags & WALLF_AddTrans) ? STYLE_Add : line->Alpha == 255 ? STYLE_Normal : STYLE_Translucent;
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
		FMaskedColumn column{.Texture = tex,
			.Column = ds.MaskedColumns[i],
			.TopHeight = texTop,
			.Scale = scale,
			.YScale = tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT,
			.ClipTop = ds.SpriteTopClip[i] + 1,
			.ClipBottom = ds.SpriteBottomClip[i] - 1,
			.Repeat = wrap};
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
