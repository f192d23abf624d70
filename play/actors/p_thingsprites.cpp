// What the renderer reads of an actor to draw it as a sprite, along its
// sector's thing list. Registered with the renderer when the program starts.
#include "play/actors/actor.h"
#include "render/r_things.h"

namespace
{
AActor *ReadThingSprite(AActor *actor, FThingSprite &out)
{
	out.X = actor->X;
	out.Y = actor->Y;
	out.Z = actor->Z;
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
