// The game tic, player respawns and the game-mode settings the
// player commands own.
#pragma once

#include "console/c_cvars.h"
#include "core/refstring.h"
#include "game/g_gamestate.h"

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
