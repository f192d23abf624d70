// What the menu stack, responder and drawer ask of the menus built on them:
// the load and save menus, the player setup and the option menus. Internal
// to ui/menus.
#pragma once

class FTexture;
struct FInputEvent;

// Marks the status bar and the view border for a full redraw.
void M_MarkScreenForRedraw();
// A picture of the menus by name, looked up once each time the menus open.
FTexture *M_MenuPicture(const char *name);
// Draws it at (x, y) in 320 x 200 clean coordinates.
void M_DrawMenuPicture(const char *name, int x, int y);
// Forgets the pictures looked up for the menus: they are looked up again,
// and a missing one warns again, the next time the menus open.
void M_ForgetMenuPictures();

// Load and save menus: releases the preview picture and comment, takes the
// new-save entry out of the list and clears a pending quicksave marker.
void M_ReleaseSaveMenuState();
// Load and save menus: handles a key while one of them is current; false,
// taking nothing, when neither is.
bool M_HandleSaveMenuKey(int key);

// Player setup: destroys the backdrop; animates and turns the preview.
void M_DestroySetupBackdrop();
void M_TickSetupPreview();
void M_TurnSetupPreview();

// The main menus' rows: a new game, the load and save menus, the option
// menus, the game-files menu, the information pages and quitting.
void M_NewGameRow(int row);
void M_LoadGameRow(int row);
void M_SaveGameRow(int row);
void M_OptionsRow(int row);
// The options entry: opens the options menu; 0 when none opened.
int M_OpenOptionsMenu();
void M_GameFilesRow(int row);
void M_InfoPagesRow(int row);
void M_QuitRow(int row);

// Option menus: start-up (colours by game), their exit function, and
// drawing and input while one is current.
void M_InitOptionMenus();
void M_Deinit();
void M_DrawOptionMenu();
void M_HandleOptionEvent(const FInputEvent *event);
