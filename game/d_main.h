// The start-up driver and the main loop's mode flags.
#pragma once

// Runs the whole start-up and then the main loop; returns only in tests.
void D_Startup();

// When set, each main-loop iteration runs exactly one tic locally, without the
// network layer (timed demos).
extern bool SingleTicMode;
