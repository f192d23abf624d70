// The morph projectile's record and its impact. It is a registered actor
// class with its two names so that definitions may derive from it and name
// the bodies; a hit never hurts, it only morphs.
#include "objects/mapthings/a_morphprojectile.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/objectclass.h"
#include "objects/a_morph.h"
#include "play/actors/p_moveshared.h"

DEFINE_OBJECT_CLASS(AMorphProjectile)

using MoveShared::Has1;
using MoveShared::Has2;
using MoveShared::Has3;
using MoveShared::IsDestroyed;
using MoveShared::BodyPlayer;

namespace
{
void SetMorphProjectileDefaults()
{
	SetDefaultInt(DP_Damage, 1);
	SetDefaultInt(DP_Flags1,
	              int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF | AActor::MF_MISSILE));
	SetDefaultInt(DP_Flags2, int32_t(AActor::MF2_NOTELEPORT));
}

FActorClassInfo MorphProjectileInfo = {&AMorphProjectile::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                       -1, nullptr, nullptr, nullptr, SetMorphProjectileDefaults};
FNativeActorClassInfo MorphProjectileInfoEntry(&MorphProjectileInfo);
}  // namespace

void AMorphProjectile::Serialize(FArchive &arc)
{
	AActor::Serialize(arc);
	arc.SerializeName(PlayerClass).SerializeName(MonsterClass);
}

// The names were made when the definition was read; looking them up adds
// none, and a name that is no class refuses the morph.
int32_t AMorphProjectile::ApplySpecialDamage(AActor *target, int32_t)
{
	if (FPlayer *player = BodyPlayer(target))
		P_TransformPlayer(player, FObjectClass::FindClassByName(PlayerClass));
	else
		P_TransformMonster(target, FObjectClass::FindClassByName(MonsterClass));
	return -1;
}
