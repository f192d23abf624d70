// The column and span drawers and the style decoder. Every loop here is the
// inner loop of some draw, so each drawer does one thing with no test per
// pixel; the choice between them is made once per run by R_PickColumnDrawer.
#include "render/r_draw.h"

#include <algorithm>

#include "video/v_palette.h"

namespace
{
constexpr uint32_t ChannelBits = 0x3FF;

// The cube index of a packed sum whose channels were kept apart.
inline uint8_t CubeOfChannels(uint32_t red, uint32_t green, uint32_t blue)
{
	return GamePalette.ColorCube[(red >> 5) << 10 | (green >> 5) << 5 | (blue >> 5)];
}

inline uint8_t BlendPixels(const uint32_t *srcTable, uint8_t src, const uint32_t *destTable, uint8_t dest)
{
	uint32_t sum = srcTable[src] + destTable[dest];
	sum |= 0x01F07C1F;
	return GamePalette.ColorCube[sum & (sum >> 15)];
}

inline uint8_t AddPixels(const uint32_t *srcTable, uint8_t src, const uint32_t *destTable, uint8_t dest)
{
	const uint32_t a = srcTable[src];
	const uint32_t b = destTable[dest];
	const uint32_t red = std::min<uint32_t>(ChannelBits, (a >> 20 & ChannelBits) + (b >> 20 & ChannelBits));
	const uint32_t blue = std::min<uint32_t>(ChannelBits, (a >> 10 & ChannelBits) + (b >> 10 & ChannelBits));
	const uint32_t green = std::min<uint32_t>(ChannelBits, (a & ChannelBits) + (b & ChannelBits));
	return CubeOfChannels(red, green, blue);
}

int FactorWeight(uint8_t factor, int alphaWeight)
{
	switch (factor)
	{
	case STYLEFAC_One: return 64;
	case STYLEFAC_Alpha: return alphaWeight;
	case STYLEFAC_InvAlpha: return 64 - alphaWeight;
	default: return -1;
	}
}

// Every drawer copies what its loop reads out of the argument struct before
// the loop starts: the loop stores bytes, and a byte store may alias any
// object, so a field read inside the loop would be read again after every
// pixel. The source positions step as unsigned 32-bit values: they wrap
// where signed ones would overflow, and give the same rows for every
// position inside the source (the caller's promise).

// The column walk: dest moves by Pitch, the source row by Step; pixel(source
// byte, destination byte) stores one pixel.
template <typename FPixel>
inline void WalkColumn(const FColumnDrawArgs &args, FPixel pixel)
{
	uint8_t *dest = args.Dest;
	const ptrdiff_t pitch = args.Pitch;
	const uint8_t *const source = args.Source;
	uint32_t frac = uint32_t(args.Frac);
	const uint32_t step = uint32_t(args.Step);
	int count = args.Count;
	// Four rows a turn: the loop's own count and branch are paid a quarter
	// as often, which matters most on a core that predicts no branch.
	for (; count >= 4; count -= 4, dest += 4 * pitch)
	{
		pixel(source[frac >> FRACBITS], dest[0]);
		frac += step;
		pixel(source[frac >> FRACBITS], dest[pitch]);
		frac += step;
		pixel(source[frac >> FRACBITS], dest[2 * pitch]);
		frac += step;
		pixel(source[frac >> FRACBITS], dest[3 * pitch]);
		frac += step;
	}
	for (; count > 0; --count, dest += pitch, frac += step)
		pixel(source[frac >> FRACBITS], *dest);
}

// The column walk of the fill drawers, which read no source.
template <typename FPixel>
inline void WalkFill(const FColumnDrawArgs &args, FPixel pixel)
{
	uint8_t *dest = args.Dest;
	const ptrdiff_t pitch = args.Pitch;
	for (int i = args.Count; i > 0; --i, dest += pitch)
		pixel(*dest);
}

// The span walk over a column-major power-of-two source: the source index is
// the column, (x >> FRACBITS) masked to XBits, shifted up by YBits, joined
// with the row, (y >> FRACBITS) masked to YBits. Shifting x down by only
// FRACBITS - YBits and masking the column bits where they land gives the
// same index with one shift fewer. A source side is a 16-bit count, so
// neither exponent exceeds FRACBITS; a span that claims more draws nothing.
struct FSpanShape
{
	int ColumnShift;
	uint32_t ColumnMask, RowMask;

	static FSpanShape Of(int xBits, int yBits)
	{
		return {FRACBITS - yBits, ((1u << xBits) - 1) << yBits, (1u << yBits) - 1};
	}
	uint32_t Index(uint32_t x, uint32_t y) const { return (x >> ColumnShift & ColumnMask) | (y >> FRACBITS & RowMask); }
};

// The shape of nearly every flat, known to the compiler: its masks become
// constants, which leaves the loop registers to spare on a 32-bit core.
struct FFlatShape
{
	static constexpr int Bits = 6;
	static uint32_t Index(uint32_t x, uint32_t y)
	{
		constexpr FSpanShape shape{FRACBITS - Bits, ((1u << Bits) - 1) << Bits, (1u << Bits) - 1};
		return shape.Index(x, y);
	}
};

template <typename FShape, typename FPixel>
inline void WalkSpanOf(const FSpanDrawArgs &args, const FShape shape, FPixel pixel)
{
	uint8_t *const dest = args.Dest;
	const uint8_t *const source = args.Source;
	const int count = args.Count;
	uint32_t x = uint32_t(args.XFrac);
	uint32_t y = uint32_t(args.YFrac);
	const uint32_t xStep = uint32_t(args.XStep);
	const uint32_t yStep = uint32_t(args.YStep);
	auto texel = [&] {
		const uint8_t value = source[shape.Index(x, y)];
		x += xStep;
		y += yStep;
		return value;
	};
	int i = 0;
	// Four pixels a turn, as the column walk does.
	for (; i + 4 <= count; i += 4)
	{
		pixel(texel(), dest[i]);
		pixel(texel(), dest[i + 1]);
		pixel(texel(), dest[i + 2]);
		pixel(texel(), dest[i + 3]);
	}
	for (; i < count; ++i)
		pixel(texel(), dest[i]);
}

template <typename FPixel>
inline void WalkSpan(const FSpanDrawArgs &args, FPixel pixel)
{
	if (unsigned(args.XBits) > FRACBITS || unsigned(args.YBits) > FRACBITS)
		return;
	if (args.XBits == FFlatShape::Bits && args.YBits == FFlatShape::Bits)
		return WalkSpanOf(args, FFlatShape{}, pixel);
	WalkSpanOf(args, FSpanShape::Of(args.XBits, args.YBits), pixel);
}
}  // namespace

const uint8_t R_IdentityMap[256] = {
#define ROW(n) n, n + 1, n + 2, n + 3, n + 4, n + 5, n + 6, n + 7, n + 8, n + 9, n + 10, n + 11, n + 12, n + 13, n + 14, n + 15
	ROW(0), ROW(16), ROW(32), ROW(48), ROW(64), ROW(80), ROW(96), ROW(112),
	ROW(128), ROW(144), ROW(160), ROW(176), ROW(192), ROW(208), ROW(224), ROW(240),
#undef ROW
};

uint8_t R_BlendPixels(const uint32_t *srcTable, uint8_t src, const uint32_t *destTable, uint8_t dest)
{
	return BlendPixels(srcTable, src, destTable, dest);
}

uint8_t R_AddPixels(const uint32_t *srcTable, uint8_t src, const uint32_t *destTable, uint8_t dest)
{
	return AddPixels(srcTable, src, destTable, dest);
}

void R_DrawColumn(const FColumnDrawArgs &args)
{
	WalkColumn(args, [](uint8_t src, uint8_t &dest) { dest = src; });
}

void R_DrawColumnTranslated(const FColumnDrawArgs &args)
{
	const uint8_t *const colormap = args.Colormap;
	WalkColumn(args, [colormap](uint8_t src, uint8_t &dest) { dest = colormap[src]; });
}

void R_DrawColumnTranslatedWrapped(const FColumnDrawArgs &args, uint32_t rowMask)
{
	uint8_t *dest = args.Dest;
	const ptrdiff_t pitch = args.Pitch;
	const uint8_t *const source = args.Source;
	const uint8_t *const colormap = args.Colormap;
	uint32_t frac = uint32_t(args.Frac);
	const uint32_t step = uint32_t(args.Step);
	// The mask's period divides 2^32, so the position may wrap its 32 bits
	// as well and still land on the row it would.
	int count = args.Count;
	for (; count >= 4; count -= 4, dest += 4 * pitch)
	{
		dest[0] = colormap[source[(frac & rowMask) >> FRACBITS]];
		frac += step;
		dest[pitch] = colormap[source[(frac & rowMask) >> FRACBITS]];
		frac += step;
		dest[2 * pitch] = colormap[source[(frac & rowMask) >> FRACBITS]];
		frac += step;
		dest[3 * pitch] = colormap[source[(frac & rowMask) >> FRACBITS]];
		frac += step;
	}
	for (; count > 0; --count, dest += pitch, frac += step)
		*dest = colormap[source[(frac & rowMask) >> FRACBITS]];
}

void R_DrawColumnBlend(const FColumnDrawArgs &args)
{
	const uint8_t *const colormap = args.Colormap;
	const uint32_t *const srcTable = args.SrcTable;
	const uint32_t *const destTable = args.DestTable;
	WalkColumn(args, [=](uint8_t src, uint8_t &dest) { dest = BlendPixels(srcTable, colormap[src], destTable, dest); });
}

void R_DrawColumnAdd(const FColumnDrawArgs &args)
{
	const uint8_t *const colormap = args.Colormap;
	const uint32_t *const srcTable = args.SrcTable;
	const uint32_t *const destTable = args.DestTable;
	WalkColumn(args, [=](uint8_t src, uint8_t &dest) { dest = AddPixels(srcTable, colormap[src], destTable, dest); });
}

void R_DrawColumnFill(const FColumnDrawArgs &args)
{
	const uint8_t color = args.Color;
	WalkFill(args, [color](uint8_t &dest) { dest = color; });
}

void R_DrawColumnFillBlend(const FColumnDrawArgs &args)
{
	// The source half of the sum is the same for every pixel.
	const uint32_t fill = args.SrcTable[args.Color];
	const uint32_t *const destTable = args.DestTable;
	WalkFill(args, [=](uint8_t &dest) {
		uint32_t sum = fill + destTable[dest];
		sum |= 0x01F07C1F;
		dest = GamePalette.ColorCube[sum & (sum >> 15)];
	});
}

void R_DrawColumnFillAdd(const FColumnDrawArgs &args)
{
	const uint32_t *const srcTable = args.SrcTable;
	const uint32_t *const destTable = args.DestTable;
	const uint8_t color = args.Color;
	WalkFill(args, [=](uint8_t &dest) { dest = AddPixels(srcTable, color, destTable, dest); });
}

void R_DrawColumnShaded(const FColumnDrawArgs &args)
{
	const uint8_t color = args.Color;
	const int sourceWeight = args.Weight;
	WalkColumn(args, [=](uint8_t src, uint8_t &dest) {
		// Pixel values 0..255 become weights 0..64.
		const int weight = ((src + 1) >> 2) * sourceWeight >> 6;
		dest = BlendPixels(GamePalette.BlendTables[weight], color, GamePalette.BlendTables[64 - weight], dest);
	});
}

void R_DrawSpan(const FSpanDrawArgs &args)
{
	WalkSpan(args, [](uint8_t src, uint8_t &dest) { dest = src; });
}

void R_DrawSpanTranslated(const FSpanDrawArgs &args)
{
	const uint8_t *const colormap = args.Colormap;
	WalkSpan(args, [colormap](uint8_t src, uint8_t &dest) { dest = colormap[src]; });
}

void R_DrawSpanBlend(const FSpanDrawArgs &args)
{
	const uint8_t *const colormap = args.Colormap;
	const uint32_t *const srcTable = args.SrcTable;
	const uint32_t *const destTable = args.DestTable;
	WalkSpan(args, [=](uint8_t src, uint8_t &dest) { dest = BlendPixels(srcTable, colormap[src], destTable, dest); });
}

void R_DrawSpanAdd(const FSpanDrawArgs &args)
{
	const uint8_t *const colormap = args.Colormap;
	const uint32_t *const srcTable = args.SrcTable;
	const uint32_t *const destTable = args.DestTable;
	WalkSpan(args, [=](uint8_t src, uint8_t &dest) { dest = AddPixels(srcTable, colormap[src], destTable, dest); });
}

FBlendMode R_DecodeBlendStyle(FBlendStyle style, fixed_t alpha, fixed_t soulAlpha, bool drawFuzz)
{
	FBlendMode mode{BLEND_Invisible, 0, 0, (style.Flags & STYLEF_AlphaFromPixel) != 0,
		(style.Flags & STYLEF_FillColor) != 0};
	if (style.Flags & STYLEF_SoulAlpha)
		alpha = soulAlpha;
	alpha = std::clamp<fixed_t>(alpha, 0, FRACUNIT);
	const int alphaWeight = (alpha + (1 << 9)) >> 10;

	switch (style.Op)
	{
	case STYLEOP_Blend: break;
	case STYLEOP_Fuzz:
	case STYLEOP_FuzzOrTranslucent:
		if (style.Op == STYLEOP_Fuzz || drawFuzz)
		{
			mode.Kind = BLEND_Fuzz;
			mode.SrcWeight = alphaWeight;
			mode.DestWeight = 64 - alphaWeight;
			return mode;
		}
		// Without fuzz the style is plain translucency.
		style.SrcFactor = STYLEFAC_Alpha;
		style.DestFactor = STYLEFAC_InvAlpha;
		break;
	default: return mode;
	}

	if (style.Flags & STYLEF_ForceOpaque)
	{
		mode.Kind = BLEND_Opaque;
		mode.SrcWeight = 64;
		return mode;
	}
	const int src = FactorWeight(style.SrcFactor, alphaWeight);
	const int dest = FactorWeight(style.DestFactor, alphaWeight);
	if (src < 0 || dest < 0 || src == 0)
		return mode;
	mode.SrcWeight = src;
	mode.DestWeight = dest;
	if (src == 64 && dest == 0)
		mode.Kind = BLEND_Opaque;
	else
		mode.Kind = src + dest <= 64 ? BLEND_Mix : BLEND_Add;
	return mode;
}

FColumnDrawer R_PickColumnDrawer(const FBlendMode &mode, bool translated, bool fill)
{
	if (mode.Kind == BLEND_Invisible)
		return nullptr;
	if (mode.AlphaFromPixel)
		return R_DrawColumnShaded;
	struct FChoice
	{
		FColumnDrawer Plain, Translated, Fill;
	};
	// Fuzz is the renderer's own effect; every other user draws it as the
	// translucency its weights give.
	static constexpr FChoice Choices[] = {
		{nullptr, nullptr, nullptr},                                         // BLEND_Invisible
		{R_DrawColumn, R_DrawColumnTranslated, R_DrawColumnFill},            // BLEND_Opaque
		{R_DrawColumnBlend, R_DrawColumnBlend, R_DrawColumnFillBlend},       // BLEND_Mix
		{R_DrawColumnAdd, R_DrawColumnAdd, R_DrawColumnFillAdd},             // BLEND_Add
		{R_DrawColumnBlend, R_DrawColumnBlend, R_DrawColumnFillBlend},       // BLEND_Fuzz
	};
	const FChoice &choice = Choices[mode.Kind];
	if (fill)
		return choice.Fill;
	return translated ? choice.Translated : choice.Plain;
}
