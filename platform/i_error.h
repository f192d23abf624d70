// Error reporting of the platform: the errors themselves and their flags are
// core's (core/m_error.h); here are the out-of-memory handler and the main
// loop's recovery.
#pragma once

#include "core/m_error.h"

// The allocator's out-of-memory handler (installed by the program entry).
[[noreturn]] void I_MemoryExhausted();

// The main loop's recovery after a caught recoverable error: undoes a screen
// lock, ends bots, network game and demo, and drops to the full-screen console.
void D_RecoverFromError();
