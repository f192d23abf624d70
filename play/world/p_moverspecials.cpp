// Door and platform specials: argument conversion and the starter's call.
#include "play/world/p_moverspecials.h"

#include "play/world/p_doors.h"
#include "play/world/p_plats.h"
#include "play/world/p_slidingdoors.h"

namespace
{
// generic_door: the low 7 bits pick the kind; the high bit makes it a door
// of the sector behind the line whose first argument is the light tag.
constexpr int32_t GenericDoorKindMask = 0x7F;
// A kind of 0x82 therefore reads as kind 2 (DOOR_CloseWaitOpen) with the light tag bit set.
constexpr int32_t GenericDoorLightTagBit = 0x80;

struct FGenericDoorKind
{
	bool Valid;
	EDoorKind Kind;
};

// The mask drops the light tag bit, so 1 and 0x81 both give DOOR_Open; a caller that needs the bit
// must test the raw argument.
FGenericDoorKind GenericDoorKind(int32_t arg)
{
	switch (arg & GenericDoorKindMask)
	{
	case 0: return {true, DOOR_Raise};
	case 1: return {true, DOOR_Open};
	case 2: return {true, DOOR_CloseWaitOpen};
	case 3: return {true, DOOR_Close};
	// DOOR_Close is just a filler here; Kind means nothing unless Valid is true.
	default: return {false, DOOR_Close};
	}
}

// Unlike the door kinds, no number is refused: 0 and unlisted values fall to PLAT_UpByValue, the
// one type here whose placement reads the height.
EPlatType GenericLiftType(int32_t arg)
{
	switch (arg)
	{
	case 1: return PLAT_DownWaitUpStay;
	case 2: return PLAT_DownToNearestFloor;
	case 3: return PLAT_DownToLowestCeiling;
	case 4: return PLAT_PerpetualRaise;
	default: return PLAT_UpByValue;
	}
}

// Height and speed must already be converted, but lip stays in whole map units because the starter
// scales it. A null line is accepted: with tag 0 nothing starts, and with another tag the line
// matters only for a texture change.
int32_t Plat(int32_t tag, FLine *line, EPlatType type, fixed_t height, fixed_t speed, int32_t delay, int32_t lip,
	EPlatChange change = PLATCHANGE_None)
{
	return EV_StartPlat(tag, line, type, height, speed, delay, lip, change) ? 1 : 0;
}

int32_t Door(EDoorKind kind, FLine *line, AActor *activator, int32_t tag, fixed_t speed, int32_t delay,
	int32_t lock, int32_t lightTag)
{
	return EV_StartDoor(kind, line, activator, tag, speed, delay, lock, lightTag) ? 1 : 0;
}
}  // namespace

// The light tag's position varies: third argument here and in LS_DoorOpen, fourth in LS_DoorRaise,
// fifth in LS_DoorLockedRaise.
int32_t LS_DoorClose(FLine *line, AActor *activator, bool, int32_t tag, int32_t speed, int32_t lightTag, int32_t,
	int32_t)
{
	return Door(DOOR_Close, line, activator, tag, SpecialSpeed(speed), 0, 0, lightTag);
}

int32_t LS_DoorOpen(FLine *line, AActor *activator, bool, int32_t tag, int32_t speed, int32_t lightTag, int32_t,
	int32_t)
{
	return Door(DOOR_Open, line, activator, tag, SpecialSpeed(speed), 0, 0, lightTag);
}

int32_t LS_DoorRaise(FLine *line, AActor *activator, bool, int32_t tag, int32_t speed, int32_t delay,
	int32_t lightTag, int32_t)
{
	return Door(DOOR_Raise, line, activator, tag, SpecialSpeed(speed), delay, 0, lightTag);
}

int32_t LS_DoorLockedRaise(FLine *line, AActor *activator, bool, int32_t tag, int32_t speed, int32_t delay,
	int32_t lock, int32_t lightTag)
{
	// A delay of 0 selects DOOR_Open instead of a raise with no wait.
	return Door(delay != 0 ? DOOR_Raise : DOOR_Open, line, activator, tag, SpecialSpeed(speed), delay, lock,
		lightTag);
}

int32_t LS_GenericDoor(FLine *line, AActor *activator, bool, int32_t tag, int32_t speed, int32_t kind,
	int32_t delay, int32_t lock)
{
	const FGenericDoorKind picked = GenericDoorKind(kind);
	if (!picked.Valid)
		return 0;
	// Tested on the raw argument, since picked no longer carries the bit.
	const bool lightTagged = (kind & GenericDoorLightTagBit) != 0;
	// The first argument serves as one tag or the other: 5 with kind 1 gives door tag 5 and light
	// tag 0, while 5 with kind 0x81 gives door tag 0 and light tag 5.
	return Door(picked.Kind, line, activator, lightTagged ? 0 : tag, SpecialSpeed(speed), SpecialTics8(delay),
		lock, lightTagged ? tag : 0);
}

int32_t LS_DoorCloseWaitOpen(FLine *line, AActor *activator, bool, int32_t tag, int32_t speed, int32_t delay,
	int32_t lightTag, int32_t)
{
	// The delay is converted by SpecialTics8 here, whereas LS_DoorRaise passes its own unchanged.
	return Door(DOOR_CloseWaitOpen, line, activator, tag, SpecialSpeed(speed), SpecialTics8(delay), 0, lightTag);
}

// A sliding door counts its frames and its wait in tics as given.
int32_t LS_DoorAnimated(FLine *line, AActor *activator, bool, int32_t tag, int32_t frameTics, int32_t openWait,
	int32_t, int32_t)
{
	return EV_SlidingDoor(line, activator, tag, frameTics, openWait) ? 1 : 0;
}

int32_t LS_PlatPerpetualRaise(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay, int32_t,
	int32_t)
{
	// Stopped platforms of a nonzero tag are restarted first, but that alone still reports 0; a
	// new platform must start for 1.
	return Plat(tag, line, PLAT_PerpetualRaise, 0, SpecialSpeed(speed), delay, PlatDefaultLip);
}

int32_t LS_PlatStop(FLine *, AActor *, bool, int32_t tag, int32_t, int32_t, int32_t, int32_t)
{
	// Stopped platforms keep their floors claimed. Tag 0 matches those started from the sector
	// behind a line, which store tag 0.
	EV_StopPlat(tag);
	// The stop returns nothing, so this reports 1 even when no platform had the tag.
	return 1;
}

int32_t LS_PlatDownWaitUpStay(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay, int32_t,
	int32_t)
{
	// A delay of 0 or less leaves the lift waiting at the bottom for good, with its floor still
	// claimed.
	return Plat(tag, line, PLAT_DownWaitUpStay, 0, SpecialSpeed(speed), delay, PlatDefaultLip);
}

int32_t LS_PlatDownByValue(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay,
	int32_t height, int32_t)
{
	// The height is a positive depth; PlacePlat negates it. The top end is the floor's starting
	// position, and the lip is not read for this type.
	return Plat(tag, line, PLAT_DownByValue, SpecialHeight8(height), SpecialSpeed(speed), delay, 0);
}

int32_t LS_PlatUpWaitDownStay(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay, int32_t,
	int32_t)
{
	return Plat(tag, line, PLAT_UpWaitDownStay, 0, SpecialSpeed(speed), delay, 0);
}

int32_t LS_PlatUpByValue(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay, int32_t height,
	int32_t)
{
	return Plat(tag, line, PLAT_UpByValue, SpecialHeight8(height), SpecialSpeed(speed), delay, 0);
}

int32_t LS_PlatUpNearestWaitDownStay(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay,
	int32_t, int32_t)
{
	return Plat(tag, line, PLAT_UpNearestWaitDownStay, 0, SpecialSpeed(speed), delay, 0);
}

int32_t LS_GenericLift(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay, int32_t type,
	int32_t height)
{
	// With lip 0, type 1 goes down the full way, where LS_PlatDownWaitUpStay halts 8 units higher.
	return Plat(tag, line, GenericLiftType(type), SpecialHeight8(height), SpecialSpeed(speed), SpecialTics8(delay),
		0);
}

int32_t LS_PlatDownWaitUpStayLip(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay,
	int32_t lip, int32_t alternative)
{
	// Both types move alike; they differ in the starting sound, and only when the sector has no
	// sequence of its own.
	const EPlatType type = alternative != 0 ? PLAT_DownWaitUpStayStone : PLAT_DownWaitUpStay;
	return Plat(tag, line, type, 0, SpecialSpeed(speed), delay, lip);
}

int32_t LS_PlatPerpetualRaiseLip(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t delay,
	int32_t lip, int32_t)
{
	return Plat(tag, line, PLAT_PerpetualRaise, 0, SpecialSpeed(speed), delay, lip);
}

int32_t LS_PlatRaiseAndStayTx0(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t, int32_t, int32_t)
{
	// Texture and special change at the start, before the floor moves. The delay of 0 matters only
	// under GAME_Morvane, where the platform does not end at the top and so waits there for ever.
	return Plat(tag, line, PLAT_RaiseToNearestAndChange, 0, SpecialSpeed(speed), 0, 0,
		PLATCHANGE_TextureAndSpecial);
}

int32_t LS_PlatUpByValueStayTx(FLine *line, AActor *, bool, int32_t tag, int32_t speed, int32_t height, int32_t,
	int32_t)
{
	// Height is the third argument here, not the fourth as in LS_PlatUpByValue, and the sector's
	// special is kept.
	return Plat(tag, line, PLAT_UpByValueStay, SpecialHeight8(height), SpecialSpeed(speed), 0, 0,
		PLATCHANGE_Texture);
}

int32_t LS_PlatToggleCeiling(FLine *line, AActor *, bool, int32_t tag, int32_t, int32_t, int32_t, int32_t)
{
	// A toggle stops at its ends instead of waiting, so it needs no delay; the next call restarts
	// it the other way. Any nonzero tag reports 1, even if no sector has it.
	return Plat(tag, line, PLAT_Toggle, 0, 0, 0, 0);
}
