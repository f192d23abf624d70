// The exit line specials. Arguments come from maps and scripts and may hold
// any value: a level number that names no level refuses the map change, a
// skill outside the defined ones cancels a pending change, and positions
// pass to the game flow as they are.
#include "play/world/p_exitspecials.h"

#include "core/m_print.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_netcmd.h"
#include "game/g_endseq.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"

namespace
{
bool NoExitRuleApplies()
{
	return (deathmatch != 0 || alwaysapplydmflags) && sv_noexit;
}

// A dead single player may not walk out of a hub into another of its levels
// (a death exit would carry the corpse's state through the hub).
bool DeadInsideHub(const AActor *activator, const FLevelDef *target)
{
	if (activator->health > 0 || Game.MultiplayerGame || target == nullptr)
		return false;
	if (target->Cluster != LevelState.Cluster)
		return false;
	return (G_FindClusterDef(LevelState.Cluster)->Flags & CLUSTER_Hub) != 0;
}

bool IsFourthGame()
{
	return GameProfile.GameType == GAME_Vendil;
}
}  // namespace

bool P_CheckExit(AActor *activator, const FLevelDef *target)
{
	if (activator == nullptr)
		return true;
	if (NoExitRuleApplies())
	{
		// The activator answers for its own death, but delivers no blow: a
		// blow of its own would make the obituary a plain self-kill rather
		// than the refused exit's.
		P_InflictDamage(activator, nullptr, activator, KillAllDamageAmount, FNameRef(NAME_Exit), 0);
		return false;
	}
	if (DeadInsideHub(activator, target))
		return false;
	if (deathmatch != 0 && activator->playerrecord != nullptr)
		C_Print("%s exited the level.\n", activator->playerrecord->playerInfo.Name);
	return true;
}

int32_t LS_ExitNormal(FLine *, AActor *activator, bool, int32_t position, int32_t, int32_t, int32_t, int32_t)
{
	if (!P_CheckExit(activator, G_FindLevelDef(G_NextMapName())))
		return 0;
	G_LeaveLevel(position, false);
	return 1;
}

int32_t LS_ExitSecret(FLine *, AActor *activator, bool, int32_t position, int32_t, int32_t, int32_t, int32_t)
{
	if (!P_CheckExit(activator, G_FindLevelDef(G_SecretExitMapName())))
		return 0;
	G_LeaveLevelSecret(position);
	return 1;
}

// Only the fourth game's maps change the map from a line's back side.
int32_t LS_TeleportNewMap(FLine *, AActor *activator, bool backSide, int32_t levelNumber, int32_t position,
	int32_t keepFacing, int32_t, int32_t)
{
	if (backSide && !IsFourthGame())
		return 0;
	const FLevelDef *target = G_FindLevelDefByNumber(levelNumber);
	if (target == nullptr || !P_CheckExit(activator, target))
		return 0;
	G_RequestLevelChange(target->MapName, position, keepFacing != 0, -1, false, false, false);
	return 1;
}

int32_t LS_TeleportEndGame(FLine *, AActor *activator, bool backSide, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	if (backSide || !P_CheckExit(activator, nullptr))
		return 0;
	G_SetDefaultEndSequence(LevelState.NextMap);
	G_LeaveLevel(0, false);
	return 1;
}

int32_t LS_ChangeSkill(FLine *, AActor *, bool, int32_t skill, int32_t, int32_t, int32_t, int32_t)
{
	const bool defined = uint32_t(skill) < uint32_t(G_SkillCount());
	GameFlow.PendingSkill = defined ? skill : -1;
	return 1;
}

// A save already pending would be overtaken by the automatic one.
int32_t LS_CheckAutosave(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t)
{
	if (Game.PendingAction != GA_SaveGame)
		D_WriteNetCmdByte(NCMD_CHECKAUTOSAVE);
	return 1;
}
