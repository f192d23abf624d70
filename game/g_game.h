// The game's pending action and state, and the game-mode settings the
// player commands own.
#pragma once

#include "console/c_cvars.h"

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

extern int GameAction;
extern int GameState;
// Set while the game is paused (by the pause net command).
extern bool GamePaused;

// One game tic: pending actions, the players' commands, then the current
// game state's tick.
void G_RunGameTic();

// Nonzero in a deathmatch game.
EXTERN_CVAR(Int, deathmatch)
