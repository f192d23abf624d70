// Elevators and waggles. An elevator always moves first the plane that goes
// away from the other, so the room never shrinks; the second plane follows
// only when the first one moved. Waggles write the plane's distance
// themselves: a swinging plane must not be clamped by the other plane or
// stopped by the things it carries, it only pushes them along.
#include "play/world/p_elevators.h"

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_heightchange.h"
#include "play/actors/p_mobj.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_tagiterate.h"
#include "render/r_interpolate.h"
#include "sound/s_sndseq.h"

// Moves tagged sectors as elevators, where floor and ceiling travel together, or as waggles, where
// one plane swings about its starting distance. The EV_ functions pick sectors whose links are
// free, create the thinker and fill in its fields, and from then on Tick does the work. An
// elevator holds both FloorMover and CeilingMover, a waggle only the link of its own plane, so one
// sector can swing its floor and its ceiling at once. Each link is paired with an interpolation
// entry, and both are released just before Destroy.
DEFINE_OBJECT_CLASS(DElevator)
DEFINE_OBJECT_CLASS(DWaggleBase)
DEFINE_OBJECT_CLASS(DFloorWaggle)
DEFINE_OBJECT_CLASS(DCeilingWaggle)

namespace
{
constexpr const char *ElevatorSound = "Floor";
// The elevators and the waggles never crush: a blocked plane backs off.
constexpr int32_t NoCrush = -1;
// What a waggle deals to a thing it squeezes; the answer is not used.
constexpr int32_t WaggleCrush = 1;

// Keeps the low 32 bits. Sums are made in 64 bits and cut here, so an extreme map value wraps
// round instead of overflowing a signed type.
fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(value));
}

// Reaching the destination counts as moving, so the second plane still gets its step in the tic in
// which the first one arrives.
bool Moved(EMoveResult result)
{
	return result == MoveOk || result == MoveArrived;
}

// The point of a vertex; the map origin when a level has no vertex at all.
void PointOf(const FVertex *vertex, fixed_t &x, fixed_t &y)
{
	x = vertex != nullptr ? vertex->X : 0;
	y = vertex != nullptr ? vertex->Y : 0;
}

// The floor at height at (x, y) and the ceiling the room's height above it,
// as the distances of the two planes.
void SetDestinations(DElevator &elevator, const FSector &sector, fixed_t x, fixed_t y, fixed_t floorHeight)
{
	// Both heights are taken at the one point, so the room keeps its height there even when the
	// planes slope. With the floor at 0, the ceiling at 128 and a target of 64, the ceiling goes
	// to 192.
	const int64_t gap = int64_t(sector.CeilingPlane.HeightAt(x, y)) - sector.FloorPlane.HeightAt(x, y);
	elevator.floorDest = sector.FloorPlane.DistanceFor(x, y, floorHeight);
	elevator.ceilingDest = sector.CeilingPlane.DistanceFor(x, y, Wrap(int64_t(floorHeight) + gap));
}

// Both planes moved by h at the sector's sound origin.
void SetShiftedDestinations(DElevator &elevator, const FSector &sector, int64_t h)
{
	const fixed_t x = sector.SoundOriginX, y = sector.SoundOriginY;
	elevator.floorDest = sector.FloorPlane.DistanceFor(x, y, Wrap(sector.FloorPlane.HeightAt(x, y) + h));
	elevator.ceilingDest = sector.CeilingPlane.DistanceFor(x, y, Wrap(sector.CeilingPlane.HeightAt(x, y) + h));
}

// The front sector of the line, or null for a line without one.
const FSector *FrontSectorOf(const FLine *line)
{
	return line != nullptr ? line->FrontSector : nullptr;
}

// Sets both destinations and the direction from the planes as they stand, so it has to run before
// the elevator's first tic. The height counts only for the two by-value types.
void PlaceElevator(DElevator &elevator, const FSector &sector, const FLine *line, const FSector *front,
	fixed_t height)
{
	FVertex *vertex = nullptr;
	fixed_t x = 0, y = 0;
	switch (elevator.type)
	{
	case ELEV_RaiseToNearest:
	{
		const fixed_t floor = sector.NearestFloorAbove(&vertex);
		PointOf(vertex, x, y);
		SetDestinations(elevator, sector, x, y, floor);
		elevator.direction = MOVE_Up;
		return;
	}
	case ELEV_LowerToNearest:
	{
		const fixed_t floor = sector.NearestFloorBelow(&vertex);
		PointOf(vertex, x, y);
		SetDestinations(elevator, sector, x, y, floor);
		elevator.direction = MOVE_Down;
		return;
	}
	case ELEV_MoveToFloor:
		// The line and its front sector are not null here, because EV_StartElevator refuses this
		// type without them.
		PointOf(line->StartVertex, x, y);
		SetDestinations(elevator, sector, x, y, front->FloorPlane.HeightAt(x, y));
		// A smaller floor distance is higher.
		elevator.direction = elevator.floorDest <= sector.FloorPlane.D ? MOVE_Up : MOVE_Down;
		return;
	case ELEV_RaiseByValue:
		SetShiftedDestinations(elevator, sector, height);
		elevator.direction = MOVE_Up;
		return;
	case ELEV_LowerByValue:
		// Widened before the sign is turned, as the lowest 32-bit value has no positive
		// counterpart in 32 bits.
		SetShiftedDestinations(elevator, sector, -int64_t(height));
		elevator.direction = MOVE_Down;
		return;
	case ELEV_TypeCount:
		return;
	}
}

void StartElevatorSound(FSector &sector)
{
	if (sector.SoundSequence >= 0)
	{
		SN_StartSectorSequence(&sector, sector.SoundSequence, SEQKIND_Platform, 0, false);
		return;
	}
	SN_StartSectorSequenceNamed(&sector, ElevatorSound, 0);
}

EInterpolationKind InterpolationOf(EMovePlane plane)
{
	return plane == MOVE_Floor ? INTERP_FloorHeight : INTERP_CeilingHeight;
}

// Returns the link itself and not a copy, so DoWaggle can clear it through the same function that
// EV_BeginWaggle tests it with.
DSectorEffect *&LinkOf(FSector &sector, EMovePlane plane)
{
	return plane == MOVE_Floor ? sector.FloorMover : sector.CeilingMover;
}

// The growth per tic of a waggle of the height: the full amplitude over
// 35 + height x 105 / 255 tics, a count of 0 taken as 1.
fixed_t WaggleGrowth(fixed_t fullAmplitude, int32_t height)
{
	// Height 255 gives 35 + 105 = 140 tics and height 0 gives 35.
	int64_t tics = 35 + int64_t(height) * 105 / 255;
	// A height of -85 gives 35 - 35 = 0, which would be a division by zero below.
	if (tics == 0)
		tics = 1;
	return Wrap(int64_t(fullAmplitude) / tics);
}

void StartWaggle(FSector &sector, int32_t height, int32_t speed, int32_t offset, int32_t timer, EMovePlane plane)
{
	DWaggleBase *waggle = plane == MOVE_Floor ? static_cast<DWaggleBase *>(new DFloorWaggle(&sector))
	                                          : static_cast<DWaggleBase *>(new DCeilingWaggle(&sector));
	// The swing is measured from this distance, and the plane is put back on it at the end.
	waggle->baseDist = (plane == MOVE_Floor ? sector.FloorPlane : sector.CeilingPlane).D;
	// The offset counts whole entries of the wave table. The shifts here are made on unsigned
	// values, so negative arguments keep their bit pattern.
	waggle->phase = Wrap(int64_t(uint64_t(uint32_t(offset)) << 16));
	// Speed counts in 64ths of a table entry per tic: 64 gives 65536, one entry each tic, and 32
	// one entry every two tics.
	waggle->phaseStep = Wrap(int64_t(uint64_t(uint32_t(speed)) << 10));
	// Height counts in 64ths of the table's own swing, so 32 gives 32768 and halves it.
	waggle->fullAmplitude = Wrap(int64_t(uint64_t(uint32_t(height)) << 10));
	waggle->amplitude = 0;
	waggle->amplitudeStep = WaggleGrowth(waggle->fullAmplitude, height);
	waggle->holdTics = timer == 0 ? WaggleHoldForever : Wrap(int64_t(timer) * TICRATE);
	waggle->stage = WGLSTATE_Expand;
}
}  // namespace

// Takes over both links without looking at them, so the caller must have found both null.
DElevator::DElevator(FSector *target) : DMover(target)
{
	sector->FloorMover = this;
	sector->CeilingMover = this;
	R_AddInterpolation(INTERP_FloorHeight, sector);
	R_AddInterpolation(INTERP_CeilingHeight, sector);
}

void DElevator::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	uint8_t typeByte = uint8_t(type);
	arc.SerializeByte(typeByte);
	arc.SerializeInt32(direction).SerializeInt32(floorDest).SerializeInt32(ceilingDest).SerializeInt32(speed);
	if (!arc.IsLoading())
		return;
	if (typeByte >= ELEV_TypeCount)
		I_RaiseError("Savegame: Elevator with type %u\n", unsigned(typeByte));
	// Tick treats whatever is not MOVE_Down as up, so another value would not show itself later.
	if (direction != MOVE_Up && direction != MOVE_Down)
		I_RaiseError("Savegame: Elevator with direction %d\n", int(direction));
	type = EElevatorType(typeByte);
}

// Going down, the ceiling steps first and the floor follows; going up, the floor steps first and
// the ceiling follows. Between the two steps the room is one step lower. If the first plane cannot
// move, the second stays where it is and the elevator tries again in the next tic.
void DElevator::Tick()
{
	const fixed_t oldFloor = sector->FloorPlane.D;
	const fixed_t oldCeiling = sector->CeilingPlane.D;
	EMoveResult result;
	if (direction == MOVE_Down)
	{
		result = MoveSectorPlane(speed, ceilingDest, NoCrush, MOVE_Ceiling, MOVE_Down);
		if (Moved(result))
		{
			result = MoveSectorPlane(speed, floorDest, NoCrush, MOVE_Floor, MOVE_Down);
			// The first plane has already moved, so it is sent back to its distance from the start
			// of the tic. Otherwise the room would lose height with each blocked try. The result
			// of this move is dropped, and the tic still counts as blocked.
			if (result == MoveCrushed)
				MoveSectorPlane(speed, oldCeiling, NoCrush, MOVE_Ceiling, MOVE_Up);
		}
	}
	else
	{
		result = MoveSectorPlane(speed, floorDest, NoCrush, MOVE_Floor, MOVE_Up);
		if (Moved(result))
		{
			result = MoveSectorPlane(speed, ceilingDest, NoCrush, MOVE_Ceiling, MOVE_Up);
			if (result == MoveCrushed)
				MoveSectorPlane(speed, oldFloor, NoCrush, MOVE_Floor, MOVE_Down);
		}
	}
	// After a full step this is the second plane's result, so the elevator ends on the arrival of
	// the plane that moves last. Finish destroys the object, so nothing may follow it.
	if (result == MoveArrived)
		Finish();
}

void DElevator::Finish()
{
	SN_StopSectorSequence(sector);
	// Both links go back together, as EV_StartElevator needs both to be null before it takes the
	// sector again.
	sector->FloorMover = nullptr;
	sector->CeilingMover = nullptr;
	R_RemoveInterpolation(INTERP_FloorHeight, sector);
	R_RemoveInterpolation(INTERP_CeilingHeight, sector);
	Destroy();
}

void DWaggleBase::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	// The stage is read into an integer and checked before it becomes an EWaggleStage, since
	// DoWaggle's switch has no case for other values.
	int32_t stageValue = stage;
	arc.SerializeInt32(baseDist).SerializeInt32(phase).SerializeInt32(phaseStep);
	arc.SerializeInt32(fullAmplitude).SerializeInt32(amplitude).SerializeInt32(amplitudeStep);
	arc.SerializeInt32(holdTics).SerializeInt32(stageValue);
	if (!arc.IsLoading())
		return;
	if (stageValue < WGLSTATE_Expand || stageValue > WGLSTATE_Reduce)
		I_RaiseError("Savegame: %s with stage %d\n", FetchClass()->TypeName.GetText(), int(stageValue));
	stage = EWaggleStage(stageValue);
	// A hold that has run out already ends at the next tic.
	if (holdTics != WaggleHoldForever && holdTics < 1)
		holdTics = 1;
}

// Each tic first settles the amplitude by stage, growing, holding or shrinking, and then places
// the plane from the wave table. Sound and collision results play no part, so a blocked thing does
// not stop the swing.
void DWaggleBase::DoWaggle(EMovePlane plane)
{
	const bool isCeiling = plane == MOVE_Ceiling;
	FSectorPlane &surface = isCeiling ? sector->CeilingPlane : sector->FloorPlane;
	fixed_t &texZ = isCeiling ? sector->CeilingTexZ : sector->FloorTexZ;
	const fixed_t last = surface.D;
	bool ending = false;
	switch (stage)
	{
	case WGLSTATE_Expand:
		// Tested before adding, so the amplitude lands exactly on its full value and does not step
		// past it.
		if (int64_t(amplitude) + amplitudeStep >= fullAmplitude)
		{
			amplitude = fullAmplitude;
			stage = WGLSTATE_Stable;
		}
		else
			amplitude += amplitudeStep;
		break;
	case WGLSTATE_Stable:
		if (holdTics == WaggleHoldForever)
			break;
		// The count and the test share a tic: a hold of 1 drops to 0 and switches to Reduce at
		// once, and the shrinking starts in the next tic.
		if (holdTics > 0)
			--holdTics;
		if (holdTics <= 0)
			stage = WGLSTATE_Reduce;
		break;
	case WGLSTATE_Reduce:
	{
		const int64_t next = int64_t(amplitude) - amplitudeStep;
		amplitude = Wrap(next);
		// Decided on the 64-bit value, before wrapping could change its sign.
		ending = next <= 0;
		break;
	}
	}
	if (ending)
		surface.D = baseDist;
	else
	{
		phase = Wrap(int64_t(phase) + phaseStep);
		// The whole part of the phase picks the entry. The mask wraps it round the table, negative
		// phases included, and works only while BobPhases is a power of two.
		const int64_t wave = BobWave[uint32_t(phase >> FRACBITS) & (BobPhases - 1)];
		const int64_t offset = (wave * amplitude) >> FRACBITS;
		// Starts from baseDist each time and not from the last position, so rounding does not add
		// up. C turns the vertical offset into a distance: with C at 1.0, a rise of 8 units lowers
		// D by 8 units.
		surface.D = Wrap(int64_t(baseDist) - ((offset * surface.C) >> FRACBITS));
	}
	// The difference in height, not in distance, is what the texture height and the things in the
	// sector have to follow.
	const fixed_t change = surface.HeightChange(last, surface.D);
	texZ = Wrap(int64_t(texZ) + change);
	P_ChangeSectorHeight(sector, WaggleCrush, change, isCeiling);
	if (!ending)
		return;
	LinkOf(*sector, plane) = nullptr;
	R_RemoveInterpolation(InterpolationOf(plane), sector);
	Destroy();
}

// Claims the floor alone; the ceiling stays free for another mover.
DFloorWaggle::DFloorWaggle(FSector *target) : DWaggleBase(target)
{
	sector->FloorMover = this;
	R_AddInterpolation(INTERP_FloorHeight, sector);
}

void DFloorWaggle::Tick()
{
	DoWaggle(MOVE_Floor);
}

DCeilingWaggle::DCeilingWaggle(FSector *target) : DWaggleBase(target)
{
	sector->CeilingMover = this;
	R_AddInterpolation(INTERP_CeilingHeight, sector);
}

void DCeilingWaggle::Tick()
{
	DoWaggle(MOVE_Ceiling);
}

bool EV_StartElevator(const FLine *line, EElevatorType type, fixed_t speed, fixed_t height, int32_t tag)
{
	// The type comes from the caller and is checked here, because PlaceElevator sets no direction
	// or destination for a value outside the list.
	if (type < 0 || type >= ELEV_TypeCount)
		return false;
	const FSector *front = nullptr;
	if (type == ELEV_MoveToFloor)
	{
		front = FrontSectorOf(line);
		if (front == nullptr)
			return false;
	}
	bool started = false;
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		FSector &sector = Level.Sectors[size_t(index)];
		// One busy plane is enough to pass the sector over, since the constructor would overwrite
		// that plane's link.
		if (sector.FloorMover != nullptr || sector.CeilingMover != nullptr)
			continue;
		DElevator *elevator = new DElevator(&sector);
		elevator->type = type;
		elevator->speed = speed;
		StartElevatorSound(sector);
		PlaceElevator(*elevator, sector, line, front, height);
		started = true;
	}
	return started;
}

// Returns true when at least one sector started. Sectors whose wanted plane is busy are left
// alone, whatever their other plane does.
bool EV_BeginWaggle(int32_t tag, int32_t height, int32_t speed, int32_t offset, int32_t timer, EMovePlane plane)
{
	bool started = false;
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		FSector &sector = Level.Sectors[size_t(index)];
		if (LinkOf(sector, plane) != nullptr)
			continue;
		StartWaggle(sector, height, speed, offset, timer, plane);
		started = true;
	}
	return started;
}

// Passes the arguments on raw, as StartWaggle does the scaling. A timer of 0 swings without end,
// and 10 holds the full swing for 10 x TICRATE tics.
int32_t LS_CeilingWaggle(FLine *, AActor *, bool, int32_t tag, int32_t height, int32_t speed, int32_t offset,
	int32_t timer)
{
	return EV_BeginWaggle(tag, height, speed, offset, timer, MOVE_Ceiling);
}

int32_t LS_FloorWaggle(FLine *, AActor *, bool, int32_t tag, int32_t height, int32_t speed, int32_t offset,
	int32_t timer)
{
	return EV_BeginWaggle(tag, height, speed, offset, timer, MOVE_Floor);
}

// The height of 0 is a filler, since the destination comes from the neighbouring floors.
int32_t LS_ElevatorRaiseToNearest(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t, int32_t,
	int32_t)
{
	return EV_StartElevator(line, ELEV_RaiseToNearest, SpecialSpeed(speed), 0, tag);
}

// The one special here that depends on its line: without a front sector it starts nothing and
// returns 0.
int32_t LS_ElevatorMoveToFloor(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t, int32_t,
	int32_t)
{
	return EV_StartElevator(line, ELEV_MoveToFloor, SpecialSpeed(speed), 0, tag);
}

int32_t LS_ElevatorLowerToNearest(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t, int32_t,
	int32_t)
{
	return EV_StartElevator(line, ELEV_LowerToNearest, SpecialSpeed(speed), 0, tag);
}
