// Drawing pictures on a canvas under a list of draw tags.
//
// A tag list is a run of 32-bit tag and value pairs after the fixed arguments,
// ended by DRAW_End, which has no value.
#pragma once

#include <cstdint>

class DCanvas;
class FTexture;

// Tags start far from small numbers so that a value read where a tag belongs
// is not taken for one.
enum EDrawTag : uint32_t
{
	DRAW_End = 0,
	DRAW_CleanSize = 0x40001000,
	DRAW_Virtual320,
	DRAW_VirtualWidth,
	DRAW_VirtualHeight,
	DRAW_Masked,
	DRAW_Unused32,
	DRAW_Width,
	DRAW_Height,
	DRAW_Colour,
	DRAW_Alpha,
};

void V_DrawTagged(DCanvas *canvas, FTexture *texture, int x, int y, uint32_t tag, ...);
