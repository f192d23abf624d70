// Game-wide console variables read by several modules.
#pragma once

#include "console/c_cvars.h"

// Turns on C_DebugPrint and other debugging messages.
EXTERN_CVAR(Bool, developer)
// Sector friction acts on movement.
EXTERN_CVAR(Bool, var_friction)
// Pusher and puller specials act.
EXTERN_CVAR(Bool, var_pushers)
// The deathmatch flags apply outside deathmatch too.
EXTERN_CVAR(Bool, alwaysapplydmflags)
// Damage factor between team mates.
EXTERN_CVAR(Float, teamdamage)
// Language of the string table ("auto": the platform's).
EXTERN_CVAR(String, language)
