// The player's bullet and auto-aim. The draws of "GunShot" come one per
// statement so that their order never depends on the compiler, and angles
// are summed unsigned, where wrapping round the circle is defined.
#include "play/actors/p_bullet.h"

#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/d_userinfo.h"
#include "game/g_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_map.h"
#include "play/actors/p_player.h"

angle_t AutoAimPitch = 0;

namespace
{
FRandomStream GunShotRandom("GunShot");

// The bullet's damage: 5 times 1 to 3.
constexpr int32_t BulletDamageUnit = 5;
constexpr int BulletDamageSteps = 3;
// The spread of an inaccurate bullet: the signed draw shifted so.
constexpr int BulletSpreadShift = 18;

// Aims along the angle; whether a target was found.
bool AimAlong(AActor *actor, angle_t angle)
{
	AutoAimPitch = P_FindAimTarget(actor, angle, AutoAimRange, 0, false);
	return AimTarget != nullptr;
}

// A player aiming by free look with little auto-aim keeps the first aim.
bool KeepsFirstAim(const AActor *actor)
{
	const FPlayer *player = actor->playerrecord;
	return player != nullptr && G_FreelookAllowed() && player->playerInfo.AimDistance <= FreeAimAutoAimLimit;
}
}  // namespace

void P_AutoAimSlope(AActor *actor)
{
	if (actor == nullptr)
		return;
	if (AimAlong(actor, actor->Angle) || KeepsFirstAim(actor))
		return;
	if (AimAlong(actor, actor->Angle + AutoAimRetryAngle))
		return;
	AimAlong(actor, actor->Angle - AutoAimRetryAngle);
}

void P_FireBullet(AActor *actor, bool accurate, const FObjectClass *puffClass)
{
	if (actor == nullptr)
		return;
	const int32_t damage = BulletDamageUnit * (GunShotRandom.NextByte() % BulletDamageSteps + 1);
	angle_t angle = actor->Angle;
	if (!accurate)
	{
		const int spread = GunShotRandom.SignedSpread();
		angle += uint32_t(spread) << BulletSpreadShift;
	}
	const char *puff = puffClass != nullptr ? puffClass->TypeName.GetText() : nullptr;
	P_FireHitscanNamedPuff(actor, angle, BulletRange, AutoAimPitch, damage, FNameRef(), puff);
}
