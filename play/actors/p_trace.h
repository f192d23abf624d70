// The line trace: a three-dimensional ray followed through the level from a
// point in a known sector, crossing two-sided lines while it fits through
// their openings, and reporting the first thing, wall, floor or ceiling it
// meets. Hitscans, rails, blood sprays, the chase camera and the decal spray
// command use it.
//
// Each call keeps its state in its own record, so that a line triggered by
// the trace, or a callback, may start another trace without disturbing the
// running one.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/actors/p_maputl.h"

class AActor;
struct FLine;
struct FSector;
struct FSide;

// What a trace stopped at.
enum ETraceHit : int32_t
{
	TRACE_HitNone = 0,
	TRACE_HitFloor = 1,
	TRACE_HitCeiling = 2,
	TRACE_HitWall = 3,
	TRACE_HitActor = 4,
};

// The part of a wall a trace hit; a one-sided wall is all middle.
enum ETraceTier : uint8_t
{
	TIER_Middle = 0,
	TIER_Upper = 1,
	TIER_Lower = 2,
};

// Flags of P_TraceLine.
enum ETraceLineFlags : uint32_t
{
	// A floor or ceiling hit on the sky flat, or an upper wall between two
	// sectors that both have a sky ceiling, is a miss.
	TF_SkyIsMiss = 1,
	// Lines the ray passes through are triggered as a projectile crossing.
	TF_CrossProjectileLines = 2,
	// Lines the ray passes through or hits are triggered as an impact.
	TF_HitImpactLines = 4,
};

struct FTraceResult
{
	FSector *sector;  // where the hit lies
	fixed_t x, y, z;  // the hit point; the end point on a miss
	fixed_t distance;  // along the ray to the hit
	fixed_t fraction;  // distance / the maximum distance
	AActor *actor;
	FLine *line;
	uint8_t side;  // 0 front, 1 back: the side the ray came from
	ETraceTier tier;
	ETraceHit hitType;
	// The first sector in which the ray passed below the floor of its height
	// sector (deep water), or null.
	FSector *crossedWater;
};

// Asked for each hit: true goes on past it, false ends the trace there.
using FTraceHitCallback = TWalkCallback<bool(const FTraceResult &)>;

// Follows the ray from (x, y, z) in sector along the unit vector (vx, vy, vz)
// for maxDistance. actorMask: bits of the first flag word an actor needs to
// be hit (0: no actors); wallMask: line flags that make a line solid even
// where the ray fits through its opening; ignore is never hit and activates
// the lines triggered (ETraceLineFlags). True when something was hit, the
// result filled either way. Without a callback the first hit ends the trace.
bool P_TraceLine(fixed_t x, fixed_t y, fixed_t z, FSector *sector, fixed_t vx, fixed_t vy, fixed_t vz,
                 fixed_t maxDistance, uint32_t actorMask, uint32_t wallMask, AActor *ignore, FTraceResult &result,
                 uint32_t traceFlags = 0);
bool P_TraceLine(fixed_t x, fixed_t y, fixed_t z, FSector *sector, fixed_t vx, fixed_t vy, fixed_t vz,
                 fixed_t maxDistance, uint32_t actorMask, uint32_t wallMask, AActor *ignore, FTraceResult &result,
                 uint32_t traceFlags, FTraceHitCallback callback);

// The side of the line hit that faces the ray, where decals go; null for a
// hit on no line or a line naming a side the level does not have.
FSide *P_TraceHitSide(const FTraceResult &result);
