// The packed render style that sprites, decals and 2D drawing share, and its
// decoding into what a drawer needs: which drawer kind and which two blend
// weights.
//
// The four bytes, from the lowest: operation, source factor, destination
// factor, flags. The bytes decide; names given to packed values elsewhere
// are only names.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

enum EBlendOp : uint8_t
{
	STYLEOP_None = 0,
	STYLEOP_Blend = 1,
	STYLEOP_Fuzz = 4,
	STYLEOP_FuzzOrTranslucent = 5,  // fuzz when r_drawfuzz is on, else translucent
};

enum EBlendFactor : uint8_t
{
	STYLEFAC_One = 1,
	STYLEFAC_Alpha = 2,
	STYLEFAC_InvAlpha = 3,
};

enum EBlendFlags : uint8_t
{
	STYLEF_SoulAlpha = 0x01,       // the alpha is the soul translucency, not the caller's
	STYLEF_ForceOpaque = 0x02,     // bit 25 of the packed value
	STYLEF_AlphaFromPixel = 0x04,  // each pixel value is the alpha of the fill colour
	STYLEF_FillColor = 0x08,       // opaque pixels take one colour
};

constexpr uint32_t STYLE_Normal = 0x02030201;
constexpr uint32_t STYLE_Translucent = 0x00030201;
constexpr uint32_t STYLE_Add = 0x00010201;  // source x alpha added to what is there
constexpr uint32_t STYLE_OptFuzzy = 0x00030205;

struct FBlendStyle
{
	uint8_t Op = STYLEOP_Blend;
	uint8_t SrcFactor = STYLEFAC_Alpha;
	uint8_t DestFactor = STYLEFAC_InvAlpha;
	uint8_t Flags = STYLEF_ForceOpaque;

	static constexpr FBlendStyle FromPacked(uint32_t packed)
	{
		return FBlendStyle{.Op = uint8_t(packed),
			.SrcFactor = uint8_t(packed >> 8),
			.DestFactor = uint8_t(packed >> 16),
			.Flags = uint8_t(packed >> 24)};
	}
	constexpr uint32_t Packed() const
	{
		return uint32_t(Op) | uint32_t(SrcFactor) << 8 | uint32_t(DestFactor) << 16 | uint32_t(Flags) << 24;
	}
};

// What a style comes to for one draw.
enum EBlendKind : uint8_t
{
	BLEND_Invisible,  // nothing to draw
	BLEND_Opaque,     // the source replaces the destination
	BLEND_Mix,        // weights add up to at most 64: the plain blend rule
	BLEND_Add,        // weights add up to more: each channel is clamped
	BLEND_Fuzz,       // the renderer's fuzz effect
};

struct FBlendMode
{
	EBlendKind Kind;
	int SrcWeight;   // 0..64
	int DestWeight;  // 0..64
	bool AlphaFromPixel;
	bool FillColor;
};

// Decodes a style for an alpha (16.16, clamped to 0..1). soulAlpha stands in
// for the alpha when the style asks for soul translucency; drawFuzz is the
// fuzz setting that operation 5 follows. An unknown operation or factor draws
// nothing rather than something undefined.
FBlendMode R_DecodeBlendStyle(FBlendStyle style, fixed_t alpha, fixed_t soulAlpha, bool drawFuzz);
