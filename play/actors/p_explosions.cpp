// The generic explosion of game actors and the detonation of a definition's
// actor: damage and thrust around the exploding actor on behalf of its
// target, then a splash on the floor when the blast reaches down to it.
// The look of exploding missiles is chosen by the two variables here.
#include "play/actors/p_monsteractions.h"

#include "core/name.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_actortic.h"
#include "play/actors/p_blastradius.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_moveshared.h"

CVAR(Bool, cl_missiledecals, true, CVF_Saved)
CVAR(Bool, addrocketexplosion, false, CVF_Saved)

namespace
{
const char *DamageTypeText(int32_t name)
{
	if (name <= 0 || name >= NameTable.Count())
		return "";
	return NameTable.TextAt(name);
}

// The distance is whole units: compared in 64 bits, a large one reaches the
// floor instead of wrapping past it.
void SplashWhenLow(AActor *actor, int32_t distance)
{
	if (int64_t(actor->Z) <= int64_t(actor->FloorZ) + int64_t(distance) * FRACUNIT)
		P_FloorImpactSplash(actor);
}

// The explosion after the actor's PreExplode hook, with the parameters its
// class may change.
void Explode(AActor *actor)
{
	actor->PreExplode();
	int32_t damage = DefaultExplosionDamage;
	int32_t distance = DefaultExplosionDistance;
	bool hurtSource = true;
	actor->GetExplodeParms(damage, distance, hurtSource);
	P_ExplodeAround(actor, damage, distance, hurtSource, true);
}
}  // namespace

void P_ExplodeAround(AActor *actor, int32_t amount, int32_t distance, bool hurtSource, bool doDamage)
{
	P_BlastRadius(actor, actor->target, amount, distance, DamageTypeText(actor->damagetype), hurtSource, doDamage);
	SplashWhenLow(actor, distance);
}

void P_DoExplosion(AActor *actor)
{
	Explode(actor);
}

void A_ExplodeAlerting(AActor *actor)
{
	Explode(actor);
	AActor *target = actor->target;
	if (target == nullptr || MoveShared::BodyPlayer(target) == nullptr)
		return;
	P_StartLineWalk();
	P_FloodSoundAlert(actor->cursector, target, false, 0);
}

void A_Detonate(AActor *actor)
{
	const int32_t damage = actor->GetMissileDamage(0, 1);
	P_ExplodeAround(actor, damage, damage, true, true);
}
