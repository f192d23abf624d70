// Savegames, as other modules see them.
#pragma once

// Set while a savegame is being written or read; blocks quitting.
extern bool SavegameInProgress;

// Asks for the savegame to be loaded at the start of the next game tic (game
// action 4); null does nothing.
void G_RequestLoadGame(const char *fileName);

// Asks for a screenshot at the start of the next game tic (game action 11),
// under the given file name, or a numbered one for null.
void G_RequestScreenshot(const char *fileName);
