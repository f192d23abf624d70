// The sector effect thinkers and the one plane step every floor and ceiling
// mover takes. The plane arithmetic runs in 64 bits and wraps to 32 on the
// way back, so a destination far from 0 (a query's start value, say) moves
// the same on every machine instead of overflowing.
#include "play/world/dsectoreffect.h"

#include "core/farchive.h"
#include "core/m_error.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_heightchange.h"
#include "render/r_interpolate.h"

DEFINE_OBJECT_CLASS(DSectorEffect)
DEFINE_OBJECT_CLASS(DMover)
DEFINE_OBJECT_CLASS(DMovingFloor)
DEFINE_OBJECT_CLASS(DMovingCeiling)

namespace
{
fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(value));
}

// The plane's D after one step of speed in the direction: last - ((±speed
// x c) >> 16).
fixed_t SteppedDistance(const FSectorPlane &plane, fixed_t last, fixed_t speed, int direction)
{
	const int64_t step = (int64_t(direction) * speed * plane.C) >> FRACBITS;
	return Wrap(int64_t(last) - step);
}

bool BothPlanesFlat(const FSector &sector)
{
	return sector.FloorPlane.IsFlat() && sector.CeilingPlane.IsFlat();
}

// The third game lets no blocked plane keep going, whatever it crushes.
bool BlockedPlanesStop(int32_t crush)
{
	return crush < 0 || GameProfile.GameType == GAME_Talvo;
}

// One plane step of a mover's sector: what it changes and how it is undone.
struct FPlaneStep
{
	FPlaneStep(FSector &sector, EMovePlane which)
	    : Sector(sector), IsCeiling(which == MOVE_Ceiling),
	      Plane(IsCeiling ? sector.CeilingPlane : sector.FloorPlane), Last(Plane.D)
	{
	}

	// Puts the plane at d and fits the things to the change; true when all
	// of them fit.
	bool MoveTo(fixed_t d, int32_t crush, fixed_t amount)
	{
		Plane.D = d;
		return !P_ChangeSectorHeight(&Sector, crush, amount, IsCeiling);
	}
	// Back to where the step started, fitting the things again.
	void Undo(int32_t crush, fixed_t amount)
	{
		Plane.D = Last;
		P_ChangeSectorHeight(&Sector, crush, amount, IsCeiling);
	}
	// Keeps the step: the flat's reference height follows the plane, and the
	// things standing on a floor get their foot clip again.
	void Commit()
	{
		const fixed_t change = Plane.HeightChange(Last, Plane.D);
		fixed_t &texZ = IsCeiling ? Sector.CeilingTexZ : Sector.FloorTexZ;
		texZ = Wrap(int64_t(texZ) + change);
		if (!IsCeiling)
			Sector.AdjustFloorClip();
	}
	// The step that lands on the destination; undone whole when blocked.
	EMoveResult Arrive(fixed_t destination, int32_t crush)
	{
		if (!MoveTo(destination, crush, Plane.HeightChange(Last, destination)))
		{
			Undo(crush, Plane.HeightChange(destination, Last));
			return MoveArrived;
		}
		Commit();
		return MoveArrived;
	}
	// A plain step of amount; blocked, it is undone or kept as keepBlocked
	// says.
	EMoveResult Step(fixed_t d, int32_t crush, fixed_t amount, bool keepBlocked)
	{
		if (MoveTo(d, crush, amount))
		{
			Commit();
			return MoveOk;
		}
		if (!keepBlocked)
		{
			Undo(crush, Wrap(-int64_t(amount)));
			return MoveCrushed;
		}
		Commit();
		return MoveCrushed;
	}

	FSector &Sector;
	const bool IsCeiling;
	FSectorPlane &Plane;
	const fixed_t Last;
};

EMoveResult MoveFloor(FPlaneStep &step, fixed_t speed, fixed_t destination, int32_t crush, int direction)
{
	const FSector &sector = step.Sector;
	if (direction == MOVE_Down)
	{
		const fixed_t next = SteppedDistance(step.Plane, step.Last, speed, -1);
		if (next >= destination)
			return step.Arrive(destination, crush);
		// Nothing is crushed by a floor going down: a thing in the way only
		// stops it.
		return step.Step(next, crush, Wrap(-int64_t(speed)), false);
	}
	// A flat floor never rises through a flat ceiling.
	if (BothPlanesFlat(sector) && -int64_t(destination) > sector.CeilingPlane.D)
		destination = Wrap(-int64_t(sector.CeilingPlane.D));
	const fixed_t next = SteppedDistance(step.Plane, step.Last, speed, 1);
	if (destination >= next)
		return step.Arrive(destination, crush);
	return step.Step(next, crush, speed, !BlockedPlanesStop(crush));
}

EMoveResult MoveCeiling(FPlaneStep &step, fixed_t speed, fixed_t destination, int32_t crush, int direction)
{
	const FSector &sector = step.Sector;
	if (direction == MOVE_Down)
	{
		// A flat ceiling never comes down through a flat floor.
		if (BothPlanesFlat(sector) && int64_t(destination) < -int64_t(sector.FloorPlane.D))
			destination = Wrap(-int64_t(sector.FloorPlane.D));
		const fixed_t next = SteppedDistance(step.Plane, step.Last, speed, -1);
		if (destination >= next)
			return step.Arrive(destination, crush);
		return step.Step(next, crush, Wrap(-int64_t(speed)), !BlockedPlanesStop(crush));
	}
	const fixed_t next = SteppedDistance(step.Plane, step.Last, speed, 1);
	if (next >= destination)
		return step.Arrive(destination, crush);
	// Nothing stops a rising ceiling: the things under it are only fitted.
	step.MoveTo(next, crush, speed);
	step.Commit();
	return MoveOk;
}
}  // namespace

DSectorEffect::DSectorEffect() : DThinker(STAT_SECTOREFFECT), sector(nullptr)
{
}

DSectorEffect::DSectorEffect(FSector *target) : DThinker(STAT_SECTOREFFECT), sector(target)
{
}

DSectorEffect::~DSectorEffect()
{
	if (sector == nullptr)
		return;
	if (sector->FloorMover == this)
	{
		sector->FloorMover = nullptr;
		R_RemoveInterpolation(INTERP_FloorHeight, sector);
	}
	if (sector->CeilingMover == this)
	{
		sector->CeilingMover = nullptr;
		R_RemoveInterpolation(INTERP_CeilingHeight, sector);
	}
	if (sector->LightMover == this)
		sector->LightMover = nullptr;
}

void DSectorEffect::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	const uint32_t count = uint32_t(Level.Sectors.Size());
	if (arc.IsStoring())
	{
		arc.SerializeArrayPointer(Level.Sectors.data(), sector, count);
		return;
	}
	// The array pointer's own encoding, read here so that the refusal can
	// name the class: a packed index, all ones for none. An effect needs its
	// sector, since it ticks on it.
	const uint32_t index = arc.ReadPackedCount();
	if (index >= count)
		I_RaiseError("Savegame: %s with sector %u, the level has %u\n", FetchClass()->TypeName.GetText(),
			index, count);
	sector = &Level.Sectors[index];
}

EMoveResult DMover::MoveSectorPlane(fixed_t speed, fixed_t destination, int32_t crush, EMovePlane plane,
	int direction)
{
	if (sector == nullptr || (plane != MOVE_Floor && plane != MOVE_Ceiling) ||
	    (direction != MOVE_Down && direction != MOVE_Up))
		return MoveOk;
	FPlaneStep step(*sector, plane);
	if (plane == MOVE_Floor)
		return MoveFloor(step, speed, destination, crush, direction);
	return MoveCeiling(step, speed, destination, crush, direction);
}

DMovingFloor::DMovingFloor(FSector *target) : DMover(target)
{
	target->FloorMover = this;
	R_AddInterpolation(INTERP_FloorHeight, target);
}

DMovingCeiling::DMovingCeiling(FSector *target) : DMover(target)
{
	target->CeilingMover = this;
	R_AddInterpolation(INTERP_CeilingHeight, target);
}
