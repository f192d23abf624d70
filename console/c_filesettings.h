// The variables of core's file services.
#pragma once

#include "console/c_cvars.h"

// When true, compressed files and memory files store their images plainly.
EXTERN_CVAR(Bool, nofilecompression)
