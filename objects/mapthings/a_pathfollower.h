// Paths of interpolation points and the things that travel them: the path
// follower on its own, the actor mover that carries another thing along, and
// the moving camera that can keep looking at a thing on the way. Paths are
// straight segments or a smooth curve through the points; a point's
// arguments give its pitch, the travel time to the next point and the time
// to hold there, and interpolation specials at a point run their special
// when a follower arrives.
#pragma once

#include <cstdint>

#include "play/actors/actor.h"

// The argument bits of a follower (argument 2).
enum EPathFollowerFlags : int32_t
{
	PATHF_Straight = 0x1,      // straight segments, else a curve through four points
	PATHF_SetAngle = 0x2,
	PATHF_SetPitch = 0x4,
	PATHF_FaceMovement = 0x8,  // angle and pitch from the direction of travel, else from the points
	PATHF_MoverNonSolid = 0x80,  // a mover's passenger leaves the blockmap and stops blocking while carried
};

class AInterpolationPoint : public AActor
{
	DECLARE_OBJECT_CLASS(AInterpolationPoint, AActor)
public:
	AInterpolationPoint *Next;  // null at the end of the path

	// Links this point and the points after it, once per point (AMBUSH
	// marks a linked point), and sets each point's pitch from argument 0.
	void FormChain();
	// The first point with the TID other than skip; null when none.
	static AInterpolationPoint *FindPoint(int32_t tid, const AInterpolationPoint *skip);

	void BeginPlay() override;
	void Tick() override;
	void ApplyMapThingFlags() override;
	void Serialize(FArchive &arc) override;
};

// Carries a line special that runs when a follower reaches the point with
// its own TID.
class AInterpolationSpecial : public AActor
{
	DECLARE_OBJECT_CLASS(AInterpolationSpecial, AActor)
public:
	void Tick() override;
};

class APathFollower : public AActor
{
	DECLARE_OBJECT_CLASS(APathFollower, AActor)
public:
	uint8_t Active;
	uint8_t JustArrived;  // a point was reached; the next tic applies its hold time
	AInterpolationPoint *PreviousPoint;
	AInterpolationPoint *CurrentPoint;
	float SegmentTime;     // 0 at the current point, 1 at the next
	int32_t HoldUntilTic;  // the follower waits while the game tic is below it

	// Places the follower at the segment time; whether it could.
	virtual bool Interpolate();
	// The follower has reached its current point: its specials run.
	virtual void NewNode();
	// Finds the path, once before the first tic. Until activation the
	// current and previous start points wait in target and previoustarget.
	virtual void PostBeginPlay();

	void BeforeFirstTick() override;
	void BeginPlay() override;
	void Tick() override;
	void Activate(AActor *activator) override;
	void Deactivate(AActor *activator) override;
	void Serialize(FArchive &arc) override;

	// The follower's flag argument.
	int32_t PathFlags() const { return args[2]; }

protected:
	bool IsStraight() const { return (PathFlags() & PATHF_Straight) != 0; }

private:
	void FindStartPoints(AInterpolationPoint *first);
	void PlaceStraight(float t);
	bool PlaceOnCurve(float t);
	void FacePoints(float t);
	void FaceMovement(fixed_t fromX, fixed_t fromY, fixed_t fromZ, bool remembered);
	void Advance();
};

// Carries the thing with TID argument 3 (the tracer) along the path. Its
// flag words are kept in counter1 and counter2 while it is carried.
class AActorMover : public APathFollower
{
	DECLARE_OBJECT_CLASS(AActorMover, APathFollower)
public:
	bool Interpolate() override;
	void PostBeginPlay() override;
	void Activate(AActor *activator) override;
	void Deactivate(AActor *activator) override;

	// The carried thing; null when there is none or it was removed.
	AActor *MovedActor() const;
};

// A viewpoint travelling the path that keeps facing its tracer when
// argument 3 names a thing.
class AMovingCamera : public APathFollower
{
	DECLARE_OBJECT_CLASS(AMovingCamera, APathFollower)
public:
	AActor *Activator;  // cleared at start; travels through savegames

	bool Interpolate() override;
	void PostBeginPlay() override;
	void Serialize(FArchive &arc) override;
};
