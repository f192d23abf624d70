// Blood decal sprays: when an actor bleeds, a few short traces fly from the
// wound and leave blood decals where they meet a wall. How many, how widely
// they fan out and which decal they leave follow the damage.
//
// Every draw is a statement of its own and comes from "TraceBleed", so that
// the sprays take the same numbers on every machine of a game.
#include "play/actors/p_effect.h"

#include "actordefs/classmeta.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "maps/r_defs.h"
#include "objects/decals.h"
#include "play/actors/actor.h"
#include "play/actors/p_hiteffects.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trace.h"
#include "render/r_main.h"

CVAR(Bool, cl_bloodsplats, true, CVF_Saved)

FRandomStream TraceBleedRandom("TraceBleed");

namespace
{
constexpr fixed_t SprayReach = 172 * FRACUNIT;

// Small hits often leave nothing: a draw up to this sprays no decal.
constexpr int SmallHitMissDraw = 159;
constexpr int32_t SmallHitLimit = 10;
constexpr int32_t MediumHitFrom = 15;
constexpr int32_t HeavyHitFrom = 25;
// A heavy hit whose draw is above this leaves three splats, else one smear.
constexpr int HeavyHitSmearDraw = 23;

struct FSprayPlan
{
	int Count;
	const char *Decal;
	int Shift;  // of the spread: each draw less 128, shifted up this far
};

// The draw for the damage, when it needs one, is taken here.
FSprayPlan PlanSprays(int32_t damage)
{
	if (damage <= SmallHitLimit)
	{
		const int draw = TraceBleedRandom.NextByte();
		if (draw <= SmallHitMissDraw)
			return {0, nullptr, 0};
		return {1, "BloodSplat", 18};
	}
	if (damage < MediumHitFrom)
		return {1, "BloodSplat", 18};
	if (damage < HeavyHitFrom)
		return {2, "BloodSplat", 19};
	const int draw = TraceBleedRandom.NextByte();
	if (draw > HeavyHitSmearDraw)
		return {3, "BloodSplat", 20};
	return {1, "BloodSmear", 20};
}

bool LeavesBloodDecals(const AActor *actor)
{
	if (!cl_bloodsplats)
		return false;
	if ((actor->flagword1 & AActor::MF_NOBLOOD) != 0 || (actor->flagword5 & AActor::MF5_NOBLOODDECALS) != 0)
		return false;
	if ((actor->flagword2 & (AActor::MF2_INVULNERABLE | AActor::MF2_DORMANT)) != 0)
		return false;
	return actor->playerrecord == nullptr || (actor->playerrecord->stateFlags & PLF_GODMODE) == 0;
}

// Half the blood colour, seven bits a channel, marked as a tint; 0 for
// actors with no blood colour.
uint32_t DecalTintOf(AActor *actor)
{
	const uint32_t colour = P_BloodColorOf(actor);
	if (colour == 0)
		return 0;
	return DECAL_TintPresent | (((colour >> 17) & 0x7F) << 16) | (((colour >> 9) & 0x7F) << 8) |
	       ((colour >> 1) & 0x7F);
}

fixed_t FineSine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}
fixed_t FineCosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

angle_t Spread(int draw, int shift)
{
	return angle_t(uint32_t(draw - 128) << shift);
}

void SprayOne(const char *decal, fixed_t x, fixed_t y, fixed_t z, AActor *actor, angle_t angle, angle_t pitch)
{
	const fixed_t flat = FineCosine(pitch);
	const fixed_t vx = FixedMul(flat, FineCosine(angle));
	const fixed_t vy = FixedMul(flat, FineSine(angle));
	const fixed_t vz = -FineSine(pitch);
	FTraceResult result{};
	if (!P_TraceLine(x, y, z, actor->cursector, vx, vy, vz, SprayReach, 0, LF_BlockEverything, actor, result,
	                 TF_SkyIsMiss))
		return;
	if (result.hitType != TRACE_HitWall)
		return;
	DECAL_SpawnImpactByName(decal, result.x, result.y, result.z, P_TraceHitSide(result), DecalTintOf(actor));
}
}  // namespace

void P_SprayBloodDecals(int32_t damage, fixed_t x, fixed_t y, fixed_t z, AActor *actor, angle_t angle,
                        int32_t pitch)
{
	if (actor == nullptr || actor->cursector == nullptr || !LeavesBloodDecals(actor))
		return;
	const FSprayPlan plan = PlanSprays(damage);
	for (int i = 0; i < plan.Count; ++i)
	{
		const int angleDraw = TraceBleedRandom.NextByte();
		const int pitchDraw = TraceBleedRandom.NextByte();
		SprayOne(plan.Decal, x, y, z, actor, angle + Spread(angleDraw, plan.Shift),
		         angle_t(uint32_t(pitch) + Spread(pitchDraw, plan.Shift)));
	}
}
