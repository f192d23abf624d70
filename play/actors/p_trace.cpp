// The line trace. The ray is walked through the blockmap traversal; each
// crossed line decides whether the ray passes into the next sector or stops
// at a wall, floor or ceiling, each crossed thing whether the ray enters its
// box. A hit ends the trace unless the caller's callback lets it go on.
//
// Everything a trace knows lives in one record on its own stack frame: lines
// triggered on the way run their specials at once, and those may trace
// again. The points along the ray are formed in 64 bits and the reach is cut
// where the ray would leave the 32-bit coordinate range, so that a far end
// never wraps round and sends the trace backwards.
#include "play/actors/p_trace.h"

#include <algorithm>

#include "core/m_fixed.h"
#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/world/p_lnspec.h"

namespace
{
int32_t SaturatedFixed(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// base + v × distance, kept in range.
fixed_t PointAlong(fixed_t base, fixed_t v, fixed_t distance)
{
	return SaturatedFixed(int64_t(base) + ((int64_t(v) * distance) >> FRACBITS));
}

// The longest distance up to maxDistance for which base + v × distance stays
// in the 32-bit range.
fixed_t ReachWithinRange(fixed_t base, fixed_t v, fixed_t maxDistance)
{
	if (v == 0)
		return maxDistance;
	int64_t limit;
	if (v > 0)
		limit = ((int64_t(INT32_MAX) - base + 1) * FRACUNIT - 1) / v;
	else
		limit = ((int64_t(INT32_MIN) - base) * FRACUNIT) / v;
	return fixed_t(std::clamp<int64_t>(limit, 0, maxDistance));
}

bool IsSkyFlat(int texture)
{
	return texture == LevelSkyFlat && LevelSkyFlat > 0;
}

struct FTraceRun
{
	fixed_t StartX, StartY;  // the traversal's start, after its edge nudge
	fixed_t StartZ;
	fixed_t Vx, Vy, Vz;
	fixed_t MaxDistance;  // as the caller asked
	fixed_t Reach;        // as far as the ray stays in range
	fixed_t LastDistance = 0;  // of the last line passed
	uint32_t ActorMask, WallMask, Flags;
	AActor *Ignore;
	FSector *Current;
	FTraceHitCallback Callback;
	FTraceResult &Result;

	fixed_t FractionOf(fixed_t distance) const
	{
		if (MaxDistance <= 0)
			return 0;
		return SaturatedFixed((int64_t(distance) << FRACBITS) / MaxDistance);
	}
	// An intercept's fraction is along the reach; the result's along the
	// maximum distance, the same unless the reach was cut.
	fixed_t FractionOfIntercept(fixed_t fraction) const
	{
		if (Reach == MaxDistance)
			return fraction;
		return SaturatedFixed(int64_t(fraction) * Reach / MaxDistance);
	}
	void SetPoint(fixed_t distance)
	{
		Result.x = PointAlong(StartX, Vx, distance);
		Result.y = PointAlong(StartY, Vy, distance);
		Result.z = PointAlong(StartZ, Vz, distance);
		Result.distance = distance;
	}

	bool Run(fixed_t callerX, fixed_t callerY);
	bool OnIntercept(const FIntercept &in);
	bool OnLine(FLine *line, fixed_t fraction);
	bool OnThing(AActor *thing, fixed_t fraction);
	bool Report() { return Callback(Result); }
	// The distance along the ray to the plane, when it lies past the last
	// line passed and short of the reach.
	bool PlaneDistance(const FSectorPlane &plane, fixed_t &distance) const;
	bool TakePlaneHit(bool floor);
	void NoteDeepWater(fixed_t x, fixed_t y, fixed_t z, bool honourIgnoreMark);
	bool IsSkyMiss() const;
};

bool FTraceRun::PlaneDistance(const FSectorPlane &plane, fixed_t &distance) const
{
	const int64_t den = (int64_t(plane.A) * Vx + int64_t(plane.B) * Vy + int64_t(plane.C) * Vz) >> FRACBITS;
	if (den == 0)
		return false;
	const int64_t along = (int64_t(plane.A) * StartX + int64_t(plane.B) * StartY + int64_t(plane.C) * StartZ) >>
	                      FRACBITS;
	const int64_t num = -int64_t(plane.D) - along;
	// Both are well inside 48 bits, so the shifted numerator cannot overflow.
	distance = SaturatedFixed((num * FRACUNIT) / den);
	return distance > LastDistance && distance < Reach;
}

void FTraceRun::NoteDeepWater(fixed_t x, fixed_t y, fixed_t z, bool honourIgnoreMark)
{
	if (Result.crossedWater != nullptr)
		return;
	const FSector *heights = Current->HeightSector;
	if (heights == nullptr)
		return;
	if (honourIgnoreMark && (heights->MoreFlags & SECF_IgnoreHeightSec) != 0)
		return;
	if (heights->FloorPlane.HeightAt(x, y) >= z)
		Result.crossedWater = Current;
}

// The floor or ceiling of the current sector as the hit, when the ray meets
// it within the stretch since the last line.
bool FTraceRun::TakePlaneHit(bool floor)
{
	fixed_t distance;
	if (!PlaneDistance(floor ? Current->FloorPlane : Current->CeilingPlane, distance))
		return false;
	SetPoint(distance);
	Result.fraction = FractionOf(distance);
	Result.hitType = floor ? TRACE_HitFloor : TRACE_HitCeiling;
	Result.sector = Current;
	Result.actor = nullptr;
	Result.line = nullptr;
	return true;
}

bool FTraceRun::OnIntercept(const FIntercept &in)
{
	if (in.isLine)
		return OnLine(in.target.line, in.fraction);
	return OnThing(in.target.thing, in.fraction);
}

bool FTraceRun::OnLine(FLine *line, fixed_t fraction)
{
	if (compat_trace && line->BackSector != nullptr && line->BackSector == line->FrontSector)
		return true;
	uint8_t side = 0;
	FSector *next;
	if (Current == line->FrontSector)
	{
		next = line->BackSector;
	}
	else if (Current == line->BackSector)
	{
		side = 1;
		next = line->FrontSector;
	}
	else if (line->BackSector != nullptr)
	{
		side = uint8_t(P_LineSideOfPoint(StartX, StartY, line));
		Current = side == 0 ? line->FrontSector : line->BackSector;
		next = side == 0 ? line->BackSector : line->FrontSector;
	}
	else
	{
		Current = line->FrontSector;
		next = nullptr;
	}
	if ((line->Flags & LF_TwoSided) == 0)
		next = nullptr;

	const fixed_t distance = fixed_t((int64_t(Reach) * fraction) >> FRACBITS);
	const fixed_t hitX = PointAlong(StartX, Vx, distance);
	const fixed_t hitY = PointAlong(StartY, Vy, distance);
	const fixed_t hitZ = PointAlong(StartZ, Vz, distance);
	const fixed_t nextFloor = next != nullptr ? next->FloorPlane.HeightAt(hitX, hitY) : 0;
	const fixed_t nextCeiling = next != nullptr ? next->CeilingPlane.HeightAt(hitX, hitY) : 0;
	NoteDeepWater(hitX, hitY, hitZ, true);

	const bool fitsNext =
		next != nullptr && nextFloor < hitZ && hitZ < nextCeiling && (line->Flags & WallMask) == 0;
	const bool belowFloor = hitZ < Current->FloorPlane.HeightAt(hitX, hitY);
	const bool aboveCeiling = !belowFloor && hitZ > Current->CeilingPlane.HeightAt(hitX, hitY);
	if ((belowFloor || aboveCeiling) && TakePlaneHit(belowFloor))
		return Report();
	if (fitsNext)
	{
		if ((Flags & TF_CrossProjectileLines) != 0)
			P_TriggerLineSpecial(line, Ignore, side, ACT_ProjectileCross);
		if ((Flags & TF_HitImpactLines) != 0)
			P_TriggerLineSpecial(line, Ignore, side, ACT_Impact);
		Current = next;
		LastDistance = distance;
		return true;
	}

	ETraceTier tier = TIER_Middle;
	if (next != nullptr && hitZ <= nextFloor)
		tier = TIER_Lower;
	else if (next != nullptr && hitZ >= nextCeiling)
		tier = TIER_Upper;
	if ((Flags & TF_HitImpactLines) != 0)
		P_TriggerLineSpecial(line, Ignore, side, ACT_Impact);
	Result.x = hitX;
	Result.y = hitY;
	Result.z = hitZ;
	Result.distance = distance;
	Result.fraction = FractionOfIntercept(fraction);
	Result.hitType = TRACE_HitWall;
	Result.tier = tier;
	Result.line = line;
	Result.side = side;
	Result.actor = nullptr;
	Result.sector = Current;
	return Report();
}

bool FTraceRun::OnThing(AActor *thing, fixed_t fraction)
{
	if (thing == Ignore || (thing->flagword1 & ActorMask) == 0)
		return true;
	fixed_t distance = fixed_t((int64_t(Reach) * fraction) >> FRACBITS);
	const fixed_t hitZ = PointAlong(StartZ, Vz, distance);
	const fixed_t top = SaturatedFixed(int64_t(thing->Z) + thing->height);
	bool reentered = false;
	if (hitZ > top)
	{
		// Only a ray coming down can still drop into the box through its top.
		if (Vz >= 0)
			return true;
		distance = FixedDiv(SaturatedFixed(int64_t(top) - StartZ), Vz);
		reentered = true;
	}
	else if (hitZ < thing->Z)
	{
		if (Vz <= 0)
			return true;
		distance = FixedDiv(SaturatedFixed(int64_t(thing->Z) - StartZ), Vz);
		reentered = true;
	}
	if (reentered)
	{
		if (distance > Reach)
			return true;
		const int64_t offX = int64_t(PointAlong(StartX, Vx, distance)) - thing->X;
		const int64_t offY = int64_t(PointAlong(StartY, Vy, distance)) - thing->Y;
		if (offX < -thing->radius || offX > thing->radius || offY < -thing->radius || offY > thing->radius)
			return true;
		Result.fraction = FractionOf(distance);
	}
	else
	{
		Result.fraction = FractionOfIntercept(fraction);
	}
	SetPoint(distance);
	Result.hitType = TRACE_HitActor;
	Result.actor = thing;
	Result.line = nullptr;
	Result.sector = Current;
	return Report();
}

bool FTraceRun::IsSkyMiss() const
{
	switch (Result.hitType)
	{
	case TRACE_HitFloor:
		return IsSkyFlat(Result.sector->FloorTexture);
	case TRACE_HitCeiling:
		return IsSkyFlat(Result.sector->CeilingTexture);
	case TRACE_HitWall:
		return Result.tier == TIER_Upper && Result.line->BackSector != nullptr &&
		       IsSkyFlat(Result.line->FrontSector->CeilingTexture) &&
		       IsSkyFlat(Result.line->BackSector->CeilingTexture);
	default:
		return false;
	}
}

bool FTraceRun::Run(fixed_t callerX, fixed_t callerY)
{
	const fixed_t endX = PointAlong(callerX, Vx, Reach);
	const fixed_t endY = PointAlong(callerY, Vy, Reach);
	const uint32_t walk = PT_AddLines | (ActorMask != 0 ? uint32_t(PT_AddThings) : 0u);
	const bool stopped =
		!P_TraceIntercepts(callerX, callerY, endX, endY, walk, [this](const FIntercept &in) { return OnIntercept(in); });
	if (!stopped)
	{
		Result.hitType = TRACE_HitNone;
		Result.actor = nullptr;
		Result.line = nullptr;
		Result.sector = Current;
		if (TakePlaneHit(true))
			NoteDeepWater(Result.x, Result.y, Result.z, false);
		else
			TakePlaneHit(false);
	}
	if (Result.hitType == TRACE_HitNone)
	{
		Result.x = endX;
		Result.y = endY;
		Result.z = PointAlong(StartZ, Vz, Reach);
		Result.distance = Reach;
		Result.fraction = Reach == MaxDistance ? FRACUNIT : FractionOf(Reach);
		return false;
	}
	if ((Flags & TF_SkyIsMiss) != 0 && IsSkyMiss())
	{
		Result.hitType = TRACE_HitNone;
		return false;
	}
	return true;
}
}  // namespace

bool P_TraceLine(fixed_t x, fixed_t y, fixed_t z, FSector *sector, fixed_t vx, fixed_t vy, fixed_t vz,
                 fixed_t maxDistance, uint32_t actorMask, uint32_t wallMask, AActor *ignore, FTraceResult &result,
                 uint32_t traceFlags)
{
	return P_TraceLine(x, y, z, sector, vx, vy, vz, maxDistance, actorMask, wallMask, ignore, result, traceFlags,
	                   [](const FTraceResult &) { return false; });
}

bool P_TraceLine(fixed_t x, fixed_t y, fixed_t z, FSector *sector, fixed_t vx, fixed_t vy, fixed_t vz,
                 fixed_t maxDistance, uint32_t actorMask, uint32_t wallMask, AActor *ignore, FTraceResult &result,
                 uint32_t traceFlags, FTraceHitCallback callback)
{
	result = {};
	result.sector = sector;
	// A negative distance would trace backwards.
	maxDistance = std::max(maxDistance, 0);
	fixed_t reach = ReachWithinRange(x, vx, maxDistance);
	reach = ReachWithinRange(y, vy, reach);
	reach = ReachWithinRange(z, vz, reach);
	fixed_t startX = x, startY = y;
	P_NudgeTraceStart(startX, startY);
	// The nudge may carry the start one unit further out.
	reach = ReachWithinRange(startX, vx, reach);
	reach = ReachWithinRange(startY, vy, reach);
	if (sector == nullptr)
	{
		result.x = x;
		result.y = y;
		result.z = z;
		return false;
	}
	FTraceRun run{startX, startY, z, vx, vy, vz, maxDistance, reach, 0, actorMask, wallMask, traceFlags, ignore,
	              sector, callback, result};
	return run.Run(x, y);
}

FSide *P_TraceHitSide(const FTraceResult &result)
{
	if (result.line == nullptr)
		return nullptr;
	const int32_t index = result.side == 0 ? result.line->SideFront : result.line->SideBack;
	if (index < 0 || index >= int32_t(Level.Sides.Size()))
		return nullptr;
	return &Level.Sides[index];
}
