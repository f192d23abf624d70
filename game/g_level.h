// Level flow and level snapshots, as other modules see them.
#pragma once

#include <cstdint>

#include "core/refstring.h"

struct FLevelDef;

// Resets the player records for a new game.
void G_ResetPlayersForNewGame();
// Deletes every stored level snapshot.
void G_ClearLevelSnapshots();

// Starts a game on the map; a title level is the playable stand-in for the
// title pages.
void G_BeginNewGame(const char *mapName, bool titleLevel);

// Ends the level normally, towards its next map, at the start of the next
// game tic (game action 8).
void G_LeaveLevel(int startPosition, bool keepFacing);
// The name a level shows; null means the current level, whose name in the
// level state is refreshed too.
FRefString G_LevelDisplayName(const FLevelDef *definition);

// What the game-wide settings reach of the current level's state.
struct FLevelState
{
	// Compatibility bits the level's map definition decides, and their
	// values there; zero while no level is loaded.
	uint32_t CompatMask;
	uint32_t CompatFlags;
	// Damage factor between team mates.
	float TeamDamage;
};

extern FLevelState LevelState;
