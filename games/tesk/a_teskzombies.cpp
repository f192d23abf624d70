// The zombie soldiers: the trooper's pistol, the sergeant's shotgun (with
// its own sound or the class's attack sound), the chaingunner's burst and
// the chaingunner's test for breaking off. Each shot draws its spread, then
// its damage, from the attack's own stream, so demos repeat exactly.
#include "games/tesk/a_teskactions.h"

#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/name.h"
#include "games/tesk/a_teskmonsterattacks.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_aim.h"
#include "sound/s_sound.h"

FRandomStream PosAttackRandom("PosAttack");
FRandomStream SPosAttackRandom("SPosAttack");
FRandomStream CPosAttackRandom("CPosAttack");
FRandomStream CPosRefireRandom("CPosRefire");

namespace
{
constexpr fixed_t ZombieShotRange = 2048 * FRACUNIT;
// A spread step of 2^20 angle units is about 0.088 degrees.
constexpr int ZombieSpreadShift = 20;
constexpr int32_t ZombieDamageUnit = 3;
constexpr int32_t ZombieDamageSteps = 5;
constexpr int ZombieShotsPerShell = 3;
constexpr int32_t ChaingunnerRefireThreshold = 40;
constexpr const char *ZombiePuff = "BulletPuff";

angle_t ZombieAimSlope(AActor *actor)
{
	return P_FindAimTarget(actor, actor->Angle, ZombieShotRange, 0, false);
}

void FireZombieShot(AActor *actor, FRandomStream &stream, angle_t slope)
{
	const int spread = stream.SignedSpread();
	const angle_t angle = actor->Angle + (angle_t(spread) << ZombieSpreadShift);
	const int32_t damage = ZombieDamageUnit * (stream.NextByte() % ZombieDamageSteps + 1);
	P_FireHitscanNamedPuff(actor, angle, ZombieShotRange, slope, damage, FNameRef(), ZombiePuff);
}

void FireShell(AActor *actor)
{
	A_FaceTarget(actor);
	const angle_t slope = ZombieAimSlope(actor);
	for (int shot = 0; shot < ZombieShotsPerShell; ++shot)
		FireZombieShot(actor, SPosAttackRandom, slope);
}
}  // namespace

void A_PosAttack(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	A_FaceTarget(actor);
	const angle_t slope = ZombieAimSlope(actor);
	S_PlayNamed(actor, TeskAttackSoundChannel, "grunt/attack", 1.0f, ATTN_NORM);
	FireZombieShot(actor, PosAttackRandom, slope);
}

void A_SPosAttack(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	S_PlayNamed(actor, TeskAttackSoundChannel, "shotguy/attack", 1.0f, ATTN_NORM);
	FireShell(actor);
}

void A_SPosAttackUseAtkSound(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	S_PlayId(actor, TeskAttackSoundChannel, actor->attacksound, 1.0f, ATTN_NORM);
	FireShell(actor);
}

void A_CPosAttack(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	// A stealthy chaingunner shows itself as it fires.
	if ((actor->flagword1 & AActor::MF_STEALTH) != 0)
		actor->fadedir = 1;
	S_PlayId(actor, TeskAttackSoundChannel, actor->attacksound, 1.0f, ATTN_NORM);
	A_FaceTarget(actor);
	const angle_t slope = ZombieAimSlope(actor);
	FireZombieShot(actor, CPosAttackRandom, slope);
}

void A_CPosRefire(AActor *actor)
{
	TESK_RefireTest(actor, CPosRefireRandom, ChaingunnerRefireThreshold);
}
