// The line special that shakes the ground around map spots.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"

QUORL_LINE_SPECIAL(LS_RadiusQuake);  // 120
