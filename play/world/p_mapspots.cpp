// Spawning, firing, moving and hurting things at map spots. Every walk over
// the actors of a tid takes its list first: what it does to one actor
// (a spawn that takes the spot's tid, a death that removes items of the
// same tid) must not change which actors the walk visits. The aims keep
// their floating-point types step for step and this file is built without
// fused multiply-adds, so a projectile flies the same on every machine.
#include "play/world/p_mapspots.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_dispatch.h"
#include "core/dobject.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "play/actors/actor.h"
#include "play/actors/p_actorsounds.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/a_teleport.h"
#include "render/r_main.h"
#include "render/r_tables.h"

FRandomStream LeadTargetRandom("LeadTarget");

namespace
{
fixed_t Wrap(int64_t value)
{
	return fixed_t(uint32_t(uint64_t(value)));
}

// The class's default actor, or null when it has none of an actor's size.
const AActor *ClassDefaults(const FObjectClass *type)
{
	if (type == nullptr || type->Defaults == nullptr || type->Size < sizeof(AActor))
		return nullptr;
	return reinterpret_cast<const AActor *>(type->Defaults);
}

bool IsGone(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

// The actors of a nonzero tid in chain order, or the activator alone for
// tid 0 (nothing without one).
std::vector<AActor *> SpotsOf(int32_t tid, AActor *activator)
{
	std::vector<AActor *> found;
	if (tid == 0)
	{
		if (activator != nullptr)
			found.push_back(activator);
		return found;
	}
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		if (actor->TID == tid)
			found.push_back(actor);
	}
	return found;
}

AActor *FirstOf(int32_t tid)
{
	for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr; actor = actor->tidnext)
	{
		if (actor->TID == tid)
			return actor;
	}
	return nullptr;
}

DEFAULTS_ACCESS bool IsDisabledMonster(const FObjectClass *type)
{
	const AActor *defaults = ClassDefaults(type);
	if (defaults == nullptr || (defaults->flagword3 & AActor::MF3_ISMONSTER) == 0)
		return false;
	return sv_nomonsters || (LevelState.Flags2 & LEVEL2_NoMonsters) != 0;
}

DEFAULTS_ACCESS int32_t DefaultHealthOf(AActor *actor)
{
	const AActor *defaults = ClassDefaults(actor->FetchClass());
	return defaults != nullptr ? defaults->health : actor->health;
}

void SpawnFlash(fixed_t x, fixed_t y, fixed_t z)
{
	P_CreateActor(&ATeleportFog::StaticClass, x, y, Wrap(int64_t(z) + GameProfile.TeleportFogHeight), true);
}

// An actor that could not stay leaves the level's totals as it found them.
void RemoveUnplaced(AActor *actor)
{
	if ((actor->flagword1 & AActor::MF_COUNTKILL) != 0 && (actor->flagword1 & AActor::MF_FRIENDLY) == 0)
		--LevelState.TotalMonsters;
	if ((actor->flagword1 & AActor::MF_COUNTITEM) != 0)
		--LevelState.TotalItems;
	actor->Destroy();
}

void GiveTid(AActor *actor, int32_t tid)
{
	actor->TID = int16_t(tid);
	actor->LinkToTIDHash();
}

// Whether an actor of the class spawned at the spot may stay there.
bool PlaceAtSpot(AActor *spawned, const AActor *spot, int32_t angle, bool fog, int32_t newTid)
{
	const uint32_t flags2 = spawned->flagword2;
	spawned->flagword2 |= AActor::MF2_CANPASS;
	if (!P_ActorFitsHere(spawned))
	{
		RemoveUnplaced(spawned);
		return false;
	}
	spawned->Angle = angle == SpotOwnAngle ? spot->Angle : angle_t(uint32_t(angle));
	if (fog)
		SpawnFlash(spot->X, spot->Y, spot->Z);
	if ((spawned->flagword1 & AActor::MF_PICKUPITEM) != 0)
		spawned->flagword1 |= AActor::MF_DROPPED;
	GiveTid(spawned, newTid);
	spawned->flagword2 = flags2;
	return true;
}

// The class of a projectile launch: by name (never creating the name) or
// by spawn number; then its replacement.
FObjectClass *ProjectileClass(int32_t spawnNumber, const char *className)
{
	if (className == nullptr)
		return P_SpawnableClass(spawnNumber);
	FObjectClass *type = FObjectClass::FindClassNamed(className);
	if (type == nullptr || type->ActorInfo == nullptr || !type->IsDescendantOf(&AActor::StaticClass))
		return nullptr;
	return type->ActorInfo->GetReplacement()->Class;
}

DEFAULTS_ACCESS fixed_t LaunchHeight(const AActor *projectileDefaults, const AActor *spot)
{
	if ((projectileDefaults->flagword3 & AActor::MF3_FLOORHUGGER) != 0)
		return FloorSpawnZ;
	if ((projectileDefaults->flagword3 & AActor::MF3_CEILINGHUGGER) != 0)
		return CeilingSpawnZ;
	return Wrap(int64_t(spot->Z) - spot->footclip);
}

void ApplyGravity(AActor *projectile, int32_t gravity)
{
	if (gravity == PROJGRAV_None)
	{
		projectile->flagword1 |= AActor::MF_NOGRAVITY;
		return;
	}
	projectile->flagword1 &= ~AActor::MF_NOGRAVITY;
	if (gravity == PROJGRAV_Light && (projectile->flagword3 & AActor::MF3_ISMONSTER) == 0)
		projectile->gravity = LightProjectileGravity;
}

fixed_t FineCos(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}
fixed_t FineSin(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

void FlyAlong(AActor *projectile, angle_t angle, fixed_t speed, fixed_t vspeed)
{
	projectile->Angle = angle;
	projectile->MomX = Wrap((int64_t(speed) * FineCos(angle)) >> 16);
	projectile->MomY = Wrap((int64_t(speed) * FineSin(angle)) >> 16);
	projectile->MomZ = vspeed;
}

// The vector from the projectile to the target's middle, in 16.16 units.
struct FAimVector
{
	float X, Y, Z;
};

FAimVector AimVectorTo(const AActor *projectile, const AActor *target)
{
	return {float(int64_t(target->X) - projectile->X), float(int64_t(target->Y) - projectile->Y),
	        float(int64_t(target->Z) + target->height / 2 - projectile->Z)};
}

// The square root in double of the single-precision sum of squares.
double Length(float x, float y, float z)
{
	const float sum = x * x + y * y + z * z;
	return std::sqrt(double(sum));
}

void AimStraight(AActor *projectile, const AActor *target, fixed_t speed)
{
	const FAimVector a = AimVectorTo(projectile, target);
	const double length = Length(a.X, a.Y, a.Z);
	if (length == 0.0)
	{
		projectile->MomX = projectile->MomY = projectile->MomZ = 0;
		return;
	}
	projectile->Angle = R_VectorAngle(projectile->X, projectile->Y, target->X, target->Y);
	const double k = double(speed) / length;
	projectile->MomX = SaturateToInt32(double(float(double(a.X) * k)));
	projectile->MomY = SaturateToInt32(double(float(double(a.Y) * k)));
	projectile->MomZ = SaturateToInt32(double(float(double(a.Z) * k)));
}

// Aims where the target will be: the aim vector turned toward the target's
// motion by the angle the law of sines gives for the two speeds, the
// target's enlarged by a drawn factor of 1.0 to 1.2.
void AimAhead(AActor *projectile, const AActor *target, fixed_t speed)
{
	float tx = float(target->MomX), ty = float(target->MomY), tz = float(target->MomZ);
	if ((target->flagword1 & AActor::MF_NOGRAVITY) == 0 && target->WaterLevel <= 2)
	{
		tz = 0.0f;
		if (target->MomX == 0 && target->MomY == 0)
		{
			AimStraight(projectile, target, speed);
			return;
		}
	}
	const FAimVector a = AimVectorTo(projectile, target);
	const double dist = Length(a.X, a.Y, a.Z);
	if (dist == 0.0)
	{
		AimStraight(projectile, target, speed);
		return;
	}
	const double tspeed = Length(tx, ty, tz);
	const float dot = a.X * tx + a.Y * ty + a.Z * tz;
	double c = double(-dot) / (dist * tspeed);
	if (c > 1.0)
		c = 1.0;
	const double m = double(LeadTargetRandom.SignedSpread()) * (0.1 / 255) + 1.1;
	if (c < -1.0)
		c = -1.0;
	const double angleA = std::acos(c);
	double sinb = tspeed * std::sin(angleA) * m * (1.0 / double(speed));
	if (sinb > 1.0)
		sinb = 1.0;
	if (sinb < -1.0)
		sinb = -1.0;

	const float rx = ty * a.Z - tz * a.Y;
	const float ry = tz * a.X - tx * a.Z;
	const float rz = tx * a.Y - ty * a.X;
	const double len = Length(rx, ry, rz);
	float ux = 0.0f, uy = 0.0f, uz = 0.0f;
	if (len != 0.0)
	{
		ux = float(double(rx) / len);
		uy = float(double(ry) / len);
		uz = float(double(rz) / len);
	}
	// A turn by +b about T x A would carry A away from the target's motion
	// (toward A x (T x A)'s opposite); the aim leads, so it turns by -b.
	const double b = std::asin(sinb);
	const double C = std::cos(b);
	const double S = -sinb;
	const double K = 1.0 - C;
	const float m11 = float(C + K * ux * ux), m12 = float(K * ux * uy - S * uz), m13 = float(K * ux * uz + S * uy);
	const float m21 = float(K * ux * uy + S * uz), m22 = float(C + K * uy * uy), m23 = float(K * uy * uz - S * ux);
	const float m31 = float(K * ux * uz - S * uy), m32 = float(K * uy * uz + S * ux),
	            m33 = float(C + K - K * ux * ux - K * uy * uy);
	const float vx = m11 * a.X + m12 * a.Y + m13 * a.Z;
	const float vy = m21 * a.X + m22 * a.Y + m23 * a.Z;
	const float vz = m31 * a.X + m32 * a.Y + m33 * a.Z;
	const double k = double(speed) / dist;
	projectile->MomX = SaturateToInt32(double(vx) * k);
	projectile->MomY = SaturateToInt32(double(vy) * k);
	projectile->MomZ = SaturateToInt32(double(vz) * k);
	projectile->Angle = R_VectorAngle(0, 0, projectile->MomX, projectile->MomY);
}

bool IsMoving(const AActor *actor)
{
	return actor->MomX != 0 || actor->MomY != 0 || actor->MomZ != 0;
}

// Steps 3 to 10 of one launch; true when the projectile survived it.
bool Launch(AActor *projectile, AActor *spot, AActor *target, angle_t angle, fixed_t speed, fixed_t vspeed,
            int32_t gravity, int32_t newTid, bool leadTarget)
{
	GiveTid(projectile, newTid);
	P_PlaySeeSoundAt(projectile, spot);
	ApplyGravity(projectile, gravity);
	projectile->target = spot;
	if (target == nullptr)
		FlyAlong(projectile, angle, speed, vspeed);
	else
		P_AimProjectileAt(projectile, target, speed, leadTarget && speed > 0 && IsMoving(target));
	if ((projectile->flagword2 & AActor::MF2_SEEKERMISSILE) != 0 && target != nullptr)
		projectile->seektarget = target;
	const uint32_t flags1 = projectile->flagword1, flags3 = projectile->flagword3;
	if ((flags1 & AActor::MF_MISSILE) != 0)
	{
		const double x = projectile->MomX, y = projectile->MomY, z = projectile->MomZ;
		projectile->speed = SaturateToInt32(std::sqrt(x * x + y * y + z * z));
	}
	if ((flags3 & (AActor::MF3_FLOORHUGGER | AActor::MF3_CEILINGHUGGER)) != 0)
		projectile->MomZ = 0;
	if ((flags1 & AActor::MF_PICKUPITEM) != 0)
		projectile->flagword1 |= AActor::MF_DROPPED;
	if ((flags1 & AActor::MF_MISSILE) != 0)
		return P_FirstMissileStep(projectile);
	if (P_ActorFitsHere(projectile))
		return true;
	RemoveUnplaced(projectile);
	return false;
}
}  // namespace

FObjectClass *P_SpawnableClass(int32_t spawnNumber)
{
	if (spawnNumber < 0 || spawnNumber >= NumSpawnIDs)
		return nullptr;
	FObjectClass *type = SpawnIDClasses[spawnNumber];
	if (type == nullptr || type->ActorInfo == nullptr)
		return type;
	return type->ActorInfo->GetReplacement()->Class;
}

bool P_SpawnThingsAtSpots(int32_t tid, AActor *activator, int32_t spawnNumber, int32_t angle, bool fog,
                          int32_t newTid)
{
	const FObjectClass *type = P_SpawnableClass(spawnNumber);
	if (type == nullptr || IsDisabledMonster(type))
		return false;
	int32_t kept = 0;
	for (AActor *spot : SpotsOf(tid, activator))
	{
		if (IsGone(spot))
			continue;
		AActor *spawned = P_CreateActor(type, spot->X, spot->Y, spot->Z, false);
		if (spawned != nullptr && PlaceAtSpot(spawned, spot, angle, fog, newTid))
			++kept;
	}
	return kept > 0;
}

DEFAULTS_ACCESS bool P_SpawnProjectilesAtSpots(int32_t spotTid, AActor *activator, int32_t spawnNumber,
                                               const char *className, angle_t angle, fixed_t speed, fixed_t vspeed,
                                               int32_t targetTid, AActor *forcedTarget, int32_t gravity,
                                               int32_t newTid, bool leadTarget)
{
	const FObjectClass *type = ProjectileClass(spawnNumber, className);
	const AActor *defaults = ClassDefaults(type);
	if (defaults == nullptr || IsDisabledMonster(type))
		return false;
	std::vector<AActor *> targets;
	if (targetTid != 0)
		targets = SpotsOf(targetTid, nullptr);
	else
		targets.push_back(forcedTarget);
	bool launched = false;
	for (AActor *spot : SpotsOf(spotTid, activator))
	{
		for (AActor *target : targets)
		{
			if (IsGone(spot) || (target != nullptr && IsGone(target)))
				continue;
			AActor *projectile = P_CreateActor(type, spot->X, spot->Y, LaunchHeight(defaults, spot), false);
			if (projectile != nullptr &&
			    Launch(projectile, spot, target, angle, speed, vspeed, gravity, newTid, leadTarget))
				launched = true;
		}
	}
	return launched;
}

void P_AimProjectileAt(AActor *projectile, AActor *target, fixed_t speed, bool lead)
{
	if (lead)
		AimAhead(projectile, target, speed);
	else
		AimStraight(projectile, target, speed);
}

bool P_TryMoveThingTo(AActor *actor, fixed_t x, fixed_t y, fixed_t z, bool fog)
{
	const fixed_t oldX = actor->X, oldY = actor->Y, oldZ = actor->Z;
	P_MoveThingTo(actor, x, y, z);
	if (!P_ActorFitsHere(actor))
	{
		P_MoveThingTo(actor, oldX, oldY, oldZ);
		return false;
	}
	if (fog)
	{
		SpawnFlash(x, y, z);
		SpawnFlash(oldX, oldY, oldZ);
	}
	actor->ticstartx = x;
	actor->ticstarty = y;
	actor->ticstartz = z;
	return true;
}

bool P_MoveThingToSpot(int32_t tid, AActor *activator, int32_t spotTid, bool fog)
{
	AActor *actor = tid != 0 ? FirstOf(tid) : activator;
	if (spotTid == 0)
		return false;
	const AActor *spot = FirstOf(spotTid);
	if (spot == nullptr || actor == nullptr)
		return false;
	return P_TryMoveThingTo(actor, spot->X, spot->Y, spot->Z, fog);
}

int32_t P_DamageThingsByTid(int32_t tid, AActor *activator, int32_t amount, FNameRef damageType)
{
	int32_t handled = 0;
	for (AActor *thing : SpotsOf(tid, activator))
	{
		if (IsGone(thing) || (thing->flagword1 & AActor::MF_SHOOTABLE) == 0)
			continue;
		++handled;
		if (amount >= 1)
		{
			P_InflictDamage(thing, nullptr, activator, amount, damageType, 0);
			continue;
		}
		const int32_t most = DefaultHealthOf(thing);
		if (thing->health >= most)
			continue;
		thing->health = int32_t(std::min<int64_t>(int64_t(thing->health) - amount, most));
		if (thing->playerrecord != nullptr)
			thing->playerrecord->health = thing->health;
	}
	return handled;
}

// Lists the spawn numbers of the game being played and their classes.
CONSOLE_COMMAND(dumpspawnables)
{
	for (int number = 0; number < NumSpawnIDs; ++number)
	{
		if (const FObjectClass *type = SpawnIDClasses[number])
			C_Print("%d %s\n", number, type->TypeName.GetText());
	}
}
