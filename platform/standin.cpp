// Stand-ins for the platform pieces not built yet: the crash catcher, the pad
// and SDL input, which makes no events, the SDL video back end, and the
// terminal screen's network wait, which never runs without a network game.
// Of SDL's events only the quit request is taken (SDL makes one of SIGINT and
// SIGTERM), so that the program can still be stopped.
#include <SDL.h>

#include <cstdlib>

#include "platform/i_crash.h"
#include "platform/i_input.h"
#include "platform/i_video.h"
#include "platform/st_start.h"

void I_InstallCrashCatcher(const char *, FCrashReportWriter) {}  // STANDIN
void I_WriteCrashReport(int) {}  // STANDIN

void I_UpdateInputMode()  // STANDIN
{
	SDL_PumpEvents();
	SDL_Event event;
	if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUITMASK) > 0)
		exit(0);
}
void I_BuildSDLKeyTable() {}  // STANDIN
void GP2X_InputInit() {}  // STANDIN

void I_InitVideoDisplay() {}  // STANDIN

void FTTYStartupScreen::BeginNetWait(const char *, int) {}  // STANDIN
void FTTYStartupScreen::UpdateNetWait(int) {}  // STANDIN
void FTTYStartupScreen::ShowNetMessage(const char *, ...) {}  // STANDIN
void FTTYStartupScreen::EndNetWait() {}  // STANDIN
bool FTTYStartupScreen::RunNetWait(bool (*)(void *), void *) { return false; }  // STANDIN
