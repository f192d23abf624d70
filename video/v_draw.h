// Drawing pictures on a canvas under a list of draw tags.
//
// Callers write the tags as pairs after the fixed arguments and end them with
// DRAW_End, which has no value:
//   V_DrawTagged(screen, picture, 160, 100, DRAW_Virtual320, 1, DRAW_Alpha, FRACUNIT / 2, DRAW_End);
// The template below turns the pairs into a typed list (a 64-bit integer or a
// pointer per tag) at compile time, so a remap pointer survives on 64-bit
// hosts and a missing value or end tag is a compile error, not a misread
// argument.
#pragma once

#include <cstdint>
#include <type_traits>

class DCanvas;
class FTexture;

// Tags start far from small numbers so that a value read where a tag belongs
// is not taken for one.
enum EDrawTag : uint32_t
{
	DRAW_End = 0,
	DRAW_CleanSize = 0x40001000,  // size scaled by the clean factors, position kept
	DRAW_Virtual320,              // position and size on a virtual 320 x 200 screen
	DRAW_VirtualWidth,            // the virtual screen's width and height: a 4:3 screen,
	DRAW_VirtualHeight,           // placed in the centred 4:3 area of other shapes
	DRAW_Masked,                  // 0 draws transparent pixels as index 0
	DRAW_Unused32,                // accepted and ignored
	DRAW_Width,                   // destination width in pixels
	DRAW_Height,                  // destination height in pixels
	DRAW_Colour,                  // 0xAARRGGBB: the picture faded towards RRGGBB by AA/255
	DRAW_Alpha,                   // 16.16 opacity
	DRAW_Clean,                   // position and size scaled by the clean factors, centred
	DRAW_AlphaChannel,            // pixel values are the alpha of the fill colour
	DRAW_FillColor,               // draws every opaque pixel in this palette index
	DRAW_Translation,             // a 256-byte remap (pointer)
	DRAW_FlipX,                   // mirrored
	DRAW_Virtual320Center,        // as DRAW_Virtual320, the 4:3 area centred
	DRAW_TopOffset,               // replaces the picture's offsets
	DRAW_LeftOffset,
	DRAW_CenterOffset,            // offsets put the picture's centre at x, y
	DRAW_BottomCenterOffset,      // offsets put its bottom centre at x, y
	DRAW_WindowLeft,              // picture columns drawn, before scaling
	DRAW_WindowRight,
	DRAW_ClipTop,                 // destination clip rectangle
	DRAW_ClipBottom,
	DRAW_ClipLeft,
	DRAW_ClipRight,
	DRAW_HudRules,                // 0: negative coordinates count from the far edges
	                              // (scaled with hud_scale); 1: x from the centre
	DRAW_NoWidescreenFix,         // the virtual screen covers the whole canvas
	DRAW_Style,                   // an FBlendStyle's packed 32 bits
	DRAW_TextLength,              // characters of a text drawn
};

// One tag of a list and its value.
struct FDrawTagItem
{
	uint32_t Tag;
	int64_t Int;
	const void *Pointer;
};

namespace DrawTagDetail
{
// The last argument: a list always ends, whatever tag the caller put last.
inline void Fill(FDrawTagItem *item, EDrawTag)
{
	*item = FDrawTagItem{DRAW_End, 0, nullptr};
}

template <typename Value, typename... Rest>
void Fill(FDrawTagItem *item, EDrawTag tag, Value value, Rest... rest)
{
	if constexpr (std::is_pointer_v<Value> || std::is_null_pointer_v<Value>)
		*item = FDrawTagItem{uint32_t(tag), 0, static_cast<const void *>(value)};
	else
	{
		static_assert(std::is_integral_v<Value> || std::is_enum_v<Value>,
			"a draw tag's value is an integer, an enumerator or a pointer");
		*item = FDrawTagItem{uint32_t(tag), int64_t(value), nullptr};
	}
	Fill(item + 1, rest...);
}
}  // namespace DrawTagDetail

// Draws a texture on the canvas through DCanvas::DrawTextureV; nothing for a
// null canvas or texture.
void V_DrawTaggedList(DCanvas *canvas, FTexture *texture, int x, int y, const FDrawTagItem *tags);

template <typename... Tags>
void V_DrawTagged(DCanvas *canvas, FTexture *texture, int x, int y, Tags... tags)
{
	static_assert(sizeof...(Tags) % 2 == 1, "draw tags are tag and value pairs ended by DRAW_End");
	FDrawTagItem items[sizeof...(Tags) / 2 + 1];
	DrawTagDetail::Fill(items, tags...);
	V_DrawTaggedList(canvas, texture, x, y, items);
}
