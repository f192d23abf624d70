// The general console commands and the cheat guard they share with the cheat
// key sequences and the cheat net commands.
#pragma once

// True when cheats are refused now: sv_cheats is off and the skill forbids
// cheats, a network game runs or deathmatch is on. Reads only state that every
// node of a network game shares, so all nodes decide alike; prints nothing.
bool C_CheatGuardHolds();

// The test every cheat command makes first: when cheats are refused, prints
// why and returns true.
bool C_CheatsForbidden();
