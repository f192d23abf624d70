// Wall decals: placing a decal on a side, keeping its height relative to the
// tier it landed on, spreading it onto the walls that continue its own, the
// cap on impact decals, their savegame form, the decal map thing and the
// console commands. A spread is bounded in copies and never covers a wall
// twice in one direction, so that a huge decal over a maze of short lines
// cannot flood the thinker lists; the savegame's decal lists are checked
// against the bytes the file still holds.
#include "objects/decals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actordefs/info.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_random.h"
#include "core/palettematcher.h"
#include "game/d_netcmd.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/decalanimators.h"
#include "play/actors/p_trace.h"
#include "render/r_main.h"
#include "render/r_segs.h"
#include "render/r_tables.h"
#include "video/v_texture.h"

// Puts pictures on walls and keeps them there while floors and ceilings move. Each side heads a
// linked list of decals; a decal stores its place as a fraction along the wall and a height
// relative to a sector reference height, and the renderer turns both back into map coordinates
// through ReadWallDecal. Placing runs in a fixed order: attach to the wall, apply the template,
// tint, then spread onto neighbouring walls. Impact decals are also counted in ImpactDecalCount,
// which must rise and fall exactly once per decal for the cap to hold. All spreading shares the
// single Spread record, so a second spread cannot start inside a running one.
DEFINE_OBJECT_CLASS(DBaseDecal)
DEFINE_OBJECT_CLASS(DImpactDecal)
DEFINE_OBJECT_CLASS(ADecal)

int32_t ImpactDecalCount = 0;

namespace
{
FRandomStream DecalRandom("Decal");

// One wall's geometry as a decal sees it: its start vertex, direction and
// the sectors on its two faces.
struct FWallFrame
{
	const FLine *Line;
	bool Front;
	fixed_t StartX, StartY;
	fixed_t Dx, Dy;
	const FSector *Own;
	const FSector *Other;  // null for a one-sided line
};

// Seen from the back side, the line runs from its end vertex to its start vertex with negated
// deltas, so the rest of the code can treat both faces alike. The side must be an element of
// Level.Sides, since its index comes from pointer subtraction.
FWallFrame FrameOf(const FSide *side)
{
	const FLine &line = Level.Lines[side->LineIndex];
	const int32_t index = int32_t(side - &Level.Sides[0]);
	const bool front = line.SideFront == index;
	const FVertex *start = front ? line.StartVertex : line.EndVertex;
	return FWallFrame{.Line = &line,
		.Front = front,
		.StartX = start->X,
		.StartY = start->Y,
		.Dx = front ? line.Dx : -line.Dx,
		.Dy = front ? line.Dy : -line.Dy,
		.Own = front ? line.FrontSector : line.BackSector,
		.Other = front ? line.BackSector : line.FrontSector};
}

// (offset x 2^30) / delta as a 2.30 fraction, saturated where the quotient
// reaches 2.0 or more (an offset at least twice the delta).
int32_t WallFraction(int64_t offset, int64_t delta)
{
	// This test also catches a zero delta, so the division below never divides by zero. An offset
	// of 32 units on a delta of 128 gives 0.25, stored as 2^28; an offset of 256 on 128 is 2.0 and
	// saturates, because 2.30 in 32 bits ends just below it.
	if (2 * std::abs(delta) <= std::abs(offset))
		return (offset < 0) != (delta < 0) ? INT32_MIN : INT32_MAX;
	return int32_t(offset * (int64_t(1) << 30) / delta);
}

fixed_t LengthOf(fixed_t dx, fixed_t dy)
{
	// Floats avoid overflow when squaring 16.16 deltas, at the price of rounding to 24 significant
	// bits.
	const float fx = float(dx), fy = float(dy);
	return fixed_t(std::sqrt(fx * fx + fy * fy));
}

FSide *SideAt(int32_t index)
{
	// Neighbour and back side indices use -1 for none, which becomes null here.
	if (index < 0 || index >= Level.Sides.Size())
		return nullptr;
	return &Level.Sides[size_t(index)];
}

// The other side of a side's line, or null.
FSide *OtherSideOf(const FSide *side)
{
	const FLine &line = Level.Lines[side->LineIndex];
	const int32_t index = int32_t(side - &Level.Sides[0]);
	return SideAt(line.SideFront == index ? line.SideBack : line.SideFront);
}

bool TextureForbidsDecals(int texture)
{
	const FTexture *tex = texture > 0 ? TextureRegistry[texture] : nullptr;
	return tex != nullptr && (tex->Flags & TEXF_NoDecals) != 0;
}

// The oldest impact decal not already going.
DImpactDecal *OldestImpactDecal()
{
	FThinkerWalker walker(&DImpactDecal::StaticClass, STAT_IMPACTDECAL);
	while (DThinker *thinker = walker.Next())
	{
		// A decal being destroyed has already left the count, so picking it again would not bring
		// the count down.
		if ((thinker->ObjectFlags & OF_PendingDestroy) == 0)
			return static_cast<DImpactDecal *>(thinker);
	}
	return nullptr;
}

// Destroys the oldest impact decals until at most limit are left.
void CapImpactDecals(int limit)
{
	while (ImpactDecalCount > limit)
	{
		// Stopping when no live decal is found keeps the loop from running forever if the counter
		// is ever higher than the real number.
		DImpactDecal *oldest = OldestImpactDecal();
		if (oldest == nullptr)
			return;
		oldest->Destroy();
	}
}

// The state of the one spread that runs at a time.
struct FSpread
{
	DBaseDecal *Source = nullptr;
	const FDecalTemplate *Template = nullptr;
	fixed_t Z = 0;
	fixed_t Left = 0, Width = 0, Right = 0;
	int Copies = 0;
	std::vector<const FSide *> Covered;

	bool IsCovered(const FSide *side) const
	{
		// Searched from the back, where the walls just visited are.
		return std::find(Covered.rbegin(), Covered.rend(), side) != Covered.rend();
	}
	bool MayCopy() const { return Copies < MaxSpreadCopies; }
	void Copy(fixed_t x, fixed_t y, FSide *side)
	{
		// Counted even when CloneOnWall yields no decal, so failed copies use up the allowance
		// too.
		++Copies;
		Source->CloneOnWall(Template, x, y, Z, side);
	}
};
FSpread Spread;

// The direction, length and start vertex of a side.
struct FSideLine
{
	fixed_t Dx, Dy, Size, StartX, StartY;
};

FSideLine SideLineOf(const FSide *side)
{
	const FWallFrame frame = FrameOf(side);
	return FSideLine{frame.Dx, frame.Dy, LengthOf(frame.Dx, frame.Dy), frame.StartX, frame.StartY};
}

// Returns origin moved by amount map units along a wall of length size, for one axis. A wall of
// zero length has no direction and gives the origin itself.
fixed_t Along(fixed_t origin, int64_t amount, fixed_t delta, fixed_t size)
{
	if (size == 0)
		return origin;
	return fixed_t(origin + amount * delta / size);
}

// Here r is the distance from the start of wall s to the decal's left edge, negative while the
// decal hangs over that start, and (vx, vy) is the start vertex. With the centre 10 units along
// and 32 to its left, r is -22: a neighbour 16 long gets a copy and leaves r at -6, so the next
// wall gets one as well.
void SpreadTowardStart(fixed_t r, fixed_t vx, fixed_t vy, FSide *s)
{
	Spread.Covered.push_back(s);
	while (r < 0 && Spread.MayCopy())
	{
		FSide *n = SideAt(s->LeftNeighbour);
		if (n == nullptr || Spread.IsCovered(n))
			return;
		const FSideLine line = SideLineOf(n);
		// This is the centre's distance from the shared vertex. The neighbour ends at that vertex,
		// so the copy's centre lies beyond its end, and its wall fraction comes out above 1.0.
		const int64_t a = int64_t(r) + Spread.Left;
		Spread.Copy(Along(vx, a, line.Dx, line.Size), Along(vy, a, line.Dy, line.Size), n);
		Spread.Covered.push_back(n);
		// The far face of n starts at the same vertex, so following its left neighbour reaches
		// further walls meeting there. The distance r is passed on unchanged for that reason.
		FSide *m = OtherSideOf(n);
		if (m != nullptr && m->LeftNeighbour >= 0 && !Spread.IsCovered(m))
		{
			const FSideLine other = SideLineOf(m);
			SpreadTowardStart(r, other.StartX, other.StartY, m);
		}
		r = fixed_t(std::clamp<int64_t>(int64_t(r) + line.Size, INT32_MIN, INT32_MAX));
		vx = line.StartX;
		vy = line.StartY;
		s = n;
	}
}

// Here r is the distance from the start of s to the decal's right edge and size is the length of
// s, so r - size is the overhang past the end.
void SpreadTowardEnd(fixed_t r, FSide *s, fixed_t size)
{
	Spread.Covered.push_back(s);
	while (r > size && Spread.MayCopy())
	{
		FSide *n = SideAt(s->RightNeighbour);
		if (n == nullptr || Spread.IsCovered(n))
			return;
		FSide *m = OtherSideOf(n);
		if (m != nullptr && m->LeftNeighbour >= 0 && !Spread.IsCovered(m))
			SpreadTowardEnd(r, m, size);
		const FSideLine line = SideLineOf(n);
		// k is how far the centre lies before the shared vertex. On a 64 unit wall with the centre
		// at 50 and 32 to its right, r is 82, the overhang 18 and k 14; the copy is centred 14
		// units before the neighbour's start, a negative wall fraction.
		const int64_t k = int64_t(Spread.Right) - (int64_t(r) - size);
		Spread.Copy(Along(line.StartX, -k, line.Dx, line.Size), Along(line.StartY, -k, line.Dy, line.Size), n);
		Spread.Covered.push_back(n);
		// The overhang becomes the distance from the new wall's start, 18 in that example.
		r = fixed_t(std::clamp<int64_t>(int64_t(r) - size, INT32_MIN, INT32_MAX));
		size = line.Size;
		s = n;
	}
}

// Fills the renderer's view of one decal.
DBaseDecal *ReadWallDecal(DBaseDecal *decal, const FSide *side, FDecalSprite &out)
{
	// PicNum is unsigned, so 0xFFFF stands for no picture and is handed on as -1.
	out.Picture = decal->PicNum == 0xFFFF ? -1 : int(decal->PicNum);
	decal->WallPoint(side, out.X, out.Y);
	out.Z = decal->AbsoluteHeight(side);
	out.XScale = decal->ScaleX;
	out.YScale = decal->ScaleY;
	out.RenderFlags = decal->RenderFlags;
	out.Style = decal->RenderStyle;
	out.Alpha = decal->Alpha;
	out.Ramp = FDecalCatalog::RampTable(decal->Translation);
	// SetTint keeps the palette index in the top byte.
	out.Color = uint8_t(decal->AlphaColor >> 24);
	return decal->WallNext;
}
// Hooks the reader into the renderer during static initialisation; the bool exists only to carry
// the assignment.
const bool ReaderRegistered = (R_DecalReader = ReadWallDecal, true);

DImpactDecal *PlaceImpact(const FDecalTemplate *tpl, fixed_t x, fixed_t y, fixed_t z, FSide *side,
                          uint32_t colour, int depth)
{
	if (tpl == nullptr || cl_maxdecals < 1 || side == nullptr || (side->Flags & WALLF_NoDecals) != 0)
		return nullptr;
	// The lower decal is attached first and so precedes this one in the wall's list. The depth
	// limit ends a chain of templates that leads back to itself.
	if (tpl->LowerDecal != nullptr && depth < MaxDecalGroupDepth)
	{
		const FDecalTemplate *lower = tpl->LowerDecal->PickTemplate();
		if (lower != nullptr)
			PlaceImpact(lower, x, y, z, side, lower->ShadeColor == tpl->ShadeColor ? 0 : colour, depth + 1);
	}
	DImpactDecal *decal = DImpactDecal::Make(z);
	if (decal == nullptr)
		return nullptr;
	// Which texture was hit is known only after attaching, so a forbidden wall is found late.
	// Destroy then takes the decal off the wall and out of the count.
	if (TextureForbidsDecals(decal->AttachToWall(side, x, y)))
	{
		decal->Destroy();
		return nullptr;
	}
	tpl->ConfigureDecal(decal, side);
	// Applied after ConfigureDecal, which may set the template's own tint, and before the spread,
	// whose copies take over AlphaColor. Zero means no tint was given.
	if (colour != 0)
		decal->SetTint(colour);
	if (cl_spreaddecals && decal->PicNum != 0xFFFF)
		decal->SpreadAcross(tpl, side, x, y, z);
	return decal;
}

void CountDecals(FCommandArgs &, AActor *, int)
{
	C_Print("%d impact decals\n", int(ImpactDecalCount));
}

// Walks the list without testing OF_PendingDestroy, so the number may differ from the one
// countdecals prints.
void CountDecalsReal(FCommandArgs &, AActor *, int)
{
	int count = 0;
	FThinkerWalker walker(&DImpactDecal::StaticClass, STAT_IMPACTDECAL);
	while (walker.Next() != nullptr)
		++count;
	C_Print("Counted %d impact decals\n", count);
}

void Spray(FCommandArgs &args, AActor *who, int)
{
	if (who == nullptr || args.ArgCount() < 2)
	{
		C_Print("Usage: spray <decal>\n");
		return;
	}
	if (strlen(args.Arg(1)) > MaxDecalNameLength)
		return;
	// The spray goes out as a net command instead of being placed here, so it takes effect when
	// the command stream is run.
	D_WriteNetCmdByte(NCMD_SPRAY);
	D_WriteNetCmdString(args.Arg(1));
}

FConsoleCommand CountDecalsCommand("countdecals", CountDecals);
FConsoleCommand CountDecalsRealCommand("countdecalsreal", CountDecalsReal);
FConsoleCommand SprayCommand("spray", Spray);

FActorClassInfo DecalThingInfo = {&ADecal::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                  DecalThingNumber, nullptr, nullptr, nullptr, nullptr};
FNativeActorClassInfo DecalThingInfoEntry(&DecalThingInfo);
}  // namespace

CUSTOM_CVAR(Int, cl_maxdecals, 1024, CVF_Saved)
{
	// Lowering the setting removes the surplus at once; 0 removes all counted impact decals.
	if (self < 0)
		self = 0;
	CapImpactDecals(self);
}

CVAR(Bool, cl_spreaddecals, true, CVF_Saved)

void FDecalTemplate::ConfigureDecal(DBaseDecal *decal, FSide *side) const
{
	if ((RenderStyle & DecalStyleFillFlag) != 0)
		decal->SetTint(ShadeColor & 0xFFFFFF);
	decal->Translation = RampNumber;
	decal->ScaleX = ScaleX;
	decal->ScaleY = ScaleY;
	// A template without a picture has -1, which becomes 0xFFFF.
	decal->PicNum = uint16_t(PicNum);
	decal->RenderStyle = RenderStyle;
	// The template's alpha has half the scale of the decal's: 0x8000 becomes 0x10000, which is 1.0
	// in 16.16.
	decal->Alpha = fixed_t(Alpha) << 1;
	// The bits in DECALF_KeptByDecal survive from the decal itself, so AttachToWall may set them
	// beforehand. The random flip requests are masked out, since they are settled below.
	decal->RenderFlags = (RenderFlags & ~uint32_t(DECALF_RandomFlipX | DECALF_RandomFlipY)) |
	                     (decal->RenderFlags & DECALF_KeptByDecal);
	if ((RenderFlags & (DECALF_RandomFlipX | DECALF_RandomFlipY)) != 0)
	{
		// One draw serves both axes: bit 0 decides X and bit 1 decides Y, so a draw of 2 flips
		// only vertically. No number is drawn when neither flip is asked for.
		const int draw = DecalRandom.NextByte();
		if ((RenderFlags & DECALF_RandomFlipX) != 0)
			decal->RenderFlags ^= (draw & 1) ? uint32_t(DECALF_FlipX) : 0u;
		if ((RenderFlags & DECALF_RandomFlipY) != 0)
			decal->RenderFlags ^= (draw & 2) ? uint32_t(DECALF_FlipY) : 0u;
	}
	if (Animator != nullptr)
		Animator->StartOn(decal, side);
}

DBaseDecal::DBaseDecal() : DThinker(STAT_DECAL) {}

DBaseDecal::DBaseDecal(fixed_t z) : DThinker(STAT_DECAL), Z(z) {}

DBaseDecal::DBaseDecal(int statnum, fixed_t z) : DThinker(statnum), Z(z) {}

// ConfigureDecal later overwrites scale, alpha, translation, picture and style, so what lasts from
// the thing is its height, its kept flag bits and, unless the template fills with a colour, its
// tint.
DBaseDecal::DBaseDecal(const AActor *thing)
    : DThinker(STAT_DECAL), Z(thing->Z), ScaleX(thing->xscale), ScaleY(thing->yscale), Alpha(thing->alpha),
      AlphaColor(thing->stencilcolor), Translation(uint16_t(thing->translation)),
      PicNum(uint16_t(thing->pictureoverride)), RenderFlags(thing->drawflags), RenderStyle(thing->renderstyle)
{
}

// Expects a decal that is on no wall, with Z still an absolute height. Z is rewritten relative to
// the tier, so a caller that needs the absolute height later must keep its own copy. Returns the
// texture of the tier that was hit.
int DBaseDecal::AttachToWall(FSide *side, fixed_t x, fixed_t y)
{
	DBaseDecal **link = &side->DecalHead;
	while (*link != nullptr)
		link = &(*link)->WallNext;
	*link = this;
	// WallPrev points at the pointer that leads here, be it DecalHead or the previous decal's
	// WallNext, so Unlink needs no knowledge of the side.
	WallPrev = link;
	WallNext = nullptr;

	const FWallFrame frame = FrameOf(side);
	const bool lowerUnpegged = (frame.Line->Flags & LF_DontPegBottom) != 0;
	const bool upperUnpegged = (frame.Line->Flags & LF_DontPegTop) != 0;
	int texture;
	if (frame.Other == nullptr)
	{
		RenderFlags |= DECALF_RelMiddle;
		Z -= lowerUnpegged ? frame.Own->FloorTexZ : frame.Own->CeilingTexZ;
		texture = side->MidTexture;
	}
	else if (Z > frame.Other->FloorPlane.HeightAt(x, y))
	{
		RenderFlags |= DECALF_RelUpper | DECALF_ClipUpper;
		// With the line not unpegged, a decal at 96 under a reference height of 128 stores -32;
		// when that height drops to 100, AbsoluteHeight gives 68 and the decal moves along.
		Z -= upperUnpegged ? frame.Own->CeilingTexZ : frame.Other->CeilingTexZ;
		texture = side->TopTexture;
	}
	else
	{
		RenderFlags |= DECALF_RelLower | DECALF_ClipLower;
		Z -= lowerUnpegged ? frame.Own->CeilingTexZ : frame.Other->FloorTexZ;
		texture = side->BottomTexture;
	}

	// The longer axis gives the finer fraction. When both deltas are zero the wall is a point and
	// the fraction is 0.
	if (std::abs(int64_t(frame.Dx)) > std::abs(int64_t(frame.Dy)))
		LeftDistance = WallFraction(int64_t(x) - frame.StartX, frame.Dx);
	else if (frame.Dy == 0)
		LeftDistance = 0;
	else
		LeftDistance = WallFraction(int64_t(y) - frame.StartY, frame.Dy);
	return texture;
}

void DBaseDecal::WallPoint(const FSide *side, fixed_t &x, fixed_t &y) const
{
	const FWallFrame frame = FrameOf(side);
	x = fixed_t(frame.StartX + ((int64_t(frame.Dx) * LeftDistance) >> 30));
	y = fixed_t(frame.StartY + ((int64_t(frame.Dy) * LeftDistance) >> 30));
}

// Has to pick the same reference heights as AttachToWall, or decals would jump away from where
// they were placed. A decal without a tier bit keeps Z as an absolute height.
fixed_t DBaseDecal::AbsoluteHeight(const FSide *side) const
{
	const FWallFrame frame = FrameOf(side);
	const bool lowerUnpegged = (frame.Line->Flags & LF_DontPegBottom) != 0;
	const bool upperUnpegged = (frame.Line->Flags & LF_DontPegTop) != 0;
	const FSector *other = frame.Other != nullptr ? frame.Other : frame.Own;
	switch (RenderFlags & DECALF_RelMask)
	{
	case DECALF_RelMiddle:
		return Z + (lowerUnpegged ? frame.Own->FloorTexZ : frame.Own->CeilingTexZ);
	case DECALF_RelUpper:
		return Z + (upperUnpegged ? frame.Own->CeilingTexZ : other->CeilingTexZ);
	case DECALF_RelLower:
		return Z + (lowerUnpegged ? frame.Own->CeilingTexZ : other->FloorTexZ);
	default:
		return Z;
	}
}

void DBaseDecal::SetTint(int red, int green, int blue)
{
	const int index = PaletteMatcher.Pick(red, green, blue);
	AlphaColor = uint32_t(index) << 24 | uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 |
	             uint32_t(blue & 0xFF);
}

void DBaseDecal::SetTint(uint32_t rgb)
{
	SetTint(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

void DBaseDecal::SpreadAcross(const FDecalTemplate *tpl, FSide *side, fixed_t x, fixed_t y, fixed_t z)
{
	const FTexture *tex = TextureRegistry[PicNum == 0xFFFF ? -1 : int(PicNum)];
	if (tex == nullptr || Spread.Source != nullptr)
		return;
	const FWallFrame frame = FrameOf(side);
	// Distance from the wall's start to the decal's centre.
	const fixed_t d = LengthOf(x - frame.StartX, y - frame.StartY);
	Spread.Source = this;
	Spread.Template = tpl;
	Spread.Z = z;
	// Pixels times a 16.16 scale give 16.16 map units: 64 pixels with a left offset of 32 at half
	// scale make Left 16, Width 32 and Right 16.
	Spread.Left = fixed_t(std::clamp<int64_t>(int64_t(tex->LeftOffset) * ScaleX, INT32_MIN, INT32_MAX));
	Spread.Width = fixed_t(std::clamp<int64_t>(int64_t(tex->Width) * ScaleX, INT32_MIN, INT32_MAX));
	Spread.Right = Spread.Width - Spread.Left;
	Spread.Copies = 0;
	SpreadTowardStart(d - Spread.Left, frame.StartX, frame.StartY, side);
	// Cleared between the two directions, so walls reached toward the start do not block the run
	// toward the end.
	Spread.Covered.clear();
	SpreadTowardEnd(d + Spread.Right, side, LengthOf(frame.Dx, frame.Dy));
	Spread.Covered.clear();
	Spread.Source = nullptr;
}

DBaseDecal *DBaseDecal::CloneOnWall(const FDecalTemplate *tpl, fixed_t x, fixed_t y, fixed_t z, FSide *side)
{
	return CopyOnto(new DBaseDecal(z), tpl, x, y, side);
}

// The copy takes its tint and flips from the source so that the pieces match across walls, whereas
// the placement bits stay those of its own wall, which may be hit on another tier.
DBaseDecal *DBaseDecal::CopyOnto(DBaseDecal *copy, const FDecalTemplate *tpl, fixed_t x, fixed_t y, FSide *side)
{
	copy->AttachToWall(side, x, y);
	tpl->ConfigureDecal(copy, side);
	copy->AlphaColor = AlphaColor;
	copy->RenderFlags = (RenderFlags & ~uint32_t(DECALF_PlacementMask)) | (copy->RenderFlags & DECALF_PlacementMask);
	return copy;
}

void DBaseDecal::Unlink()
{
	if (WallPrev != nullptr)
	{
		*WallPrev = WallNext;
		if (WallNext != nullptr)
			WallNext->WallPrev = WallPrev;
	}
	// Cleared links make a second Unlink do nothing.
	WallPrev = nullptr;
	WallNext = nullptr;
}

void DBaseDecal::Destroy()
{
	Unlink();
	Super::Destroy();
}

// The wall links are left out, since ArchiveWallDecals rebuilds them. The order of the fields is
// the savegame format.
void DBaseDecal::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(LeftDistance).SerializeInt32(Z).SerializeInt32(ScaleX).SerializeInt32(ScaleY);
	arc.SerializeInt32(Alpha).SerializeInt32(AlphaColor).SerializeInt16(Translation).SerializeInt16(PicNum);
	arc.SerializeInt32(RenderFlags);
	// Split from the lowest byte up, so the stored form does not depend on the machine's byte
	// order.
	uint8_t style[4] = {uint8_t(RenderStyle), uint8_t(RenderStyle >> 8), uint8_t(RenderStyle >> 16),
	                    uint8_t(RenderStyle >> 24)};
	for (uint8_t &part : style)
		arc.SerializeByte(part);
	RenderStyle = uint32_t(style[0]) | uint32_t(style[1]) << 8 | uint32_t(style[2]) << 16 | uint32_t(style[3]) << 24;
}

// Leaves ImpactDecalCount alone; Serialize counts a decal that comes from a savegame.
DImpactDecal::DImpactDecal() : DBaseDecal(STAT_IMPACTDECAL, 0) {}

DImpactDecal::DImpactDecal(fixed_t z) : DBaseDecal(STAT_IMPACTDECAL, z), Counted(true)
{
	++ImpactDecalCount;
}

DImpactDecal *DImpactDecal::Make(fixed_t z)
{
	if (cl_maxdecals < 1)
		return nullptr;
	// Makes room for one more: at a limit of 1024 with 1024 present, one goes and the new decal
	// brings the count back to 1024.
	CapImpactDecals(cl_maxdecals - 1);
	return new DImpactDecal(z);
}

DBaseDecal *DImpactDecal::CloneOnWall(const FDecalTemplate *tpl, fixed_t x, fixed_t y, fixed_t z, FSide *side)
{
	DImpactDecal *copy = Make(z);
	if (copy == nullptr)
		return nullptr;
	return CopyOnto(copy, tpl, x, y, side);
}

void DImpactDecal::Destroy()
{
	// Must run before the base class destroys the object. Counted keeps a repeated Destroy from
	// lowering the count twice.
	if ((ObjectFlags & OF_PendingDestroy) == 0 && Counted)
	{
		--ImpactDecalCount;
		Counted = false;
	}
	Super::Destroy();
}

void DImpactDecal::Serialize(FArchive &arc)
{
	if (arc.IsLoading() && !Counted)
	{
		Counted = true;
		++ImpactDecalCount;
	}
	Super::Serialize(arc);
}

void ADecal::BeginPlay()
{
	Super::BeginPlay();
	const int mapX = X >> FRACBITS, mapY = Y >> FRACBITS;
	const FDecalTemplate *tpl = args[0] == 0 ? nullptr : FDecalCatalog::PickById(args[0] & 0xFF);
	if (tpl == nullptr)
	{
		C_DebugPrint("Decal actor at (%d,%d) does not have a good template\n", mapX, mapY);
	}
	else if (tpl->PicNum < 0)
	{
		C_Print("Decal actor at (%d,%d) does not have a valid texture\n", mapX, mapY);
	}
	else
	{
		PlaceBehind(tpl);
	}
	// The actor serves only to place the decal, so it goes whether or not that worked.
	Destroy();
}

void ADecal::PlaceBehind(const FDecalTemplate *tpl)
{
	// The decal goes on the wall behind the thing. Cosine is read from the sine table a quarter
	// circle on, so a thing facing angle 0 traces along (-1, 0).
	const angle_t back = Angle + ANGLE_180;
	const fixed_t vx = FineSineTable[(back >> AngleToFineShift) + FineAngles / 4];
	const fixed_t vy = FineSineTable[back >> AngleToFineShift];
	FTraceResult result{};
	FSide *side = nullptr;
	if (cursector != nullptr && P_TraceLine(X, Y, Z, cursector, vx, vy, 0, DecalThingReach, 0, 0, this, result) &&
	    result.hitType == TRACE_HitWall)
		side = P_TraceHitSide(result);
	if (side == nullptr)
	{
		C_DebugPrint("Could not find a wall to stick decal to at (%d,%d)\n", X >> FRACBITS, Y >> FRACBITS);
		return;
	}
	DBaseDecal *decal = new DBaseDecal(this);
	decal->AttachToWall(side, result.x, result.y);
	tpl->ConfigureDecal(decal, side);
	// Passes the actor's Z, because AttachToWall has made the decal's own Z relative.
	if (cl_spreaddecals)
		decal->SpreadAcross(tpl, side, result.x, result.y, Z);
}

DBaseDecal *DECAL_SpawnImpact(const FDecalTemplate *tpl, fixed_t x, fixed_t y, fixed_t z, FSide *side,
                              uint32_t colour)
{
	return PlaceImpact(tpl, x, y, z, side, colour, 0);
}

void DECAL_SpawnImpactByName(const char *decalName, fixed_t x, fixed_t y, fixed_t z, FSide *side, uint32_t colour)
{
	if (cl_maxdecals < 1 || decalName == nullptr || strlen(decalName) > MaxDecalNameLength)
		return;
	const FDecalBase *entry = FDecalCatalog::FindByName(decalName);
	if (entry == nullptr)
		return;
	// The extra bit keeps a black tint from looking like no tint: black becomes 0x1000000, and
	// SetTint masks the bit off again.
	const uint32_t tint = (colour & DECAL_TintPresent) != 0 ? (colour & 0xFFFFFF) | 0x1000000 : 0;
	DECAL_SpawnImpact(entry->PickTemplate(), x, y, z, side, tint);
}

void ArchiveWallDecals(FArchive &arc, DBaseDecal *&head)
{
	if (arc.IsStoring())
	{
		uint32_t count = 0;
		for (DBaseDecal *decal = head; decal != nullptr; decal = decal->WallNext)
			++count;
		arc.WritePackedCount(count);
		for (DBaseDecal *decal = head; decal != nullptr; decal = decal->WallNext)
			arc.ArchiveObjectRef(decal);
		return;
	}
	const uint32_t count = arc.ReadPackedCount();
	// Every reference takes at least a byte.
	if (count > arc.BytesLeft())
		I_RaiseError("Savegame: a wall holds %u decals, more than the file has left\n", count);
	// Loaded decals go behind those already on the wall.
	DBaseDecal **link = &head;
	while (*link != nullptr)
		link = &(*link)->WallNext;
	for (uint32_t i = 0; i < count; ++i)
	{
		DBaseDecal *decal = nullptr;
		arc.ArchiveObjectRef(decal);
		if (decal == nullptr)
			continue;
		// Serialize does not restore WallPrev, so a set link means this load has already put the
		// decal on a wall. Linking it again would tangle the two lists.
		if (decal->WallPrev != nullptr)
			I_RaiseError("Savegame: a decal is on two walls\n");
		*link = decal;
		decal->WallPrev = link;
		decal->WallNext = nullptr;
		link = &decal->WallNext;
	}
}

// Has to run before the decals are read, as each loaded one adds itself to the count.
void ResetImpactDecalCounter(FArchive &arc)
{
	if (arc.IsLoading())
		ImpactDecalCount = 0;
}
