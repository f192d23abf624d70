// Hitscans and rails: one trace each, and what the hit leaves behind. The
// draws of "LineAttack" come one per statement, in the order the game has
// always made them.
//
// Damage runs actions at once (a pain state may fire another rail or
// hitscan), so each shot keeps its own start, direction and hit list, and
// looks again at whether a thing is still there before touching it.
#include "play/actors/p_aim.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/c_print.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "maps/r_defs.h"
#include "objects/decals.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_hiteffects.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trace.h"
#include "play/world/p_terrain.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

namespace
{
FRandomStream LineAttackRandom("LineAttack");

// A puff stands off walls, floors and ceilings by this much along the shot.
constexpr fixed_t PuffStandOff = 4 * FRACUNIT;
// A rail's blood and puffs come this much short of where it met a thing.
constexpr fixed_t RailHitStandOff = 10 * FRACUNIT;
constexpr fixed_t RailRange = 8192 * FRACUNIT;
// A draw of "LineAttack" below this sprays a blood splatter.
constexpr int SplatterChance = 192;
// The channel of the sound a missing shot's puff makes.
constexpr int MissSoundChannel = 1;
// The special of a horizon line: shots vanish into it.
constexpr int32_t HorizonLineSpecial = 9;
constexpr uint32_t ActorsBleedless = AActor::MF_NOBLOOD;
constexpr uint32_t ActorsBleedless2 = AActor::MF2_INVULNERABLE | AActor::MF2_DORMANT;

struct FShotVector
{
	fixed_t X, Y, Z;
};

fixed_t Saturated(int64_t value)
{
	return fixed_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

fixed_t Cosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

fixed_t Sine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

// The unit direction of a shot along angle and pitch (down positive).
FShotVector Direction(angle_t angle, angle_t pitch)
{
	const fixed_t flat = Cosine(pitch);
	return {FixedMul(flat, Cosine(angle)), FixedMul(flat, Sine(angle)), -Sine(pitch)};
}

// start + v × distance, each coordinate saturated.
FShotVector PointAlong(const FShotVector &start, const FShotVector &v, fixed_t distance)
{
	return {Saturated(int64_t(start.X) + (int64_t(v.X) * distance >> FRACBITS)),
		Saturated(int64_t(start.Y) + (int64_t(v.Y) * distance >> FRACBITS)),
		Saturated(int64_t(start.Z) + (int64_t(v.Z) * distance >> FRACBITS))};
}

const AActor *DefaultsOf(const FObjectClass *type)
{
	if (type == nullptr || type->Defaults == nullptr || type->Size < sizeof(AActor))
		return nullptr;
	return reinterpret_cast<const AActor *>(type->Defaults);
}

bool Gone(const AActor *actor)
{
	return actor == nullptr || (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

bool Bleeds(const AActor *thing)
{
	return (thing->flagword1 & ActorsBleedless) == 0 && (thing->flagword2 & ActorsBleedless2) == 0;
}

bool WeaponHas(const AActor *shooter, uint32_t weaponFlag)
{
	const AWeapon *weapon = P_ShooterWeapon(shooter);
	return weapon != nullptr && (weapon->WeaponFlags & weaponFlag) != 0;
}

bool ThroughGhosts(const AActor *shooter)
{
	const AWeapon *weapon = P_ShooterWeapon(shooter);
	return weapon != nullptr && (weapon->flagword2 & AActor::MF2_THRUGHOST) != 0;
}

// The decal a shot leaves on walls: a player's weapon's, else the
// shooter's own; null for none. The class property holds a name index until
// the decal library resolves it.
const char *ImpactDecalName(AActor *shooter)
{
	const AActor *owner = shooter;
	if (const AWeapon *weapon = P_ShooterWeapon(shooter))
		owner = DefaultsOf(const_cast<AWeapon *>(weapon)->FetchClass());
	if (owner == nullptr)
		return nullptr;
	const int32_t index = int32_t(uintptr_t(owner->decal));
	if (index <= 0 || index >= NameTable.Count())
		return nullptr;
	return NameTable.TextAt(index);
}

void SpawnImpactDecal(AActor *shooter, const FTraceResult &result)
{
	if (const char *name = ImpactDecalName(shooter))
		DECAL_SpawnImpactByName(name, result.x, result.y, result.z, P_TraceHitSide(result), 0);
}

EPuffSurface SurfaceOf(ETraceHit hit)
{
	switch (hit)
	{
	case TRACE_HitWall:
		return PUFFSURFACE_Wall;
	case TRACE_HitCeiling:
		return PUFFSURFACE_Ceiling;
	case TRACE_HitFloor:
		return PUFFSURFACE_Floor;
	default:
		return PUFFSURFACE_None;
	}
}

// Moves the actor to the point, makes the terrain splash of the sector it
// lands in and puts it back, its floor and ceiling as they were.
void SplashFrom(AActor *actor, const FShotVector &point)
{
	const fixed_t x = actor->X, y = actor->Y, z = actor->Z;
	const fixed_t floorz = actor->FloorZ, ceilingz = actor->CeilingZ;
	P_MoveThingTo(actor, point.X, point.Y, point.Z);
	P_TerrainSplash(actor, actor->cursector, FloorSpawnZ);
	if (Gone(actor))
		return;
	P_MoveThingTo(actor, x, y, z);
	actor->FloorZ = floorz;
	actor->CeilingZ = ceilingz;
}

// Where the shot from start along v passes the surface of the deep water
// it crossed: its distance along the shot, or -1 when it does not within
// the distance travelled.
int64_t WaterSurfaceDistance(const FTraceResult &result, const FShotVector &start, const FShotVector &v)
{
	const FSector *water = result.crossedWater->HeightSector;
	if (water == nullptr)
		return -1;
	const FSectorPlane &plane = water->FloorPlane;
	const int64_t den = (int64_t(plane.A) * v.X + int64_t(plane.B) * v.Y + int64_t(plane.C) * v.Z) >> FRACBITS;
	if (den == 0)
		return -1;
	const int64_t num =
		-int64_t(plane.D) -
		((int64_t(plane.A) * start.X + int64_t(plane.B) * start.Y + int64_t(plane.C) * start.Z) >> FRACBITS);
	// Beyond 32 bits the quotient is far past any shot or behind it.
	const int64_t dist = num * FRACUNIT / den;
	if (dist < 0 || dist > result.distance)
		return -1;
	return dist;
}

void SplashAtWaterCrossing(AActor *shooter, const FTraceResult &result, AActor *puff, const FShotVector &start,
                           const FShotVector &v)
{
	const int64_t dist = WaterSurfaceDistance(result, start, v);
	if (dist < 0)
		return;
	SplashFrom(puff != nullptr ? puff : shooter, PointAlong(start, v, fixed_t(dist)));
}

// One hitscan from its start along its direction: the trace, then the puff,
// blood, decals, damage and splash of what it hit.
class FHitscan
{
public:
	FHitscan(AActor *shooter, angle_t angle, fixed_t distance, angle_t pitch, int32_t damage, FNameRef damageType,
	         const FObjectClass *puffClass)
		: Shooter(shooter), Angle(angle), Distance(distance), Pitch(pitch), Damage(damage), DamageType(damageType),
		  PuffClass(puffClass), PuffDefaults(DefaultsOf(puffClass)), V(Direction(angle, pitch))
	{
	}

	AActor *Fire()
	{
		const fixed_t shootZ = P_ShotHeight(Shooter);
		ShootZ = shootZ;
		AttackRange = Distance;
		Start = {Shooter->X, Shooter->Y, shootZ};
		const bool thruGhost = ThroughGhosts(Shooter);
		const bool hit = P_TraceLine(Start.X, Start.Y, Start.Z, Shooter->cursector, V.X, V.Y, V.Z, Distance,
			AActor::MF_SHOOTABLE, LF_BlockEverything, Shooter, Result, TF_SkyIsMiss | TF_HitImpactLines,
			[thruGhost](const FTraceResult &at) { return PassesThrough(at, thruGhost); });
		if (!hit)
			return Miss();
		if (Result.hitType == TRACE_HitActor)
			HitThing(Result.actor);
		else
			HitSurface();
		Splash();
		if (!Gone(TemporaryPuff))
			TemporaryPuff->Destroy();
		return Gone(Puff) ? nullptr : Puff;
	}

private:
	static bool PassesThrough(const FTraceResult &at, bool thruGhost)
	{
		if (at.hitType != TRACE_HitActor || at.actor == nullptr)
			return false;
		if ((at.actor->flagword4 & AActor::MF4_SPECTRAL) != 0)
			return true;
		return thruGhost && (at.actor->flagword3 & AActor::MF3_GHOST) != 0;
	}

	bool PuffHas3(uint32_t flag3) const { return PuffDefaults != nullptr && (PuffDefaults->flagword3 & flag3) != 0; }

	AActor *Miss()
	{
		if (PuffDefaults != nullptr && PuffDefaults->activesound != 0)
			S_PlayId(Shooter, MissSoundChannel, PuffDefaults->activesound, 1.0f, ATTN_NORM);
		if (!PuffHas3(AActor::MF3_ALWAYSPUFF))
			return nullptr;
		return P_MakeHitPuff(PuffClass, Result.x, Result.y, Result.z, Angle + ANGLE_180, PUFFSURFACE_None, false,
			false);
	}

	void HitSurface()
	{
		if (Result.hitType == TRACE_HitWall && Result.line != nullptr && Result.line->Special == HorizonLineSpecial)
			return;
		if (PuffClass != nullptr)
		{
			const FShotVector at = PointAlong(Start, V, fixed_t(int64_t(Result.distance) - PuffStandOff));
			Puff = P_MakeHitPuff(PuffClass, at.X, at.Y, at.Z, Angle - ANGLE_90, SurfaceOf(Result.hitType), false,
				false);
		}
		if (Result.hitType == TRACE_HitWall)
			SpawnImpactDecal(Shooter, Result);
	}

	void HitThing(AActor *thing)
	{
		const FShotVector at = PointAlong(Start, V, Result.distance);
		const bool axe = WeaponHas(Shooter, AWeapon::AXEBLOOD);
		const bool splatter = axe || (Shooter->flagword5 & AActor::MF5_BLOODSPLATTER) != 0;
		bool bloodless = PuffHas3(AActor::MF3_BLOODLESSIMPACT);
		if (PuffClass != nullptr && (PuffHas3(AActor::MF3_PUFFONACTORS) || !Bleeds(thing)))
		{
			Puff = P_MakeHitPuff(PuffClass, at.X, at.Y, at.Z, Angle + ANGLE_180, PUFFSURFACE_None, true, false);
			if (!Gone(Puff))
				bloodless = (Puff->flagword3 & AActor::MF3_BLOODLESSIMPACT) != 0;
		}
		if (!bloodless)
			Bleed(thing, at, splatter, axe);
		if (Damage == 0)
			return;
		const uint32_t flags = WeaponHas5(AActor::MF5_PIERCEARMOR) ? DMG_NoArmor | DMG_ThrustFromSource
		                                                            : DMG_ThrustFromSource;
		AActor *inflictor = Gone(Puff) ? MakeTemporaryPuff(at) : Puff;
		P_InflictDamage(thing, inflictor != nullptr ? inflictor : Shooter, Shooter, Damage, DamageType, flags);
	}

	bool WeaponHas5(uint32_t flag5) const
	{
		const AWeapon *weapon = P_ShooterWeapon(Shooter);
		return weapon != nullptr && (weapon->flagword5 & flag5) != 0;
	}

	void Bleed(AActor *thing, const FShotVector &at, bool splatter, bool axe)
	{
		if (!splatter && Bleeds(thing))
			P_SpillBlood(at.X, at.Y, at.Z, Angle + ANGLE_180, Damage, thing);
		if (Damage == 0)
			return;
		if (splatter && Bleeds(thing))
		{
			if (axe)
				P_SprayAxeBlood(at.X, at.Y, at.Z, thing);
			const int draw = LineAttackRandom.NextByte();
			if (draw < SplatterChance)
				P_SprayBloodSplatter(at.X, at.Y, at.Z, thing);
		}
		P_SprayBloodDecals(Damage, at.X, at.Y, at.Z, thing, Angle, int32_t(Pitch));
	}

	// A puff that exists only to be the inflictor or the splash's mover; null
	// without a puff class.
	AActor *MakeTemporaryPuff(const FShotVector &at)
	{
		if (PuffClass == nullptr)
			return nullptr;
		TemporaryPuff = P_MakeHitPuff(PuffClass, at.X, at.Y, at.Z, Angle + ANGLE_180, PUFFSURFACE_None, true, true);
		return Gone(TemporaryPuff) ? nullptr : TemporaryPuff;
	}

	void Splash()
	{
		if (Result.crossedWater != nullptr)
		{
			AActor *mover = !Gone(Puff) ? Puff : !Gone(TemporaryPuff) ? TemporaryPuff : MakeTemporaryPuff({Result.x, Result.y, Result.z});
			SplashAtWaterCrossing(Shooter, Result, mover, Start, V);
			return;
		}
		if (Result.hitType == TRACE_HitFloor && Result.sector != nullptr && Result.sector->HeightSector == nullptr &&
		    !Gone(Puff))
			P_TerrainSplash(Puff, Result.sector, Result.z);
	}

	AActor *const Shooter;
	const angle_t Angle;
	const fixed_t Distance;
	const angle_t Pitch;
	const int32_t Damage;
	const FNameRef DamageType;
	const FObjectClass *const PuffClass;
	const AActor *const PuffDefaults;
	const FShotVector V;
	FShotVector Start{};
	FTraceResult Result{};
	AActor *Puff = nullptr;
	AActor *TemporaryPuff = nullptr;
};

struct FRailHit
{
	AActor *Thing;
	fixed_t Distance;
};

FNameRef RailDamageType(const FObjectClass *puffClass)
{
	const AActor *defaults = DefaultsOf(puffClass);
	if (defaults == nullptr || defaults->damagetype <= 0 || defaults->damagetype >= NameTable.Count())
		return NAME_Railgun;
	return FNameRef(NameTable.TextAt(defaults->damagetype), ENameLookup::NoCreate);
}

// The rail's hits on the floor and across deep water.
void RailSplash(AActor *shooter, const FTraceResult &result, const FShotVector &start, const FShotVector &v)
{
	if (result.crossedWater != nullptr)
	{
		AActor *puff = nullptr;
		if (const FObjectClass *type = FObjectClass::FindClassNamed("BulletPuff"))
			puff = P_CreateActor(type, result.x, result.y, result.z, true);
		SplashAtWaterCrossing(shooter, result, Gone(puff) ? nullptr : puff, start, v);
		if (!Gone(puff))
			puff->Destroy();
		return;
	}
	if (result.hitType == TRACE_HitFloor && result.sector != nullptr && result.sector->HeightSector == nullptr)
		SplashFrom(shooter, {result.x, result.y, result.z});
}

void DamageRailHit(AActor *shooter, const FRailAttack &rail, const FRailHit &hit, const FShotVector &start,
                   const FShotVector &v, FNameRef damageType)
{
	AActor *thing = hit.Thing;
	const FShotVector at = PointAlong(start, v, hit.Distance);
	const angle_t back = shooter->Angle + ANGLE_180;
	if (Bleeds(thing))
		P_SpillBlood(at.X, at.Y, at.Z, back, rail.damage, thing);
	else if (rail.puffClass != nullptr)
		P_MakeHitPuff(rail.puffClass, at.X, at.Y, at.Z, back, PUFFSURFACE_None, true, false);
	if (Gone(thing))
		return;
	P_InflictDamage(thing, shooter, shooter, rail.damage, damageType, 0);
	if (Gone(thing))
		return;
	P_SprayBloodDecals(rail.damage, at.X, at.Y, at.Z, thing, shooter->Angle, shooter->Pitch);
}

float MapUnits(fixed_t value)
{
	return float(value) / float(FRACUNIT);
}
}  // namespace

AActor *P_FireHitscan(AActor *shooter, angle_t angle, fixed_t distance, angle_t pitch, int32_t damage,
                      FNameRef damageType, const FObjectClass *puffClass)
{
	if (shooter == nullptr)
		return nullptr;
	FHitscan shot(shooter, angle, distance, pitch, damage, damageType, puffClass);
	return shot.Fire();
}

AActor *P_FireHitscanNamedPuff(AActor *shooter, angle_t angle, fixed_t distance, angle_t pitch, int32_t damage,
                               FNameRef damageType, const char *puffName)
{
	const FObjectClass *puffClass = nullptr;
	if (puffName != nullptr)
	{
		puffClass = FObjectClass::FindClassNamed(puffName);
		if (puffClass == nullptr || !puffClass->IsDescendantOf(&AActor::StaticClass))
		{
			C_Print("Attempt to spawn unknown actor type '%s'\n", puffName);
			return nullptr;
		}
	}
	return P_FireHitscan(shooter, angle, distance, pitch, damage, damageType, puffClass);
}

void P_FireRail(AActor *shooter, const FRailAttack &rail)
{
	if (shooter == nullptr)
		return;
	const FShotVector v = Direction(shooter->Angle, angle_t(shooter->Pitch));
	const fixed_t shootZ = P_ShotHeight(shooter);
	ShootZ = shootZ;
	const angle_t right = shooter->Angle - ANGLE_90;
	const FShotVector start = {Saturated(int64_t(shooter->X) + int64_t(rail.sideOffset) * Cosine(right)),
		Saturated(int64_t(shooter->Y) + int64_t(rail.sideOffset) * Sine(right)), shootZ};
	std::vector<FRailHit> hits;
	hits.reserve(16);
	FTraceResult result{};
	P_TraceLine(start.X, start.Y, start.Z, shooter->cursector, v.X, v.Y, v.Z, RailRange, AActor::MF_SHOOTABLE,
		LF_BlockEverything, shooter, result, TF_CrossProjectileLines | TF_HitImpactLines,
		[&hits](const FTraceResult &at) {
			if (at.hitType != TRACE_HitActor || at.actor == nullptr ||
			    (at.actor->flagword2 & AActor::MF2_INVULNERABLE) != 0)
				return false;
			hits.push_back({at.actor, fixed_t(int64_t(at.distance) - RailHitStandOff)});
			return true;
		});
	if (result.hitType == TRACE_HitWall)
		SpawnImpactDecal(shooter, result);
	RailSplash(shooter, result, start, v);
	const FNameRef damageType = RailDamageType(rail.puffClass);
	for (const FRailHit &hit : hits)
	{
		if (!Gone(hit.Thing))
			DamageRailHit(shooter, rail, hit, start, v, damageType);
	}
	P_RailParticleTrail(shooter, {MapUnits(start.X), MapUnits(start.Y), MapUnits(start.Z)},
		{MapUnits(result.x), MapUnits(result.y), MapUnits(result.z)}, rail.color1, rail.color2, rail.maxDiff,
		rail.silent);
}
