// Platforms. The ends are plane distances fixed when the platform starts, so
// a lift on a sloped floor keeps its tilt. The toggle moves with speed 0:
// its one step lands on the far end at once, which is the point of it.
#include "play/world/p_plats.h"

#include "core/farchive.h"
#include "core/m_error.h"
#include "core/m_random.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/world/p_tagiterate.h"
#include "render/r_interpolate.h"
#include "sound/s_sndseq.h"

DEFINE_OBJECT_CLASS(DPlat)

namespace
{
FRandomStream DoPlatRandom("DoPlat");

constexpr const char *PlatformSound = "Platform";
constexpr const char *FloorSound = "Floor";
constexpr const char *SilenceSound = "Silence";

// Every thinker list, for the tag walks of stopping and restarting.
constexpr int AllTickingStats = 128;

// What each type does at the ends of its moves.
struct FPlatTypeInfo
{
	const char *Sound;  // when the sector has no sequence of its own
	bool EndsAtTop;
	bool EndsAtBottom;
};

constexpr FPlatTypeInfo PlatTypes[PLAT_TypeCount] = {
	{PlatformSound, false, false},  // perpetual
	{PlatformSound, true, false},   // down, wait, up, stay
	{FloorSound, true, false},      // the same with the floor sound
	{PlatformSound, false, true},   // up, wait, down, stay
	{PlatformSound, false, true},   // up to the nearest floor, wait, down
	{FloorSound, true, false},      // down by a value
	{FloorSound, false, true},      // up by a value
	{FloorSound, true, false},      // up by a value and stay
	{FloorSound, true, false},      // up to the nearest floor and change
	{SilenceSound, false, false},   // toggle
	{PlatformSound, true, false},   // down to the nearest floor
	{PlatformSound, true, false},   // down to the lowest ceiling
};

// The plane distance of the floor at height, at the vertex the query named.
fixed_t FloorDistanceAt(const FSector &sector, const FVertex *vertex, fixed_t height)
{
	const fixed_t x = vertex != nullptr ? vertex->X : 0;
	const fixed_t y = vertex != nullptr ? vertex->Y : 0;
	return sector.FloorPlane.DistanceFor(x, y, height);
}

// A low end above the current floor (a smaller distance) is the floor.
fixed_t ClampLow(const FSector &sector, fixed_t dist)
{
	return dist < sector.FloorPlane.D ? sector.FloorPlane.D : dist;
}

// A high end below the current floor (a larger distance) is the floor.
fixed_t ClampHigh(const FSector &sector, fixed_t dist)
{
	return dist > sector.FloorPlane.D ? sector.FloorPlane.D : dist;
}

// The floor h units above or below its height at the map origin.
fixed_t OriginDistance(const FSector &sector, int64_t h)
{
	const fixed_t height = fixed_t(uint32_t(int64_t(sector.FloorPlane.HeightAt(0, 0)) + h));
	return sector.FloorPlane.DistanceFor(0, 0, height);
}

// A height lip whole units above height, wrapped to 32 bits.
fixed_t AddLip(fixed_t height, int32_t lip)
{
	return fixed_t(uint32_t(int64_t(height) + int64_t(lip) * FRACUNIT));
}

// The ends and the first move of a new platform of its type.
void PlacePlat(DPlat &plat, FSector &sector, fixed_t height, int32_t lip)
{
	FVertex *vertex = nullptr;
	switch (plat.type)
	{
	case PLAT_PerpetualRaise:
	{
		const fixed_t low = sector.FindLowestFloorPoint(&vertex);
		plat.lowDist = ClampLow(sector, FloorDistanceAt(sector, vertex, AddLip(low, lip)));
		const fixed_t high = sector.HighestNeighbourFloor(&vertex);
		plat.highDist = ClampHigh(sector, FloorDistanceAt(sector, vertex, high));
		plat.state = (DoPlatRandom.NextByte() & 1) != 0 ? PLAT_Up : PLAT_Down;
		return;
	}
	case PLAT_DownWaitUpStay:
	case PLAT_DownWaitUpStayStone:
	{
		const fixed_t low = sector.FindLowestFloorPoint(&vertex);
		plat.lowDist = ClampLow(sector, FloorDistanceAt(sector, vertex, AddLip(low, lip)));
		plat.state = PLAT_Down;
		return;
	}
	case PLAT_UpWaitDownStay:
	{
		const fixed_t high = sector.HighestNeighbourFloor(&vertex);
		plat.highDist = ClampHigh(sector, FloorDistanceAt(sector, vertex, high));
		plat.state = PLAT_Up;
		return;
	}
	case PLAT_UpNearestWaitDownStay:
	{
		const fixed_t high = sector.NearestFloorAbove(&vertex);
		plat.highDist = ClampHigh(sector, FloorDistanceAt(sector, vertex, high));
		plat.state = PLAT_Up;
		return;
	}
	case PLAT_DownByValue:
		plat.lowDist = OriginDistance(sector, -int64_t(height));
		plat.state = PLAT_Down;
		return;
	case PLAT_UpByValue:
	case PLAT_UpByValueStay:
		plat.highDist = OriginDistance(sector, height);
		plat.state = PLAT_Up;
		return;
	case PLAT_RaiseToNearestAndChange:
	{
		const fixed_t high = sector.NearestFloorAbove(&vertex);
		plat.highDist = FloorDistanceAt(sector, vertex, high);
		sector.Special &= SECRET_MASK;
		plat.state = PLAT_Up;
		return;
	}
	case PLAT_Toggle:
	{
		const fixed_t low = sector.CeilingLowPoint(&vertex);
		plat.lowDist = FloorDistanceAt(sector, vertex, low);
		plat.crush = PlatToggleCrush;
		plat.state = PLAT_Down;
		return;
	}
	case PLAT_DownToNearestFloor:
	{
		const fixed_t low = sector.NearestFloorBelow(&vertex);
		plat.lowDist = FloorDistanceAt(sector, vertex, AddLip(low, lip));
		plat.state = PLAT_Down;
		return;
	}
	case PLAT_DownToLowestCeiling:
	{
		const fixed_t low = sector.LowestNeighbourCeiling(&vertex);
		plat.lowDist = ClampLow(sector, FloorDistanceAt(sector, vertex, low));
		plat.state = PLAT_Down;
		return;
	}
	case PLAT_TypeCount:
		return;
	}
}

FSector *SectorBehind(const FLine *line)
{
	if (line == nullptr || line->BackSector == nullptr)
		return nullptr;
	return line->BackSector;
}

const FSector *FrontSector(const FLine *line)
{
	if (line == nullptr || line->SideFront < 0 || line->SideFront >= Level.Sides.Size())
		return nullptr;
	return Level.Sides[size_t(line->SideFront)].Sector;
}

void ApplyChange(FSector &sector, const FLine *line, EPlatChange change)
{
	if (change == PLATCHANGE_None)
		return;
	if (const FSector *front = FrontSector(line); front != nullptr)
		sector.FloorTexture = front->FloorTexture;
	if (change == PLATCHANGE_TextureAndSpecial)
		sector.Special &= SECRET_MASK;
}

void StartOne(FSector &sector, int32_t tag, const FLine *line, EPlatType type, fixed_t height, fixed_t speed,
	int32_t delay, int32_t lip, EPlatChange change)
{
	DPlat *plat = new DPlat(&sector);
	plat->tag = tag;
	plat->speed = speed;
	plat->waitTics = delay;
	plat->lowDist = plat->highDist = sector.FloorPlane.D;
	plat->type = type;
	ApplyChange(sector, line, change);
	PlacePlat(*plat, sector, height, lip);
	if (type == PLAT_Toggle)
		SN_StartSectorSequenceNamed(&sector, SilenceSound, 0);
	else
		plat->StartSound(PlatTypes[type].Sound);
}

template <typename Action>
void ForEachPlatOfTag(int32_t tag, Action action)
{
	FThinkerWalker walker(&DPlat::StaticClass, AllTickingStats);
	while (DThinker *thinker = walker.Next())
	{
		DPlat *plat = static_cast<DPlat *>(thinker);
		if (plat->tag == tag)
			action(*plat);
	}
}

bool ValidState(int32_t value)
{
	return value >= PLAT_Up && value <= PLAT_Stopped;
}

EPlatState SerializeState(FArchive &arc, EPlatState value, const char *what)
{
	uint8_t byte = uint8_t(value);
	arc.SerializeByte(byte);
	if (arc.IsLoading() && !ValidState(byte))
		I_RaiseError("Savegame: Plat with %s %u\n", what, unsigned(byte));
	return EPlatState(byte);
}
}  // namespace

DPlat::DPlat(FSector *target) : DMovingFloor(target)
{
}

void DPlat::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(speed).SerializeInt32(lowDist).SerializeInt32(highDist);
	arc.SerializeInt32(waitTics).SerializeInt32(waitLeft);
	state = SerializeState(arc, state, "state");
	savedState = SerializeState(arc, savedState, "saved state");
	arc.SerializeInt32(crush).SerializeInt32(tag);
	uint8_t typeByte = uint8_t(type);
	arc.SerializeByte(typeByte);
	if (arc.IsLoading() && typeByte >= PLAT_TypeCount)
		I_RaiseError("Savegame: Plat with type %u\n", unsigned(typeByte));
	type = EPlatType(typeByte);
}

void DPlat::StartSound(const char *name)
{
	if (sector->SoundSequence >= 0)
	{
		SN_StartSectorSequence(sector, sector->SoundSequence, SEQKIND_Platform, 0, false);
		return;
	}
	SN_StartSectorSequenceNamed(sector, name, 0);
}

void DPlat::Stop()
{
	savedState = state;
	state = PLAT_Stopped;
}

void DPlat::Restart()
{
	if (type != PLAT_Toggle)
	{
		state = savedState;
		return;
	}
	// A stopped toggle goes the other way from where it last arrived.
	state = savedState == PLAT_Up || savedState == PLAT_Down ? EPlatState(1 - savedState) : PLAT_Up;
}

void DPlat::Tick()
{
	switch (state)
	{
	case PLAT_Up: TickUp(); return;
	case PLAT_Down: TickDown(); return;
	case PLAT_Waiting: TickWaiting(); return;
	case PLAT_Stopped: return;
	}
}

void DPlat::WaitAtEnd(bool endsHere)
{
	waitLeft = waitTics;
	state = PLAT_Waiting;
	if (endsHere)
		Finish();
}

void DPlat::Finish()
{
	// The floor is free at once, not only when the clean-up deletes the
	// platform at the end of the tic, so a start later in the same tic
	// finds it free.
	sector->FloorMover = nullptr;
	R_RemoveInterpolation(INTERP_FloorHeight, sector);
	Destroy();
}

void DPlat::TickUp()
{
	const EMoveResult result = MoveSectorPlane(speed, highDist, crush, MOVE_Floor, MOVE_Up);
	if (result == MoveCrushed && crush < 0)
	{
		waitLeft = waitTics;
		state = PLAT_Down;
		StartSound(PlatformSound);
		return;
	}
	if (result != MoveArrived)
		return;
	SN_StopSectorSequence(sector);
	if (type == PLAT_Toggle)
	{
		savedState = PLAT_Up;
		state = PLAT_Stopped;
		return;
	}
	// In the second game the raise-and-change lift never ends, so the floor
	// stays claimed: its maps count on that.
	bool ends = PlatTypes[type].EndsAtTop;
	if (type == PLAT_RaiseToNearestAndChange && GameProfile.GameType == GAME_Morvane)
		ends = false;
	WaitAtEnd(ends);
}

void DPlat::TickDown()
{
	const EMoveResult result = MoveSectorPlane(speed, lowDist, -1, MOVE_Floor, MOVE_Down);
	bool ended = false;
	if (result == MoveArrived)
	{
		SN_StopSectorSequence(sector);
		if (type == PLAT_Toggle)
		{
			savedState = PLAT_Down;
			state = PLAT_Stopped;
		}
		else
		{
			ended = PlatTypes[type].EndsAtBottom;
			WaitAtEnd(ended);
		}
	}
	// A lift that only rises ends as soon as it finds itself going down.
	if (!ended && (type == PLAT_UpByValueStay || type == PLAT_RaiseToNearestAndChange))
		Finish();
}

void DPlat::TickWaiting()
{
	// A wait of 0 or less lasts for ever.
	if (waitLeft <= 0)
		return;
	if (--waitLeft != 0)
		return;
	state = sector->FloorPlane.D == lowDist ? PLAT_Up : PLAT_Down;
	if (type == PLAT_Toggle)
		SN_StartSectorSequenceNamed(sector, SilenceSound, 0);
	else
		StartSound(PlatformSound);
}

bool EV_StartPlat(int32_t tag, FLine *line, EPlatType type, fixed_t height, fixed_t speed, int32_t delay,
	int32_t lip, EPlatChange change)
{
	if (type < 0 || type >= PLAT_TypeCount)
		return false;
	if (tag == 0)
	{
		FSector *sector = SectorBehind(line);
		if (sector == nullptr || sector->FloorMover != nullptr)
			return false;
		StartOne(*sector, 0, line, type, height, speed, delay, lip, change);
		return true;
	}
	bool result = false;
	if (type == PLAT_PerpetualRaise || type == PLAT_Toggle)
	{
		P_RestartStoppedPlats(tag);
		result = type == PLAT_Toggle;
	}
	for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
	{
		FSector &sector = Level.Sectors[size_t(index)];
		if (sector.FloorMover != nullptr)
			continue;
		StartOne(sector, tag, line, type, height, speed, delay, lip, change);
		result = true;
	}
	return result;
}

void EV_StopPlat(int32_t tag)
{
	ForEachPlatOfTag(tag, [](DPlat &plat) {
		if (plat.state != PLAT_Stopped)
			plat.Stop();
	});
}

void P_RestartStoppedPlats(int32_t tag)
{
	ForEachPlatOfTag(tag, [](DPlat &plat) {
		if (plat.state == PLAT_Stopped)
			plat.Restart();
	});
}
