// An angle argument is a byte angle: only its low 8 bits turn the thing, so
// no argument can reach outside a full turn.
#include "play/world/p_spotspecials.h"

#include "play/world/p_mapspots.h"
#include "play/world/p_sectordamage.h"

namespace
{
// Puts the low byte at the top of a 32-bit angle: 64 becomes 0x40000000, a quarter turn, 256
// becomes 0, and -64 becomes 0xC0000000. The shift is done unsigned so that bytes from 128 up may
// reach the sign bit.
int32_t SpotAngleOfByte(int32_t byteAngle)
{
	return int32_t((uint32_t(byteAngle) & 0xFF) << 24);
}

int32_t Succeeded(bool done)
{
	return done ? 1 : 0;
}

// Fires at a given angle and vertical speed, with no target (0), no new tid (0) and no leading.
// Both speeds go through SpecialSpeed, while the angle is cast back to angle_t.
int32_t FireFromSpots(AActor *activator, int32_t spots, int32_t spawnNumber, int32_t byteAngle, int32_t speed,
                      int32_t vspeed, int32_t gravity)
{
	return Succeeded(P_SpawnProjectilesAtSpots(spots, activator, spawnNumber, nullptr,
	                                           angle_t(SpotAngleOfByte(byteAngle)), SpecialSpeed(speed),
	                                           SpecialSpeed(vspeed), 0, nullptr, gravity, 0, false));
}

// Fires at the things of targetTid instead of along an angle, so the angle and vertical speed are
// 0. The activator is passed a second time, beside the target tid, and lead separates the
// intercepting special from the aimed one.
int32_t InterceptFromSpots(AActor *activator, int32_t spots, int32_t spawnNumber, int32_t speed, int32_t targetTid,
                           int32_t newTid, bool lead)
{
	return Succeeded(P_SpawnProjectilesAtSpots(spots, activator, spawnNumber, nullptr, 0, SpecialSpeed(speed), 0,
	                                           targetTid, activator, PROJGRAV_None, newTid, lead));
}
}  // namespace

int32_t LS_ThingSpawn(FLine *, AActor *activator, bool, int32_t tid, int32_t type, int32_t angle, int32_t newTid,
	int32_t)
{
	return Succeeded(P_SpawnThingsAtSpots(tid, activator, type, SpotAngleOfByte(angle), true, newTid));
}

int32_t LS_ThingSpawnNoFog(FLine *, AActor *activator, bool, int32_t tid, int32_t type, int32_t angle,
	int32_t newTid, int32_t)
{
	return Succeeded(P_SpawnThingsAtSpots(tid, activator, type, SpotAngleOfByte(angle), false, newTid));
}

int32_t LS_ThingSpawnFacing(FLine *, AActor *activator, bool, int32_t tid, int32_t type, int32_t noFog,
	int32_t newTid, int32_t)
{
	// The angle slot holds SpotOwnAngle instead of a converted byte, and the third argument is a
	// "no fog" flag, so 0 means fog.
	return Succeeded(P_SpawnThingsAtSpots(tid, activator, type, SpotOwnAngle, noFog == 0, newTid));
}

int32_t LS_ThingMove(FLine *, AActor *activator, bool, int32_t tid, int32_t spot, int32_t noFog, int32_t, int32_t)
{
	// The flag is inverted here as well: the operation takes "with fog", the argument says
	// "without".
	return Succeeded(P_MoveThingToSpot(tid, activator, spot, noFog == 0));
}

int32_t LS_ThingProjectile(FLine *, AActor *activator, bool, int32_t spots, int32_t type, int32_t angle,
	int32_t speed, int32_t vspeed)
{
	return FireFromSpots(activator, spots, type, angle, speed, vspeed, PROJGRAV_None);
}

int32_t LS_ThingProjectileGravity(FLine *, AActor *activator, bool, int32_t spots, int32_t type, int32_t angle,
	int32_t speed, int32_t vspeed)
{
	return FireFromSpots(activator, spots, type, angle, speed, vspeed, PROJGRAV_Light);
}

int32_t LS_ThingProjectileIntercept(FLine *, AActor *activator, bool, int32_t spots, int32_t type, int32_t speed,
	int32_t target, int32_t newTid)
{
	return InterceptFromSpots(activator, spots, type, speed, target, newTid, true);
}

int32_t LS_ThingProjectileAimed(FLine *, AActor *activator, bool, int32_t spots, int32_t type, int32_t speed,
	int32_t target, int32_t newTid)
{
	return InterceptFromSpots(activator, spots, type, speed, target, newTid, false);
}

int32_t LS_ThingDamage(FLine *, AActor *activator, bool, int32_t tid, int32_t amount, int32_t code, int32_t,
	int32_t)
{
	// The damage code is translated to a damage type first. The special then reports 1 whatever
	// happened, even when no thing has the tid.
	P_DamageThingsByTid(tid, activator, amount, P_DamageTypeOfCode(code));
	return 1;
}
