// Doors. Positions are ceiling-plane distances measured at a vertex, so a
// sloped door ceiling keeps its tilt; the closed position follows a floor
// that something else moves, except a lift's, whose door closes onto the
// ceiling's own low point instead.
#include "play/world/p_doors.h"

#include <cstring>

#include "core/farchive.h"
#include "core/m_error.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/a_keys.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/world/p_lights.h"
#include "play/world/p_lnspec.h"
#include "play/world/p_plats.h"
#include "play/world/p_tagiterate.h"
#include "render/r_interpolate.h"
#include "sound/s_sndseq.h"
#include "sound/s_sound.h"
#include "video/v_texture.h"

// Runs a sector's ceiling as a door, one plane step per tic. EV_StartDoor and the two sector
// starters create a DDoor that holds the sector's CeilingMover link, and Tick then drives it
// through the motion states until Finish gives the link back. Both ends of the travel are plane
// distances: openDist is set at the start, while closedDist is worked out again at closedSpot
// whenever FollowFloor sees another floor distance. Starters must find CeilingMover null before
// they make a door, and nothing may touch a door after Finish.
DEFINE_OBJECT_CLASS(DDoor)

namespace
{
constexpr uint32_t CompatNoDoorLight = 0x200;
constexpr int UseFailChannel = 2;
constexpr const char *UseFailSound = "*usefail";

// Sequence modes: fast doors add 2, closing adds 1.
constexpr int DoorModeClosing = 1;
constexpr int DoorModeFast = 2;

// FindClosedPosition and FollowFloor both ask this, so a door that closes onto its ceiling's low
// point is not pulled back to the floor a tic later.
bool IsLiftFloor(const FSector &sector)
{
	DSectorEffect *mover = sector.FloorMover;
	// The class test has to come before the cast, because movers other than a DPlat also use this
	// link.
	if (mover == nullptr || !mover->FetchClass()->IsDescendantOf(&DPlat::StaticClass))
		return false;
	const EPlatType type = static_cast<DPlat *>(mover)->type;
	return type == PLAT_DownWaitUpStay || type == PLAT_DownWaitUpStayStone;
}

// Turns a height at a vertex into a distance of the ceiling plane. Without a vertex it measures at
// the map origin, which gives the same distance on a flat plane.
fixed_t CeilingDistanceAt(const FSector &sector, const FVertex *vertex, fixed_t height)
{
	const fixed_t x = vertex != nullptr ? vertex->X : 0;
	const fixed_t y = vertex != nullptr ? vertex->Y : 0;
	return sector.CeilingPlane.DistanceFor(x, y, height);
}

// The fourth game's door sounds by the top texture of the door's faces.
const char *NameFromDoorTexture(const char *current, const char *name)
{
	if (std::strncmp(name, "DOR", 3) != 0)
		return current;
	// The fifth character is read only when the fourth is not the terminator, so a name of just
	// "DOR" is not read past its end. "DORWL" gives DoorLargeWood and "DORWX" DoorSmallWood, but
	// "DORMX" keeps the current choice.
	const char fourth = name[3];
	const char fifth = fourth != '\0' ? name[4] : '\0';
	if (fourth == 'S')
		return "DoorStone";
	if (fourth == 'W')
		return fifth == 'L' ? "DoorLargeWood" : "DoorSmallWood";
	if (fourth == 'M' && fifth == 'L')
		return "DoorLargeMetal";
	return current;
}

// Each two-sided line may replace the choice made so far, so with mixed textures the last line
// that matches decides. Small metal stays when none does.
const char *FourthGameDoorSequence(const FSector &sector)
{
	const char *choice = "DoorSmallMetal";
	for (uint16_t i = 0; sector.Lines != nullptr && i < sector.LineCount; ++i)
	{
		const FLine *line = sector.Lines[i];
		if (line == nullptr || line->BackSector == nullptr)
			continue;
		if (line->SideFront < 0 || line->SideFront >= Level.Sides.Size())
			continue;
		const FTexture *texture = R_GetTexture(Level.Sides[size_t(line->SideFront)].TopTexture);
		if (texture == nullptr)
			continue;
		// Texture names fill their 8 bytes and need not end there.
		char name[9] = {};
		std::memcpy(name, texture->Name, 8);
		choice = NameFromDoorTexture(choice, name);
	}
	return choice;
}

const char *NamedDoorSequence(const FSector &sector)
{
	switch (GameProfile.GameType)
	{
	case GAME_Morvane: return "MorvaneDoor";
	case GAME_Vendil: return FourthGameDoorSequence(sector);
	default: return "DoorNormal";
	}
}

// now x 65536 / full in 64 bits, saturating where the quotient would not
// fit in 32.
fixed_t OpenFraction(int64_t now, int64_t full)
{
	const int64_t absNow = now < 0 ? -now : now;
	const int64_t absFull = full < 0 ? -full : full;
	// Catches quotients of 32768 and more, whose 16.16 form needs more than 31 bits, and also a
	// full of 0, which would otherwise reach the division. For 3 out of 4 it passes, and the
	// result is 3 x 65536 / 4 = 49152.
	if ((absNow >> 15) >= absFull)
		return (now < 0) != (full < 0) ? INT32_MIN : INT32_MAX;
	return fixed_t(now * FRACUNIT / full);
}

// Only a player who is not bot driven may send the door down, and not through a push line.
// Reactivate asks this for the downward turn alone, so anyone can send a closing door back up.
bool MayCloseByUse(const FLine *line, const AActor *activator)
{
	if (line != nullptr && ((line->Flags & LF_ActivationMask) >> LF_ActivationShift) == ACT_Push)
		return false;
	if (activator == nullptr || activator->playerrecord == nullptr)
		return false;
	return activator->playerrecord->botDriven == 0;
}

// A second use of a raise door that is moving: back up when it closes, down
// when it opens or waits open.
bool Reactivate(DDoor &door, EDoorKind kind, const FLine *line, const AActor *activator)
{
	// A delayed door turns into DOOR_Raise when its first wait ends, so from then on it answers
	// here too.
	if (door.kind != DOOR_Raise || kind != DOOR_Raise)
		return false;
	if (door.motion == DOORMOTION_Closing)
	{
		door.motion = DOORMOTION_Opening;
		door.PlayMoveSequence(true);
		return false;
	}
	if (door.motion != DOORMOTION_Opening && door.motion != DOORMOTION_WaitingOpen)
		return false;
	if (!MayCloseByUse(line, activator))
		return false;
	// What is left of countdown does not matter, since TickOpening loads it again the next time
	// the door is fully open.
	door.motion = DOORMOTION_Closing;
	// A sector with a sequence of its own keeps the one that runs.
	if (door.GetSector()->SoundSequence == -1)
		door.PlayMoveSequence(false);
	return true;
}

bool ValidKind(int32_t kind)
{
	return kind >= DOOR_Close && kind <= DOOR_CloseWaitOpen;
}

bool ValidMotion(int32_t motion)
{
	return motion >= DOORMOTION_Closing && motion <= DOORMOTION_WaitingClosed;
}
}  // namespace

DDoor::DDoor(FSector *target, EDoorKind doorKind, fixed_t doorSpeed, int32_t wait, int32_t lightTag)
    : DMovingCeiling(target), kind(doorKind), speed(doorSpeed), openWait(wait), lightSectorTag(lightTag)
{
	// Tag 0 means no light, so clearing it here makes UpdateLight return early for the door's
	// whole life.
	if ((EffectiveCompatFlags & CompatNoDoorLight) != 0)
		lightSectorTag = 0;
	FVertex *vertex = nullptr;
	const fixed_t lowest = target->LowestNeighbourCeiling(&vertex);
	// The subtraction runs in 64 bits and is cut back to 32, so an extreme neighbour height wraps
	// instead of overflowing. A lowest neighbour at 128 units puts the open position at 124.
	openDist = CeilingDistanceAt(*target, vertex, fixed_t(uint32_t(int64_t(lowest) - DoorOpenGap)));
	switch (kind)
	{
	case DOOR_Close:
		motion = DOORMOTION_Closing;
		PlayMoveSequence(false);
		break;
	case DOOR_Open:
	case DOOR_Raise:
		motion = DOORMOTION_Opening;
		// A door that is open already plays nothing.
		if (openDist != target->CeilingPlane.D)
			PlayMoveSequence(true);
		break;
	case DOOR_DelayedRaise:
		motion = DOORMOTION_WaitingClosed;
		countdown = DoorDelayedRaiseTics;
		break;
	case DOOR_CloseWaitOpen:
		// Replaces the position below the neighbours, so this kind reopens to exactly where its
		// ceiling stood at the start.
		openDist = target->CeilingPlane.D;
		motion = DOORMOTION_Closing;
		PlayMoveSequence(false);
		break;
	}
	FindClosedPosition();
	// Remembered so that FollowFloor reacts only to floor movement after this point.
	lastFloorDist = target->FloorPlane.D;
}

// Keeps the vertex as well as the distance, because FollowFloor measures again at that same spot
// and does not search for a new high point.
void DDoor::FindClosedPosition()
{
	FVertex *vertex = nullptr;
	const fixed_t height = IsLiftFloor(*sector) ? sector->CeilingLowPoint(&vertex) : sector->FloorHighPoint(&vertex);
	closedSpot = vertex;
	closedDist = CeilingDistanceAt(*sector, vertex, height);
}

// Loading and storing share one field order, so a field added or moved on one side must be added
// or moved on the other.
void DDoor::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	uint8_t kindByte = uint8_t(kind);
	arc.SerializeByte(kindByte);
	if (arc.IsLoading() && !ValidKind(kindByte))
		I_RaiseError("Savegame: Door with kind %u\n", unsigned(kindByte));
	kind = EDoorKind(kindByte);
	arc.SerializeInt32(openDist);

	const uint32_t vertexCount = uint32_t(Level.Vertices.Size());
	if (arc.IsStoring())
	{
		arc.SerializeArrayPointer(Level.Vertices.data(), closedSpot, vertexCount);
	}
	else
	{
		// Read here so that the refusal names the class; a door without its
		// spot measures at the first vertex.
		const uint32_t index = arc.ReadPackedCount();
		if (index == NullArrayIndex)
			closedSpot = vertexCount != 0 ? &Level.Vertices[0] : nullptr;
		else if (index >= vertexCount)
			I_RaiseError("Savegame: Door with vertex %u, the level has %u\n", index, vertexCount);
		else
			closedSpot = &Level.Vertices[index];
	}

	// Goes through a plain integer, so a value out of range is refused before it becomes an
	// EDoorMotion, which Tick's switch would pass over without moving the door.
	int32_t motionValue = motion;
	arc.SerializeInt32(closedDist).SerializeInt32(lastFloorDist).SerializeInt32(speed).SerializeInt32(motionValue);
	if (arc.IsLoading() && !ValidMotion(motionValue))
		I_RaiseError("Savegame: Door with motion %d\n", motionValue);
	motion = EDoorMotion(motionValue);
	arc.SerializeInt32(openWait).SerializeInt32(countdown).SerializeInt32(lightSectorTag);
}

void DDoor::PlayMoveSequence(bool opening)
{
	// The two parts add up to four modes: 0 opens, 1 closes, 2 opens fast, 3 closes fast.
	int mode = speed >= DoorFastSpeed ? DoorModeFast : 0;
	if (!opening)
		mode += DoorModeClosing;
	// A sequence number from 0 up belongs to the sector and wins over the game's default name.
	if (sector->SoundSequence >= 0)
	{
		SN_StartSectorSequence(sector, sector->SoundSequence, SEQKIND_Door, mode, false);
		return;
	}
	SN_StartSectorSequenceNamed(sector, NamedDoorSequence(*sector), mode);
}

void DDoor::FollowFloor()
{
	// A lift floor returns without updating lastFloorDist, so if the floor stops being a lift's at
	// another distance, the next tic still notices the change.
	if (sector->FloorPlane.D == lastFloorDist || IsLiftFloor(*sector))
		return;
	lastFloorDist = sector->FloorPlane.D;
	const fixed_t x = closedSpot != nullptr ? closedSpot->X : 0;
	const fixed_t y = closedSpot != nullptr ? closedSpot->Y : 0;
	closedDist = sector->CeilingPlane.DistanceFor(x, y, sector->FloorPlane.HeightAt(x, y));
}

void DDoor::Tick()
{
	// Comes before the motion step, so a closing door heads for the floor as it stands in this
	// tic.
	FollowFloor();
	switch (motion)
	{
	case DOORMOTION_WaitingOpen:
		// Counted down first: a wait of 0 passes 0 and lasts for ever.
		if (--countdown != 0)
			return;
		if (kind == DOOR_Raise)
		{
			motion = DOORMOTION_Closing;
			PlayMoveSequence(false);
		}
		else if (kind == DOOR_CloseWaitOpen)
		{
			motion = DOORMOTION_Opening;
			PlayMoveSequence(true);
		}
		return;
	case DOORMOTION_WaitingClosed:
		if (--countdown != 0 || kind != DOOR_DelayedRaise)
			return;
		// TickOpening has no case for a delayed door. As a raise door it will wait openWait tics
		// once open and then close.
		kind = DOOR_Raise;
		motion = DOORMOTION_Opening;
		PlayMoveSequence(true);
		return;
	case DOORMOTION_Opening:
		TickOpening();
		return;
	case DOORMOTION_Closing:
		TickClosing();
		return;
	}
}

void DDoor::TickOpening()
{
	const EMoveResult result = MoveSectorPlane(speed, openDist, -1, MOVE_Ceiling, MOVE_Up);
	// Runs before the arrival test, so the step that reaches the end sets the light as well.
	UpdateLight();
	if (result != MoveArrived)
		return;
	SN_StopSectorSequence(sector);
	// These two kinds are done once open and free the ceiling, while a raise door keeps it claimed
	// through its wait.
	if (kind == DOOR_Open || kind == DOOR_CloseWaitOpen)
	{
		Finish();
		return;
	}
	if (kind == DOOR_Raise)
	{
		countdown = openWait;
		motion = DOORMOTION_WaitingOpen;
	}
}

void DDoor::TickClosing()
{
	const EMoveResult result = MoveSectorPlane(speed, closedDist, -1, MOVE_Ceiling, MOVE_Down);
	UpdateLight();
	if (result == MoveArrived)
	{
		SN_StopSectorSequence(sector);
		if (kind == DOOR_Close || kind == DOOR_Raise)
		{
			Finish();
			return;
		}
		if (kind == DOOR_CloseWaitOpen)
		{
			// This kind waits at the bottom, although the state is called WaitingOpen. With
			// openWait 150, the 150th tic after this one turns it upward.
			countdown = openWait;
			motion = DOORMOTION_WaitingOpen;
		}
		return;
	}
	// Something is in the way: back off, except a closing door, which
	// keeps pushing.
	if (result == MoveCrushed && kind != DOOR_Close)
	{
		// A DOOR_CloseWaitOpen that backs off goes up to openDist and ends there, because
		// TickOpening finishes it without a second try at closing.
		motion = DOORMOTION_Opening;
		PlayMoveSequence(true);
	}
}

// Adding the two distances gives the opening of flat planes, since a floor's distance falls as the
// floor rises. With the floor at 0, openDist at 124 units and the ceiling at 31, the fraction is
// 31 x 65536 / 124 = 16384, a quarter.
void DDoor::UpdateLight()
{
	if (lightSectorTag == 0)
		return;
	const int64_t full = int64_t(openDist) + sector->FloorPlane.D;
	if (full == 0)
		return;
	const int64_t now = int64_t(sector->FloorPlane.D) + sector->CeilingPlane.D;
	P_LightFractionByTag(lightSectorTag, OpenFraction(now, full));
}

void DDoor::Finish()
{
	// The link is cleared before Destroy, so the sector can take a new mover and keeps no pointer
	// to the ended door.
	sector->CeilingMover = nullptr;
	R_RemoveInterpolation(INTERP_CeilingHeight, sector);
	Destroy();
}

bool EV_StartDoor(EDoorKind kind, FLine *line, AActor *activator, int32_t tag, fixed_t speed, int32_t openWait,
	int32_t lock, int32_t lightSectorTag)
{
	if (!ValidKind(kind))
		return false;
	// The lock is tried before any sector is looked at, so a refused activator changes nothing.
	if (lock != 0 && !P_TryLock(activator, lock, tag != 0))
		return false;
	if (tag != 0)
	{
		bool started = false;
		for (int32_t index = P_NextSectorWithTag(tag, -1); index >= 0; index = P_NextSectorWithTag(tag, index))
		{
			FSector &sector = Level.Sectors[size_t(index)];
			// With a tag, a busy sector is passed over. Only the tagless path below can turn a
			// moving door round.
			if (sector.CeilingMover != nullptr)
				continue;
			new DDoor(&sector, kind, speed, openWait, lightSectorTag);
			started = true;
		}
		return started;
	}
	if (line == nullptr)
		return false;
	if (line->SideBack < 0 || line->BackSector == nullptr)
	{
		if (activator != nullptr)
			S_PlayNamed(activator, UseFailChannel, UseFailSound, 1.0f, ATTN_NORM);
		return false;
	}
	FSector *sector = line->BackSector;
	if (sector->CeilingMover == nullptr)
	{
		new DDoor(sector, kind, speed, openWait, lightSectorTag);
		return true;
	}
	DSectorEffect *mover = sector->CeilingMover;
	// Elevators and ceiling waggles use the same link, so the class is checked before the cast.
	if (!mover->FetchClass()->IsDescendantOf(&DDoor::StaticClass))
		return false;
	return Reactivate(*static_cast<DDoor *>(mover), kind, line, activator);
}

void P_StartDoorAutoClose(FSector *sector)
{
	if (sector == nullptr || sector->CeilingMover != nullptr)
		return;
	// Cleared only once the door is certain to be made; a sector whose ceiling is busy keeps its
	// special.
	sector->Special = 0;
	// Made field by field rather than through the constructor: it starts
	// open, where it is, and plays nothing.
	DDoor *door = new DDoor(sector);
	door->kind = DOOR_Raise;
	door->motion = DOORMOTION_WaitingOpen;
	door->countdown = DoorAutoCloseTics;
	door->speed = DoorSectorSpeed;
	// Sent back up by something in its way, it waits as long as the
	// delayed door does before closing again.
	door->openWait = DoorDelayedRaiseWait;
	door->openDist = sector->CeilingPlane.D;
	FVertex *vertex = nullptr;
	const fixed_t height = sector->FloorHighPoint(&vertex);
	door->closedSpot = vertex;
	door->closedDist = CeilingDistanceAt(*sector, vertex, height);
	door->lastFloorDist = sector->FloorPlane.D;
}

void P_StartDoorDelayedRaise(FSector *sector)
{
	if (sector == nullptr || sector->CeilingMover != nullptr)
		return;
	sector->Special = 0;
	// The constructor sets the long first wait itself. The wait passed here is the one at the top
	// after opening.
	new DDoor(sector, DOOR_DelayedRaise, DoorSectorSpeed, DoorDelayedRaiseWait, 0);
}
