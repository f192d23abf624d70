// The launchers of missiles: from a shooter at a destination, from a point,
// along an angle, and the auto-aimed launch of players and weapons. Each
// returns the missile, or null when it exploded or vanished on its first
// step.
#pragma once

#include "core/basictypes.h"

class AActor;
class FObjectClass;

// From the shooter's feet + 32 toward the destination.
AActor *P_FireProjectileAt(AActor *shooter, AActor *destination, const FObjectClass *type);
// From the point toward the destination, on behalf of the shooter.
AActor *P_SpawnMissilyXYZ(fixed_t x, fixed_t y, fixed_t z, AActor *shooter, AActor *destination,
                          const FObjectClass *type);
// From the shooter's x and y at height z along the angle, with that
// vertical speed.
AActor *P_SpawnAngledMissileZ(AActor *shooter, fixed_t z, const FObjectClass *type, angle_t angle, fixed_t momZ);
// The player's launch along the angle, auto-aimed, from the usual launch
// height plus the offsets. aimTarget (may be null) receives what the
// launch's aim found, taken before the first step, which may run actions
// that aim again.
AActor *P_SpawnPlayerMissileAngle(AActor *shooter, fixed_t xOffset, fixed_t yOffset, fixed_t zOffset,
                                  const FObjectClass *type, angle_t angle, AActor **aimTarget);

// Until missiles fly, each launcher hands its call to the hook (a test's)
// and returns its answer; without a hook, null.
enum class EMissileLauncher
{
	FireProjectileAt,
	SpawnMissilyXYZ,
	SpawnAngledMissileZ,
	SpawnPlayerMissileAngle,
};
struct FMissileLaunch
{
	EMissileLauncher Launcher;
	AActor *Shooter;
	AActor *Destination;  // null for the angled launches
	const FObjectClass *Type;
	fixed_t X, Y, Z;      // the point, or Z the height, or the player offsets
	angle_t Angle;
	fixed_t MomZ;
	AActor **AimTarget = nullptr;  // the player launch's, for the hook to fill
};
using FMissileLaunchHook = AActor *(*)(const FMissileLaunch &launch);
extern FMissileLaunchHook MissileLaunchHook;
