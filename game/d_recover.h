// Ending what the game is doing: after a recoverable error, and at exit.
#pragma once

// The main loop's recovery after a caught recoverable error: undoes a screen
// lock, ends bots, network game and demo, and drops to the full-screen console.
void D_RecoverFromError();

// The exit handler's step for the game: a demo being recorded is finished and
// the level snapshots are freed.
void D_QuitGame();
