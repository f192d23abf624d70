// The spider mastermind, the arachnotron and the cyberdemon: their
// footsteps before the chase, their missiles and the mastermind's test for
// breaking off its burst.
#include "games/tesk/a_teskactions.h"

#include "core/m_random.h"
#include "games/tesk/a_teskmonsterattacks.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "sound/s_sound.h"

FRandomStream SpidRefireRandom("SpidRefire");

namespace
{
constexpr int32_t SpiderRefireThreshold = 10;

void WalkAndChase(AActor *actor, const char *sound)
{
	S_PlayNamed(actor, TeskWalkSoundChannel, sound, 1.0f, ATTN_IDLE);
	A_Chase(actor);
}

void FaceAndFire(AActor *actor, const char *missile)
{
	if (actor->target == nullptr)
		return;
	A_FaceTarget(actor);
	TESK_FireMissileAtTarget(actor, missile);
}
}  // namespace

void A_BabyMetal(AActor *actor)
{
	WalkAndChase(actor, "baby/walk");
}

void A_Metal(AActor *actor)
{
	WalkAndChase(actor, "spider/walk");
}

void A_Hoof(AActor *actor)
{
	WalkAndChase(actor, "cyber/hoof");
}

void A_SpidRefire(AActor *actor)
{
	TESK_RefireTest(actor, SpidRefireRandom, SpiderRefireThreshold);
}

void A_BspiAttack(AActor *actor)
{
	FaceAndFire(actor, "ArachnotronPlasma");
}

void A_CyberAttack(AActor *actor)
{
	FaceAndFire(actor, "Rocket");
}
