// The exploding barrel's removal and the death whose last victim of a class
// opens the doors tagged 666.
#include "games/tesk/a_teskactions.h"

#include "core/dthinker.h"
#include "core/objectclass.h"
#include "core/m_fixed.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "actordefs/defaults.h"
#include "objects/a_commonactions.h"
#include "play/actors/actor.h"
#include "play/world/p_doors.h"
#include "render/r_things.h"

namespace
{
constexpr int32_t KeenDoorTag = 666;
constexpr fixed_t KeenDoorSpeed = 2 * FRACUNIT;
// A stat past the last walks every stat's list.
constexpr int EveryActorStat = MAX_STATNUM + 1;

bool BarrelsRespawn()
{
	return sv_barrelrespawn && (deathmatch != 0 || alwaysapplydmflags);
}

bool AnotherOfClassLives(AActor *actor)
{
	FThinkerWalker walker(&AActor::StaticClass, EveryActorStat);
	while (DThinker *thinker = walker.Next())
	{
		auto *other = static_cast<AActor *>(thinker);
		if (other != actor && other->FetchClass() == actor->FetchClass() && other->health > 0)
			return true;
	}
	return false;
}
// The class's own height, which the death states may have changed.
DEFAULTS_ACCESS fixed_t ClassHeight(AActor *actor)
{
	const FObjectClass *type = actor->FetchClass();
	return type->Defaults != nullptr ? reinterpret_cast<const AActor *>(type->Defaults)->height : actor->height;
}
}  // namespace

void A_BarrelDestroy(AActor *actor)
{
	if (!BarrelsRespawn())
	{
		actor->Destroy();
		return;
	}
	// A barrel that will come back waits unseen and out of the way, at its
	// full height for the respawn's fit test.
	actor->flagword1 &= ~uint32_t(AActor::MF_SOLID);
	actor->height = ClassHeight(actor);
	actor->drawflags |= RF_Invisible;
}

void A_KeenDie(AActor *actor)
{
	A_NoBlocking(actor);
	if (AnotherOfClassLives(actor))
		return;
	EV_StartDoor(DOOR_Open, nullptr, nullptr, KeenDoorTag, KeenDoorSpeed, 0, 0, 0);
}
