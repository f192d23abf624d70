// The menus: the records of the classic menus, the stack of open menus, the
// prompt and the one-line text entry they share, the responder, the per-tic
// update and drawing, and the list of savegames they show.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"

struct FInputEvent;
struct FOptionMenu;

// 0 while no menu is open; 1 open; 2 an option line waits for a key to bind;
// 3 a conversation's reply menu is open. States 1 and 3 take text entry.
extern int M_MenuOpen;
// Set while the player setup is open: the title sequence plays no demos.
extern bool M_HoldDemos;

// The video-mode test: 0 idle, 1 a mode set with enter waits to be kept,
// any larger value is the tic at which a running test ends.
extern int M_ModeTestState;
void M_KeepTestedVideoMode();
void M_RevertTestedVideoMode();

// What a row of a classic menu does when the cursor is on it.
enum EMenuItemStatus : int8_t
{
	MIS_Skipped = -1,  // the cursor passes over it
	MIS_Inert = 0,
	MIS_Choose = 1,    // enter calls the routine with the row index
	MIS_Change = 2,    // left and right call the routine with 0 and 1
};

struct FClassicMenuItem
{
	EMenuItemStatus Status;
	bool IsText;       // Name is a string-table key drawn in the big font, else a picture name
	char HotKey;       // lower case; 0 none
	const char *Name;  // null: nothing is drawn in this row
	void (*Routine)(int choice);
	int TextColor;     // a text row's colour; CR_Untranslated is the game's menu colour
};

struct FClassicMenu
{
	int16_t ItemCount;
	FClassicMenuItem *Items;
	void (*DrawRoutine)();  // titles, pictures and previews, drawn before the rows
	int16_t X, Y;           // the first row, in 320 x 200 clean coordinates
	int16_t LastItem;       // the row restored when the menu is current again
};

// One open menu; the top entry of the stack is the current menu.
struct FMenuStackEntry
{
	FClassicMenu *Classic;  // when not an option menu
	FOptionMenu *Option;    // when an option menu
	bool IsOptionMenu;
	bool ShowCursor;        // the cursor flag at the moment it was pushed
};

constexpr int MenuStackSize = 16;
constexpr int TextEntrySize = 24;
constexpr int DescriptionEntryMax = 23;
constexpr int NameEntryMax = 15;

enum ETextEntryMode
{
	TEXTENTRY_None = 0,
	TEXTENTRY_Description = 1,  // a savegame's description
	TEXTENTRY_PlayerName = 2,
};

// The message box: a yes/no question or a notice, over or without menus.
struct FMenuPrompt
{
	bool Active = false;
	const char *Text = nullptr;  // not owned
	void (*Handler)(int key) = nullptr;  // the answer key, lower case
	bool NeedsAnswer = false;  // only the answer keys close it, else any key does
	int MenuWasOpen = 0;       // M_MenuOpen when it started
};

// The one line being typed: a savegame description or the player name.
struct FMenuTextEntry
{
	ETextEntryMode Mode = TEXTENTRY_None;
	char Buffer[TextEntrySize] = {};
	int Length = 0;
	int Max = 0;
	// Confirmed with Choice (the selected savegame entry for a description).
	void (*Done)(int choice) = nullptr;
	void (*Cancel)() = nullptr;
	int Choice = 0;
};

// Everything the menus keep between events, tics and frames.
struct FMenuState
{
	FMenuStackEntry MenuStack[MenuStackSize] = {};
	int MenuStackDepth = 0;
	FClassicMenu *CurrentMenu = nullptr;
	int CurrentItem = 0;
	bool ShowCursor = true;        // false in the load and save menus
	bool OptionMenuActive = false;  // drawing and input go to the current option menu
	FOptionMenu *CurrentOptionMenu = nullptr;
	int FlagSummaryMask = 0;       // the option menus' flag-value line
	int OptionCursor = 0;          // the current line of the option menu
	int OptionLabelColor = 0, OptionValueColor = 0, OptionMoreColor = 0;
	// Written by every draw of an option menu, read by paging.
	bool OptionMoreAbove = false, OptionMoreBelow = false;
	int OptionLastDrawn = -1;
	FClassicMenu *MainMenu = nullptr;
	FClassicMenu *PlayerSetupMenu = nullptr;  // its cursor and space key differ
	int CursorBlinkTics = 10;
	int CursorFrame = 0;
	int MenuTics = 0;              // tics while a menu is open
	int LineHeight = 16;
	const char *TextCursor = "_";
	int InfoPage = 0;              // the information page shown, 0 none
	FMenuPrompt Prompt;
	FMenuTextEntry TextEntry;
};

extern FMenuState Menus;

// Menu start-up; the menus' shut-down runs as an exit function.
void M_Init();

// Opens the menus on the main menu without pushing it; nothing when they are
// open already. The open key and menu_main push the main menu after it.
void M_ActivateMenu(bool makeSound);
// Opens the main menu the way the open key does: activated, then pushed.
void M_OpenMainMenu();
void M_PushMenu(FClassicMenu *menu);
// Back to the menu below, or closes the menus when this is the last one.
void M_PopMenu();
void M_CloseAllMenus();
// Pushes an option menu (ui/menus/m_options.h) and makes it current, its
// cursor on its last line.
void M_OpenOptionMenu(FOptionMenu *menu);
// Shows a message box; with needsAnswer only the answer keys close it.
void M_StartPrompt(const char *text, void (*handler)(int key), bool needsAnswer);

// True when the menus took the event.
bool M_HandleMenuEvent(const FInputEvent *event);
void M_TickMenu();
void M_DrawMenu();
// The game's border pictures around a rectangle in screen pixels.
void M_DrawBorderFrame(int x, int y, int width, int height);

// Plays one of the menu sounds ("menu/..."), local and unattenuated.
void M_MenuSound(const char *name);

// Adds the savegame to the menus' list, or updates its entry when it is there.
void M_UpdateSaveList(const char *file, const char *description, bool flag);

// A picture to show for one frame while a game saves or loads, or null.
extern const char *LoadingPictureName;

// Scales mouse motion for turning, looking and moving.
EXTERN_CVAR(Float, mouse_sensitivity)

// Notify lines are shown only while this is on (the messages-toggle
// confirmation shows whatever it holds).
EXTERN_CVAR(Bool, show_messages)
