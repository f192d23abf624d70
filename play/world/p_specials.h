// The level's special thinkers and the tables of world mechanics read at play
// start-up.
#pragma once

#include <cstdint>

class AActor;
struct FLine;

// How a line's special is set off.
enum ELineActivation : int32_t
{
	ACT_Cross = 0,
	ACT_Use,
	ACT_MonsterCross,
	ACT_Impact,
	ACT_Push,
	ACT_ProjectileCross,
	ACT_UsePass,
	ACT_ProjectileHit,
	ACT_GenericMonsterCross,
};

// Runs the line's special for the activator from the side (0 front, 1
// back) when the activation allows it; true when it ran.
bool P_TriggerLineSpecial(FLine *line, AActor *activator, int side, ELineActivation kind);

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
