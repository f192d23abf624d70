// Sprites and particles of the view, and the masked pass that draws them
// with the masked middles of two-sided walls.
//
// A thing is projected when the walk meets its sector, into a record of a
// pool sized before the frame (excess things are dropped for that frame and
// the pool grows for the next). After the walls and planes the records are
// sorted far to near; each is clipped by the recorded walls nearer than it,
// and masked middles behind it are drawn first.
#include "render/r_things.h"

#include <algorithm>
#include <climits>

#include "maps/p_level.h"
#include "render/r_draw.h"
#include "render/r_light.h"
#include "render/r_main.h"
#include "render/r_particles.h"
#include "render/r_segs.h"
#include "render/r_sprites.h"
#include "render/r_tables.h"
#include "render/r_translate.h"
#include "render/r_view.h"
#include "video/v_palette.h"
#include "video/v_texture.h"

FThingSpriteReader R_ThingSpriteReader = nullptr;

namespace
{
struct FVisSprite
{
	int X1, X2;
	int64_t Depth;
	fixed_t Scale;        // vertical pixels per unit
	fixed_t RowsPerUnit;  // texture rows per unit
	int64_t TopHeight;    // 16.16 relative to the eye
	int64_t BottomHeight;
	int64_t StartFrac;    // texture column of X1, 16.16
	int64_t ColumnStep;
	bool Flip;
	FTexture *Texture;    // null for a particle
	fixed_t GX, GY;       // map position, for the side of a wall it is on
	FColumnDrawer Drawer;
	const uint8_t *Colormap;
	int SrcWeight, DestWeight;
	uint8_t Color;        // particle or fill colour
	unsigned MapSlot;     // combined translation and light, when used
	bool OwnMap;
};

TArray<FVisSprite> Sprites;
unsigned SpriteCount;
unsigned SpriteBase;
TArray<unsigned> SortOrder;
TArray<uint8_t> SpriteMaps;  // 256 bytes per record
bool Overflowed;
TArray<int16_t> ClipTop, ClipBottom;
TArray<uint16_t> SubsectorParticles;

constexpr int64_t NearestSprite = 4 * FRACUNIT;  // view-space units

FVisSprite *NewSprite()
{
	if (SpriteCount >= Sprites.Size())
	{
		Overflowed = true;
		return nullptr;
	}
	FVisSprite *sprite = &Sprites[SpriteCount];
	sprite->MapSlot = SpriteCount;
	++SpriteCount;
	return sprite;
}

int64_t ProjectX8(int64_t side, int64_t depth)
{
	const int64_t x = (int64_t(RenderFrame.CenterXFrac) >> 8) + side * RenderFrame.FocalX8 / depth;
	return std::clamp<int64_t>(x, -(int64_t(1) << 40), int64_t(1) << 40);
}

bool Columns(int64_t left8, int64_t right8, int &x1, int &x2)
{
	x1 = int(std::max<int64_t>((left8 + 127) >> 8, 0));
	x2 = int(std::min<int64_t>(((right8 + 127) >> 8) - 1, RenderFrame.Width - 1));
	return x1 <= x2;
}

// Is the map point on the front (the eye's) side of the seg?
bool InFrontOfSeg(fixed_t x, fixed_t y, const FSeg *seg)
{
	const int64_t sx = seg->StartVertex->X, sy = seg->StartVertex->Y;
	const int64_t dx = (int64_t(seg->EndVertex->X) - sx) >> 8, dy = (int64_t(seg->EndVertex->Y) - sy) >> 8;
	const int64_t px = (int64_t(x) - sx) >> 8, py = (int64_t(y) - sy) >> 8;
	return px * dy - py * dx > 0;
}

void DrawSprite(FVisSprite &sprite)
{
	const FRenderFrame &view = RenderFrame;
	for (int x = sprite.X1; x <= sprite.X2; ++x)
		ClipTop[unsigned(x)] = ClipBottom[unsigned(x)] = -2;

	// Walls nearer than the sprite clip it; masked middles behind it are
	// drawn first. The farthest of the nearer walls holds all their clipping.
	int count = 0;
	FDrawSeg *segs = R_DrawSegs(count);
	for (int i = count - 1; i >= 0; --i)
	{
		FDrawSeg &ds = segs[i];
		if (ds.X1 > sprite.X2 || ds.X2 < sprite.X1)
			continue;
		if (ds.MaxScale < sprite.Scale || (ds.MinScale < sprite.Scale && InFrontOfSeg(sprite.GX, sprite.GY, ds.Seg)))
		{
			if (ds.MaskedColumns != nullptr)
				R_DrawMaskedRange(ds, std::max(ds.X1, sprite.X1), std::min(ds.X2, sprite.X2));
			continue;
		}
		const int from = std::max(ds.X1, sprite.X1), to = std::min(ds.X2, sprite.X2);
		for (int x = from; x <= to; ++x)
		{
			if (ds.Solid || ds.SpriteTopClip == nullptr)
			{
				if (ClipTop[unsigned(x)] == -2)
					ClipTop[unsigned(x)] = int16_t(view.Height);
				if (ClipBottom[unsigned(x)] == -2)
					ClipBottom[unsigned(x)] = -1;
				continue;
			}
			if (ClipTop[unsigned(x)] == -2)
				ClipTop[unsigned(x)] = ds.SpriteTopClip[x - ds.X1];
			if (ClipBottom[unsigned(x)] == -2)
				ClipBottom[unsigned(x)] = ds.SpriteBottomClip[x - ds.X1];
		}
	}

	FColumnDrawArgs args;
	args.Colormap = sprite.OwnMap ? SpriteMaps.Data() + size_t(sprite.MapSlot) * 256 : sprite.Colormap;
	args.SrcTable = GamePalette.BlendTables[sprite.SrcWeight];
	args.DestTable = GamePalette.BlendTables[sprite.DestWeight];
	args.Color = sprite.Color;
	args.Pitch = view.Pitch;
	if (sprite.Texture != nullptr)
		sprite.Texture->FreshColumns();
	for (int x = sprite.X1; x <= sprite.X2; ++x)
	{
		const int top = (ClipTop[unsigned(x)] == -2 ? ViewWindowTop[unsigned(x)] : ClipTop[unsigned(x)]) + 1;
		const int bottom = (ClipBottom[unsigned(x)] == -2 ? ViewWindowBottom[unsigned(x)] : ClipBottom[unsigned(x)]) - 1;
		if (sprite.Texture == nullptr)
		{
			// A particle: a square of one colour.
			const int yl = std::max(top, R_FirstRowAt(R_RowOfHeight(sprite.TopHeight, sprite.Scale)));
			const int yh = std::min(bottom, R_FirstRowAt(R_RowOfHeight(sprite.BottomHeight, sprite.Scale)) - 1);
			if (yl > yh)
				continue;
			args.Dest = view.Origin + ptrdiff_t(yl) * view.Pitch + x;
			args.Count = yh - yl + 1;
			sprite.Drawer(args);
			continue;
		}
		int64_t texel = (sprite.StartFrac + sprite.ColumnStep * (x - sprite.X1)) >> FRACBITS;
		texel = std::clamp<int64_t>(texel, 0, sprite.Texture->Width - 1);
		if (sprite.Flip)
			texel = sprite.Texture->Width - 1 - texel;
		const FMaskedColumn column{.Texture = sprite.Texture,
			.Column = int(texel),
			.TopHeight = sprite.TopHeight,
			.Scale = sprite.Scale,
			.YScale = sprite.RowsPerUnit,
			.ClipTop = top,
			.ClipBottom = bottom};
		R_DrawMaskedColumn(column, sprite.Drawer, args, x);
	}
}

// The drawer and tables of a style; false when it draws nothing.
bool ChooseDrawer(FVisSprite &sprite, uint32_t style, fixed_t alpha, bool fill)
{
	const FBlendMode mode = R_DecodeBlendStyle(FBlendStyle::FromPacked(style), alpha, R_SoulAlpha, r_drawfuzz);
	sprite.Drawer = mode.Kind == BLEND_Opaque && !fill ? R_DrawColumnTranslated : R_PickColumnDrawer(mode, true, fill);
	sprite.SrcWeight = std::clamp(mode.SrcWeight, 0, 64);
	sprite.DestWeight = std::clamp(mode.DestWeight, 0, 64);
	return sprite.Drawer != nullptr;
}
}  // namespace

void R_SizeSprites(int width)
{
	unsigned wanted = std::max<unsigned>(256, Sprites.Size());
	if (Overflowed)
		wanted *= 2;
	Overflowed = false;
	if (wanted != Sprites.Size())
	{
		Sprites.Resize(wanted);
		SortOrder.Resize(wanted);
		SpriteMaps.Resize(wanted * 256u);
	}
	const unsigned columns = unsigned(std::max(width, 1));
	if (ClipTop.Size() < columns)
	{
		ClipTop.Resize(columns);
		ClipBottom.Resize(columns);
	}
	const unsigned subsectors = unsigned(std::max(Level.Subsectors.Size(), 0));
	if (SubsectorParticles.Size() != subsectors)
		SubsectorParticles.Resize(subsectors);
}

void R_ClearSprites()
{
	SpriteCount = SpriteBase = 0;
}

int R_BeginNestedSprites()
{
	const unsigned saved = SpriteBase;
	SpriteBase = SpriteCount;
	return int(saved);
}

void R_EndNestedSprites(int saved)
{
	SpriteCount = SpriteBase;
	SpriteBase = unsigned(std::clamp(saved, 0, int(SpriteCount)));
}

void R_ProjectThing(const FThingSprite &thing, AActor *actor)
{
	const FRenderFrame &view = RenderFrame;
	if (actor != nullptr && actor == view.Camera)
		return;
	if ((thing.DrawFlags & RF_Invisible) != 0 || (thing.Sprite == 0 && thing.Picture == 0xFFFF))
		return;
	const FViewSpacePoint p = R_ToViewSpace(thing.X, thing.Y);
	if (p.Depth < NearestSprite)
		return;

	FTexture *tex = nullptr;
	bool flip = false;
	if (thing.Picture != 0xFFFF)
		tex = TextureRegistry[thing.Picture];
	else
	{
		const FSpriteFrame *frame = R_GetSpriteFrame(thing.Sprite, thing.Frame);
		if (frame == nullptr)
			return;
		// Sixteen views, the front one centred on the thing's facing.
		const angle_t toEye = R_VectorAngle(thing.X, thing.Y, view.X, view.Y) - thing.Angle;
		const unsigned rot = (toEye + (ANGLE_45 / 4)) >> 28;
		int id = frame->Texture[rot];
		flip = (frame->Flip >> rot & 1) != 0;
		if (id <= 0)
		{
			id = frame->Texture[0];
			flip = (frame->Flip & 1) != 0;
		}
		tex = TextureRegistry[id];
	}
	if (tex == nullptr || tex->Width == 0 || tex->Height == 0)
		return;

	const fixed_t texScaleX = tex->ScaleX > 0 ? tex->ScaleX : FRACUNIT;
	const fixed_t texScaleY = tex->ScaleY > 0 ? tex->ScaleY : FRACUNIT;
	// Map units per texel, at most 256: the projection of larger ones would
	// overflow.
	const int64_t unitsX = (int64_t(thing.XScale) << FRACBITS) / texScaleX;
	const int64_t unitsY = (int64_t(thing.YScale) << FRACBITS) / texScaleY;
	if (unitsX <= 0 || unitsY <= 0 || unitsX > (int64_t(256) << FRACBITS) || unitsY > (int64_t(256) << FRACBITS))
		return;
	const int64_t left = -int64_t(flip ? tex->Width - tex->LeftOffset : tex->LeftOffset) * unitsX;
	const int64_t right = left + int64_t(tex->Width) * unitsX;
	const int64_t left8 = ProjectX8(p.Side + left, p.Depth);
	const int64_t right8 = ProjectX8(p.Side + right, p.Depth);
	int x1, x2;
	if (!Columns(left8, right8, x1, x2))
		return;

	FVisSprite *sprite = NewSprite();
	if (sprite == nullptr)
		return;
	sprite->X1 = x1;
	sprite->X2 = x2;
	sprite->Depth = p.Depth;
	sprite->Scale = fixed_t(std::min<int64_t>((int64_t(view.FocalY) << FRACBITS) / p.Depth, INT32_MAX));
	sprite->RowsPerUnit = fixed_t(std::clamp<int64_t>((int64_t(1) << 32) / unitsY, 1, INT32_MAX));
	sprite->TopHeight = int64_t(thing.Z) - thing.FootClip + int64_t(tex->TopOffset) * unitsY - view.Z;
	sprite->BottomHeight = sprite->TopHeight - int64_t(tex->Height) * unitsY;
	// Texels per screen column, from the projected width.
	const int64_t width8 = std::max<int64_t>(right8 - left8, 1);
	sprite->ColumnStep = (int64_t(tex->Width) << (FRACBITS + 8)) / width8;
	sprite->StartFrac = ((int64_t(x1) << 8) + 128 - left8) * sprite->ColumnStep >> 8;
	sprite->Flip = flip;
	sprite->Texture = tex;
	sprite->GX = thing.X;
	sprite->GY = thing.Y;
	sprite->Color = uint8_t(thing.FillColor >> 24);
	sprite->OwnMap = false;

	const bool fill = (FBlendStyle::FromPacked(thing.Style).Flags & STYLEF_FillColor) != 0;
	if (!ChooseDrawer(*sprite, thing.Style, thing.Alpha, fill))
	{
		--SpriteCount;
		return;
	}
	const FSubsector *where = R_SubsectorAtPoint(thing.X, thing.Y);
	const FSector *sector = where != nullptr ? where->Sector : nullptr;
	const FColormap *colormap = sector != nullptr ? sector->ColorMap : nullptr;
	const int light = sector != nullptr ? std::clamp(sector->LightLevel + R_ExtraLight() * ExtraLightUnit, 0, 255) : 255;
	const fixed_t lightScale = fixed_t(std::min<int64_t>((int64_t(view.FocalX) << FRACBITS) / p.Depth, INT32_MAX));
	const int level = (thing.DrawFlags & RF_FullBright) ? 0 : R_WallLightLevel(light, lightScale);
	sprite->Colormap = R_LightTable(colormap, level);
	const FTranslationTable *translation = thing.Translation != 0 ? R_GetTranslation(thing.Translation) : nullptr;
	if (translation != nullptr && translation->Remap != nullptr && translation->NumEntries >= 256)
	{
		// Translate first, then light: one table for the column loop.
		uint8_t *map = SpriteMaps.Data() + size_t(sprite->MapSlot) * 256;
		for (int i = 0; i < 256; ++i)
			map[i] = sprite->Colormap[translation->Remap[i]];
		sprite->OwnMap = true;
	}
}

void R_AddSprites(FSector *sector)
{
	if (R_ThingSpriteReader == nullptr || sector == nullptr)
		return;
	// A list that loops is cut after as many things as could exist.
	unsigned guard = 1u << 20;
	for (AActor *actor = sector->ThingList; actor != nullptr && guard-- > 0;)
	{
		FThingSprite thing;
		AActor *next = R_ThingSpriteReader(actor, thing);
		R_ProjectThing(thing, actor);
		actor = next;
	}
}

void R_LinkParticles()
{
	std::fill(SubsectorParticles.Data(), SubsectorParticles.Data() + SubsectorParticles.Size(), NO_PARTICLE);
	if (Particles == nullptr || Level.Subsectors.data() == nullptr)
		return;
	int guard = ParticleCount;
	for (uint16_t i = ActiveParticles; i != NO_PARTICLE && i < ParticleCount && guard-- > 0; i = Particles[i].NextIndex)
	{
		FParticle &particle = Particles[i];
		FSubsector *sub = R_SubsectorAtPoint(particle.PosX, particle.PosY);
		particle.Subsector = sub;
		const ptrdiff_t index = sub != nullptr ? sub - Level.Subsectors.data() : -1;
		if (index < 0 || index >= ptrdiff_t(SubsectorParticles.Size()))
		{
			particle.SubsectorNext = NO_PARTICLE;
			continue;
		}
		particle.SubsectorNext = SubsectorParticles[unsigned(index)];
		SubsectorParticles[unsigned(index)] = i;
	}
}

void R_AddParticles(const FSubsector *subsector)
{
	if (Particles == nullptr || subsector == nullptr || Level.Subsectors.data() == nullptr)
		return;
	const ptrdiff_t index = subsector - Level.Subsectors.data();
	if (index < 0 || index >= ptrdiff_t(SubsectorParticles.Size()))
		return;
	const FRenderFrame &view = RenderFrame;
	int guard = ParticleCount;
	for (uint16_t i = SubsectorParticles[unsigned(index)]; i != NO_PARTICLE && i < ParticleCount && guard-- > 0;
		i = Particles[i].SubsectorNext)
	{
		const FParticle &particle = Particles[i];
		const FViewSpacePoint p = R_ToViewSpace(particle.PosX, particle.PosY);
		if (p.Depth < NearestSprite || particle.Opacity == 0)
			continue;
		// A square of Size units, at least a pixel, centred on the particle.
		const int64_t half = int64_t(std::max<int>(particle.Size, 1)) << (FRACBITS - 1);
		int x1, x2;
		if (!Columns(ProjectX8(p.Side - half, p.Depth), ProjectX8(p.Side + half, p.Depth), x1, x2))
			continue;
		FVisSprite *sprite = NewSprite();
		if (sprite == nullptr)
			return;
		*sprite = FVisSprite{};
		sprite->MapSlot = unsigned(sprite - Sprites.Data());
		sprite->X1 = x1;
		sprite->X2 = x2;
		sprite->Depth = p.Depth;
		sprite->Scale = fixed_t(std::min<int64_t>((int64_t(view.FocalY) << FRACBITS) / p.Depth, INT32_MAX));
		sprite->TopHeight = int64_t(particle.PosZ) + half - view.Z;
		sprite->BottomHeight = int64_t(particle.PosZ) - half - view.Z;
		sprite->GX = particle.PosX;
		sprite->GY = particle.PosY;
		sprite->Color = uint8_t(std::clamp(particle.ColorIndex, 0, 255));
		const int weight = (particle.Opacity * 64 + 127) / 255;
		sprite->SrcWeight = weight;
		sprite->DestWeight = 64 - weight;
		sprite->Drawer = weight >= 64 ? R_DrawColumnFill : R_DrawColumnFillBlend;
		if (view.FixedMap != nullptr)
			sprite->Color = view.FixedMap[sprite->Color];
	}
}

void R_DrawMasked()
{
	const unsigned count = SpriteCount - SpriteBase;
	unsigned *order = SortOrder.Data() + SpriteBase;
	for (unsigned i = 0; i < count; ++i)
		order[i] = SpriteBase + i;
	// Far to near; equal depths keep the order they were found in.
	std::sort(order, order + count, [](unsigned a, unsigned b) {
		return Sprites[a].Depth != Sprites[b].Depth ? Sprites[a].Depth > Sprites[b].Depth : a < b;
	});
	for (unsigned i = 0; i < count; ++i)
		DrawSprite(Sprites[order[i]]);
	// What is left of the masked middles, far to near.
	int segCount = 0;
	FDrawSeg *segs = R_DrawSegs(segCount);
	for (int i = segCount - 1; i >= 0; --i)
		if (segs[i].MaskedColumns != nullptr)
			R_DrawMaskedRange(segs[i], segs[i].X1, segs[i].X2);
}
