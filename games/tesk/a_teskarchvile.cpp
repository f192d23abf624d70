// The arch-vile's fire attack: a fire set on the victim follows it while the
// arch-vile can see it, then the arch-vile hits, throws the victim up and
// sets the fire off beyond it. The arch-vile's seek target is its fire; the
// fire's target is the arch-vile and its seek target the victim.
#include "games/tesk/a_teskactions.h"

#include <algorithm>

#include "core/m_fixed.h"
#include "core/name.h"
#include "games/tesk/a_teskmonsterattacks.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_blastradius.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_sight.h"
#include "render/r_main.h"
#include "sound/s_sound.h"

namespace
{
constexpr int VileVoiceChannel = 2;
constexpr int VileFireChannel = 4;
constexpr int32_t VileHitDamage = 20;
// The throw: 1000 map units per tic divided by the victim's mass (16.16).
constexpr int32_t VileThrowImpulse = 65536000;
constexpr fixed_t VileFireOffset = 24 * FRACUNIT;
constexpr int32_t VileBlastDamage = 70;
constexpr int32_t VileBlastDistance = 70;
constexpr const char *VileFireClass = "ArchvileFire";

fixed_t CosineOf(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

fixed_t SineOf(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

// Places the fire 24 units from the victim along the given facing.
void PlaceFire(AActor *fire, AActor *victim, angle_t facing)
{
	P_MoveThingTo(fire, victim->X + FixedMul(VileFireOffset, CosineOf(facing)),
	              victim->Y + FixedMul(VileFireOffset, SineOf(facing)), victim->Z);
}

// A fire in front of its victim while the arch-vile sees the victim.
void FollowVictim(AActor *fire)
{
	AActor *victim = fire->seektarget;
	AActor *vile = fire->target;
	if (victim == nullptr || vile == nullptr)
		return;
	if (!P_HasLineOfSight(vile, victim, 0))
		return;
	PlaceFire(fire, victim, victim->Angle);
}
}  // namespace

void A_VileStart(AActor *actor)
{
	S_PlayNamed(actor, VileVoiceChannel, "vile/start", 1.0f, ATTN_NORM);
}

void A_StartFire(AActor *actor)
{
	S_PlayNamed(actor, VileFireChannel, "vile/firestrt", 1.0f, ATTN_NORM);
	A_Fire(actor);
}

void A_FireCrackle(AActor *actor)
{
	S_PlayNamed(actor, VileFireChannel, "vile/firecrkl", 1.0f, ATTN_NORM);
	A_Fire(actor);
}

void A_Fire(AActor *actor)
{
	FollowVictim(actor);
}

void A_VileTarget(AActor *actor)
{
	AActor *victim = actor->target;
	if (victim == nullptr)
		return;
	A_FaceTarget(actor);
	const FObjectClass *type = TESK_ActorClassNamed(VileFireClass);
	if (type == nullptr)
		return;
	AActor *fire = P_CreateActor(type, victim->X, victim->Y, victim->Z, true);
	if (fire == nullptr)
		return;
	fire->target = actor;
	fire->seektarget = victim;
	actor->seektarget = fire;
	FollowVictim(fire);
}

void A_VileAttack(AActor *actor)
{
	AActor *victim = actor->target;
	if (victim == nullptr)
		return;
	A_FaceTarget(actor);
	if (!P_HasLineOfSight(actor, victim, 0))
		return;
	S_PlayNamed(actor, TeskAttackSoundChannel, "vile/stop", 1.0f, ATTN_NORM);
	P_InflictDamage(victim, actor, actor, VileHitDamage, FNameRef(), 0);
	P_TraceBleedRandom(VileHitDamage, victim);
	// Definitions allow a mass of 0; the throw treats anything below 1 as 1.
	victim->MomZ = VileThrowImpulse / std::max<int32_t>(victim->mass, 1);
	AActor *fire = actor->seektarget;
	if (fire == nullptr)
		return;
	PlaceFire(fire, victim, actor->Angle);
	P_BlastRadius(fire, actor, VileBlastDamage, VileBlastDistance, "Fire", false, true);
}
