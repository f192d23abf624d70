// The game's pending action and state, and the game-mode settings the
// player commands own.
#pragma once

#include "console/c_cvars.h"
#include "core/refstring.h"

// The deferred game action performed at the start of a game tic.
enum EGameAction
{
	GA_Nothing = 0,
	GA_LoadLevel = 1,
	GA_NewGame = 2,
	GA_DeferredNewGame = 3,
	GA_LoadGame = 4,
	GA_SaveGame = 5,
	GA_AutoSave = 6,
	GA_PlayDemo = 7,
	GA_Completed = 8,
	GA_Slideshow = 9,
	GA_WorldDone = 10,
	GA_Screenshot = 11,
	GA_ToggleMap = 12,
	GA_FullConsole = 13,
};

// What the game is showing and ticking.
enum EGameState
{
	GS_Level = 0,
	GS_Intermission = 1,
	GS_Finale = 2,
	GS_TitlePages = 3,
	GS_FullConsole = 4,
	GS_Startup = 6,
	GS_TitleLevel = 7,
};

extern int G_PendingAction;
extern int G_GameState;
// The pause holder: 0 while the game runs, else the number + 1 of the
// player whose pause command stopped it.
extern int G_Paused;

// The savegame the next save game action writes, and its description (at
// most 23 characters, zero-filled); the save net command fills them.
constexpr int SaveDescriptionSize = 24;
extern FRefString SaveFileName;
extern char SaveDescription[SaveDescriptionSize];

// One game tic: pending actions, the players' commands, then the current
// game state's tick.
void G_RunGameTic();

// Respawns a player who waits to be spawned (player state 2 or 3).
void G_RespawnPlayer(int player);
// Spawns the player at a deathmatch start; an error when the map has none.
void G_PlaceDeathmatchPlayer(int player);

// Nonzero in a deathmatch game.
EXTERN_CVAR(Int, deathmatch)
