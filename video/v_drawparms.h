// The parameter block of one 2D picture draw: a tag list read once into plain
// fields, then turned into a destination rectangle in canvas pixels. The
// drawing loop (v_drawtexture.cpp) reads nothing else.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"
#include "render/r_blendstyle.h"

class DCanvas;
class FTexture;
struct FDrawTagItem;

// HUD-position draws scale their positions and sizes by the clean factors.
EXTERN_CVAR(Bool, hud_scale)

struct FDrawParms
{
	// Destination in canvas pixels; fractions are kept until the columns are
	// picked, so scaled pictures land where their edges fall.
	double X = 0, Y = 0;
	double DestWidth = 0, DestHeight = 0;
	// The picture's size as drawn at scale 1 and its offsets, in those units.
	double TexWidth = 0, TexHeight = 0;
	double LeftOffset = 0, TopOffset = 0;
	// Picture columns drawn, in those units.
	double WindowLeft = 0, WindowRight = 0;
	// Destination clip rectangle, right and bottom exclusive.
	int ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;

	const uint8_t *Translation = nullptr;
	uint32_t OverlayColor = 0;  // 0xAARRGGBB; alpha 0 is none
	fixed_t Alpha = FRACUNIT;
	int FillColor = -1;         // a palette index, or -1 for none
	bool AlphaChannel = false;
	bool FlipX = false;
	bool Masked = true;
	bool StyleGiven = false;
	FBlendStyle Style;
};

// Reads the tags for a draw of the texture at (x, y) on the canvas. False
// when nothing is to be drawn (an empty size or window, a clip rectangle
// that leaves nothing). Unknown tags are skipped with a developer message.
bool V_ParseDrawTags(DCanvas *canvas, FTexture *texture, int x, int y, const FDrawTagItem *tags,
	FDrawParms &parms);
