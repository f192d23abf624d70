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

inline uint8_t SpanPixel(const FSpanDrawArgs &args, fixed_t x, fixed_t y)
{
	const uint32_t column = (uint32_t(x) >> FRACBITS) & ((1u << args.XBits) - 1);
	const uint32_t row = (uint32_t(y) >> FRACBITS) & ((1u << args.YBits) - 1);
	return args.Source[column << args.YBits | row];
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
	uint32_t sum = srcTable[src] + destTable[dest];
	sum |= 0x01F07C1F;
	return GamePalette.ColorCube[sum & (sum >> 15)];
}

uint8_t R_AddPixels(const uint32_t *srcTable, uint8_t src, const uint32_t *destTable, uint8_t dest)
{
	const uint32_t a = srcTable[src];
	const uint32_t b = destTable[dest];
	const uint32_t red = std::min<uint32_t>(ChannelBits, (a >> 20 & ChannelBits) + (b >> 20 & ChannelBits));
	const uint32_t blue = std::min<uint32_t>(ChannelBits, (a >> 10 & ChannelBits) + (b >> 10 & ChannelBits));
	const uint32_t green = std::min<uint32_t>(ChannelBits, (a & ChannelBits) + (b & ChannelBits));
	return CubeOfChannels(red, green, blue);
}

void R_DrawColumn(const FColumnDrawArgs &args)
{
	uint8_t *dest = args.Dest;
	fixed_t frac = args.Frac;
	for (int i = args.Count; i > 0; --i, dest += args.Pitch, frac += args.Step)
		*dest = args.Source[frac >> FRACBITS];
}

void R_DrawColumnTranslated(const FColumnDrawArgs &args)
{
	uint8_t *dest = args.Dest;
	fixed_t frac = args.Frac;
	for (int i = args.Count; i > 0; --i, dest += args.Pitch, frac += args.Step)
		*dest = args.Colormap[args.Source[frac >> FRACBITS]];
}

void R_DrawColumnBlend(const FColumnDrawArgs &args)
{
	uint8_t *dest = args.Dest;
	fixed_t frac = args.Frac;
	for (int i = args.Count; i > 0; --i, dest += args.Pitch, frac += args.Step)
		*dest = R_BlendPixels(args.SrcTable, args.Colormap[args.Source[frac >> FRACBITS]], args.DestTable, *dest);
}

void R_DrawColumnAdd(const FColumnDrawArgs &args)
{
	uint8_t *dest = args.Dest;
	fixed_t frac = args.Frac;
	for (int i = args.Count; i > 0; --i, dest += args.Pitch, frac += args.Step)
		*dest = R_AddPixels(args.SrcTable, args.Colormap[args.Source[frac >> FRACBITS]], args.DestTable, *dest);
}

void R_DrawColumnFill(const FColumnDrawArgs &args)
{
	uint8_t *dest = args.Dest;
	for (int i = args.Count; i > 0; --i, dest += args.Pitch)
		*dest = args.Color;
}

void R_DrawColumnFillBlend(const FColumnDrawArgs &args)
{
	// The source half of the sum is the same for every pixel.
	const uint32_t fill = args.SrcTable[args.Color];
	uint8_t *dest = args.Dest;
	for (int i = args.Count; i > 0; --i, dest += args.Pitch)
	{
		uint32_t sum = fill + args.DestTable[*dest];
		sum |= 0x01F07C1F;
		*dest = GamePalette.ColorCube[sum & (sum >> 15)];
	}
}

void R_DrawColumnFillAdd(const FColumnDrawArgs &args)
{
	uint8_t *dest = args.Dest;
	for (int i = args.Count; i > 0; --i, dest += args.Pitch)
		*dest = R_AddPixels(args.SrcTable, args.Color, args.DestTable, *dest);
}

void R_DrawColumnShaded(const FColumnDrawArgs &args)
{
	uint8_t *dest = args.Dest;
	fixed_t frac = args.Frac;
	for (int i = args.Count; i > 0; --i, dest += args.Pitch, frac += args.Step)
	{
		// Pixel values 0..255 become weights 0..64.
		const int weight = ((args.Source[frac >> FRACBITS] + 1) >> 2) * args.Weight >> 6;
		*dest = R_BlendPixels(GamePalette.BlendTables[weight], args.Color, GamePalette.BlendTables[64 - weight], *dest);
	}
}

void R_DrawSpan(const FSpanDrawArgs &args)
{
	fixed_t x = args.XFrac;
	fixed_t y = args.YFrac;
	for (int i = 0; i < args.Count; ++i, x += args.XStep, y += args.YStep)
		args.Dest[i] = SpanPixel(args, x, y);
}

void R_DrawSpanTranslated(const FSpanDrawArgs &args)
{
	fixed_t x = args.XFrac;
	fixed_t y = args.YFrac;
	for (int i = 0; i < args.Count; ++i, x += args.XStep, y += args.YStep)
		args.Dest[i] = args.Colormap[SpanPixel(args, x, y)];
}

void R_DrawSpanBlend(const FSpanDrawArgs &args)
{
	fixed_t x = args.XFrac;
	fixed_t y = args.YFrac;
	for (int i = 0; i < args.Count; ++i, x += args.XStep, y += args.YStep)
		args.Dest[i] = R_BlendPixels(args.SrcTable, args.Colormap[SpanPixel(args, x, y)], args.DestTable, args.Dest[i]);
}

void R_DrawSpanAdd(const FSpanDrawArgs &args)
{
	fixed_t x = args.XFrac;
	fixed_t y = args.YFrac;
	for (int i = 0; i < args.Count; ++i, x += args.XStep, y += args.YStep)
		args.Dest[i] = R_AddPixels(args.SrcTable, args.Colormap[SpanPixel(args, x, y)], args.DestTable, args.Dest[i]);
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
