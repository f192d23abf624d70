// The level's special thinkers, switch flips and the tables of world
// mechanics read at play start-up; with them the line specials and their
// activation (p_lnspec.h), which the movement code reaches through here.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"

struct FSide;

// Changes the side's switch texture (top, else bottom, else middle) to its
// pressed look; useAgain (a repeatable line) makes it return. special picks
// the click; questOut (when not null) says whether it was a quest switch.
// True when the side carried a switch.
bool P_FlipSwitchTexture(FSide *side, bool useAgain, int32_t special, bool *questOut);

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
// What the body's sector does to a player standing in it (its special or
// damage amount), and the damage of the floor's terrain; once a tic each.
struct FPlayer;
struct FTerrainRecord;
void P_ApplySectorToPlayer(FPlayer *player);
void P_CheckTerrainDamage(FPlayer *player, const FTerrainRecord &terrain);
// Ends a deathmatch level whose time limit has run out; once per play tic.
void P_CheckTimeLimit();
