// The start-up driver's own state, read by the later stages and the main
// loop's first game, and the stages that read the command line.
#pragma once

// The map a game started from the command line begins on: at most 8
// characters and a terminator.
extern char D_StartMap[9];
// Set when a switch asks for a game to begin at once (skill, warp, map,
// record).
extern bool D_AutoStart;
// Set by "-devparm".
extern bool D_DevelopmentMode;

// The game switches: rule flags, deathmatch, the start map with "-skill",
// "-warp" and "+map", the development text, turbo and the time limit.
void D_ReadGameSwitches();
// Once the skills are defined: a "-skill" beyond them is refused and the skill
// is what it was before the switch.
void D_CheckSkillSwitch();
// The DeHackEd patches of the command line (those of "-deh", else those of
// "-bex"), else the first game's configured default patches; then the patch
// lumps of the loaded files, the pickups they made and the actor numbers.
void D_ApplyStartupPatches();
