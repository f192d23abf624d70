// Radius damage and thrust. The new fall-off and the thrust are computed in
// single precision on raw 16.16 values, each step in the order written here:
// the results are part of the simulation, and demos and network games
// replay only when every build rounds alike (the build never contracts or
// reorders float arithmetic).
#include "play/actors/p_blastradius.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "actordefs/classmeta.h"
#include "core/m_misc.h"
#include "core/objectclass.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_sight.h"
#include "render/r_main.h"
#include "render/r_tables.h"

using namespace MoveShared;

float SplashInverse = 1.0f;

// Set through the unchecked store: every machine of a network game runs the
// callback on the value it received and must come to the same value, which
// a server-setting change routed through the arbitrator would not give.
CUSTOM_CVAR(Float, splashfactor, 1.0f, CVF_ServerInfo)
{
	const float value = self;
	if (!std::isfinite(value) || value <= 0.0f)
	{
		SplashInverse = 1.0f;
		self.SetValueImmediate(UCVarValue::FromFloat(1.0f), CVAR_Float);
		return;
	}
	SplashInverse = 1.0f / value;
}

namespace
{
// Thrust and vertical push per point of damage.
constexpr float ThrustPerPoint = 0.5f;
constexpr float SourceLift = 0.8f;
constexpr float OtherLift = 0.5f;

// One explosion's state. Each call keeps its own: a thing that dies and
// explodes at once inside the damage call starts a nested explosion, which
// must leave the outer one's spot, source and damage alone.
struct FBlast
{
	AActor *Spot;
	AActor *Source;
	int32_t Damage;
	float DamageF;
	int32_t Distance;  // whole map units
	float DistanceInverse;
	const char *DamageType;
	bool HurtSource;
	bool DoDamage;
	float X, Y, Z;  // the spot, raw 16.16 values
};

// Each walk owns the entries from its start (FSeenWalk), so a nested
// explosion neither sees nor clears the outer one's.
FSeenThings BlastSeen;

float ToFloat(fixed_t value)
{
	return float(value);
}

fixed_t RadiusDamageFactor(AActor *thing)
{
	return thing->FetchClass()->Meta.GetFixed(ACMETA_RadiusDamageFactor, FRACUNIT);
}

bool IsSpared(const FBlast &blast, AActor *thing)
{
	if (!Has1(thing, AActor::MF_SHOOTABLE))
		return true;
	if (Has3(thing, AActor::MF3_NORADIUSDMG) && !Has4(blast.Spot, AActor::MF4_FORCERADIUSDMG))
		return true;
	if (thing == blast.Source && !blast.HurtSource)
		return true;
	AActor *source = blast.Source;
	return source != nullptr && thing->FetchClass() == source->FetchClass() && thing->playerrecord == nullptr &&
	       Has4(source, AActor::MF4_DONTHURTSPECIES);
}

bool SeesSpot(AActor *thing, AActor *spot)
{
	return P_HasLineOfSight(thing, spot, SIGHT_SkipVisibility);
}

// The old square fall-off: whole units, integer damage, no thrust.
void HitWithClassicFalloff(const FBlast &blast, AActor *thing)
{
	AActor *spot = blast.Spot;
	const int64_t dx = std::llabs(int64_t(thing->X) - spot->X);
	const int64_t dy = std::llabs(int64_t(thing->Y) - spot->Y);
	const int64_t d = std::max<int64_t>((std::max(dx, dy) - thing->radius) >> FRACBITS, 0);
	if (d >= blast.Distance || !SeesSpot(thing, spot))
		return;
	int32_t damage = int32_t(int64_t(blast.Damage) * (blast.Distance - d) / blast.Distance);
	if (thing == blast.Source)
	{
		const float scaled = float(damage) * float(splashfactor);
		damage = SaturateToInt32(scaled);
	}
	damage = ClampToInt32(int64_t(damage) * RadiusDamageFactor(thing) / FRACUNIT);
	if (damage <= 0)
		return;
	P_InflictDamage(thing, spot, blast.Source, damage, FNameRef(blast.DamageType), 0);
	if (!IsDestroyed(thing))
		P_TraceBleedFrom(damage, thing, spot);
}

// How far the spot lies from the thing's box: horizontally from its side,
// and from its bottom or top when the spot is not within its height.
float DistanceFromSpot(const FBlast &blast, const AActor *thing)
{
	const float dx = std::fabs(ToFloat(thing->X) - blast.X);
	const float dy = std::fabs(ToFloat(thing->Y) - blast.Y);
	const float along = std::max(dx, dy);
	const float radius = ToFloat(thing->radius);
	const float bottom = ToFloat(thing->Z);
	const float top = bottom + ToFloat(thing->height);
	if (bottom <= blast.Z && blast.Z < top)
		return std::max(along - radius, 0.0f);
	const float dz = blast.Z < bottom ? bottom - blast.Z : blast.Z - top;
	if (along <= radius)
		return dz;
	const float side = along - radius;
	return sqrtf(side * side + dz * dz);
}

float PointsFor(const FBlast &blast, AActor *thing)
{
	const float dist = DistanceFromSpot(blast, thing);
	float points = blast.DamageF * (1.0f - dist / 65536.0f * blast.DistanceInverse);
	if (thing == blast.Source)
		points = points * float(splashfactor);
	return points * (ToFloat(RadiusDamageFactor(thing)) / 65536.0f);
}

void Thrust(const FBlast &blast, AActor *thing, float points)
{
	const int32_t mass = thing->mass != 0 ? thing->mass : 1;
	float thrust = points * ThrustPerPoint / float(mass);
	const float middle = float(int64_t(thing->Z) + thing->height / 2);
	float lift;
	if (thing == blast.Source)
	{
		thrust = thrust * SplashInverse;
		lift = thrust * SourceLift * (middle - blast.Z);
	}
	else
	{
		lift = thrust * (middle - blast.Z) * OtherLift;
	}
	const angle_t angle = R_VectorAngle(blast.Spot->X, blast.Spot->Y, thing->X, thing->Y);
	const uint32_t fine = angle >> AngleToFineShift;
	const float pushX = ToFloat(FineSineTable[fine + FineAngles / 4]) * thrust;
	const float pushY = ToFloat(FineSineTable[fine]) * thrust;
	thing->MomX = WrapAdd(thing->MomX, SaturateToInt32(pushX));
	thing->MomY = WrapAdd(thing->MomY, SaturateToInt32(pushY));
	if (blast.DoDamage)
		thing->MomZ = WrapAdd(thing->MomZ, SaturateToInt32(lift));
}

void HitWithFalloff(const FBlast &blast, AActor *thing)
{
	const float points = PointsFor(blast, thing);
	if (!(points > 0.0f) || !SeesSpot(thing, blast.Spot))
		return;
	AActor *spot = blast.Spot;
	const int32_t damage = SaturateToInt32(points);
	if (blast.DoDamage)
	{
		P_InflictDamage(thing, spot, blast.Source, damage, FNameRef(blast.DamageType), 0);
		if (IsDestroyed(thing))
			return;
	}
	else if (thing->playerrecord == nullptr)
	{
		thing->flagword2 |= AActor::MF2_BLASTED;
	}
	if (Has1(thing, AActor::MF_ICECORPSE))
		return;
	if (blast.DoDamage)
	{
		if (!Has3(spot, AActor::MF3_BLOODLESSIMPACT))
			P_TraceBleedFrom(damage, thing, spot);
		if (Has2(spot, AActor::MF2_NODAMAGETHRUST))
			return;
	}
	Thrust(blast, thing, points);
}

bool HitThing(const FBlast &blast, AActor *thing)
{
	if (IsSpared(blast, thing))
		return true;
	if (blast.DoDamage && (Has5(thing, AActor::MF5_OLDRADIUSDMG) || Has5(blast.Spot, AActor::MF5_OLDRADIUSDMG)))
		HitWithClassicFalloff(blast, thing);
	else
		HitWithFalloff(blast, thing);
	return true;
}

// Rows outer, columns inner: the order the things are hit in is part of the
// simulation. The range is taken in 64 bits and clamped to the grid, so
// that a long reach from near an edge neither wraps nor leaves the grid.
void HitEveryCell(const FBlast &blast)
{
	const int64_t reach = int64_t(blast.Distance) << FRACBITS;
	const int64_t x = blast.Spot->X, y = blast.Spot->Y;
	const int64_t lastColumn = int64_t(Level.Blockmap.Columns) - 1, lastRow = int64_t(Level.Blockmap.Rows) - 1;
	const int64_t left = std::max<int64_t>(P_BlockColumn(x - reach), 0);
	const int64_t right = std::min(P_BlockColumn(x + reach), lastColumn);
	const int64_t bottom = std::max<int64_t>(P_BlockRow(y - reach), 0);
	const int64_t top = std::min(P_BlockRow(y + reach), lastRow);
	for (int64_t row = bottom; row <= top; ++row)
	{
		for (int64_t column = left; column <= right; ++column)
			P_ForEachThingInBlock(column, row, [&blast](AActor *thing) { return HitThing(blast, thing); }, BlastSeen);
	}
}
}  // namespace

void P_BlastRadius(AActor *spot, AActor *source, int32_t damage, int32_t distance, const char *damageType,
                   bool hurtSource, bool doDamage)
{
	if (distance <= 0 || spot == nullptr)
		return;
	const FBlast blast{spot,
	                   source,
	                   damage,
	                   float(damage),
	                   distance,
	                   1.0f / float(distance),
	                   damageType,
	                   hurtSource,
	                   doDamage,
	                   ToFloat(spot->X),
	                   ToFloat(spot->Y),
	                   ToFloat(spot->Z)};
	FSeenWalk seen(BlastSeen);
	HitEveryCell(blast);
}
