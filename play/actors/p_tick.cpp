// The play tic runner: one tic of the level in a fixed order, so that demos
// and network games, which replay the same tic commands, reach the same
// world.
#include "play/actors/p_tick.h"

#include "console/c_console.h"
#include "core/basictypes.h"
#include "core/dthinker.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_player.h"
#include "play/actors/p_sight.h"
#include "play/world/p_specials.h"
#include "render/r_interpolate.h"
#include "sound/s_sound.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

bool NoViewInterpolation = false;

namespace
{
// The freeze toggles only on these tics, so that every machine of a network
// game flips it on the same one.
constexpr int32_t FreezeToggleInterval = 4;
// The console player's view height before any view was set up.
constexpr fixed_t NoViewYet = 1;

// Menu states 1 and 2 are open menus that stop a single-player game; 3 is not.
bool MenuStopsPlay()
{
	return M_MenuOpen == 1 || M_MenuOpen == 2;
}

bool ConsoleStopsPlay()
{
	return ConsoleState == CST_Down || ConsoleState == CST_Opening;
}

bool ConsolePlayerHasNoView()
{
	if (Game.ConsolePlayerNumber < 0 || Game.ConsolePlayerNumber >= MAXPLAYERS)
		return true;
	return G_Players[Game.ConsolePlayerNumber].eyeZ == NoViewYet;
}

// A title level runs on behind an open menu; so does every game over the
// network, a demo, and a screen still wiping from another game state.
bool PauseHolds()
{
	if (Game.NetworkGame || Game.GameState == GS_TitleLevel)
		return false;
	if (!MenuStopsPlay() && !ConsoleStopsPlay())
		return false;
	if (Game.DemoPlayback || DemoRecording)
		return false;
	if (ConsolePlayerHasNoView())
		return false;
	return Game.GameState == D_WipedGameState;
}

bool AnyPlayerStopsTime()
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (G_PlayerInGame[i] && (G_Players[i].stateFlags & PLF_TIMEFREEZE) != 0)
			return true;
	}
	return false;
}

void ApplyFreezeRequest()
{
	uint8_t &flags = BotController.freezeFlags;
	if (LevelState.LevelTime % FreezeToggleInterval != 0 || (flags & DTavinMaster::BOTFREEZE_Requested) == 0)
		return;
	flags ^= DTavinMaster::BOTFREEZE_On;
	flags &= uint8_t(~DTavinMaster::BOTFREEZE_Requested);
}

void RunPlayers(bool botsFrozen)
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!G_PlayerInGame[i])
			continue;
		if (botsFrozen && G_Players[i].botDriven)
			continue;
		P_RunPlayerTic(&G_Players[i]);
	}
}

void AdvanceCounters()
{
	++LevelState.HubTime;
	++LevelState.LevelTime;
	++LevelState.TotalTime;
}
}  // namespace

bool P_CheckPause()
{
	if (!PauseHolds())
		return false;
	S_PauseAudio((LevelState.Flags2 & LEVEL2_PauseMusicInMenus) == 0);
	return true;
}

// The marker stays set on a tic that stops early, so the view does not
// interpolate and the tic exchange waits for the next tic.
void P_AdvanceWorldTic()
{
	R_UpdateInterpolations();
	NoViewInterpolation = true;
	if (Game.Paused != 0)
		return;
	if (!Game.DemoPlayback && WipingPlayerMask != 0)
		return;
	if (P_CheckPause())
		return;

	ApplyFreezeRequest();
	if (!AnyPlayerStopsTime())
		S_ResumeAudio();
	P_ResetSightCounters(false);
	NoViewInterpolation = false;

	const bool botsFrozen = (BotController.freezeFlags & DTavinMaster::BOTFREEZE_On) != 0;
	const bool worldStill = botsFrozen || (LevelState.Flags2 & LEVEL2_TimeFreeze) != 0;
	if (!worldStill)
		P_UpdateParticles();
	if (StatusBar != nullptr)
		StatusBar->Tick();
	RunPlayers(botsFrozen);
	LevelState.ClearSectorScrolls();
	DThinker::TickAllThinkers();
	if (!worldStill)
	{
		P_CheckTimeLimit();
		P_RunActorEffects();
	}
	AdvanceCounters();
}
