// What the movement tests share: a map of steps, a ledge, a crossing corner
// and a sloped and a walled room; native test classes (a sliding walker, a
// player body, a bouncer, a floater, a stacker, a telefragging monster, a
// sector action that records its events); and the log of line specials and
// sounds the movement sets off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objects/a_sectoraction.h"
#include "play/actors/actor.h"
#include "play/world/p_specials.h"
#include "tests/support/levelfixture.h"

class AMoveWalker : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(AMoveWalker, ALevelWalker)
};
// A player's body: radius 16, height 56, SOLID, SHOOTABLE.
class AMovePawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(AMovePawn, APlayerPawn)
};
// A missile that bounces off walls (TESKBOUNCE), radius 8, damage 0; it
// remembers the last plane it bounced off.
class AMoveBouncer : public AActor
{
	DECLARE_OBJECT_CLASS(AMoveBouncer, AActor)
public:
	void BouncePlane(const FSectorPlane *plane) override;
	const FSectorPlane *LastPlane = nullptr;
};
// A FLOATBOB decoration without gravity.
class AMoveFloater : public AActor
{
	DECLARE_OBJECT_CLASS(AMoveFloater, AActor)
};
// A solid thing that stands on others (CANPASS), 16 wide, 16 high.
class AMoveStacker : public AActor
{
	DECLARE_OBJECT_CLASS(AMoveStacker, AActor)
};
// A monster that kills what stands where it teleports to (TELESTOMP).
class AMoveStomper : public ALevelWalker
{
	DECLARE_OBJECT_CLASS(AMoveStomper, ALevelWalker)
};
// Records the events it is told of.
class AMoveSectorAction : public ASectorAction
{
	DECLARE_OBJECT_CLASS(AMoveSectorAction, ASectorAction)
public:
	bool TriggerAction(AActor *triggerer, uint32_t events) override;
	static std::vector<uint32_t> Events;
};

struct FLineTrigger
{
	FLine *Line;
	AActor *Activator;
	int Side;
	ELineActivation Kind;
};

struct FMoveRecorder
{
	bool Recording = false;
	std::vector<FLineTrigger> Lines;
	std::vector<std::string> Sounds;
	// Runs inside every recorded line trigger.
	std::function<void(const FLineTrigger &)> OnLine;
};
extern FMoveRecorder MoveRecorder;

class FMoveRecording
{
public:
	// Records through the play recorder as well, whose other fakes keep
	// their defaults.
	FMoveRecording();
	~FMoveRecording();
	FMoveRecording(const FMoveRecording &) = delete;
	FMoveRecording &operator=(const FMoveRecording &) = delete;
};

// Floors 0, ceilings 128 unless said; every room is its own sector.
//   A  (0,0)-(256,256)            the start room
//   B  (256,0)-(384,256)          24 up
//   C  (384,0)-(512,256)          49 up (25 above B)
//   N  (0,256)-(256,512)          north of A, same floor
//   NE (256,256)-(384,512)        24 up, north of B
//   CN (384,256)-(512,512)        50 up (1 above C)
//   S  (0,-128)-(256,0)           30 down: a ledge south of A
//   W  (-256,0)-(0,256)           west of A, same floor; its west wall is
//                                 (-256,0)-(-256,256), its south-west corner
//                                 a corner of two walls
FMapFixture MovementMap();

// The level fixture with the movement classes and player 0 held.
class FMoveLevel : public FLevelFixture
{
public:
	FMoveLevel();
	explicit FMoveLevel(const FMapFixture &map);
	// A player body for player 0 at map units (on the floor).
	AMovePawn *SpawnPlayer(double x, double y);
	// The sector action that records events, attached to the sector.
	AMoveSectorAction *AttachAction(FSector &sector);
};

// A state the actor rests in for good, so that its tics run (an actor
// without a state is removed by its tic).
void GiveRestingState(AActor *actor);

// Moves to map units.
bool TryMoveTo(AActor *actor, double x, double y, bool dropoff = false);
