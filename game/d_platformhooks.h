// The game's answers to what the platform layer asks: where input events go,
// what the input mode follows, what a change of input focus does to the sound,
// and the game's lines of a crash report. The platform includes nothing of
// the game, so the program registers these before anything else runs.
#pragma once

// Registers every hook with the platform layer; calling it again is harmless.
void D_InstallPlatformHooks();
