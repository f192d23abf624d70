// Savegames, as other modules see them.
#pragma once

// Set while a savegame is being written or read; blocks quitting.
extern bool SavegameInProgress;
