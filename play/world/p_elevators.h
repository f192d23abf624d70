// Elevators and waggles. An elevator carries a sector's floor and ceiling
// together, keeping the room's height; a waggle swings one plane along the
// bob wave with an amplitude that grows, holds and dies away. Both own their
// planes directly (they are plain movers, not moving floors or ceilings), so
// they claim and free the sector's links themselves.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/world/dsectoreffect.h"
#include "play/world/p_lnspec.h"

class AActor;
struct FLine;

enum EElevatorType : int32_t
{
	ELEV_RaiseToNearest = 0,  // to the nearest floor above
	ELEV_LowerToNearest = 1,  // to the nearest floor below
	ELEV_MoveToFloor = 2,     // to the floor of the line's front sector
	ELEV_RaiseByValue = 3,
	ELEV_LowerByValue = 4,
	ELEV_TypeCount = 5,
};

enum EWaggleStage : int32_t
{
	WGLSTATE_Expand = 1,
	WGLSTATE_Stable = 2,
	WGLSTATE_Reduce = 3,
};

// A waggle that holds for ever.
constexpr int32_t WaggleHoldForever = -1;

class DElevator : public DMover
{
	DECLARE_OBJECT_CLASS(DElevator, DMover)
public:
	// The form a savegame reads into.
	DElevator() = default;
	// Claims both planes and smooths both.
	explicit DElevator(FSector *sector);

	// A type or direction read back outside its range refuses the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	EElevatorType type = ELEV_RaiseToNearest;
	int32_t direction = MOVE_Up;
	fixed_t floorDest = 0;
	fixed_t ceilingDest = 0;
	fixed_t speed = 0;

private:
	// Frees both planes at once, so another mover may start on them in the
	// same tic.
	void Finish();
};

class DWaggleBase : public DMover
{
	DECLARE_OBJECT_CLASS(DWaggleBase, DMover)
public:
	DWaggleBase() = default;
	explicit DWaggleBase(FSector *sector) : DMover(sector) {}

	// A stage read back outside 1..3 refuses the savegame.
	void Serialize(FArchive &arc) override;

	fixed_t baseDist = 0;
	fixed_t phase = 0;
	fixed_t phaseStep = 0;
	fixed_t fullAmplitude = 0;
	fixed_t amplitude = 0;
	fixed_t amplitudeStep = 0;
	int32_t holdTics = 0;
	EWaggleStage stage = WGLSTATE_Expand;

protected:
	// One tic of the wave on the floor or the ceiling.
	void DoWaggle(EMovePlane plane);
};

class DFloorWaggle : public DWaggleBase
{
	DECLARE_OBJECT_CLASS(DFloorWaggle, DWaggleBase)
public:
	DFloorWaggle() = default;
	// Claims the floor and smooths it.
	explicit DFloorWaggle(FSector *sector);
	void Tick() override;
};

class DCeilingWaggle : public DWaggleBase
{
	DECLARE_OBJECT_CLASS(DCeilingWaggle, DWaggleBase)
public:
	DCeilingWaggle() = default;
	explicit DCeilingWaggle(FSector *sector);
	void Tick() override;
};

// Starts an elevator on every sector of the tag (tag 0: the sectors tagged
// 0) whose floor and ceiling are both free. speed and height are 16.16.
// ELEV_MoveToFloor needs a line with a front sector. True when one started.
bool EV_StartElevator(const FLine *line, EElevatorType type, fixed_t speed, fixed_t height, int32_t tag);
// Starts a waggle on the floor or ceiling of every sector of the tag whose
// link for that plane is free; the arguments are the special's raw values
// (any 32-bit value a script passes). True when one started.
bool EV_BeginWaggle(int32_t tag, int32_t height, int32_t speed, int32_t offset, int32_t timer, EMovePlane plane);


QUORL_LINE_SPECIAL(LS_CeilingWaggle);            // 38
QUORL_LINE_SPECIAL(LS_FloorWaggle);              // 138
QUORL_LINE_SPECIAL(LS_ElevatorRaiseToNearest);   // 245
QUORL_LINE_SPECIAL(LS_ElevatorMoveToFloor);      // 246
QUORL_LINE_SPECIAL(LS_ElevatorLowerToNearest);   // 247

