// What standing in a sector does to a player: the damaging floors, the exit
// floor, the damage amount scripts give a sector, secrets; the damage of a
// floor's terrain; and the deathmatch time limit. The entry points the
// player think and the tic runner call are in p_specials.h.
#pragma once

#include <cstdint>

#include "core/name.h"

// The damage type of a numeric damage code (a sector's damage code, and the
// line special that sets it); "None" for a code that names none.
FNameRef P_DamageTypeOfCode(int32_t code);

// Tics per minute of the time limit.
constexpr float TimeLimitTicsPerMinute = 2100.0f;
// The map time at which the time limit ends the level; 0 when there is no
// limit (none set, or not a positive number of minutes).
int32_t P_TimeLimitTics(float minutes);
