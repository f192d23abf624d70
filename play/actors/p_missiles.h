// Missiles: the launchers (from a shooter at a destination, from a point,
// along an angle, and the auto-aimed launch of players and weapons), the
// first step every new missile takes, and the steering of seekers. Each
// launcher returns the missile, or null when it exploded or vanished on its
// first step. The explosion is P_DetonateMissile (p_mobj.h).
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
class FObjectClass;

// The last missile P_SpawnPlayerMissileAngle made, for the weapon code. The
// object clean-up nulls it, so one that exploded in its first step stays
// readable until the end of the tic.
extern AActor *lastMissile;

// P_FireProjectileAt launches this far above the shooter's feet; launch
// heights given from the feet leave it out.
constexpr fixed_t MissileLaunchHeight = 32 * FRACUNIT;
// The line special of horizon lines: a missile that meets one vanishes
// without exploding.
constexpr uint8_t HorizonSpecial = 9;
// A missile at or above this speed starts an eighth of its momentum ahead
// of the shooter instead of half.
constexpr fixed_t FastMissileSpeed = 100 * FRACUNIT;
// How far the players' auto-aim looks.
constexpr fixed_t PlayerMissileAimRange = 1024 * FRACUNIT;

// The launch core: from the shooter's x and y at height z along the angle,
// with that horizontal speed and vertical speed. The owner (the shooter
// when null) becomes the missile's target.
AActor *P_SpawnAngledMissile(AActor *shooter, fixed_t z, const FObjectClass *type, angle_t angle, fixed_t momZ,
                             fixed_t speed, AActor *owner);
// The core at the shooter's feet + 32 with the class's speed.
AActor *P_SpawnAngledMissileMid(AActor *shooter, const FObjectClass *type, angle_t angle, fixed_t momZ);
// The core at height z with the class's speed.
AActor *P_SpawnAngledMissileZ(AActor *shooter, fixed_t z, const FObjectClass *type, angle_t angle, fixed_t momZ);
// Along the shooter's facing (scattered at a SHADOW destination), climbing
// or sinking to reach the destination's height when it gets there.
AActor *P_SpawnAngledMissileAimed(AActor *shooter, fixed_t z, AActor *destination, const FObjectClass *type);

// From the point straight at the destination, on behalf of the shooter
// (which may be null). Without a destination nothing is made.
AActor *P_SpawnMissilyXYZ(fixed_t x, fixed_t y, fixed_t z, AActor *shooter, AActor *destination,
                          const FObjectClass *type);
// The same from the shooter's x and y at height z.
AActor *P_SpawnMissileZ(AActor *shooter, fixed_t z, AActor *destination, const FObjectClass *type);
// The same from the shooter's feet + 32.
AActor *P_FireProjectileAt(AActor *shooter, AActor *destination, const FObjectClass *type);
// A place to aim at that is no actor: what the aim reads of a destination.
struct FMissileAimPoint
{
	fixed_t X, Y, Z, height;
	bool Shadow;
};
// From the shooter's feet + 32 toward the point.
AActor *P_FireProjectileAtPoint(AActor *shooter, const FMissileAimPoint &point, const FObjectClass *type);

// The player's launch along the angle, auto-aimed, from the usual launch
// height plus the offsets (a z offset of FloorSpawnZ or CeilingSpawnZ puts
// it on the floor or the ceiling). aimTarget (may be null) receives what the
// launch's aim found, taken before the first step, which may run actions
// that aim again.
AActor *P_SpawnPlayerMissileAngle(AActor *shooter, fixed_t xOffset, fixed_t yOffset, fixed_t zOffset,
                                  const FObjectClass *type, angle_t angle, AActor **aimTarget);
// The same without offsets.
AActor *P_SpawnPlayerMissileFacing(AActor *shooter, const FObjectClass *type, angle_t angle);

// Puts a new missile on its way: true when it survived its first step.
bool P_FirstMissileStep(AActor *missile);

// Turns a seeker toward its seektarget: by the whole difference up to the
// threshold, else by half of it up to maxTurn. True when it steered.
bool P_SteerSeekerMissile(AActor *missile, angle_t threshold, angle_t maxTurn);
// Whether turning the actor toward the other increases its angle; delta
// receives the turn (at most half a circle).
bool P_TurnDirectionTo(const AActor *actor, const AActor *other, angle_t &delta);
