// The cheat switch. It lives apart from the cheat commands because the net
// command executor reads it too: a node refuses a peer's cheat unless every
// node allows cheats.
#include "console/c_cheatguard.h"

CVAR(Bool, sv_cheats, false, CVF_ServerInfo | CVF_NextGame)
