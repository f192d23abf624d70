// Stand-ins for the actors, players and bots until they are built: nothing
// spawns, moves, hits or thinks, and the records stay as they start. The game
// has one player class, the plain player body, so that start-up can go on.
#include <cstdlib>

#include "core/dthinker.h"
#include "game/d_netcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"

FPlayer G_Players[MAXPLAYERS] = {};
uint8_t G_PlayerInGame[MAXPLAYERS] = {};
FPlayerClassEntry *PlayerClassList = nullptr;
int32_t PlayerClassCount = 0;
AActor *AimLineTarget = nullptr;
bool NoViewInterpolation = false;
DTavinMaster BotController;
int32_t BotSupportCycles = 0;
int32_t BotItemChecks = 0;

void FPlayer::Reset() {}  // STANDIN
void FPlayer::SetLogText(const char *) {}  // STANDIN
void P_SetupBuiltinPlayerClasses()  // STANDIN
{
	static FPlayerClassEntry builtinClass = {&APlayerPawn::StaticClass};
	PlayerClassList = &builtinClass;
	PlayerClassCount = 1;
}

void P_ApplyPlayerSkins() {}  // STANDIN
void P_SetWeaponSprite(FPlayer *, int32_t, FActorState *) {}  // STANDIN

AActor *P_CreateActor(const FObjectClass *, fixed_t, fixed_t, fixed_t, bool) { return nullptr; }  // STANDIN
void P_EnterState(AActor *, FActorState *) {}  // STANDIN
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

bool AActor::UseInventory(AInventory *) { return false; }  // STANDIN
AInventory *AActor::DropInventory(AInventory *) { return nullptr; }  // STANDIN

bool P_IsTeammate(AActor *, AActor *) { return false; }  // STANDIN
void P_InflictDamage(AActor *, AActor *, AActor *, int32_t, const char *, uint32_t) {}  // STANDIN
void P_AddHealth(AActor *, int32_t) {}  // STANDIN
int32_t P_KillAllMonsters() { return 0; }  // STANDIN

void P_ParticleBurst(AActor *) {}  // STANDIN

// Only the thinkers run yet; the world stands still while paused and, unless
// a demo plays back, while any player's screen wipe runs.
void P_AdvanceWorldTic()  // STANDIN
{
	NoViewInterpolation = true;
	if (G_Paused != 0)
		return;
	if (!G_DemoPlayback && WipingPlayerMask != 0)
		return;
	NoViewInterpolation = false;
	DThinker::TickAllThinkers();
}

void DTavinMaster::RunTic(int32_t) {}  // STANDIN
void DTavinMaster::RemoveAllBots(bool) {}  // STANDIN
void DTavinMaster::JoinBot(int32_t, uint8_t **) {}  // STANDIN
void DTavinMaster::BeginLevel() {}  // STANDIN
void DTavinMaster::EndLevel() {}  // STANDIN
void DTavinMaster::ClearPlayerBotFields(FPlayer *) {}  // STANDIN
