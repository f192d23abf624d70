// The lost soul's charge, and the translucency its render style shares.
#include "games/tesk/a_teskactions.h"

#include <algorithm>
#include <cmath>

#include "console/c_cvars.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_maputl.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "sound/s_sound.h"

// Kept so that the order of the named streams, and so every saved seed,
// stays as it always was; nothing draws from it.
FRandomStream LostMissileRange("LostMissileRange");

namespace
{
constexpr float SoulAlphaDefault = 0.75f;
constexpr float SoulAlphaLowest = 0.25f;
constexpr float SoulAlphaHighest = 1.0f;
constexpr int SkullVoiceChannel = 2;
constexpr fixed_t SkullChargeSpeed = 20 * FRACUNIT;
}  // namespace

CUSTOM_CVAR(Float, transsouls, SoulAlphaDefault, CVF_Saved)
{
	// NaN fails both bounds and would reach the renderer's alpha conversion.
	const float set = float(self);
	const float alpha = std::isnan(set) ? SoulAlphaDefault : std::clamp(set, SoulAlphaLowest, SoulAlphaHighest);
	if (!(alpha == set))
		self = alpha;
	R_SoulAlpha = fixed_t(alpha * FRACUNIT);
}

void A_SkullAttack(AActor *actor)
{
	AActor *victim = actor->target;
	if (victim == nullptr)
		return;
	actor->flagword1 |= AActor::MF_SKULLFLY;
	S_PlayId(actor, SkullVoiceChannel, actor->attacksound, 1.0f, ATTN_NORM);
	A_FaceTarget(actor);
	const angle_t facing = actor->Angle;
	actor->MomX = FixedMul(SkullChargeSpeed, FineSineTable[(facing >> AngleToFineShift) + FineAngles / 4]);
	actor->MomY = FixedMul(SkullChargeSpeed, FineSineTable[facing >> AngleToFineShift]);
	const int32_t dist =
	    std::max<int32_t>(P_RoughDistance(victim->X - actor->X, victim->Y - actor->Y) / SkullChargeSpeed, 1);
	actor->MomZ = (victim->Z + (victim->height >> 1) - actor->Z) / dist;
}
