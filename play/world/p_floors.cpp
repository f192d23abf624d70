// Floors. Destinations are plane distances fixed at the start, so a floor on
// a slope keeps its tilt; heights found by the queries are turned into
// distances at the vertex the query named. Height sums are made in 64 bits
// and wrapped, because a query may answer with the extreme 32-bit values.
#include "play/world/p_floors.h"

#include <iterator>

#include "core/farchive.h"
#include "core/m_error.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/p_ceilings.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_stairs.h"
#include "play/world/p_tagiterate.h"
#include "render/r_interpolate.h"
#include "sound/s_sndseq.h"

// Moves sector floors for line specials. EV_StartFloor and EV_StartDonut create a DFloor for each
// sector they set going, with destination, direction and speed settled before its first tic.
// DFloor::Tick then steps the plane until it arrives, applies any texture or special change, and
// gives the sector up. A non-null FloorMover in the sector marks its floor as busy: the starters
// skip such sectors, and Tick clears it on arrival. The LS_ functions at the end turn raw special
// arguments into calls of the EV_ functions.
DEFINE_OBJECT_CLASS(DFloor)

namespace
{
constexpr const char *FloorSound = "Floor";

// Going through unsigned types keeps the low 32 bits without a signed overflow: INT32_MAX + 1
// comes out as INT32_MIN.
fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(uint64_t(value)));
}

fixed_t DistanceAt(const FSector &sector, const FVertex *vertex, fixed_t height)
{
	// A query may name no vertex; the height is then taken at the map origin, and HeightWith falls
	// back the same way.
	const fixed_t x = vertex != nullptr ? vertex->X : 0;
	const fixed_t y = vertex != nullptr ? vertex->Y : 0;
	return sector.FloorPlane.DistanceFor(x, y, height);
}

// The floor h above (or below, for a negative h) its height at the origin.
fixed_t OriginDistance(const FSector &sector, int64_t h)
{
	const fixed_t height = Wrap(int64_t(sector.FloorPlane.HeightAt(0, 0)) + h);
	return sector.FloorPlane.DistanceFor(0, 0, height);
}

// The height the floor would have at the vertex with distance dist.
fixed_t HeightWith(const FSector &sector, fixed_t dist, const FVertex *vertex)
{
	// Works on a copy, so the sector's real plane stays where it is while a destination is tried
	// out.
	FSectorPlane plane = sector.FloorPlane;
	plane.D = dist;
	return vertex != nullptr ? plane.HeightAt(vertex->X, vertex->Y) : plane.HeightAt(0, 0);
}

// The negated distance as a height, when it has one in 32 bits.
bool HeightOfDistance(fixed_t dist, fixed_t &height)
{
	const int64_t value = -int64_t(dist);
	// Only INT32_MIN fails: its negation, 2147483648, is one more than a 32-bit value can hold.
	// The height is then left untouched.
	if (value > INT32_MAX)
		return false;
	height = fixed_t(value);
	return true;
}

bool ValidTexture(int32_t texture)
{
	return texture >= 0;
}

bool ValidDirection(int32_t direction)
{
	return direction >= MOVE_Down && direction <= MOVE_Up;
}

// The raise to the lowest neighbouring ceiling, gap below it, held below the
// own lowest ceiling point by the same gap.
fixed_t RaiseToCeilingDistance(const FSector &sector, fixed_t gap)
{
	// Worked on a level floor with gap 8: a lowest neighbour ceiling at 128 gives 120. An own
	// ceiling at 124 is not below that, so 120 stands. An own ceiling at 100 is, so the result
	// becomes 100 - 8 = 92.
	FVertex *v1 = nullptr;
	const fixed_t lowest = sector.LowestNeighbourCeiling(&v1);
	const fixed_t dest = DistanceAt(sector, v1, Wrap(int64_t(lowest) - gap));
	FVertex *v2 = nullptr;
	const fixed_t own = sector.CeilingLowPoint(&v2);
	// The two heights are compared at v2, the own ceiling's lowest vertex, because a sloped floor
	// has another height there than at v1.
	if (int64_t(own) >= int64_t(HeightWith(sector, dest, v2)))
		return dest;
	return DistanceAt(sector, v2, Wrap(int64_t(own) - gap));
}

// Destination and direction of a started type; destHeight is the height a
// query gave, which the lowering change looks for among the neighbours.
void PlaceFloor(DFloor &floor, FSector &sector, fixed_t height, int32_t crush, fixed_t &destHeight)
{
	FVertex *vertex = nullptr;
	// The query in the first argument runs before the body does, so vertex already names the point
	// that belongs to h. Calling this with a height from one query and a vertex left by another
	// would put a sloped floor at the wrong distance.
	auto at = [&](fixed_t h, int direction) {
		destHeight = h;
		floor.destDist = DistanceAt(sector, vertex, h);
		floor.direction = direction;
	};
	// Moves by an amount, measured at the origin, and leaves destHeight alone. A type whose end
	// change looks a neighbour up by destHeight must therefore go through at instead.
	auto origin = [&](int64_t h, int direction) {
		floor.destDist = OriginDistance(sector, h);
		floor.direction = direction;
	};
	switch (floor.type)
	{
	case FLOOR_LowerToLowest:
	case FLOOR_LowerAndChange: at(sector.FindLowestFloorPoint(&vertex), MOVE_Down); return;
	case FLOOR_LowerToNearest: at(sector.NearestFloorBelow(&vertex), MOVE_Down); return;
	case FLOOR_LowerToHighest:
	{
		const fixed_t highest = sector.HighestNeighbourFloor(&vertex);
		at(highest, MOVE_Down);
		// The adjustment is added only when the floor is not already level with the highest
		// neighbour; a floor that is there keeps its place whatever the adjustment says.
		if (floor.destDist != sector.FloorPlane.D)
			at(Wrap(int64_t(highest) + height), MOVE_Down);
		return;
	}
	// The speed passed in is replaced by the whole distance, so the first step covers the move.
	// The fall through then sets the destination as for a move by value; RaiseInstant works alike.
	case FLOOR_LowerInstant: floor.speed = height; [[fallthrough]];
	case FLOOR_LowerByValue: origin(-int64_t(height), MOVE_Down); return;
	case FLOOR_RaiseInstant: floor.speed = height; [[fallthrough]];
	case FLOOR_RaiseByValue:
	case FLOOR_RaiseAndChange: origin(height, MOVE_Up); return;
	case FLOOR_RaiseToHighest: at(sector.HighestNeighbourFloor(&vertex), MOVE_Up); return;
	case FLOOR_RaiseToNearest: at(sector.NearestFloorAbove(&vertex), MOVE_Up); return;
	case FLOOR_RaiseAndCrush:
		// The caller's crush is read in this case alone; the other types keep the -1 that StartOne
		// set before.
		floor.crush = crush;
		floor.destDist = RaiseToCeilingDistance(sector, FloorCrushGap);
		floor.direction = MOVE_Up;
		return;
	case FLOOR_MoveToValue:
		// Called for its vertex only; the height it returns is not used.
		sector.FloorHighPoint(&vertex);
		at(height, MOVE_Up);
		// A plane's distance falls as the floor rises, so a smaller destination means up. On a
		// level floor at 0, a height of 32 gives distance -32 and goes up, while a height of -16
		// gives 16 and goes down. An equal distance counts as up.
		floor.direction = floor.destDist <= sector.FloorPlane.D ? MOVE_Up : MOVE_Down;
		return;
	case FLOOR_RaiseToLowestCeiling:
		floor.destDist = RaiseToCeilingDistance(sector, 0);
		floor.direction = MOVE_Up;
		return;
	case FLOOR_RaiseByTexture: origin(sector.ShortestLowerTexture(), MOVE_Up); return;
	case FLOOR_RaiseToLowest: at(sector.FindLowestFloorPoint(&vertex), MOVE_Up); return;
	case FLOOR_RaiseToCeiling: at(sector.CeilingLowPoint(&vertex), MOVE_Up); return;
	case FLOOR_LowerToLowestCeiling: at(sector.LowestNeighbourCeiling(&vertex), MOVE_Down); return;
	case FLOOR_LowerByTexture: origin(-int64_t(sector.ShortestLowerTexture()), MOVE_Down); return;
	case FLOOR_LowerToCeiling: at(sector.CeilingLowPoint(&vertex), MOVE_Down); return;
	default: return;
	}
}

// A floor that arrives within its first step is not smoothed.
void DropSmoothingWhenImmediate(const DFloor &floor, FSector &sector)
{
	// 64 bits, since the difference of two 32-bit distances may not fit in 32.
	const int64_t d = sector.FloorPlane.D;
	const int64_t dest = floor.destDist;
	// Direction mostly follows from the type, not from a comparison, so a raise can have a
	// destination below the floor. That counts as immediate too, whatever the distance.
	const bool passed = floor.direction == MOVE_Up ? dest > d : dest < d;
	const int64_t remaining = d > dest ? d - dest : dest - d;
	if (passed || remaining <= int64_t(floor.speed))
		R_RemoveInterpolation(INTERP_FloorHeight, &sector);
}

uint16_t WithoutSecret(uint16_t special)
{
	return uint16_t(special & ~SECRET_MASK);
}

// The lowering change takes the texture and special of the neighbour whose
// floor is at the destination, or keeps the own ones.
void PrepareLowerAndChange(DFloor &floor, const FSector &sector, fixed_t destHeight)
{
	// Must run before the floor moves, while destHeight still holds what PlaceFloor's query found.
	// The values are only stored here; ApplyEndChange puts them on the sector at arrival.
	const FSector *model = sector.NeighbourFloorAt(destHeight);
	if (model == nullptr)
		model = &sector;
	floor.endTexture = int16_t(model->FloorTexture);
	floor.endSpecial = int16_t(WithoutSecret(model->Special));
}

// The raise by value with change takes the front sector's floor before it
// moves; the secret bit stays the sector's own.
void TakeFrontFloor(FSector &sector, const FLine *line)
{
	const uint16_t secret = uint16_t(sector.Special & SECRET_MASK);
	if (line == nullptr || line->FrontSector == nullptr)
	{
		// With no front sector to copy from, the special is still cleared down to its secret bits,
		// and the texture stays.
		sector.Special = secret;
		return;
	}
	const FSector &front = *line->FrontSector;
	sector.Special = uint16_t(secret | WithoutSecret(front.Special));
	if (sector.FloorTexture == front.FloorTexture)
		return;
	// The foot clip depends on the terrain, so it is worked out again only after the new texture
	// is in place.
	sector.FloorTexture = front.FloorTexture;
	sector.AdjustFloorClip();
}

bool ModelByCeiling(EFloorType type)
{
	// These types aim at a ceiling height, so the sector to copy from is the one whose ceiling,
	// not floor, lies at the destination.
	return type == FLOOR_RaiseToLowestCeiling || type == FLOOR_RaiseToCeiling ||
		type == FLOOR_LowerToLowestCeiling || type == FLOOR_LowerToCeiling;
}

const FSector *ChangeModel(const DFloor &floor, const FSector &sector, const FLine *line, int32_t change)
{
	// Without the numeric flag the model is the line's front sector, and null when there is no
	// line. SetFloorChange takes a null model as no change.
	if ((change & FLOORCHANGE_Numeric) == 0)
		return line != nullptr ? line->FrontSector : nullptr;
	fixed_t height = 0;
	if (!HeightOfDistance(floor.destDist, height))
		return nullptr;
	return ModelByCeiling(floor.type) ? sector.NeighbourCeilingAt(height) : sector.NeighbourFloorAt(height);
}

void StartOne(FSector &sector, EFloorType type, FLine *line, fixed_t speed, fixed_t height, int32_t crush,
	int32_t change)
{
	// Callers must have checked that FloorMover is null. The defaults below come before
	// PlaceFloor, which overrides speed and crush for some types.
	DFloor *floor = new DFloor(&sector);
	floor->resetTics = 0;
	floor->crush = -1;
	floor->speed = speed;
	floor->startDist = sector.FloorPlane.D;
	floor->type = type;
	fixed_t destHeight = 0;
	PlaceFloor(*floor, sector, height, crush, destHeight);
	if (type == FLOOR_LowerAndChange)
		PrepareLowerAndChange(*floor, sector, destHeight);
	else if (type == FLOOR_RaiseAndChange)
		TakeFrontFloor(sector, line);
	// Needs the final destination, direction and speed, so it cannot come before PlaceFloor.
	DropSmoothingWhenImmediate(*floor, sector);
	floor->StartSound();
	// Comes last because SetFloorChange overwrites the type, which PlaceFloor, the two change
	// types above and ChangeModel's choice between floor and ceiling all read.
	if ((change & FLOORCHANGE_KindMask) != 0)
		floor->SetFloorChange(ChangeModel(*floor, sector, line, change), change);
}

bool StartableType(EFloorType type)
{
	// Values past FLOOR_LastStartType and the unused one have no placement here; letting them in
	// would start a floor with no destination set.
	return type >= 0 && type <= FLOOR_LastStartType && type != FLOOR_Unused;
}

template <typename Action>
void ForEachSectorOfTag(int32_t tag, Action action)
{
	// The search starts from -1 and ends at the first negative index. The next sector is looked up
	// only after the action has run on the current one.
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
		action(Level.Sectors[size_t(index)]);
}

// The sector index behind a stair link, or -1 when it names no sector.
int32_t StairLink(int32_t index)
{
	// Links may hold any number, so they are checked here before they index Level.Sectors.
	return index >= 0 && index < Level.Sectors.Size() ? index : -1;
}

// Follows a stair link from start to the end of the chain; true when a
// sector on the way (start excluded) still has a step to run. end is the
// last sector reached. The walk ends after as many steps as there are
// sectors, which a chain that loops back on itself needs.
bool WalkStairChain(int32_t start, bool forwards, int32_t &end)
{
	end = start;
	const int32_t limit = Level.Sectors.Size();
	for (int32_t step = 0; step < limit; ++step)
	{
		const FSector &current = Level.Sectors[size_t(end)];
		const int32_t next = StairLink(forwards ? current.NextStairSector : current.PrevStairSector);
		if (next < 0)
			return false;
		end = next;
		if (Level.Sectors[size_t(next)].StairLock == StairLockMoving)
			return true;
	}
	return false;
}

// The ring around a donut's pillar: the other side of its first line.
FSector *DonutRing(FSector &pillar)
{
	// Null when the pillar has no lines, its first line is one-sided, both sides are the pillar
	// itself, or the ring's floor is already moving.
	if (pillar.LineCount == 0)
		return nullptr;
	const FLine *line = pillar.Lines[0];
	if (line->BackSector == nullptr)
		return nullptr;
	FSector *ring = line->FrontSector == &pillar ? line->BackSector : line->FrontSector;
	if (ring == nullptr || ring == &pillar || ring->FloorMover != nullptr)
		return nullptr;
	return ring;
}

FSector *DonutOuter(const FSector &ring, const FSector &pillar)
{
	for (uint16_t i = 0; i < ring.LineCount; ++i)
	{
		// The first line in stored order whose back sector is not the pillar decides; front
		// sectors are not looked at.
		FSector *back = ring.Lines[i]->BackSector;
		if (back != nullptr && back != &pillar)
			return back;
	}
	return nullptr;
}

void StartDonutFloor(FSector &sector, EFloorType type, int direction, fixed_t speed, const FSector &outer)
{
	DFloor *floor = new DFloor(&sector);
	floor->type = type;
	floor->direction = direction;
	floor->crush = -1;
	floor->speed = speed;
	floor->startDist = sector.FloorPlane.D;
	FVertex *vertex = nullptr;
	// Ring and pillar both head for the highest point of the outer floor, so they end level with
	// each other there.
	const fixed_t height = outer.FloorHighPoint(&vertex);
	floor->destDist = DistanceAt(sector, vertex, height);
	if (type == FLOOR_DonutRaise)
	{
		// Kept until the ring arrives, when ApplyEndChange puts on the outer texture and clears
		// the special except for its secret bits. The pillar gets no end change.
		floor->endTexture = int16_t(outer.FloorTexture);
		floor->endSpecial = 0;
	}
	floor->StartSound();
}
}  // namespace

DFloor::DFloor(FSector *target) : DMovingFloor(target)
{
}

void DFloor::Serialize(FArchive &arc)
{
	// The order and widths of these calls are the savegame layout; saving and loading share them,
	// so moving or resizing one makes older saves unreadable.
	Super::Serialize(arc);
	// The type travels as one byte and is turned back into the enum only after the range check
	// below.
	uint8_t typeByte = uint8_t(type);
	arc.SerializeByte(typeByte);
	arc.SerializeInt32(crush).SerializeInt32(direction);
	arc.SerializeInt16(endSpecial).SerializeInt16(endTexture);
	arc.SerializeInt32(destDist).SerializeInt32(speed).SerializeInt32(resetTics).SerializeInt32(startDist);
	arc.SerializeInt32(stepDelay).SerializeInt32(pauseLeft).SerializeInt32(stepLeft).SerializeInt32(ticsPerStep);
	if (!arc.IsLoading())
		return;
	if (typeByte >= FLOOR_TypeCount)
		I_RaiseError("Savegame: DFloor with type %u\n", unsigned(typeByte));
	if (!ValidDirection(direction))
		I_RaiseError("Savegame: DFloor with direction %d\n", int(direction));
	// Runs for every loaded floor, even one with no end change, so endTexture must not be left
	// negative on a floor that may be saved.
	if (!ValidTexture(endTexture))
		I_RaiseError("Savegame: DFloor with end texture %d\n", int(endTexture));
	type = EFloorType(typeByte);
}

void DFloor::StartSound()
{
	// A sequence number set on the sector wins over the default floor sound.
	if (sector->SoundSequence >= 0)
	{
		SN_StartSectorSequence(sector, sector->SoundSequence, SEQKIND_Platform, 0, false);
		return;
	}
	SN_StartSectorSequenceNamed(sector, FloorSound, 0);
}

void DFloor::SetFloorChange(const FSector *model, int32_t change)
{
	// Without a model the type stays as it was, and the floor arrives without this change.
	if (model == nullptr)
		return;
	endTexture = int16_t(model->FloorTexture);
	// The new type tells ApplyEndChange what to do at arrival. Replacing it does not disturb the
	// move, since Tick steers by destDist, direction and speed. The texture kind leaves endSpecial
	// alone, as it is not read for that type.
	switch (change & FLOORCHANGE_KindMask)
	{
	case FLOORCHANGE_ClearSpecial:
		endSpecial = 0;
		type = FLOOR_GenericChange;
		return;
	case FLOORCHANGE_Texture: type = FLOOR_GenericChangeTexture; return;
	case FLOORCHANGE_CopySpecial:
		endSpecial = int16_t(WithoutSecret(model->Special));
		type = FLOOR_GenericChangeSpecial;
		return;
	default: return;
	}
}

// Returns true when the floor must rest this tic. With ticsPerStep 4, stepLeft 4 and stepDelay 2,
// the floor moves for four tics, rests for two and begins again. A stepLeft of 0 means no rests.
bool DFloor::TickStairTiming()
{
	// Counts down through rests and waiting too; 0 means the stair never resets. At the end the
	// floor turns round and heads for where it started, and with its new type it no longer comes
	// through here on later tics.
	if (resetTics != 0 && --resetTics == 0)
	{
		type = FLOOR_ResetStair;
		direction = direction <= 0 ? MOVE_Up : MOVE_Down;
		destDist = startDist;
	}
	if (pauseLeft != 0)
	{
		--pauseLeft;
		return true;
	}
	if (stepLeft != 0 && --stepLeft == 0)
	{
		// The rest begins on the next tic; this one still moves, which makes the step its full
		// length.
		pauseLeft = stepDelay;
		stepLeft = ticsPerStep;
	}
	return false;
}

void DFloor::ApplyEndChange()
{
	const bool up = direction == MOVE_Up;
	// The generic changes apply in either direction, the donut's only going up and the lowering
	// change only going down.
	const bool withSpecial = type == FLOOR_GenericChange || type == FLOOR_GenericChangeSpecial ||
		(up ? type == FLOOR_DonutRaise : type == FLOOR_LowerAndChange);
	const bool textureOnly = type == FLOOR_GenericChangeTexture;
	if (!withSpecial && !textureOnly)
		return;
	// The secret bits are read from the sector now, not from the start of the move, so a secret
	// found meanwhile is not brought back.
	if (withSpecial)
		sector->Special = uint16_t((sector->Special & SECRET_MASK) | uint16_t(endSpecial));
	// A texture id that cannot be one is never put on the floor.
	if (!ValidTexture(endTexture))
		return;
	sector->FloorTexture = endTexture;
	sector->AdjustFloorClip();
}

void DFloor::ReleaseStairLocks()
{
	// The own sector is marked first because the walks below leave their start out.
	if (sector->StairLock == StairLockMoving)
		sector->StairLock = StairLockStopped;
	const int32_t self = int32_t(sector - &Level.Sectors[0]);
	int32_t end = self;
	// The order matters: the forward walk runs only if the backward one met no moving step, and it
	// leaves end at the last sector, where the release begins. In a chain A, B, C with B the last
	// to stop, the walks reach A and then C, and C, B and A are freed. While any step still moves,
	// all locks stay.
	if (WalkStairChain(self, false, end) || WalkStairChain(self, true, end))
		return;
	// From the far end of the chain back to its first sector.
	int32_t index = end;
	Level.Sectors[size_t(index)].StairLock = StairLockFree;
	// Bounded by the number of sectors, so a chain that loops cannot hang the game.
	for (int32_t step = 0; step < Level.Sectors.Size(); ++step)
	{
		index = StairLink(Level.Sectors[size_t(index)].PrevStairSector);
		if (index < 0)
			return;
		Level.Sectors[size_t(index)].StairLock = StairLockFree;
	}
}

void DFloor::Tick()
{
	if ((type == FLOOR_BuildStair || type == FLOOR_WaitStair) && TickStairTiming())
		return;
	// A finished step waiting for its reset holds still. When the countdown has just run out, the
	// type is already FLOOR_ResetStair and the floor starts back in this same tic.
	if (type == FLOOR_WaitStair)
		return;
	if (MoveSectorPlane(speed, destDist, crush, MOVE_Floor, direction) != MoveArrived)
		return;
	SN_StopSectorSequence(sector);
	if (type == FLOOR_BuildStair)
		type = FLOOR_WaitStair;
	// FloorMover stays set during the wait, so no other floor can start here before the stair
	// resets. Without a reset time the step finishes like any other floor.
	if (type == FLOOR_WaitStair && resetTics != 0)
		return;
	ApplyEndChange();
	// Free at once, so a floor started later in this tic finds it free.
	sector->FloorMover = nullptr;
	R_RemoveInterpolation(INTERP_FloorHeight, sector);
	// Still needs sector, so it comes before Destroy.
	ReleaseStairLocks();
	Destroy();
}

bool EV_StartFloor(EFloorType type, FLine *line, int32_t tag, fixed_t speed, fixed_t height, int32_t crush,
	int32_t change)
{
	if (!StartableType(type))
		return false;
	if (tag == 0)
	{
		// With tag 0 the line works on the sector behind it, and fails if there is none or its
		// floor is busy.
		if (line == nullptr || line->BackSector == nullptr || line->BackSector->FloorMover != nullptr)
			return false;
		StartOne(*line->BackSector, type, line, speed, height, crush, change);
		return true;
	}
	bool result = false;
	ForEachSectorOfTag(tag, [&](FSector &sector) {
		// A busy sector is passed over without stopping the others; one start is enough for true.
		if (sector.FloorMover != nullptr)
			return;
		StartOne(sector, type, line, speed, height, crush, change);
		result = true;
	});
	return result;
}

bool EV_StartDonut(int32_t tag, fixed_t pillarSpeed, fixed_t slimeSpeed)
{
	bool result = false;
	ForEachSectorOfTag(tag, [&](FSector &pillar) {
		if (pillar.FloorMover != nullptr)
			return;
		// Set before the ring is looked for, so true means that a tagged sector had a free floor,
		// not that a donut began.
		result = true;
		FSector *ring = DonutRing(pillar);
		if (ring == nullptr)
			return;
		const FSector *outer = DonutOuter(*ring, pillar);
		if (outer == nullptr)
			return;
		StartDonutFloor(*ring, FLOOR_DonutRaise, MOVE_Up, slimeSpeed, *outer);
		StartDonutFloor(pillar, FLOOR_LowerToNearest, MOVE_Down, pillarSpeed, *outer);
	});
	return result;
}

bool EV_StopFloorCrusher(int32_t tag)
{
	ForEachSectorOfTag(tag, [](FSector &sector) {
		DSectorEffect *mover = sector.FloorMover;
		// Other movers, such as an elevator, can hold this link as well, so the class is checked
		// before the cast.
		if (mover == nullptr || !mover->GetClass()->IsDescendantOf(&DFloor::StaticClass))
			return;
		if (static_cast<DFloor *>(mover)->type != FLOOR_RaiseAndCrush)
			return;
		// The floor stays at the height it had reached. The link is cleared so that a new floor
		// can start on the sector.
		SN_StopSectorSequence(&sector);
		mover->Destroy();
		sector.FloorMover = nullptr;
	});
	return true;
}

bool EV_TransferFloorTexture(FLine *line, EFloorTransfer how, int32_t tag)
{
	bool result = false;
	ForEachSectorOfTag(tag, [&](FSector &sector) {
		// True as soon as the tag names a sector, even if nothing on it changes.
		result = true;
		const int old = sector.FloorTexture;
		if (how == FLOORTRANSFER_Trigger && line != nullptr && line->FrontSector != nullptr)
		{
			const FSector &front = *line->FrontSector;
			sector.FloorTexture = front.FloorTexture;
			sector.Special = uint16_t((sector.Special & SECRET_MASK) | WithoutSecret(front.Special));
		}
		else if (how == FLOORTRANSFER_Numeric)
		{
			// The neighbours are compared with the floor's height at the sector's sound origin,
			// which gives a sloped floor one definite height.
			const fixed_t height = sector.FloorPlane.HeightAt(sector.SoundOriginX, sector.SoundOriginY);
			if (const FSector *model = sector.NeighbourFloorAt(height); model != nullptr)
			{
				// Unlike the trigger transfer above, this takes the neighbour's whole special,
				// secret bits included.
				sector.Special = model->Special;
				sector.FloorTexture = model->FloorTexture;
			}
		}
		if (sector.FloorTexture != old)
			sector.AdjustFloorClip();
	});
	return result;
}

namespace
{
// generic_floor's flag for up, its crush flag and the crush it gives.
constexpr int32_t GenericFloorUp = 0x8;
constexpr int32_t GenericFloorCrushes = 0x10;
constexpr int32_t GenericFloorCrush = 20;
constexpr int32_t GenericFloorChangeMask = 7;
// floor_lowertohighest's adjustment argument is offset by this, so that 128
// lands on the highest neighbour's floor exactly.
constexpr int32_t LowerToHighestNoAdjust = 128;

int32_t Floor(EFloorType type, FLine *line, int32_t tag, fixed_t speed, fixed_t height, int32_t crush = -1,
	int32_t change = 0)
{
	return EV_StartFloor(type, line, tag, speed, height, crush, change) ? 1 : 0;
}

// generic_floor's targets, each as (up, down).
struct FGenericFloorTarget
{
	EFloorType Up, Down;
};

// Indexed directly by generic_floor's arg3, so the order of the rows is part of the special's
// meaning.
constexpr FGenericFloorTarget GenericFloorTargets[] = {
	{FLOOR_RaiseByValue, FLOOR_LowerByValue},                  // 0 and any unknown: by value
	{FLOOR_RaiseToHighest, FLOOR_LowerToHighest},              // 1
	{FLOOR_RaiseToLowest, FLOOR_LowerToLowest},                // 2
	{FLOOR_RaiseToNearest, FLOOR_LowerToNearest},              // 3
	{FLOOR_RaiseToLowestCeiling, FLOOR_LowerToLowestCeiling},  // 4
	{FLOOR_RaiseToCeiling, FLOOR_LowerToCeiling},              // 5
	{FLOOR_RaiseByTexture, FLOOR_LowerByTexture},              // 6
};
}  // namespace

QUORL_TAGGED_LINE_SPECIAL(LS_FloorLowerByValue)
{
	(void)arg3, (void)arg4;
	return Floor(FLOOR_LowerByValue, line, tag, SpecialSpeed(arg1), SpecialHeight(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorLowerToLowest)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Floor(FLOOR_LowerToLowest, line, tag, SpecialSpeed(arg1), 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorLowerToNearest)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Floor(FLOOR_LowerToNearest, line, tag, SpecialSpeed(arg1), 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseByValue)
{
	(void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseByValue, line, tag, SpecialSpeed(arg1), SpecialHeight(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseToHighest)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseToHighest, line, tag, SpecialSpeed(arg1), 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseToNearest)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseToNearest, line, tag, SpecialSpeed(arg1), 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseAndCrush)
{
	(void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseAndCrush, line, tag, SpecialSpeed(arg1), 0, arg2);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseByValueTimes8)
{
	(void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseByValue, line, tag, SpecialSpeed(arg1), SpecialHeight8(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorLowerByValueTimes8)
{
	(void)arg3, (void)arg4;
	return Floor(FLOOR_LowerByValue, line, tag, SpecialSpeed(arg1), SpecialHeight8(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorMoveToValue)
{
	(void)arg4;
	return Floor(FLOOR_MoveToValue, line, tag, SpecialSpeed(arg1),
		SpecialSignedHeight(SpecialHeight(arg2), arg3));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorCrushStop)
{
	(void)line, (void)arg1, (void)arg2, (void)arg3, (void)arg4;
	return EV_StopFloorCrusher(tag) ? 1 : 0;
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorLowerInstant)
{
	(void)arg1, (void)arg3, (void)arg4;
	// The speed of 0 is a placeholder: PlaceFloor sets it to the height for the instant types.
	return Floor(FLOOR_LowerInstant, line, tag, 0, SpecialHeight8(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseInstant)
{
	(void)arg1, (void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseInstant, line, tag, 0, SpecialHeight8(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorMoveToValueTimes8)
{
	(void)arg4;
	return Floor(FLOOR_MoveToValue, line, tag, SpecialSpeed(arg1),
		SpecialSignedHeight(SpecialHeight8(arg2), arg3));
}
QUORL_TAGGED_LINE_SPECIAL(LS_GenericFloor)
{
	// Values outside 1 to 6 use row 0, so arg3 of 9 or -1 moves by value. In arg4, 13 is 8 + 4 +
	// 1: the 8 picks the Up column and the low three bits pass 5 on as the change.
	const bool known = arg3 >= 1 && arg3 < int32_t(std::size(GenericFloorTargets));
	const FGenericFloorTarget &target = GenericFloorTargets[known ? size_t(arg3) : 0];
	const EFloorType type = (arg4 & GenericFloorUp) != 0 ? target.Up : target.Down;
	const int32_t crush = (arg4 & GenericFloorCrushes) != 0 ? GenericFloorCrush : -1;
	return Floor(type, line, tag, SpecialSpeed(arg1), SpecialHeight(arg2), crush, arg4 & GenericFloorChangeMask);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorTransferTrigger)
{
	(void)arg1, (void)arg2, (void)arg3, (void)arg4;
	return EV_TransferFloorTexture(line, FLOORTRANSFER_Trigger, tag) ? 1 : 0;
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorTransferNumeric)
{
	(void)arg1, (void)arg2, (void)arg3, (void)arg4;
	return EV_TransferFloorTexture(line, FLOORTRANSFER_Numeric, tag) ? 1 : 0;
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseToLowestCeiling)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseToLowestCeiling, line, tag, SpecialSpeed(arg1), 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseByValueTxTy)
{
	(void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseAndChange, line, tag, SpecialSpeed(arg1), SpecialHeight(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorRaiseByTexture)
{
	(void)arg2, (void)arg3, (void)arg4;
	return Floor(FLOOR_RaiseByTexture, line, tag, SpecialSpeed(arg1), 0);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorLowerToLowestTxTy)
{
	(void)arg3, (void)arg4;
	return Floor(FLOOR_LowerAndChange, line, tag, SpecialSpeed(arg1), SpecialHeight(arg2));
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorLowerToHighest)
{
	(void)arg3, (void)arg4;
	// At 128 the two heights cancel and the adjustment is 0; smaller and larger arguments fall on
	// either side of the neighbour's floor.
	const fixed_t adjust = Wrap(int64_t(SpecialHeight(arg2)) - SpecialHeight(LowerToHighestNoAdjust));
	return Floor(FLOOR_LowerToHighest, line, tag, SpecialSpeed(arg1), adjust);
}
QUORL_TAGGED_LINE_SPECIAL(LS_FloorDonut)
{
	(void)line, (void)arg3, (void)arg4;
	return EV_StartDonut(tag, SpecialSpeed(arg1), SpecialSpeed(arg2)) ? 1 : 0;
}
// Each plane starts on its own, the ceiling first; either start counts.
QUORL_TAGGED_LINE_SPECIAL(LS_FloorAndCeilingLowerRaise)
{
	(void)arg3, (void)arg4;
	// The ceiling's speed is arg2 and the floor's arg1. Each result is stored first, because
	// joining the two calls with || would skip the floor whenever the ceiling started.
	const bool ceiling = EV_StartCeiling(CEIL_RaiseToHighest, line, tag, SpecialSpeed(arg2), 0, 0, 0,
		CEILSOUND_Normal, 0);
	const bool floor = EV_StartFloor(FLOOR_LowerToLowest, line, tag, SpecialSpeed(arg1), 0, -1, 0);
	return ceiling || floor ? 1 : 0;
}

