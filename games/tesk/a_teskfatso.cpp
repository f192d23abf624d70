// The fatso: raising its guns, then fans of two fireballs, the first two
// sweeping one way and the other across, the third straddling its facing.
// Also the mushroom: an explosion that throws a square of falling fireballs.
#include "games/tesk/a_teskactions.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/d_actionargs.h"
#include "core/m_fixed.h"
#include "games/tesk/a_teskmonsterattacks.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_monsteractions.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

namespace
{
// 11.25 degrees a step of the fan; the third attack uses half of it.
constexpr angle_t FatSpread = 0x08000000u;
constexpr angle_t FatHalfSpread = FatSpread / 2;
// The mushroom's grid step in map units, and the largest reach it takes: a
// definition's count beyond it would fire tens of thousands of missiles in
// one tic.
constexpr int64_t MushroomStep = 8;
constexpr int64_t MushroomMaxReach = 120;
// Each grid point is aimed this many times its distance above the actor.
constexpr int64_t MushroomRise = 4;

// Speeds along the facing at the actor's own speed.
void FlyAlongFacing(AActor *actor)
{
	const uint32_t fine = actor->Angle >> AngleToFineShift;
	actor->MomX = FixedMul(actor->speed, FineSineTable[fine + FineAngles / 4]);
	actor->MomY = FixedMul(actor->speed, FineSineTable[fine]);
}

// The class the call names, else the fatso's own fireball.
const FObjectClass *FanMissileClass(AActor *actor)
{
	const FActionArguments args = DEF_ActionArguments(actor, 1);
	const FObjectClass *type = args ? DEF_ActorClassOfName(args.Word(0)) : nullptr;
	return type != nullptr ? type : TESK_ActorClassNamed("FatShot");
}

AActor *FireAtTarget(AActor *actor, const FObjectClass *type)
{
	if (type == nullptr)
		return nullptr;
	return P_FireProjectileAt(actor, actor->target, type);
}

void TurnMissile(AActor *missile, angle_t turn)
{
	if (missile == nullptr)
		return;
	missile->Angle += turn;
	FlyAlongFacing(missile);
}

// Faces the target and gives the class to fire, or false with no target.
bool PrepareFan(AActor *actor, const FObjectClass *&type)
{
	if (actor->target == nullptr)
		return false;
	type = FanMissileClass(actor);
	A_FaceTarget(actor);
	return true;
}
}  // namespace

void A_FatRaise(AActor *actor)
{
	A_FaceTarget(actor);
	S_PlayNamed(actor, TeskAttackSoundChannel, "fatso/raiseguns", 1.0f, ATTN_NORM);
}

void A_FatAttack1(AActor *actor)
{
	const FObjectClass *type = nullptr;
	if (!PrepareFan(actor, type))
		return;
	actor->Angle += FatSpread;
	FireAtTarget(actor, type);
	TurnMissile(FireAtTarget(actor, type), FatSpread);
}

void A_FatAttack2(AActor *actor)
{
	const FObjectClass *type = nullptr;
	if (!PrepareFan(actor, type))
		return;
	actor->Angle -= FatSpread;
	FireAtTarget(actor, type);
	TurnMissile(FireAtTarget(actor, type), 0u - 2 * FatSpread);
}

void A_FatAttack3(AActor *actor)
{
	const FObjectClass *type = nullptr;
	if (!PrepareFan(actor, type))
		return;
	TurnMissile(FireAtTarget(actor, type), 0u - FatHalfSpread);
	TurnMissile(FireAtTarget(actor, type), FatHalfSpread);
}

namespace
{
struct FMushroom
{
	const FObjectClass *Type;
	int64_t Reach;
};

FMushroom MushroomOf(AActor *actor)
{
	int64_t reach = actor->GetMissileDamage(0, 1);
	const FObjectClass *type = nullptr;
	const FActionArguments args = DEF_ActionArguments(actor, 2);
	if (args)
	{
		type = DEF_ActorClassOfName(args.Word(0));
		const int32_t count = args.Int(1);
		if (count != 0)
			reach = count;
	}
	if (type == nullptr)
		type = TESK_ActorClassNamed("FatShot");
	return {type, std::min(reach, MushroomMaxReach)};
}

fixed_t Offset(fixed_t base, int64_t units)
{
	return fixed_t(uint32_t(base) + uint32_t(units * FRACUNIT));
}

// Aims at a point of the grid as if the actor stood there, and lets the
// missile fall at half speed.
void ThrowAt(AActor *actor, const FObjectClass *type, int64_t i, int64_t j)
{
	const int64_t rise = MushroomRise * int64_t(P_RoughDistance(fixed_t(i * FRACUNIT), fixed_t(j * FRACUNIT)));
	const FMissileAimPoint point{Offset(actor->X, i), Offset(actor->Y, j),
	                             fixed_t(uint32_t(actor->Z) + uint32_t(rise)), actor->height,
	                             (actor->flagword1 & AActor::MF_SHADOW) != 0};
	AActor *missile = P_FireProjectileAtPoint(actor, point, type);
	if (missile == nullptr)
		return;
	missile->flagword1 &= ~uint32_t(AActor::MF_NOGRAVITY);
	missile->MomX >>= 1;
	missile->MomY >>= 1;
	missile->MomZ >>= 1;
}
}  // namespace

void A_Mushroom(AActor *actor)
{
	const FMushroom mushroom = MushroomOf(actor);
	P_DoExplosion(actor);
	if (mushroom.Type == nullptr)
		return;
	for (int64_t i = -mushroom.Reach; i <= mushroom.Reach; i += MushroomStep)
	{
		for (int64_t j = -mushroom.Reach; j <= mushroom.Reach; j += MushroomStep)
			ThrowAt(actor, mushroom.Type, i, j);
	}
}
