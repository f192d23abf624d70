// Doors: a sector whose ceiling moves between the floor (closed) and just
// below the lowest neighbouring ceiling (open). The door thinker opens,
// waits, closes and backs off from what blocks it, plays the door's sound
// sequence and, with a light tag, sets the light of the tagged sectors in
// proportion to how far it is open.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/world/dsectoreffect.h"

class AActor;
struct FLine;
struct FVertex;

enum EDoorKind : int32_t
{
	DOOR_Close = 0,
	DOOR_Open = 1,
	DOOR_Raise = 2,
	DOOR_DelayedRaise = 3,
	DOOR_CloseWaitOpen = 4,
};

enum EDoorMotion : int32_t
{
	DOORMOTION_Closing = -1,
	DOORMOTION_WaitingOpen = 0,
	DOORMOTION_Opening = 1,
	DOORMOTION_WaitingClosed = 2,  // before the first opening
};

// The gap between an open door and the lowest neighbouring ceiling.
constexpr fixed_t DoorOpenGap = 4 * FRACUNIT;
// From this speed on a door plays the fast variants of its sequence.
constexpr fixed_t DoorFastSpeed = 8 * FRACUNIT;
// The doors the level's sector types make: one that closes after 30
// seconds, one that opens after 5 minutes, both at 2 units per tic.
constexpr fixed_t DoorSectorSpeed = 2 * FRACUNIT;
constexpr int32_t DoorAutoCloseTics = 1050;
constexpr int32_t DoorDelayedRaiseTics = 10500;
constexpr int32_t DoorDelayedRaiseWait = 150;

class DDoor : public DMovingCeiling
{
	DECLARE_OBJECT_CLASS(DDoor, DMovingCeiling)
public:
	// The form a savegame reads into.
	DDoor() = default;
	// Claims the sector's ceiling (it has none).
	DDoor(FSector *sector, EDoorKind kind, fixed_t speed, int32_t openWait, int32_t lightSectorTag);

	// Values read back outside their ranges refuse the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	// Starts the door's sound sequence for opening or closing.
	void PlayMoveSequence(bool opening);

	EDoorKind kind = DOOR_Close;
	fixed_t openDist = 0;
	fixed_t closedDist = 0;
	fixed_t lastFloorDist = 0;
	FVertex *closedSpot = nullptr;
	fixed_t speed = 0;
	EDoorMotion motion = DOORMOTION_Closing;
	int32_t openWait = 0;
	int32_t countdown = 0;
	int32_t lightSectorTag = 0;

private:
	friend void P_StartDoorAutoClose(FSector *sector);
	// Claims the ceiling and nothing else.
	explicit DDoor(FSector *sector) : DMovingCeiling(sector) {}
	void FindClosedPosition();
	void FollowFloor();
	void TickOpening();
	void TickClosing();
	void UpdateLight();
	// Frees the ceiling and ends the door.
	void Finish();
};

// Starts doors on the sectors of tag, or on the sector behind the line with
// tag 0, or sends a raise door that is already moving the other way. lock 0
// is no lock. True when a door started or a moving door was sent down.
bool EV_StartDoor(EDoorKind kind, FLine *line, AActor *activator, int32_t tag, fixed_t speed, int32_t openWait,
	int32_t lock, int32_t lightSectorTag);
// The sector types that close an open door after 30 seconds and open a
// closed one after 5 minutes.
void P_StartDoorAutoClose(FSector *sector);
void P_StartDoorDelayedRaise(FSector *sector);
