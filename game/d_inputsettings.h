// The saved input settings (game/d_inputsettings.cpp): console variables that
// push their values into the input layer's settings record.
#pragma once

#include "console/c_cvars.h"

EXTERN_CVAR(Bool, use_mouse)
EXTERN_CVAR(Bool, m_noprescale)
EXTERN_CVAR(Bool, m_filter)
