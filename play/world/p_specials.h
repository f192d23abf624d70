// The level's special thinkers and the tables of world mechanics read at play
// start-up.
#pragma once

// Creates the thinkers the level's sector and line specials start with.
void P_CreateLevelSpecials();
// Reads the switch table.
void P_LoadSwitchTable();
// The "switch" and "animatedDoor" blocks of ANIMDEFS, the keyword already
// read: each reads the rest of its block and puts back the first token that
// is not its own.
class FScriptScanner;
void P_ParseSwitchDef(FScriptScanner &sc);
void P_ParseAnimatedDoor(FScriptScanner &sc);
// Reads every TERRAIN lump.
void P_ReadTerrainDefinitions();
// Ends a deathmatch level whose time limit has run out; once per play tic.
void P_CheckTimeLimit();
