// The console: set-up for a screen size and shut-down.
#pragma once

// Sizes the console for a screen of width x height; inGame says it is set up
// for a real video mode rather than the start-up text screen.
void C_SetupConsole(int width, int height, bool inGame);
void C_DeinitConsole();
