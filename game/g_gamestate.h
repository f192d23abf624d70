// What game is being played: who this machine is, whether the game runs over
// the network, from a demo or paused, and what the game is showing. One object
// so that a new game, a test or a restart resets it in one place.
#pragma once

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

struct FGameState
{
	// Set while a game over the network runs; variables that only the
	// arbitrator may change check it.
	bool NetworkGame = false;
	// Set in a game of several players, over the network or not.
	bool MultiplayerGame = false;
	// Set while a demo plays back: its tic commands replace the local ones.
	bool DemoPlayback = false;
	// Set while a game (not the title level) runs.
	bool GameInProgress = false;
	// This machine's player, the console player (0..7).
	int ConsolePlayerNumber = 0;
	// The pause holder: 0 while the game runs, else the number + 1 of the
	// player whose pause command stopped it.
	int Paused = 0;
	// The deferred game action (EGameAction) and what the game shows
	// (EGameState).
	int PendingAction = GA_Nothing;
	int GameState = GS_Startup;
};
// The one game state; a reset is `Game = FGameState{}` (in a test,
// `Hold(Game, FGameState{})`: a plain Hold zeroes it, which is GS_Level).
extern FGameState Game;
