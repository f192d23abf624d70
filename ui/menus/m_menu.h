// The menus: their state as the rest of the program sees it, the responder,
// the per-tic update and drawing, and the list of savegames they show.
#pragma once

#include "console/c_cvars.h"

struct FInputEvent;

// 0 while no menu is open; states 1 and 3 take text entry.
extern int M_MenuOpen;
// Read by the title cycle.
extern bool MenuNoDemoFlag;

// The video-mode test: 0 idle, 1 a mode set with enter waits to be kept,
// any larger value is the tic at which a running test ends.
extern int M_ModeTestState;
void M_KeepTestedVideoMode();
void M_RevertTestedVideoMode();

// Menu start-up; the menus' shut-down runs as an exit function.
void M_Init();

// True when the menus took the event.
bool M_HandleMenuEvent(const FInputEvent *event);
void M_TickMenu();
void M_DrawMenu();
// Opens the main menu.
void M_ActivateMenu();

// Adds the savegame to the menus' list, or updates its entry when it is there.
void M_UpdateSaveList(const char *file, const char *description, bool flag);

// A picture to show for one frame while a game saves or loads, or null.
extern const char *LoadingPictureName;

// Scales mouse motion for turning, looking and moving.
EXTERN_CVAR(Float, mouse_sensitivity)

// Notify lines are shown only while this is on (the messages-toggle
// confirmation shows whatever it holds).
EXTERN_CVAR(Bool, show_messages)
