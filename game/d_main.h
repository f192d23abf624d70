// The start-up driver, the main loop and the frame display.
#pragma once

#include <cstdint>

// Runs the whole start-up and then the main loop; never returns.
[[noreturn]] void D_Startup();

// The endless main loop.
[[noreturn]] void D_TeskLoop();
// One iteration of it: the tics that are due, the sound update and one frame.
// A recoverable error ends the iteration, is printed and recovered from.
void D_RunLoopIteration();
// Draws and presents one frame.
void D_RenderFrame();
// The pause picture of a game type: "M_PAUSE" or "PAUSED".
const char *D_PausePictureName(uint32_t gameType);

// When set, each main-loop iteration runs exactly one tic locally, without the
// network layer (timed demos).
extern bool SingleTicMode;

// The game state the screen showed at the last wipe decision: a change of
// state starts a wipe. -1 asks for a wipe at the next frame, -2 for a
// crossfade (wipe type 3).
extern int D_WipedGameState;
// While not 0, game-state changes draw without a wipe; a positive count goes
// down by one per frame. Negative keeps wipes off until it is reset.
extern int D_NoWipeFrames;
// Frames put on the screen since start-up.
extern int D_FramesPresented;
