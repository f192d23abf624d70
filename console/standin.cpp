// Stand-ins for the console's screen side until it is built: nothing is drawn
// or ticked, no event is taken, the console never opens, no progress bar shows
// and the chat line stays closed.
#include "console/c_console.h"
#include "console/c_waits.h"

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

// Waiting and stored commands are thinkers; until the thinker lists exist they
// hold nothing back: a wait drops the rest of its text and a command given
// during start-up is not run.
void C_QueueWaitingCommand(const char *, int) {}  // STANDIN
void C_QueueStoredCommand(FConsoleCommand *, const char *) {}  // STANDIN
