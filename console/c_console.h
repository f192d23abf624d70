// The console: its phase and set-up, the scroll-back text and the notify
// lines that the print path fills, the deferred prints made while the console
// draws itself, the chat-line state, and the drawing, ticking and input
// entries the rest of the program calls.
#pragma once

#include "core/refstring.h"

struct FInputEvent;

// ---- Phase and set-up ------------------------------------------------------

enum EConsoleState
{
	CST_Hidden = 0,   // the notify lines are drawn instead
	CST_Down = 1,     // fully open
	CST_Opening = 2,
	CST_Closing = 3,
};

extern EConsoleState ConsoleState;

// 0 not typing a chat message, 1 typing one to everyone, 2 to the team.
extern int ChatMode;

// Sizes the console for a screen of width x height and re-wraps the kept text
// for it; inGame says it is set up for a real video mode rather than the
// start-up text screen.
void C_SetupConsole(int width, int height, bool inGame);
// True once the console was set up for a real video mode.
bool C_IsConsoleInGame();
int C_ConsoleColumns();
int C_ConsoleRows();

// ---- Scroll-back ---------------------------------------------------------

constexpr int CONSOLE_TEXT_SIZE = 16384;
constexpr int CONSOLE_LINE_SLOTS = 256;  // so at most 255 lines are kept

// Adds printed text: colour prefix of the level (none below 0), wrapped at the
// console's width, continuing or replacing an unfinished last line.
void C_AddConsoleText(int level, const char *text);
// Adds one line of length characters; continued says it was broken by
// wrapping or not yet ended by a newline.
void C_AddConsoleLine(const char *text, bool continued, int length);

// The kept lines, oldest first.
int C_ConsoleLineCount();
const char *C_ConsoleLineText(int index);
bool C_ConsoleLineContinued(int index);

// Lines the view is scrolled back from the newest, 0..256.
extern int ConsoleScrollOffset;

// ---- Notify lines ---------------------------------------------------------

constexpr int NUM_NOTIFY_LINES = 4;

struct FNotifyLine
{
	int ExpiryTic;  // Net.GameTicCount at which it goes; 0 for an empty entry
	int PrintLevel;
	FRefString Text;
};

// Oldest first.
extern FNotifyLine NotifyLines[NUM_NOTIFY_LINES];
// The notify lines' top on screen in pixels and where it glides to.
extern int NotifyTop;
extern int NotifyTopGoal;

void C_AddNotifyLine(int level, const char *text);
void C_ClearNotifyLines();

// ---- Drawing flag --------------------------------------------------------
// While the console draws itself, prints are kept and added once it is done,
// so printing never recurses into drawing.

void C_BeginConsoleDrawing();
// Clears the flag and adds the kept prints in order.
void C_EndConsoleDrawing();
bool C_IsConsoleDrawing();

// ---- Drawing, ticking and input -------------------------------------------

// True when the console took the event.
bool C_HandleConsoleEvent(const FInputEvent *event);
void C_TickConsole();
// Draws the console or, while it is hidden, the notify lines.
void C_RenderConsole(bool inGame);
// Redraws at once during start-up and long operations, at most every 2 tics
// unless forced.
void C_RedrawDuringStartup(bool pendingAction, bool force);
void C_ToggleConsoleState();
void C_HideConsoleNow();
// The full-screen console game action.
void C_ShowFullScreenConsole();
// Refits the console's height after a game-state change.
void C_FitConsoleHeight();
// Sets the console up for the current screen after a mode change.
void C_AdjustConsoleToScreen();
// The progress bar of long operations; a maximum of 0 hides it.
void C_StartProgress(const char *label, int maximum, bool showPercent);
void C_SetProgress(int position, bool force);
// The console's clean-up at exit: runs the commands the atexit command
// registered (newest first), then frees the history, the removable variables,
// the aliases and the completion names. It runs after the configuration was
// saved, so what those commands change is not written.
void C_DeinitConsole();

// ---- Chat line -------------------------------------------------------------

void C_InitChat();
// True when the chat line took the event.
bool C_HandleChatEvent(const FInputEvent *event);
void C_DrawChatLine();
void C_CancelChat();
