// The revenant: a punch in reach and a homing missile that steers toward the
// revenant's target every fourth tic, leaving smoke and a puff as it goes.
#include "games/tesk/a_teskactions.h"

#include <algorithm>
#include <cstdint>

#include "core/m_fixed.h"
#include "core/m_random.h"
#include "game/g_level.h"
#include "games/tesk/a_teskmonsterattacks.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_hiteffects.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

FRandomStream TracerRandom("Tracer");
FRandomStream SkelFistRandom("SkelFist");

namespace
{
// The missile steers only on tics that are a multiple of this.
constexpr int32_t TracerSteerPeriod = 4;
// 3/64 of a full turn per steering step.
constexpr angle_t TracerTurn = 0x0C000000u;
constexpr fixed_t TracerClimb = FRACUNIT / 8;
// Targets at least this tall are aimed at a fixed height above their feet.
constexpr fixed_t TracerTallTarget = 56 * FRACUNIT;
constexpr fixed_t TracerTallAimHeight = 40 * FRACUNIT;
constexpr fixed_t RevenantMissileHeight = 48 * FRACUNIT;
constexpr fixed_t TracerSmokeClimb = FRACUNIT;

// Speeds along the facing at the actor's own speed.
void FlyAlongFacing(AActor *actor)
{
	const uint32_t fine = actor->Angle >> AngleToFineShift;
	actor->MomX = FixedMul(actor->speed, FineSineTable[fine + FineAngles / 4]);
	actor->MomY = FixedMul(actor->speed, FineSineTable[fine]);
}

fixed_t WrapSub(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(a) - uint32_t(b));
}

void LeaveTrail(AActor *missile)
{
	const FObjectClass *puff = TESK_ActorClassNamed("BulletPuff");
	if (puff != nullptr)
		P_MakeHitPuff(puff, missile->X, missile->Y, missile->Z, missile->Angle, PUFFSURFACE_None, false, false);
	const FObjectClass *smokeType = TESK_ActorClassNamed("RevenantTracerSmoke");
	if (smokeType == nullptr)
		return;
	AActor *smoke = P_CreateActor(smokeType, WrapSub(missile->X, missile->MomX), WrapSub(missile->Y, missile->MomY),
	                              missile->Z, true);
	if (smoke == nullptr)
		return;
	smoke->MomZ = TracerSmokeClimb;
	smoke->statetics -= TracerRandom.NextByte() & 3;
	if (smoke->statetics < 1)
		smoke->statetics = 1;
}

void TurnToward(AActor *missile, angle_t exact)
{
	if (exact == missile->Angle)
		return;
	if (exact - missile->Angle > ANGLE_180)
	{
		missile->Angle -= TracerTurn;
		if (int32_t(exact - missile->Angle) >= 0)
			missile->Angle = exact;
		return;
	}
	missile->Angle += TracerTurn;
	if (exact - missile->Angle > ANGLE_180)
		missile->Angle = exact;
}

void ClimbToward(AActor *missile, const AActor *seek)
{
	const fixed_t rough = P_RoughDistance(WrapSub(seek->X, missile->X), WrapSub(seek->Y, missile->Y));
	const int64_t dist = std::max<int64_t>(int64_t(rough) / missile->speed, 1);
	const int64_t aimHeight = seek->height >= TracerTallTarget ? TracerTallAimHeight : 2 * int64_t(missile->height) / 3;
	const int64_t slope = (int64_t(seek->Z) + aimHeight - missile->Z) / dist;
	if (slope < missile->MomZ)
		missile->MomZ = WrapSub(missile->MomZ, TracerClimb);
	else
		missile->MomZ = WrapSub(missile->MomZ, -TracerClimb);
}
}  // namespace

void A_SkelWhoosh(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	A_FaceTarget(actor);
	S_PlayNamed(actor, TeskAttackSoundChannel, "skeleton/swing", 1.0f, ATTN_NORM);
}

void A_SkelFist(AActor *actor)
{
	static const FTeskMeleeAttack Fist{&SkelFistRandom, 10, 6, TESKMELEE_Named, "skeleton/melee", nullptr, true};
	TESK_MeleeOrMissile(actor, Fist);
}

void A_SkelMissile(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	A_FaceTarget(actor);
	const FObjectClass *type = TESK_ActorClassNamed("RevenantTracer");
	if (type == nullptr)
		return;
	const fixed_t z = fixed_t(uint32_t(actor->Z) + uint32_t(RevenantMissileHeight));
	AActor *missile = P_SpawnMissileZ(actor, z, actor->target, type);
	if (missile == nullptr)
		return;
	// One step at once, without the move's checks: the next move relinks it.
	missile->X = fixed_t(uint32_t(missile->X) + uint32_t(missile->MomX));
	missile->Y = fixed_t(uint32_t(missile->Y) + uint32_t(missile->MomY));
	missile->seektarget = actor->target;
}

void A_Tracer(AActor *actor)
{
	if (LevelState.TotalTime % TracerSteerPeriod != 0)
		return;
	LeaveTrail(actor);
	AActor *seek = actor->seektarget;
	if (seek == nullptr || seek->health <= 0 || actor->speed == 0)
		return;
	TurnToward(actor, R_VectorAngle(actor->X, actor->Y, seek->X, seek->Y));
	FlyAlongFacing(actor);
	ClimbToward(actor, seek);
}
