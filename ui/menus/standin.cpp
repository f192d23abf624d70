// Stand-ins for the menus built on the menu system, the automap, the
// intermission and the finale until they are built: no main menu, no load,
// save, setup or option menu, nothing of the others opens or is drawn.
#include "game/g_game.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/f_finale.h"
#include "ui/menus/f_wipe.h"
#include "ui/menus/m_keysections.h"
#include "ui/menus/m_menu.h"
#include "ui/menus/m_menuparts.h"

int M_ModeTestState = 0;
const char *LoadingPictureName = nullptr;
CVAR(Bool, show_messages, true, 0)
CVAR(Bool, show_obituaries, true, CVF_Saved)
CVAR(Float, mouse_sensitivity, 1.0f, CVF_Saved | CVF_Global)

void M_KeepTestedVideoMode() {}  // STANDIN
void M_RevertTestedVideoMode() {}  // STANDIN
void M_UpdateSaveList(const char *, const char *, bool) {}  // STANDIN

// The load and save menus, the player setup and the option menus.
void M_ReleaseSaveMenuState() {}  // STANDIN
bool M_HandleSaveMenuKey(int) { return false; }  // STANDIN
void M_DestroySetupBackdrop() {}  // STANDIN
void M_TickSetupPreview() {}  // STANDIN
void M_TurnSetupPreview() {}  // STANDIN
void M_Deinit() {}  // STANDIN

// The main menus' rows.
void M_NewGameRow(int) {}  // STANDIN
void M_LoadGameRow(int) {}  // STANDIN
void M_SaveGameRow(int) {}  // STANDIN
// Opens nothing until the option menu tables are built.
int M_OpenOptionsMenu() { return 0; }  // STANDIN
void M_OptionsRow(int) { M_OpenOptionsMenu(); }  // STANDIN
void M_GameFilesRow(int) {}  // STANDIN
void M_InfoPagesRow(int) {}  // STANDIN
void M_QuitRow(int) {}  // STANDIN

void FreeKeySections() {}  // STANDIN
void M_WriteCustomKeyBindings(FConfigFile *, char *, size_t) {}  // STANDIN

void F_BeginFinale(const char *, int, int, uint32_t, const char *, const char *, bool, bool,  // STANDIN
                   bool, bool) {}
void F_Tick() {}  // STANDIN
void F_DrawStage() {}  // STANDIN
// No slideshow shows: its game action ends at once.
void F_BeginSlideshow() { Game.PendingAction = GA_Nothing; }  // STANDIN
void F_EndFinale() {}  // STANDIN
bool F_HandleInput(const FInputEvent *) { return false; }  // STANDIN

int WipeKind = 0;
bool Wipe_CaptureStart(int) { return false; }  // STANDIN
void Wipe_CaptureEnd() {}  // STANDIN
// No wipe ever starts, so any step finds it done.
bool Wipe_Run(int) { return true; }  // STANDIN
void Wipe_Finish() {}  // STANDIN
