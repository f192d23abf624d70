// Stand-ins for the platform pieces not built yet: the crash catcher, the pad
// and SDL input, which makes no events, and the SDL video back end.
// Of SDL's events only the quit request is taken (SDL makes one of SIGINT and
// SIGTERM), so that the program can still be stopped.
#include <SDL.h>

#include <cstdlib>

#include "platform/i_crash.h"
#include "platform/i_input.h"
#include "platform/i_video.h"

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

