// The variables of the PNG writer (screenshots, savegame pictures). The writer
// is core's; these settings reach it through its settings source.
#pragma once

#include "console/c_cvars.h"

// Deflate level of written images, 0..9.
EXTERN_CVAR(Int, png_level)
// Gamma recorded in written images; 0 uses the display gamma.
EXTERN_CVAR(Float, png_gamma)
