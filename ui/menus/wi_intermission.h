// The intermission between levels: the statistics of the finished level,
// counted up or shown as a score table, then the "now entering" screen of
// the next map, then back to the game flow. The flow (wi_flow.cpp) owns the
// state below; the screens (wi_screens.cpp) and the backgrounds read it.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "game/g_level.h"
#include "ui/menus/wi_background.h"

// What the intermission shows; the order is the one the screens switch on.
enum EIntermissionState : int32_t
{
	WIS_Closing = -1,  // the "now entering" screen, about to leave
	WIS_Stats = 0,     // the statistics of the finished level
	WIS_NextMap = 1,   // the "now entering" screen with the blinking pointer
	WIS_Done = 2,      // handed back to the game flow
};

// Room for an 8-character lump name of the level-end record and its end.
constexpr int IntermissionNameSize = 9;

// The one intermission, reset at every start.
struct FIntermission
{
	FLevelEndInfo Info{};        // the finished level's record, copied at the start
	int32_t Me = 0;              // the player whose statistics are shown
	EIntermissionState State = WIS_Done;
	int32_t Tics = 0;            // since the start; the animations' clock too
	int32_t StateTics = 0;       // countdown of the current state
	bool Accelerate = false;     // a player pressed a button this tic
	int32_t Stage = 0;           // of the statistics machine
	int32_t PauseTics = 0;       // countdown of a pause stage
	// -1: the line is not shown yet. Single player counts in its own slot.
	int32_t KillCount[MAXPLAYERS]{};
	int32_t ItemCount[MAXPLAYERS]{};
	int32_t SecretCount[MAXPLAYERS]{};
	int32_t FragCount[MAXPLAYERS]{};
	int32_t TimeCount = 0;       // seconds
	int32_t ParCount = 0;        // seconds
	int32_t TotalTimeCount = 0;  // seconds
	bool ShowFrags = false;      // cooperative: the frag column is shown
	bool PointerOn = false;      // the next-map pointer is drawn this tic
	// Each player's buttons of the last tic looked at.
	uint16_t Buttons[MAXPLAYERS]{};
	// The record's title pictures with their terminators.
	char FinishedPicture[IntermissionNameSize]{};
	char NextPicture[IntermissionNameSize]{};
	// The finished and next maps as the backgrounds take them.
	FInterMaps Maps{};

	void Reset() { *this = FIntermission{}; }
};
extern FIntermission Intermission;

// The pause of an odd stage, the "now entering" screen's time and the time
// the closing screen stays, in tics.
constexpr int32_t IntermissionPauseTics = 35;
constexpr int32_t IntermissionNextMapTics = 140;
constexpr int32_t IntermissionClosingTics = 10;
// The statistics machines' last stage: waiting for a button.
constexpr int32_t IntermissionLastStage = 10;

// Starts the intermission on the record of the level just completed.
void WI_Begin(FLevelEndInfo *info);
// One game tic of the intermission.
void WI_Tick();
// Draws the intermission of the current state.
void WI_Paint();

// Leaves the statistics: to the "now entering" screen, or straight to the
// end when no such screen follows.
void WI_StartNextMap();
// Ends the intermission and hands back to the game flow.
void WI_Conclude();
// The frags the player scored against the other present players, minus
// those against itself.
int WI_PlayerFragCount(int player);
