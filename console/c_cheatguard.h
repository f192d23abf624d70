// The switch that lets cheats through in games where they are otherwise
// refused: network games, deathmatch and skills that forbid them.
#pragma once

#include "console/c_cvars.h"

// A server setting, so every node of a network game agrees on it; a change
// waits for the next new game.
EXTERN_CVAR(Bool, sv_cheats)
