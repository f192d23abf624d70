// What the renderer reads of an actor to draw it as a sprite, along its
// sector's thing list. Registered with the renderer when the program starts.
// The stencil colour keeps its palette index beside the colour, so that the
// 8-bit drawer never searches the palette per sprite. A thing is drawn where
// it is at this frame's fraction of the tic, between where the tic started
// it and where it is now, as the view is; a teleport starts its tic afresh.
#include "play/actors/p_thingsprites.h"

#include <algorithm>

#include "core/palettematcher.h"
#include "play/actors/actor.h"
#include "render/r_main.h"
#include "render/r_things.h"

namespace
{
// In 64 bits: a thing may cross most of the map's range in one tic.
fixed_t DrawnCoordinate(fixed_t start, fixed_t now)
{
	const int64_t moved = int64_t(now) - start;
	return fixed_t(uint32_t(int64_t(start) + ((moved * R_TicFraction) >> FRACBITS)));
}

AActor *ReadThingSprite(AActor *actor, FThingSprite &out)
{
	out.X = DrawnCoordinate(actor->ticstartx, actor->X);
	out.Y = DrawnCoordinate(actor->ticstarty, actor->Y);
	out.Z = DrawnCoordinate(actor->ticstartz, actor->Z);
	out.Angle = actor->Angle;
	out.Sprite = actor->spriteindex;
	out.Frame = actor->frameindex;
	out.Picture = actor->pictureoverride;
	out.XScale = actor->xscale;
	out.YScale = actor->yscale;
	out.Style = actor->renderstyle;
	out.Alpha = actor->alpha;
	out.DrawFlags = actor->drawflags;
	out.Translation = actor->translation;
	out.FillColor = actor->stencilcolor;
	out.FootClip = actor->footclip;
	return actor->sectornext;
}

struct FThingSpriteRegistration
{
	FThingSpriteRegistration() { R_ThingSpriteReader = ReadThingSprite; }
} ThingSpriteRegistration;
}  // namespace

// Components come from scripts and definitions: each is held to 0..255.
void P_SetFillColor(AActor *actor, int red, int green, int blue)
{
	red = std::clamp(red, 0, 255);
	green = std::clamp(green, 0, 255);
	blue = std::clamp(blue, 0, 255);
	const uint32_t index = uint32_t(PaletteMatcher.Pick(red, green, blue));
	actor->stencilcolor = index << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

void P_SetFillColorPacked(AActor *actor, uint32_t rgb)
{
	P_SetFillColor(actor, int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}
