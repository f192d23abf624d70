// Stand-ins for the actors, players and bots until they are built: nothing
// spawns, moves, hits or thinks, and the records stay as they start. The game
// has one player class, the plain player body, so that start-up can go on.
#include <cstdlib>

#include "core/dthinker.h"
#include "core/farchive.h"
#include "maps/p_setup.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerdefaults.h"
#include "play/actors/b_announcer.h"
#include "play/actors/p_sight.h"
#include "render/r_main.h"

FPlayer G_Players[MAXPLAYERS] = {};
uint8_t G_PlayerInGame[MAXPLAYERS] = {};
FPlayerClassEntry *PlayerClassList = nullptr;
int32_t PlayerClassCount = 0;
AActor *AimLineTarget = nullptr;
DTavinMaster BotController;
int32_t BotSupportCycles = 0;
int32_t BotItemChecks = 0;

void FPlayer::Reset() {}  // STANDIN
void FPlayer::SetLogText(const char *) {}  // STANDIN
void FPlayer::Serialize(FArchive &) {}  // STANDIN
void FPlayer::AssignFromArchive(const FPlayer &, const char *) {}  // STANDIN
void P_SetupBuiltinPlayerClasses()  // STANDIN
{
	static FPlayerClassEntry builtinClass = {&APlayerPawn::StaticClass};
	PlayerClassList = &builtinClass;
	PlayerClassCount = 1;
}

void P_ApplyPlayerSkins() {}  // STANDIN
void P_RunPrediction() {}  // STANDIN
void P_RestoreAfterPrediction() {}  // STANDIN
// No chase camera can be placed yet: a null sector keeps the view on the body.
fixed_t ChaseCameraX, ChaseCameraY, ChaseCameraZ;
FSector *ChaseCameraSector;
void P_PlaceChaseCamera(AActor *) {}  // STANDIN
void P_WeaponBobOffset(FPlayer *, fixed_t, fixed_t &x, fixed_t &y)  // STANDIN
{
	x = y = 0;
}
void P_SetWeaponSprite(FPlayer *, int32_t, FActorState *) {}  // STANDIN

AActor *P_CreateActor(const FObjectClass *, fixed_t, fixed_t, fixed_t, bool) { return nullptr; }  // STANDIN
void P_EnterState(AActor *, FActorState *) {}  // STANDIN
void P_HideAboveCeiling(AActor *) {}  // STANDIN
void A_GenericFreezeDeath(AActor *) {}  // STANDIN
void SetPlayerDefault(EDefaultProperty, const FDefaultValue &) {}  // STANDIN
void (*P_PlacePlayerHook)(FThingRecord *start, bool temporary) = nullptr;

void P_PlacePlayer(FThingRecord *start, bool temporary)  // STANDIN
{
	if (P_PlacePlayerHook != nullptr)
		P_PlacePlayerHook(start, temporary);
}
void P_FirePlayerProjectile(AActor *, const FObjectClass *) {}  // STANDIN

void P_UnlinkThing(AActor *) {}  // STANDIN
void P_FreeSavedSectorList() {}  // STANDIN
void P_LinkThingIntoMap(AActor *) {}  // STANDIN
bool (*P_TestThingPositionHook)(AActor *actor, fixed_t x, fixed_t y) = nullptr;

bool P_TestThingPosition(AActor *actor, fixed_t x, fixed_t y)  // STANDIN
{
	return P_TestThingPositionHook != nullptr && P_TestThingPositionHook(actor, x, y);
}
void P_TeleportMoveThing(AActor *, fixed_t, fixed_t, fixed_t, bool) {}  // STANDIN
// Distances between map points fit in 32 bits; the sums are taken wider so
// that extreme differences cannot overflow on the way.
fixed_t P_RoughDistance(fixed_t dx, fixed_t dy)  // STANDIN
{
	const int64_t ax = std::llabs(int64_t(dx));
	const int64_t ay = std::llabs(int64_t(dy));
	const int64_t smaller = ax < ay ? ax : ay;
	return fixed_t(ax + ay - smaller / 2);
}
void P_FindAimTarget(AActor *, angle_t, fixed_t, uint32_t) {}  // STANDIN
void P_FireHitscanNamedPuff(AActor *, angle_t, fixed_t, angle_t, int32_t, const char *, const char *) {}  // STANDIN
bool P_TraceLine(fixed_t, fixed_t, fixed_t, FSector *, fixed_t, fixed_t, fixed_t, fixed_t, uint32_t,
                 FTraceResults &) { return false; }  // STANDIN

void AActor::Serialize(FArchive &arc)  // STANDIN
{
	Super::Serialize(arc);
}
void AActor::Tick() {}  // STANDIN
bool AActor::SuggestMissileAttack(fixed_t) { return false; }  // STANDIN
void AActor::Die(AActor *, AActor *) {}  // STANDIN
void AActor::BouncePlane(const FSectorPlane *) {}  // STANDIN
bool AActor::IsHostileTarget(AActor *) { return false; }  // STANDIN
bool AActor::CheckMeleeRange() { return false; }  // STANDIN
void AActor::AddInventory(AInventory *) {}  // STANDIN
void AActor::RemoveInventory(AInventory *) {}  // STANDIN
bool AActor::UpdateWaterLevel(fixed_t, bool) { return false; }  // STANDIN
bool AActor::UseInventory(AInventory *) { return false; }  // STANDIN
AInventory *AActor::DropInventory(AInventory *) { return nullptr; }  // STANDIN

bool P_IsTeammate(AActor *, AActor *) { return false; }  // STANDIN
void P_InflictDamage(AActor *, AActor *, AActor *, int32_t, const char *, uint32_t) {}  // STANDIN
void P_AddHealth(AActor *, int32_t) {}  // STANDIN
void P_PoisonPlayer(FPlayer *, AActor *, AActor *, int32_t) {}  // STANDIN
void P_RunPlayerTic(FPlayer *) {}  // STANDIN
bool P_HasLineOfSight(AActor *, AActor *, uint32_t) { return false; }  // STANDIN
int32_t P_KillAllMonsters() { return 0; }  // STANDIN

void P_ParticleBurst(AActor *) {}  // STANDIN
void P_UpdateParticles() {}  // STANDIN
void P_RunActorEffects() {}  // STANDIN
void P_TraceBleedFrom(int32_t, AActor *, AActor *) {}  // STANDIN

void DTavinMaster::RunTic(int32_t) {}  // STANDIN
void DTavinMaster::RemoveAllBots(bool) {}  // STANDIN
void DTavinMaster::JoinBot(int32_t, uint8_t **) {}  // STANDIN
void DTavinMaster::BeginLevel() {}  // STANDIN
void DTavinMaster::EndLevel() {}  // STANDIN
void DTavinMaster::ClearPlayerBotFields(FPlayer *) {}  // STANDIN

void P_InitParticleColors() {}  // STANDIN
// Until actors spawn, player 1 looks at the level from a bare camera on its
// start, 41 units above the floor: a thinker like any actor, so level
// changes destroy it and the clean-up clears the player's pointer to it.
static void PlaceStandInCamera(const FThingRecord &start)  // STANDIN
{
	AActor *camera = new AActor;
	camera->X = fixed_t(start.X) * FRACUNIT;
	camera->Y = fixed_t(start.Y) * FRACUNIT;
	const FSubsector *where = R_SubsectorAtPoint(camera->X, camera->Y);
	const fixed_t floor = where != nullptr && where->Sector != nullptr ? where->Sector->FloorTexZ : 0;
	camera->Z = floor + 41 * FRACUNIT;
	camera->Angle = angle_t(int64_t(start.Angle) * 0x40000000 / 90);
	camera->Pitch = 0;
	camera->radius = camera->height = 0;
	camera->playerrecord = nullptr;
	G_Players[0].Camera = camera;
}

// Until actors spawn, a player start only records the start and counts its
// player as placed: a player still waiting to be spawned would restart the
// level on every tic.
void P_PlaceMapThing(FThingRecord *thing, int32_t startPosition)  // STANDIN
{
	const int type = thing->Type;
	const int player = type >= 1 && type <= 4 ? type - 1 : type >= 4001 && type <= 4004 ? type - 4001 + 4 : -1;
	if (player < 0 || thing->Args[0] != startPosition)
		return;
	Level.PlayerStartSpots[player] = *thing;
	if (G_PlayerInGame[player])
		G_Players[player].PlayerState = PST_Live;
	if (player == 0 && G_PlayerInGame[0])
		PlaceStandInCamera(*thing);
}
void AnnounceLevelStart() {}  // STANDIN
void P_ResetSightCounters(bool) {}  // STANDIN
