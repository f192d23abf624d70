// Pillars. The planes are compared and measured at the sector's sound
// origin, its centre; distances between heights are taken in 64 bits, since
// a plane far out of the map's range is an ordinary input here.
#include "play/world/p_pillar.h"

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_wideint.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/p_tagiterate.h"
#include "render/r_interpolate.h"
#include "sound/s_sndseq.h"

DEFINE_OBJECT_CLASS(DPillar)

namespace
{
constexpr const char *PillarSound = "Floor";

fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(uint64_t(value)));
}

fixed_t FloorAtCentre(const FSector &sector)
{
	return sector.FloorPlane.HeightAt(sector.SoundOriginX, sector.SoundOriginY);
}

fixed_t CeilingAtCentre(const FSector &sector)
{
	return sector.CeilingPlane.HeightAt(sector.SoundOriginX, sector.SoundOriginY);
}

fixed_t VertexX(const FVertex *vertex)
{
	return vertex != nullptr ? vertex->X : 0;
}

fixed_t VertexY(const FVertex *vertex)
{
	return vertex != nullptr ? vertex->Y : 0;
}

bool Closed(const FSector &sector)
{
	return FloorAtCentre(sector) == CeilingAtCentre(sector);
}

// speed x part / whole, truncated toward zero.
fixed_t Share(fixed_t speed, int64_t part, int64_t whole)
{
	return WideQuotientSaturated32(WideMulSigned(speed, part), whole);
}
}  // namespace

DPillar::DPillar(FSector *target, EPillarType pillarType, fixed_t speed, fixed_t height, fixed_t height2,
	int32_t crushDamage)
	: DMover(target), type(pillarType), crush(crushDamage)
{
	target->FloorMover = this;
	target->CeilingMover = this;
	R_AddInterpolation(INTERP_FloorHeight, target);
	R_AddInterpolation(INTERP_CeilingHeight, target);
	int64_t floorDistance = 0, ceilingDistance = 0;
	if (type == PILLAR_Build)
		PlaceBuild(height, floorDistance, ceilingDistance);
	else
		PlaceOpen(height, height2, floorDistance, ceilingDistance);
	SetSteps(speed, floorDistance, ceilingDistance);
	StartSound();
}

void DPillar::PlaceBuild(fixed_t height, int64_t &floorDistance, int64_t &ceilingDistance)
{
	const int64_t floor = FloorAtCentre(*sector), ceiling = CeilingAtCentre(*sector);
	// Halved as a 16.16 value: an odd unit count meets at the half unit.
	const int64_t meet = height != 0 ? floor + height : (floor + ceiling) / 2;
	const fixed_t x = sector->SoundOriginX, y = sector->SoundOriginY;
	floorDest = sector->FloorPlane.DistanceFor(x, y, Wrap(meet));
	ceilingDest = sector->CeilingPlane.DistanceFor(x, y, Wrap(meet));
	floorDistance = meet - floor;
	ceilingDistance = ceiling - meet;
}

void DPillar::PlaceOpen(fixed_t height, fixed_t height2, int64_t &floorDistance, int64_t &ceilingDistance)
{
	const FSectorPlane &floor = sector->FloorPlane;
	const FSectorPlane &ceiling = sector->CeilingPlane;
	if (height != 0)
	{
		floorDest = floor.DistanceFor(0, 0, Wrap(int64_t(floor.HeightAt(0, 0)) - height));
		floorDistance = height;
	}
	else
	{
		FVertex *vertex = nullptr;
		const fixed_t lowest = sector->FindLowestFloorPoint(&vertex);
		floorDest = floor.DistanceFor(VertexX(vertex), VertexY(vertex), lowest);
		floorDistance = int64_t(floor.HeightAt(VertexX(vertex), VertexY(vertex))) - lowest;
	}
	if (height2 != 0)
	{
		ceilingDest = ceiling.DistanceFor(0, 0, Wrap(int64_t(ceiling.HeightAt(0, 0)) + height2));
		ceilingDistance = height2;
		return;
	}
	FVertex *vertex = nullptr;
	const fixed_t highest = sector->HighestNeighbourCeiling(&vertex);
	ceilingDest = ceiling.DistanceFor(VertexX(vertex), VertexY(vertex), highest);
	ceilingDistance = int64_t(highest) - ceiling.HeightAt(VertexX(vertex), VertexY(vertex));
}

// The longer way goes at the given speed, the other at its share of it. A
// way that points backwards counts as none, and with no way at all both
// planes take the given speed (they are already there).
void DPillar::SetSteps(fixed_t speed, int64_t floorDistance, int64_t ceilingDistance)
{
	const int64_t f = floorDistance > 0 ? floorDistance : 0;
	const int64_t k = ceilingDistance > 0 ? ceilingDistance : 0;
	if (f > k)
	{
		floorStep = speed;
		ceilingStep = Share(speed, k, f);
		return;
	}
	ceilingStep = speed;
	floorStep = k != 0 ? Share(speed, f, k) : speed;
}

void DPillar::StartSound()
{
	if (sector->SoundSequence >= 0)
	{
		SN_StartSectorSequence(sector, sector->SoundSequence, SEQKIND_Platform, 0, false);
		return;
	}
	SN_StartSectorSequenceNamed(sector, PillarSound, 0);
}

void DPillar::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	uint8_t typeByte = uint8_t(type);
	arc.SerializeByte(typeByte);
	arc.SerializeInt32(floorStep).SerializeInt32(ceilingStep).SerializeInt32(floorDest).SerializeInt32(ceilingDest);
	arc.SerializeInt32(crush);
	if (!arc.IsLoading())
		return;
	if (typeByte >= PILLAR_TypeCount)
		I_RaiseError("Savegame: DPillar with type %u\n", unsigned(typeByte));
	type = EPillarType(typeByte);
}

void DPillar::Tick()
{
	const fixed_t floorBefore = sector->FloorPlane.D;
	const fixed_t ceilingBefore = sector->CeilingPlane.D;
	const bool build = type == PILLAR_Build;
	const EMoveResult floor = MoveSectorPlane(floorStep, floorDest, crush, MOVE_Floor, build ? MOVE_Up : MOVE_Down);
	const EMoveResult ceiling =
		MoveSectorPlane(ceilingStep, ceilingDest, crush, MOVE_Ceiling, build ? MOVE_Down : MOVE_Up);
	if (floor == MoveArrived && ceiling == MoveArrived)
	{
		SN_StopSectorSequence(sector);
		Destroy();
		return;
	}
	// A blocked plane goes back to where the tic found it and tries again
	// next tic; back means down for the floor and up for the ceiling,
	// whichever way the pillar moves.
	if (floor == MoveCrushed)
		MoveSectorPlane(floorStep, floorBefore, -1, MOVE_Floor, MOVE_Down);
	if (ceiling == MoveCrushed)
		MoveSectorPlane(ceilingStep, ceilingBefore, -1, MOVE_Ceiling, MOVE_Up);
}

bool EV_StartPillar(EPillarType type, int32_t tag, fixed_t speed, fixed_t height, fixed_t height2, int32_t crush)
{
	if (type != PILLAR_Build && type != PILLAR_Open)
		return false;
	bool result = false;
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		FSector &sector = Level.Sectors[size_t(index)];
		if (sector.FloorMover != nullptr || sector.CeilingMover != nullptr)
			continue;
		if (Closed(sector) != (type == PILLAR_Open))
			continue;
		new DPillar(&sector, type, speed, height, height2, crush);
		result = true;
	}
	return result;
}
