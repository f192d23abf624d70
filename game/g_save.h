// Savegames, as other modules see them.
#pragma once

#include "console/c_cvars.h"
#include "core/refstring.h"

// Set while a savegame is being written or read; blocks quitting.
extern bool SavegameInProgress;

// Asks for the savegame to be loaded at the start of the next game tic (game
// action 4); null does nothing.
void G_RequestLoadGame(const char *fileName);

// Asks for a savegame of the file with the description (cut to 23
// characters); the tic-command builder sends it as a net command. A request
// still pending is kept and reported instead.
void G_RequestSaveGame(const char *fileName, const char *description);

// Asks for a screenshot at the start of the next game tic (game action 11),
// under the given file name, or a numbered one for null.
void G_RequestScreenshot(const char *fileName);
// The name the requested screenshot goes to; empty picks a numbered one. The
// game tic empties it once the screenshot is taken.
extern FRefString ScreenshotFileName;

// The savegame most recently written or loaded; empty when there is none. A
// single player who dies where the level allows no respawn reloads it.
extern FRefString LastSaveGameName;

// Game action 4: loads the savegame asked for.
void G_ReadSaveGame();
// Game action 5 writes the requested savegame through this; forMenu is false
// for such a normal save.
void G_WriteSaveGame(bool forMenu, const char *fileName, const char *description);
// Game action 6: writes the next autosave slot.
void G_PerformAutosave();

// Whether the data files a savegame names ("Game WAD", "Map WAD") are loaded;
// with print, the missing ones are listed.
struct FPNGHandle;
bool G_CheckSaveGameWads(const FPNGHandle *png, bool print);

// The path of a savegame in the save directory: prefix and slot number with
// the savegame extension, or the prefix alone for a negative slot.
FRefString G_MakeSaveFileName(const char *prefix, int slot);

// Whether a savegame holds a picture of the view or the fixed stub.
EXTERN_CVAR(Bool, storesavepic)
// The autosave slot written last; only the autosave changes it.
EXTERN_CVAR(Int, autosavenum)
// 0 allows every autosave, 1 only skips the one made on entering a level, 2
// or more stops them all.
EXTERN_CVAR(Int, disableautosave)
// Autosave slots written in turn, 0..20; 0 makes none.
EXTERN_CVAR(Int, autosavecount)
