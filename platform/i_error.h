// Error reporting of the platform: the errors themselves and their flags are
// core's (core/m_error.h); here is the out-of-memory handler.
#pragma once

#include "core/m_error.h"

// The allocator's out-of-memory handler (installed by the program entry).
[[noreturn]] void I_MemoryExhausted();
