// Level flow and level snapshots, as other modules see them.
#pragma once

// Resets the player records for a new game.
void G_ResetPlayersForNewGame();
// Deletes every stored level snapshot.
void G_ClearLevelSnapshots();
