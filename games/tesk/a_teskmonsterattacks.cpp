// The shared steps of the first game's monster attacks. Class names are
// resolved at each call so that definitions loaded later (or replaced) are
// the ones used, and a name the definitions lack simply fires nothing.
#include "games/tesk/a_teskmonsterattacks.h"

#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_monsteractions.h"
#include "play/actors/p_sight.h"
#include "sound/s_sound.h"

const FObjectClass *TESK_ActorClassNamed(const char *name)
{
	const FObjectClass *type = FObjectClass::FindClassByName(FNameRef(name, ENameLookup::NoCreate));
	if (type == nullptr || !type->IsDescendantOf(&AActor::StaticClass))
		return nullptr;
	return type;
}

void TESK_FireMissileAtTarget(AActor *actor, const char *className)
{
	if (actor->target == nullptr)
		return;
	const FObjectClass *type = TESK_ActorClassNamed(className);
	if (type == nullptr)
		return;
	P_FireProjectileAt(actor, actor->target, type);
}

namespace
{
void PlayMeleeSound(AActor *actor, const FTeskMeleeAttack &attack)
{
	if (attack.Sound == TESKMELEE_Named)
		S_PlayNamed(actor, TeskAttackSoundChannel, attack.SoundName, 1.0f, ATTN_NORM);
	else if (attack.Sound == TESKMELEE_AttackSound)
		S_PlayId(actor, TeskAttackSoundChannel, actor->attacksound, 1.0f, ATTN_NORM);
}
}  // namespace

void TESK_MeleeOrMissile(AActor *actor, const FTeskMeleeAttack &attack)
{
	if (actor->target == nullptr)
		return;
	if (attack.FacesTarget)
		A_FaceTarget(actor);
	if (!actor->CheckMeleeRange())
	{
		if (attack.Missile != nullptr)
			TESK_FireMissileAtTarget(actor, attack.Missile);
		return;
	}
	// The byte comes before the sound: the order demos repeat.
	const int32_t roll = attack.Stream->NextByte();
	PlayMeleeSound(actor, attack);
	const int32_t damage = (roll % attack.Sides + 1) * attack.Multiplier;
	AActor *victim = actor->target;
	P_InflictDamage(victim, actor, actor, damage, NAME_Melee, 0);
	P_TraceBleedFrom(damage, victim, actor);
}

namespace
{
bool MayKeepFiring(AActor *actor)
{
	AActor *victim = actor->target;
	return victim != nullptr && !P_FriendlyAimBlocked(actor) && victim->health > 0 &&
	       P_HasLineOfSight(actor, victim, 0);
}
}  // namespace

void TESK_RefireTest(AActor *actor, FRandomStream &stream, int32_t threshold)
{
	A_FaceTarget(actor);
	if (stream.NextByte() < threshold)
		return;
	if (MayKeepFiring(actor))
		return;
	// Entering a null state would destroy the monster: without a See state
	// it stays in the one it is in.
	if (actor->seelabelstate == nullptr)
		return;
	P_EnterState(actor, actor->seelabelstate);
}
