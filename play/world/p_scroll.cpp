// Scrollers. Every sum of speeds, heights and offsets wraps to 32 bits as on
// the device (an accelerative scroller outgrows any range within minutes);
// products are taken in 64 bits. The renderer draws any offset, so a wrapped
// one only shows the texture elsewhere.
#include "play/world/p_scroll.h"

#include <cstdlib>

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_fixed.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "render/r_interpolate.h"
#include "render/r_tables.h"

DEFINE_OBJECT_CLASS(DScroller)

namespace
{
fixed_t WrapAdd(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(a) + uint32_t(b));
}

fixed_t WrapNegate(fixed_t a)
{
	return fixed_t(0u - uint32_t(a));
}

bool IsSectorIndex(int32_t index)
{
	return index >= 0 && index < Level.Sectors.Size();
}

bool IsSideIndex(int32_t index)
{
	return index >= 0 && index < Level.Sides.Size();
}

bool AffectsSide(int32_t kind)
{
	return kind == SCROLL_Side;
}

// The fine cosine of a binary angle.
fixed_t FineCosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

// The tangent's bits below the table's resolution.
constexpr int SlopeShift = FRACBITS - 11;
static_assert((1 << (FRACBITS - SlopeShift)) == SlopeRange);

fixed_t Magnitude(fixed_t value)
{
	const int64_t magnitude = std::llabs(int64_t(value));
	return fixed_t(magnitude > INT32_MAX ? INT32_MAX : magnitude);
}

// The line's length: the larger leg over the cosine of the line's angle
// against its axis, as the table arithmetic gives it.
fixed_t LineLength(const FLine *line)
{
	const fixed_t ax = Magnitude(line->Dx), ay = Magnitude(line->Dy);
	const fixed_t big = ax > ay ? ax : ay;
	const fixed_t small = ax > ay ? ay : ax;
	const int32_t slope = FixedDiv(small, big) >> SlopeShift;
	return FixedDiv(big, FineCosine(TanToAngleTable[slope > SlopeRange ? SlopeRange : slope]));
}

std::vector<FAffecteeThinker> RememberedAffectees;
}  // namespace

std::vector<FAffecteeThinker> &P_RememberedAffectees()
{
	return RememberedAffectees;
}

bool P_LineHasLength(const FLine *line)
{
	return line->Dx != 0 || line->Dy != 0;
}

DScroller::DScroller(EScrollKind scrollKind, fixed_t speedX, fixed_t speedY, int32_t controlSector,
                     int32_t affected, EScrollAccel acceleration)
    : DThinker(STAT_SCROLLER), kind(scrollKind), dx(speedX), dy(speedY), affectee(affected), control(controlSector),
      accel(acceleration)
{
	Start();
}

DScroller::DScroller(fixed_t speedX, fixed_t speedY, const FLine *line, int32_t controlSector,
                     EScrollAccel acceleration)
    : DThinker(STAT_SCROLLER), kind(SCROLL_Side), affectee(line->SideFront), control(controlSector),
      accel(acceleration)
{
	const fixed_t length = LineLength(line);
	const fixed_t along = WrapAdd(FixedMul(speedX, line->Dx), FixedMul(speedY, line->Dy));
	const fixed_t across = WrapAdd(FixedMul(line->Dy, speedX), WrapNegate(FixedMul(line->Dx, speedY)));
	dx = WrapNegate(FixedDiv(along, length));
	dy = WrapNegate(FixedDiv(across, length));
	Start();
}

void DScroller::Start()
{
	if (control != ScrollNoControl)
		lastHeight = ControlHeight();
	if (kind == SCROLL_Side)
		Level.Sides[size_t(affectee)].Flags |= WALLF_NoDecals;
	if (kind == SCROLL_Carry)
		LevelState.AllocSectorScrolls(affectee);
	AddSmoothing();
}

void DScroller::AddSmoothing() const
{
	switch (kind)
	{
	case SCROLL_Side:
		R_AddInterpolation(INTERP_SideOffsets, &Level.Sides[size_t(affectee)]);
		return;
	case SCROLL_Floor:
		R_AddInterpolation(INTERP_FloorOffsets, &Level.Sectors[size_t(affectee)]);
		return;
	case SCROLL_Ceiling:
		R_AddInterpolation(INTERP_CeilingOffsets, &Level.Sectors[size_t(affectee)]);
		return;
	default:
		return;
	}
}

DScroller::~DScroller()
{
	// A record read back and refused, or one outliving its level, names no
	// element of the arrays there are.
	if (AffectsSide(kind) ? !IsSideIndex(affectee) : !IsSectorIndex(affectee))
		return;
	switch (kind)
	{
	case SCROLL_Side:
		R_RemoveInterpolation(INTERP_SideOffsets, &Level.Sides[size_t(affectee)]);
		return;
	case SCROLL_Floor:
		R_RemoveInterpolation(INTERP_FloorOffsets, &Level.Sectors[size_t(affectee)]);
		return;
	case SCROLL_Ceiling:
		R_RemoveInterpolation(INTERP_CeilingOffsets, &Level.Sectors[size_t(affectee)]);
		return;
	default:
		return;
	}
}

fixed_t DScroller::ControlHeight() const
{
	const FSector &sector = Level.Sectors[size_t(control)];
	const fixed_t floor = sector.FloorPlane.HeightAt(sector.SoundOriginX, sector.SoundOriginY);
	const fixed_t ceiling = sector.CeilingPlane.HeightAt(sector.SoundOriginX, sector.SoundOriginY);
	return WrapAdd(floor, ceiling);
}

void DScroller::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	uint8_t kindByte = uint8_t(kind);
	arc.SerializeByte(kindByte);
	arc.SerializeInt32(dx).SerializeInt32(dy).SerializeInt32(affectee).SerializeInt32(control);
	arc.SerializeInt32(lastHeight).SerializeInt32(vdx).SerializeInt32(vdy).SerializeInt32(accel);
	if (!arc.IsLoading())
		return;
	kind = kindByte;
	// A refused record names nothing, so that going it stops no smoothing.
	const int32_t read = affectee;
	affectee = -1;
	if (kind > SCROLL_Carry)
		I_RaiseError("Savegame: DScroller of kind %d\n", int(kindByte));
	const int32_t count = AffectsSide(kind) ? Level.Sides.Size() : Level.Sectors.Size();
	if (read < 0 || read >= count)
		I_RaiseError("Savegame: DScroller of %s %d, the level has %d\n", AffectsSide(kind) ? "side" : "sector",
		             int(read), int(count));
	if (control != ScrollNoControl && !IsSectorIndex(control))
		I_RaiseError("Savegame: DScroller with control sector %d, the level has %d\n", int(control),
		             int(Level.Sectors.Size()));
	affectee = read;
	if (kind == SCROLL_Carry)
		LevelState.AllocSectorScrolls(affectee);
}

void DScroller::Tick()
{
	fixed_t x = dx, y = dy;
	if (control != ScrollNoControl)
	{
		const fixed_t height = ControlHeight();
		const fixed_t delta = WrapAdd(height, WrapNegate(lastHeight));
		lastHeight = height;
		x = FixedMul(x, delta);
		y = FixedMul(y, delta);
	}
	if (accel != SCROLL_Steady)
	{
		vdx = x = WrapAdd(vdx, x);
		vdy = y = WrapAdd(vdy, y);
	}
	if (x == 0 && y == 0)
		return;
	switch (kind)
	{
	case SCROLL_Side:
	{
		FSide &side = Level.Sides[size_t(affectee)];
		side.TextureOffset = WrapAdd(side.TextureOffset, x);
		side.RowOffset = WrapAdd(side.RowOffset, y);
		return;
	}
	case SCROLL_Floor:
	{
		FSector &sector = Level.Sectors[size_t(affectee)];
		sector.FloorXOffset = WrapAdd(sector.FloorXOffset, x);
		sector.FloorYOffset = WrapAdd(sector.FloorYOffset, y);
		return;
	}
	case SCROLL_Ceiling:
	{
		FSector &sector = Level.Sectors[size_t(affectee)];
		sector.CeilingXOffset = WrapAdd(sector.CeilingXOffset, x);
		sector.CeilingYOffset = WrapAdd(sector.CeilingYOffset, y);
		return;
	}
	default:
	{
		// The accumulator goes with the level state's reset; the scroller
		// that needs it brings it back.
		LevelState.AllocSectorScrolls(affectee);
		int32_t *scrolls = LevelState.SectorScrolls + 2 * size_t(affectee);
		scrolls[0] = WrapAdd(scrolls[0], x);
		scrolls[1] = WrapAdd(scrolls[1], y);
		return;
	}
	}
}
