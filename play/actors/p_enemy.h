// What monsters notice of the world: sounds made by a target spread through
// the sectors from an emitter and wake the monsters that hear them.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FActorState;

// Spreads a sound the target made from the emitter's sector; with splash set,
// monsters that ignore splashes stay asleep.
void P_AlertMonstersBySound(AActor *target, AActor *emitter, bool splash);
// The spread itself, from the sector on; soundblocks counts the
// sound-blocking lines the sound has passed.
struct FSector;
void P_FloodSoundAlert(FSector *sector, AActor *target, bool splash, int32_t soundblocks);

// Looks for a player (or the hated actors, or a friendly monster's enemies)
// to take as the monster's target; with allAround, also behind it. True when
// a target was set.
bool P_SeekPlayerTarget(AActor *actor, bool allAround);

// The arguments of the extended look, as its action call gives them.
struct FLookExArguments
{
	int32_t Flags = 0;  // LOF_*
	double MinSeeDistance = 0, MaxSeeDistance = 0, MaxHearDistance = 0;  // map units, 0 none
	double FieldOfView = 0;  // degrees, 0 the plain rule
	FActorState *Label = nullptr;  // entered instead of the see state
};
enum ELookExFlags : int32_t
{
	LOF_NoSightCheck = 0x1,       // only a sound wakes it
	LOF_NoSoundCheck = 0x2,       // the sound alert is ignored
	LOF_NoPatrolFallback = 0x4,
	LOF_NoSeeSound = 0x8,
	LOF_FullVolumeSeeSound = 0x10,
};
// The extended look with its limits on distance and view.
void P_LookEx(AActor *actor, const FLookExArguments &arguments);

// The eight step directions of a walking monster, and none.
enum EMoveDirection : uint8_t
{
	DI_East, DI_NorthEast, DI_North, DI_NorthWest, DI_West, DI_SouthWest, DI_South, DI_SouthEast, DI_None
};
// One step in the monster's movedir, opening doors and floating over
// obstacles on the way; true when it moved or may count as moved.
bool P_StepActor(AActor *actor);
// Picks and tries a direction toward the chased goal, away from it for a
// frightened monster, or away from a drop it stands at.
void P_NewChaseDir(AActor *actor);
// A wandering direction; a friendly monster heads for its player.
void P_RandomChaseDir(AActor *actor);
// The player a friendly monster belongs to: its ally player, else in a
// multiplayer game the first in the game from a drawn number, else player 0;
// null when that player is absent or has no body.
struct FPlayer;
FPlayer *P_FriendsPlayer(AActor *actor);
// The step of that length in that direction (none: no step).
void P_DirectionStep(uint8_t direction, fixed_t length, fixed_t &dx, fixed_t &dy);
// A resurrecting monster raises a corpse one step ahead of it; with
// healFallback a class without a Heal state uses the "Archvile" one.
bool P_TryRaiseCorpse(AActor *actor, bool healFallback);
// One draw of the wandering and chase direction stream.
int P_NewChaseDirDraw();
// Turns the actor 45 degrees toward its movedir.
void P_TurnTowardMoveDir(AActor *actor);

// What a chase action asks of the chase core.
struct FChaseOptions
{
	bool FastChase = false;        // strafes and steps with the strafe counter
	FActorState *Melee = nullptr;  // none: no melee attack
	FActorState *Missile = nullptr;
	bool PlayActive = true;
	bool NightmareFast = false;    // halves the state's tics with the skill's fast monsters
	bool DontMove = false;
};
// The chase core: drops a bad target, walks a patrol, strafes, attacks,
// looks for a better target and steps, in that order.
void P_DoChase(AActor *actor, const FChaseOptions &options);
