// Stand-ins for the console's screen side until it is built: nothing is drawn
// or ticked, no event is taken, the console never opens, no progress bar shows,
// the chat line stays closed and no atexit command is ever registered.
#include "console/c_console.h"

bool C_HandleConsoleEvent(const FInputEvent *) { return false; }  // STANDIN
bool C_HandleChatEvent(const FInputEvent *) { return false; }  // STANDIN
void C_TickConsole() {}  // STANDIN
void C_RenderConsole(bool) {}  // STANDIN
void C_RedrawDuringStartup(bool, bool) {}  // STANDIN
void C_DrawChatLine() {}  // STANDIN
void C_ToggleConsoleState() {}  // STANDIN
void C_HideConsoleNow() {}  // STANDIN
void C_ShowFullScreenConsole() {}  // STANDIN
void C_FitConsoleHeight() {}  // STANDIN
void C_AdjustConsoleToScreen() {}  // STANDIN
void C_StartProgress(const char *, int, bool) {}  // STANDIN
void C_SetProgress(int, bool) {}  // STANDIN
void C_InitChat() {}  // STANDIN
void C_CancelChat() {}  // STANDIN
void C_DeinitConsole() {}  // STANDIN
void C_RunAtExitCommands() {}  // STANDIN
