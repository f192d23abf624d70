// Reading a draw-tag list into the parameter block of one picture draw, and
// placing the picture: virtual screens, the clean factors, the HUD rules,
// offsets, windows and clip rectangles all end up as one rectangle in canvas
// pixels plus the clip it is drawn through.
#include "video/v_drawparms.h"

#include <algorithm>
#include <cmath>

#include "console/c_print.h"
#include "video/v_draw.h"
#include "video/v_modes.h"
#include "video/v_texture.h"
#include "video/v_video.h"

CVAR(Bool, hud_scale, false, CVF_Saved)

namespace
{
// What the tags ask for besides the fields they set directly.
struct FPlacement
{
	double Width = -1;
	double Height = -1;
	int VirtualWidth = 0;
	int VirtualHeight = 0;
	bool VirtualCentred = false;
	// A virtual screen of a given size is the 4:3 screen the art was drawn
	// for: on other shapes it fills the centred 4:3 area and keeps its
	// aspect, unless the caller asks for the whole canvas.
	bool KeepAspect = false;
	bool NoWidescreenFix = false;
	bool Clean = false;
	bool CleanSize = false;
	int HudRules = -1;
};

double DrawnSize(int pixels, fixed_t scale)
{
	return scale > 0 ? pixels * double(FRACUNIT) / scale : double(pixels);
}

void ReadTag(const FDrawTagItem &tag, FDrawParms &parms, FPlacement &place)
{
	const int64_t value = tag.Int;
	switch (tag.Tag)
	{
	case DRAW_CleanSize: place.CleanSize = value != 0; break;
	case DRAW_Clean: place.Clean = value != 0; break;
	case DRAW_Virtual320:
	case DRAW_Virtual320Center:
		// Zero draws 1:1, so a bar that is not scaled can pass its flag here.
		if (value != 0)
		{
			place.VirtualWidth = 320;
			place.VirtualHeight = 200;
			place.VirtualCentred = tag.Tag == DRAW_Virtual320Center;
		}
		break;
	case DRAW_VirtualWidth:
		place.VirtualWidth = int(value);
		place.KeepAspect = true;
		break;
	case DRAW_VirtualHeight:
		place.VirtualHeight = int(value);
		place.KeepAspect = true;
		break;
	case DRAW_NoWidescreenFix: place.NoWidescreenFix = value != 0; break;
	case DRAW_Masked: parms.Masked = value != 0; break;
	case DRAW_Width: place.Width = double(value); break;
	case DRAW_Height: place.Height = double(value); break;
	case DRAW_Colour: parms.OverlayColor = uint32_t(value); break;
	case DRAW_Alpha: parms.Alpha = fixed_t(std::clamp<int64_t>(value, 0, FRACUNIT)); break;
	case DRAW_AlphaChannel: parms.AlphaChannel = value != 0; break;
	case DRAW_FillColor: parms.FillColor = value >= 0 && value <= 255 ? int(value) : -1; break;
	case DRAW_Translation: parms.Translation = static_cast<const uint8_t *>(tag.Pointer); break;
	case DRAW_FlipX: parms.FlipX = value != 0; break;
	case DRAW_TopOffset: parms.TopOffset = double(value); break;
	case DRAW_LeftOffset: parms.LeftOffset = double(value); break;
	case DRAW_CenterOffset:
		if (value != 0)
		{
			parms.LeftOffset = parms.TexWidth / 2;
			parms.TopOffset = parms.TexHeight / 2;
		}
		break;
	case DRAW_BottomCenterOffset:
		if (value != 0)
		{
			parms.LeftOffset = parms.TexWidth / 2;
			parms.TopOffset = parms.TexHeight;
		}
		break;
	case DRAW_WindowLeft: parms.WindowLeft = double(value); break;
	case DRAW_WindowRight: parms.WindowRight = double(value); break;
	case DRAW_ClipTop: parms.ClipTop = int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); break;
	case DRAW_ClipBottom: parms.ClipBottom = int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); break;
	case DRAW_ClipLeft: parms.ClipLeft = int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); break;
	case DRAW_ClipRight: parms.ClipRight = int(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); break;
	case DRAW_HudRules: place.HudRules = int(value); break;
	case DRAW_Style:
		parms.Style = FBlendStyle::FromPacked(uint32_t(value));
		parms.StyleGiven = true;
		break;
	// Text draws read these; a picture has no use for them.
	case DRAW_Unused32:
	case DRAW_TextLength: break;
	default: C_DebugPrint("Unknown draw tag 0x%x ignored\n", unsigned(tag.Tag)); break;
	}
}

// The canvas pixels a virtual screen covers.
FAspectArea VirtualScreenArea(const DCanvas *canvas, const FPlacement &place)
{
	if (place.KeepAspect && !place.NoWidescreenFix)
		return V_AspectArea(canvas->Width, canvas->Height);
	if (place.VirtualCentred)
		return V_AspectArea(canvas->Width, canvas->Height, EAspectFit::Columns);
	return {0, 0, canvas->Width, canvas->Height};
}

// Moves the position and size from the coordinates the tags give into canvas
// pixels.
void Place(const DCanvas *canvas, int x, int y, FDrawParms &parms, const FPlacement &place)
{
	double px = x;
	double py = y;
	double width = place.Width >= 0 ? place.Width : parms.TexWidth;
	double height = place.Height >= 0 ? place.Height : parms.TexHeight;

	if (place.VirtualWidth > 0 && place.VirtualHeight > 0)
	{
		const FAspectArea area = VirtualScreenArea(canvas, place);
		const double sx = double(area.Width) / place.VirtualWidth;
		const double sy = double(area.Height) / place.VirtualHeight;
		px = area.Left + px * sx;
		py = area.Top + py * sy;
		width *= sx;
		height *= sy;
	}
	if (place.Clean)
	{
		px = (px - 160) * CleanXfac + canvas->Width / 2;
		py = (py - 100) * CleanYfac + canvas->Height / 2;
	}
	if (place.Clean || place.CleanSize)
	{
		width *= CleanXfac;
		height *= CleanYfac;
	}
	if (place.HudRules >= 0)
	{
		if (*hud_scale)
		{
			px *= CleanXfac;
			py *= CleanYfac;
			width *= CleanXfac;
			height *= CleanYfac;
		}
		if (place.HudRules == 1)
			px += canvas->Width / 2;
		else if (x < 0)
			px += canvas->Width;
		if (y < 0)
			py += canvas->Height;
	}

	parms.DestWidth = width;
	parms.DestHeight = height;
	parms.X = px - (parms.TexWidth > 0 ? parms.LeftOffset * width / parms.TexWidth : 0);
	parms.Y = py - (parms.TexHeight > 0 ? parms.TopOffset * height / parms.TexHeight : 0);
}
}  // namespace

bool V_ParseDrawTags(DCanvas *canvas, FTexture *texture, int x, int y, const FDrawTagItem *tags,
	FDrawParms &parms)
{
	parms = FDrawParms{};
	if (canvas == nullptr || texture == nullptr || texture->Width == 0 || texture->Height == 0)
		return false;
	parms.TexWidth = DrawnSize(texture->Width, texture->ScaleX);
	parms.TexHeight = DrawnSize(texture->Height, texture->ScaleY);
	parms.LeftOffset = DrawnSize(texture->LeftOffset, texture->ScaleX);
	parms.TopOffset = DrawnSize(texture->TopOffset, texture->ScaleY);
	parms.WindowRight = parms.TexWidth;
	parms.ClipRight = canvas->Width;
	parms.ClipBottom = canvas->Height;

	FPlacement place;
	for (const FDrawTagItem *tag = tags; tag != nullptr && tag->Tag != DRAW_End; ++tag)
		ReadTag(*tag, parms, place);
	Place(canvas, x, y, parms, place);

	parms.ClipLeft = std::max(parms.ClipLeft, 0);
	parms.ClipTop = std::max(parms.ClipTop, 0);
	parms.ClipRight = std::min(parms.ClipRight, canvas->Width);
	parms.ClipBottom = std::min(parms.ClipBottom, canvas->Height);
	parms.WindowLeft = std::max(parms.WindowLeft, 0.0);
	parms.WindowRight = std::min(parms.WindowRight, parms.TexWidth);

	return parms.DestWidth > 0 && parms.DestHeight > 0 && std::isfinite(parms.X) && std::isfinite(parms.Y) &&
	       parms.ClipLeft < parms.ClipRight && parms.ClipTop < parms.ClipBottom &&
	       parms.WindowLeft < parms.WindowRight;
}
