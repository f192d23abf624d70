// The thinkers that change one sector over time. Each holds its sector; the
// sector holds at most one on its floor, one on its ceiling and one on its
// light (FloorMover, CeilingMover, LightMover), which is how a starter finds
// a plane busy. Those that move a plane take one step per tic through
// MoveSectorPlane, which also fits the things in the sector to the new
// height and decides whether a blocked plane crushes or backs off.
//
// Positions and destinations of movers are plane distances (the plane's D),
// not heights: for a floor a smaller D is higher, for a ceiling a larger one.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/dthinker.h"

struct FSector;

// Every sector effect starts in the last ticking stat.
constexpr int STAT_SECTOREFFECT = MAX_STATNUM;

class DSectorEffect : public DThinker
{
	DECLARE_OBJECT_CLASS(DSectorEffect, DThinker)
public:
	// The form a savegame reads into: no sector until Serialize.
	DSectorEffect();
	explicit DSectorEffect(FSector *sector);
	// Frees the sector's links that still name this effect, and stops the
	// smoothing of the planes it held.
	~DSectorEffect() override;

	// The sector goes as its index; one read back without a sector, or with
	// one the level does not have, refuses the savegame.
	void Serialize(FArchive &arc) override;

	FSector *GetSector() const { return sector; }

protected:
	FSector *sector;
};

enum EMoveResult : int
{
	MoveOk = 0,       // moved one step, not there yet
	MoveCrushed = 1,  // something did not fit; the step was kept or undone
	MoveArrived = 2,  // at the destination, or its last step was blocked
};

enum EMovePlane : int
{
	MOVE_Floor = 0,
	MOVE_Ceiling = 1,
};

// Directions of a move; movers keep theirs as a plain int and flip it.
constexpr int MOVE_Down = -1;
constexpr int MOVE_Up = 1;

class DMover : public DSectorEffect
{
	DECLARE_OBJECT_CLASS(DMover, DSectorEffect)
public:
	DMover() = default;
	// Claims no link: the classes that move both planes (or one without
	// owning it) set their own.
	explicit DMover(FSector *sector) : DSectorEffect(sector) {}

	// One step of speed (16.16, positive) of the plane towards destination
	// (a plane distance) in direction (MOVE_Down or MOVE_Up; anything else,
	// or another plane, does nothing and gives MoveOk). crush is the damage
	// passed to the things that do not fit; negative, the plane backs off
	// from them instead. A floor moving down never crushes; a ceiling moving
	// up is never blocked.
	EMoveResult MoveSectorPlane(fixed_t speed, fixed_t destination, int32_t crush, EMovePlane plane,
		int direction);
};

// A mover that owns the sector's floor.
class DMovingFloor : public DMover
{
	DECLARE_OBJECT_CLASS(DMovingFloor, DMover)
public:
	DMovingFloor() = default;
	// Takes the floor link (starters test it first) and smooths the floor.
	explicit DMovingFloor(FSector *sector);
};

// A mover that owns the sector's ceiling.
class DMovingCeiling : public DMover
{
	DECLARE_OBJECT_CLASS(DMovingCeiling, DMover)
public:
	DMovingCeiling() = default;
	explicit DMovingCeiling(FSector *sector);
};
