// Stand-ins for the actors, players and bots until they are built: nothing
// spawns, moves, hits or thinks, and the records stay as they start. The game
// has one player class, the plain player body, so that start-up can go on.
#include "core/dthinker.h"
#include "core/farchive.h"
#include "maps/p_setup.h"
#include "play/actors/actor.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_heightchange.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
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

void P_SetupBuiltinPlayerClasses()  // STANDIN
{
	static FPlayerClassEntry builtinClass = {&APlayerPawn::StaticClass};
	PlayerClassList = &builtinClass;
	PlayerClassCount = 1;
}

void P_ApplyPlayerSkins() {}  // STANDIN
bool P_ChangeSectorHeight(FSector *, int32_t, fixed_t, bool) { return false; }  // STANDIN
void P_CrushThing(AActor *) {}  // STANDIN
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

void SetPlayerDefault(EDefaultProperty, const FDefaultValue &) {}  // STANDIN
void P_ResetWeaponLayers(FPlayer *) {}  // STANDIN
// Every class has the standard eye height until the player classes land.
fixed_t P_ClassViewHeight(const FObjectClass *) { return 41 * FRACUNIT; }  // STANDIN
void P_FirePlayerProjectile(AActor *, const FObjectClass *) {}  // STANDIN

void P_FindAimTarget(AActor *, angle_t, fixed_t, uint32_t) {}  // STANDIN
void P_FireHitscanNamedPuff(AActor *, angle_t, fixed_t, angle_t, int32_t, const char *, const char *) {}  // STANDIN
bool P_TraceLine(fixed_t, fixed_t, fixed_t, FSector *, fixed_t, fixed_t, fixed_t, fixed_t, uint32_t,
                 FTraceResults &) { return false; }  // STANDIN

void AActor::Serialize(FArchive &arc)  // STANDIN
{
	Super::Serialize(arc);
}
bool AActor::SuggestMissileAttack(fixed_t) { return false; }  // STANDIN
void APlayerPawn::EnterStandAnimation() {}  // STANDIN
void APlayerPawn::Serialize(FArchive &arc) { Super::Serialize(arc); }  // STANDIN
void APlayerPawn::Tick() { Super::Tick(); }  // STANDIN
void APlayerPawn::BeginPlay() { Super::BeginPlay(); }  // STANDIN
void APlayerPawn::Die(AActor *source, AActor *inflictor) { Super::Die(source, inflictor); }  // STANDIN
void APlayerPawn::AddInventory(AInventory *item) { Super::AddInventory(item); }  // STANDIN
void APlayerPawn::RemoveInventory(AInventory *item) { Super::RemoveInventory(item); }  // STANDIN
bool APlayerPawn::UseInventory(AInventory *item) { return Super::UseInventory(item); }  // STANDIN
bool APlayerPawn::UpdateWaterLevel(fixed_t oldZ, bool splash) { return Super::UpdateWaterLevel(oldZ, splash); }  // STANDIN
void APlayerPawn::EnterWalkAnimation() {}  // STANDIN
void APlayerPawn::Hook42() {}  // STANDIN
void APlayerPawn::ScaleMoveInput(int32_t &, int32_t &) {}  // STANDIN
void APlayerPawn::MorphedTick() {}  // STANDIN
void APlayerPawn::RaiseMorphWeapon() {}  // STANDIN
AWeapon *APlayerPawn::ChooseNewWeapon(const FObjectClass *) { return nullptr; }  // STANDIN
AWeapon *APlayerPawn::FindBestWeapon(const FObjectClass *) { return nullptr; }  // STANDIN
void APlayerPawn::GiveAllKeys() {}  // STANDIN
void APlayerPawn::KeepRespawnInventory(APlayerPawn *) {}  // STANDIN
void APlayerPawn::GiveStartItems() {}  // STANDIN
FPlayer *APlayerPawn::OwnPlayer() const { return nullptr; }  // STANDIN
const char *AActor::GetSoundClass() const { return "player"; }  // STANDIN
int32_t P_MaxHealthOf(const AActor *) { return 100; }  // STANDIN
void A_PlayerScream(AActor *) {}  // STANDIN
void A_SkullPop(AActor *) {}  // STANDIN
void A_CheckPlayerDone(AActor *) {}  // STANDIN
void AActor::Die(AActor *, AActor *) {}  // STANDIN
void AActor::BouncePlane(const FSectorPlane *) {}  // STANDIN
bool AActor::IsHostileTarget(AActor *) { return false; }  // STANDIN
bool AActor::CheckMeleeRange() { return false; }  // STANDIN

void P_TryTouchItem(AActor *, AActor *) {}  // STANDIN
void P_InflictDamage(AActor *, AActor *, AActor *, int32_t, const char *, uint32_t) {}  // STANDIN
void P_AddHealth(AActor *, int32_t) {}  // STANDIN
void P_PoisonPlayer(FPlayer *, AActor *, AActor *, int32_t) {}  // STANDIN
void P_RunPlayerTic(FPlayer *) {}  // STANDIN
void P_LandingDamage(AActor *) {}  // STANDIN
void P_DetonateMissile(AActor *, FLine *, AActor *) {}  // STANDIN
bool P_HasLineOfSight(AActor *, AActor *, uint32_t) { return false; }  // STANDIN
int32_t P_KillAllMonsters() { return 0; }  // STANDIN

void P_ParticleBurst(AActor *) {}  // STANDIN
void P_UpdateParticles() {}  // STANDIN
void P_RunActorEffects() {}  // STANDIN
void P_TraceBleedFrom(int32_t, AActor *, AActor *) {}  // STANDIN
void P_SprayParticles(int32_t, fixed_t, fixed_t, fixed_t, angle_t, int32_t, uint32_t) {}  // STANDIN
void P_SprayPuffParticles(fixed_t, fixed_t, fixed_t, angle_t, EPuffSurface) {}  // STANDIN

void DTavinMaster::RunTic(int32_t) {}  // STANDIN
void DTavinMaster::RemoveAllBots(bool) {}  // STANDIN
void DTavinMaster::JoinBot(int32_t, uint8_t **) {}  // STANDIN
void DTavinMaster::BeginLevel() {}  // STANDIN
void DTavinMaster::EndLevel() {}  // STANDIN
void DTavinMaster::ClearPlayerBotFields(FPlayer *) {}  // STANDIN

void P_InitParticleColors() {}  // STANDIN
void AnnounceLevelStart() {}  // STANDIN
void P_ResetSightCounters(bool) {}  // STANDIN
