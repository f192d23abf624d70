// Polyobject thinkers: turning, sliding, and doors that open, wait and close
// again; their starters for the line specials and scripts. A polyobject has
// at most one thinker that owns it (its Mover); each starter also starts
// the polyobject's mirrors, a chain of polyobjects that move with it.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/dthinker.h"

struct FLine;
struct FPolyobject;
class AActor;

// Every polyobject thinker ticks in this stat.
constexpr int STAT_POLYOBJECT = MAX_STATNUM;

enum EPolyDoorType : int32_t
{
	PODOOR_None = 0,
	PODOOR_Slide = 1,
	PODOOR_Swing = 2,
};

class DPolyAction : public DThinker
{
	DECLARE_OBJECT_CLASS(DPolyAction, DThinker)
public:
	// The form a savegame reads into: no smoothing.
	DPolyAction();
	// Smooths the vertices of the polyobject of the tag between tics.
	explicit DPolyAction(int32_t tag);
	// Lets go of the polyobject unless another thinker took it over.
	~DPolyAction() override;

	// A thinker read back for a polyobject the level lacks refuses the
	// savegame.
	void Serialize(FArchive &arc) override;

	int32_t polyTag = 0;
	int32_t speed = 0;
	int32_t remaining = 0;

	// Registers or removes the vertex smoothing of every seg.
	void StartSmoothing() const;
	void StopSmoothing() const;

protected:
	FPolyobject *Poly() const;
	// Leaves the polyobject idle (when it is still its mover) and goes.
	void Finish();
	// Refuses the savegame being read, naming the class.
	[[noreturn]] void RefuseLoad(const char *what);
};

class DRotatePoly : public DPolyAction
{
	DECLARE_OBJECT_CLASS(DRotatePoly, DPolyAction)
public:
	DRotatePoly() = default;
	explicit DRotatePoly(int32_t tag) : DPolyAction(tag) {}
	void Tick() override;
};

class DMovePoly : public DPolyAction
{
	DECLARE_OBJECT_CLASS(DMovePoly, DPolyAction)
public:
	DMovePoly() = default;
	explicit DMovePoly(int32_t tag) : DPolyAction(tag) {}
	// A direction read back outside the fine table refuses the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t direction = 0;  // fine-angle index of the slide
	fixed_t speedX = 0, speedY = 0;

	// speedX and speedY from speed along fine angle index.
	void SetStepAlong(uint32_t fine);
};

class DPolyDoor : public DMovePoly
{
	DECLARE_OBJECT_CLASS(DPolyDoor, DMovePoly)
public:
	DPolyDoor() = default;
	DPolyDoor(int32_t tag, EPolyDoorType type) : DMovePoly(tag), doorType(type) {}
	// A door type read back other than slide or swing refuses the savegame.
	void Serialize(FArchive &arc) override;
	void Tick() override;

	int32_t doorDirection = 0;
	int32_t totalDistance = 0;
	int32_t waitLeft = 0;
	int32_t waitTime = 0;
	EPolyDoorType doorType = PODOOR_None;
	uint8_t closing = 0;

private:
	void TickSlide(FPolyobject *poly);
	void TickSwing(FPolyobject *poly);
	void Reopen(FPolyobject *poly);
	void EndLeg(FPolyobject *poly);
};

// speed and angle are the raw special arguments; direction +1 turns
// counterclockwise, -1 clockwise. True when it started.
bool EV_RotatePoly(FLine *line, int32_t tag, int32_t speed, int32_t angle, int32_t direction, bool overRide);
// speed and distance 16.16, angle a binary angle.
bool EV_MovePoly(FLine *line, int32_t tag, fixed_t speed, angle_t angle, fixed_t distance, bool overRide);
// A sliding door: speed and distance 16.16, angle its direction. A swinging
// door: speed raw, angle the swing, distance unused. delay in tics.
bool EV_OpenPolyDoor(FLine *line, int32_t tag, int32_t speed, angle_t angle, int32_t delay, fixed_t distance,
                     EPolyDoorType type);
// Whether the polyobject of the tag is moving; false when there is none.
bool PO_IsBusy(int32_t tag);
// After a savegame's thinkers are read: each polyobject's mover is its last
// thinker in thinker order, which smooths its vertices again.
void PO_RestoreMovers();

// The line specials of the polyobjects.
int32_t LS_PolyRotateLeft(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyRotateRight(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyOrRotateLeft(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyOrRotateRight(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyMove(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyMoveTimes8(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyOrMove(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyOrMoveTimes8(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyDoorSwing(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
int32_t LS_PolyDoorSlide(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t);
