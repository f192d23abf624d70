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
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "play/actors/p_playerdefaults.h"
#include "play/actors/p_sight.h"
#include "play/actors/p_actionfunctions.h"
#include "render/r_main.h"

FPlayer G_Players[MAXPLAYERS] = {};
uint8_t G_PlayerInGame[MAXPLAYERS] = {};



void P_RunPrediction() {}  // STANDIN
void P_RestoreAfterPrediction() {}  // STANDIN
// No chase camera can be placed yet: a null sector keeps the view on the body.
fixed_t ChaseCameraX, ChaseCameraY, ChaseCameraZ;
FSector *ChaseCameraSector;
void P_PlaceChaseCamera(AActor *) {}  // STANDIN

void AActor::Serialize(FArchive &arc)  // STANDIN
{
	Super::Serialize(arc);
}

void P_AlertMonstersBySound(AActor *, AActor *, bool) {}  // STANDIN

void P_ParticleBurst(AActor *) {}  // STANDIN
void P_RailParticleTrail(AActor *, const FTrailPoint &, const FTrailPoint &, int32_t, int32_t, float, bool) {}  // STANDIN
void P_UpdateParticles() {}  // STANDIN
void P_RunActorEffects() {}  // STANDIN
void P_SprayParticles(int32_t, fixed_t, fixed_t, fixed_t, angle_t, int32_t, uint32_t) {}  // STANDIN
void P_SprayPuffParticles(fixed_t, fixed_t, fixed_t, angle_t, EPuffSurface) {}  // STANDIN

// Bots do not walk, turn or shoot yet: what they see they can reach.
void DTavinMaster::TurnBody(AActor *) {}  // STANDIN
void DTavinMaster::PitchToward(AActor *, AActor *) {}  // STANDIN
bool DTavinMaster::InSightCone(AActor *body, AActor *target, uint32_t, angle_t)  // STANDIN
{
	return P_HasLineOfSight(body, target, 0);
}
bool DTavinMaster::CanReachTarget(AActor *body, AActor *target)  // STANDIN
{
	return P_HasLineOfSight(body, target, 0);
}
void DTavinMaster::WalkToGoal(AActor *, FTicCmd *) {}  // STANDIN
void DTavinMaster::DecideFire(AActor *, FTicCmd *) {}  // STANDIN

void P_InitParticleColors() {}  // STANDIN

void P_FloodSoundAlert(FSector *, AActor *, bool, int32_t) {}  // STANDIN
