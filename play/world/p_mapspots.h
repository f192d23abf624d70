// Placing, firing, moving and hurting things at map spots: actors with a
// thing id that maps and scripts point at. The spawn and projectile line
// specials and the script machine call these; tid 0 always means the
// activator. A spawn number names a class through SpawnIDClasses (0..255).
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "core/name.h"

class AActor;
class FObjectClass;
class FRandomStream;

// The stream each leading projectile draws its lead factor from.
extern FRandomStream LeadTargetRandom;

// The angle argument of P_SpawnThingsAtSpots that keeps each spot's own.
constexpr int32_t SpotOwnAngle = -1;

// The gravity argument of P_SpawnProjectilesAtSpots.
enum EProjectileGravity : int32_t
{
	PROJGRAV_None = 0,
	PROJGRAV_Light = 1,  // an eighth of normal for a non-monster
	// Any other value: the class's own gravity.
};
// The gravity of PROJGRAV_Light.
constexpr fixed_t LightProjectileGravity = 0x2000;

// The class of a spawn number, followed through its replacements; null for a
// number outside 0..255 or without a class.
FObjectClass *P_SpawnableClass(int32_t spawnNumber);

// Spawns the class of spawnNumber at every spot of the tid (the activator
// for tid 0), facing angle (SpotOwnAngle: the spot's own), with teleport
// flashes when fog is set, giving each the new tid. An actor that does not
// fit is removed again with the level totals corrected. True when at least
// one was kept.
bool P_SpawnThingsAtSpots(int32_t tid, AActor *activator, int32_t spawnNumber, int32_t angle, bool fog,
                          int32_t newTid);

// Fires the class (className when not null, else the class of spawnNumber)
// from every spot of spotTid: one projectile per actor of targetTid, or one
// at forcedTarget (may be null) when targetTid is 0. speed and vspeed are
// 16.16 per tic; a projectile without a target flies along angle. With
// leadTarget a moving target is aimed ahead of. gravity is an
// EProjectileGravity value or any other number. True when any projectile
// survived its launch.
bool P_SpawnProjectilesAtSpots(int32_t spotTid, AActor *activator, int32_t spawnNumber, const char *className,
                               angle_t angle, fixed_t speed, fixed_t vspeed, int32_t targetTid,
                               AActor *forcedTarget, int32_t gravity, int32_t newTid, bool leadTarget);

// Puts the actor at (x, y, z) when it fits there (with flashes at both ends
// when fog is set); else it stays where it was. True when it moved.
bool P_TryMoveThingTo(AActor *actor, fixed_t x, fixed_t y, fixed_t z, bool fog);
// Moves the first actor of tid (the activator for tid 0) onto the first
// actor of spotTid.
bool P_MoveThingToSpot(int32_t tid, AActor *activator, int32_t spotTid, bool fog);

// Damages (amount 1 or more, the activator as source) or heals (0 or less,
// up to the class's health) every shootable actor of tid (the activator for
// tid 0); the number of shootable actors handled.
int32_t P_DamageThingsByTid(int32_t tid, AActor *activator, int32_t amount, FNameRef damageType);

// The aim of a projectile at a target, for the replay tests and the
// launcher: the projectile's angle and momentum toward the target's middle,
// or, with lead, ahead of its motion. A target at the projectile's own
// point gives no momentum and leaves the angle.
void P_AimProjectileAt(AActor *projectile, AActor *target, fixed_t speed, bool lead);
