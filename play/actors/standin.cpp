// Stand-ins for the actors, players and bots until they are built: nothing
// spawns, moves, hits or thinks, and the records stay as they start.
#include "core/dthinker.h"
#include "core/farchive.h"
#include "core/m_random.h"
#include "maps/p_setup.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "play/actors/actor.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "play/actors/p_playerdefaults.h"
#include "play/actors/p_actionfunctions.h"
#include "render/r_main.h"

FPlayer G_Players[MAXPLAYERS] = {};
uint8_t G_PlayerInGame[MAXPLAYERS] = {};
DTavinMaster BotController;
int32_t BotSupportCycles = 0;
int32_t BotItemChecks = 0;



void P_RunPrediction() {}  // STANDIN
void P_RestoreAfterPrediction() {}  // STANDIN
// No chase camera can be placed yet: a null sector keeps the view on the body.
fixed_t ChaseCameraX, ChaseCameraY, ChaseCameraZ;
FSector *ChaseCameraSector;
void P_PlaceChaseCamera(AActor *) {}  // STANDIN

void P_FirePlayerProjectile(AActor *, const FObjectClass *) {}  // STANDIN

FMissileLaunchHook MissileLaunchHook = nullptr;
namespace
{
AActor *HandToLaunchHook(const FMissileLaunch &launch)
{
	return MissileLaunchHook != nullptr ? MissileLaunchHook(launch) : nullptr;
}
}  // namespace
AActor *P_FireProjectileAt(AActor *shooter, AActor *destination, const FObjectClass *type)  // STANDIN
{
	return HandToLaunchHook({EMissileLauncher::FireProjectileAt, shooter, destination, type, 0, 0, 0, 0, 0});
}
AActor *P_SpawnMissilyXYZ(fixed_t x, fixed_t y, fixed_t z, AActor *shooter, AActor *destination,
                          const FObjectClass *type)  // STANDIN
{
	return HandToLaunchHook({EMissileLauncher::SpawnMissilyXYZ, shooter, destination, type, x, y, z, 0, 0});
}
AActor *P_SpawnAngledMissileZ(AActor *shooter, fixed_t z, const FObjectClass *type, angle_t angle,
                              fixed_t momZ)  // STANDIN
{
	return HandToLaunchHook({EMissileLauncher::SpawnAngledMissileZ, shooter, nullptr, type, 0, 0, z, angle, momZ});
}
AActor *P_SpawnPlayerMissileAngle(AActor *shooter, fixed_t xOffset, fixed_t yOffset, fixed_t zOffset,
                                  const FObjectClass *type, angle_t angle, AActor **aimTarget)  // STANDIN
{
	if (aimTarget != nullptr)
		*aimTarget = nullptr;
	return HandToLaunchHook({EMissileLauncher::SpawnPlayerMissileAngle, shooter, nullptr, type, xOffset, yOffset,
	                         zOffset, angle, 0, aimTarget});
}

void AActor::Serialize(FArchive &arc)  // STANDIN
{
	Super::Serialize(arc);
}
AInventory *P_DropItem(AActor *, const FObjectClass *, int32_t, int32_t) { return nullptr; }  // STANDIN
void AActor::BouncePlane(const FSectorPlane *) {}  // STANDIN

void P_DetonateMissile(AActor *, FLine *, AActor *) {}  // STANDIN
void P_AlertMonstersBySound(AActor *, AActor *, bool) {}  // STANDIN

void P_ParticleBurst(AActor *) {}  // STANDIN
void P_RailParticleTrail(AActor *, const FTrailPoint &, const FTrailPoint &, int32_t, int32_t, float, bool) {}  // STANDIN
void P_UpdateParticles() {}  // STANDIN
void P_RunActorEffects() {}  // STANDIN
void P_SprayParticles(int32_t, fixed_t, fixed_t, fixed_t, angle_t, int32_t, uint32_t) {}  // STANDIN
void P_SprayPuffParticles(fixed_t, fixed_t, fixed_t, angle_t, EPuffSurface) {}  // STANDIN

void DTavinMaster::RunTic(int32_t) {}  // STANDIN
void DTavinMaster::RemoveAllBots(bool) {}  // STANDIN
void DTavinMaster::JoinBot(int32_t, uint8_t **) {}  // STANDIN
void DTavinMaster::BeginLevel() {}  // STANDIN
void DTavinMaster::EndLevel() {}  // STANDIN
void DTavinMaster::ClearPlayerBotFields(FPlayer *) {}  // STANDIN
void DTavinMaster::ClaimStoredBot(int32_t, const char *) {}  // STANDIN

void P_InitParticleColors() {}  // STANDIN

void A_MonsterRail(AActor *) {}  // STANDIN
void A_Pain(AActor *) {}  // STANDIN
void A_XScream(AActor *) {}  // STANDIN
void A_Scream(AActor *) {}  // STANDIN
void A_BossDeath(AActor *) {}  // STANDIN
void A_Die(AActor *) {}  // STANDIN
void A_Detonate(AActor *) {}  // STANDIN
