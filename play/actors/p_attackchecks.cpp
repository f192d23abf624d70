// The checks a monster makes before it attacks: whether a missile is worth
// firing from this distance, whether the target is within reach of a melee
// blow, and turning to face the target (with a wobble against a shadowy one).
#include "play/actors/actor.h"

#include <algorithm>

#include "core/m_fixed.h"
#include "core/m_random.h"
#include "game/g_skill.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_sight.h"
#include "render/r_tables.h"

namespace
{
FRandomStream CheckMissileRangeRandom("CheckMissileRange");
FRandomStream FaceTargetRandom("FaceTarget");

// A shadowy target's wobble: the signed spread times this angle.
constexpr angle_t ShadowAimSpread = 0x200000;

fixed_t Top(const AActor *actor)
{
	return fixed_t(uint32_t(actor->Z) + uint32_t(actor->height));
}
}  // namespace

bool AActor::SuggestMissileAttack(fixed_t distance)
{
	if (maxtargetrange > 0 && distance > maxtargetrange)
		return false;
	if (meleelabelstate != nullptr && distance < meleethreshold)
		return false;
	if ((flagword4 & MF4_MISSILEMORE) != 0)
		distance >>= 1;
	if ((flagword4 & MF4_MISSILEEVENMORE) != 0)
		distance >>= 3;
	const int32_t chance = FixedMul(int32_t(minmissilechance), G_GetSkillValue(SKILLP_Aggressiveness));
	const int32_t limit = std::min(distance >> FRACBITS, chance);
	return CheckMissileRangeRandom.NextByte() >= limit;
}

bool AActor::CheckMeleeRange()
{
	AActor *victim = target;
	if (victim == nullptr)
		return false;
	const fixed_t distance = P_RoughDistance(fixed_t(uint32_t(victim->X) - uint32_t(X)),
	                                         fixed_t(uint32_t(victim->Y) - uint32_t(Y)));
	if (int64_t(distance) >= int64_t(meleerange) + victim->radius)
		return false;
	if (victim == patrolgoal)
		return true;
	if (victim->Z > Top(this) || Z > Top(victim))
		return false;
	return P_HasLineOfSight(this, victim, 0);
}

void A_FaceTarget(AActor *actor)
{
	AActor *victim = actor->target;
	if (victim == nullptr)
		return;
	if ((actor->flagword1 & AActor::MF_STEALTH) != 0)
		actor->fadedir = 1;
	actor->flagword1 &= ~uint32_t(AActor::MF_AMBUSH);
	actor->Angle = R_VectorAngle(actor->X, actor->Y, victim->X, victim->Y);
	if ((victim->flagword1 & AActor::MF_SHADOW) != 0)
		actor->Angle += angle_t(int64_t(FaceTargetRandom.SignedSpread()) * ShadowAimSpread);
}
