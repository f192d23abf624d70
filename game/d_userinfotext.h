// The local player's user info: setting it up from the variables, and
// announcing its changes to every node.
#pragma once

#include "core/refstring.h"

class FArchive;
class FBaseCVar;
struct FUserInfo;

// Sets the console player's user info from the user-info variables.
void D_InitLocalUserInfo();

// Sends the changed user-info variable's new value as a user-info net
// command; the change callback of every user-info variable.
void D_SendUserInfoChange(FBaseCVar *variable);

// Applies a user-info text (the key form or the compact form) to the player,
// announcing changes of name and team when asked.
void D_ReadUserInfoString(int player, const char *text, bool announce);
// Puts the player on the team; an invalid team means none, or a random one
// with team play on.
void D_SetPlayerTeam(int player, int team, bool announce);

// The player's user info as the key form (every key) or the compact form
// (the values alone, in key order); empty for a player number out of range.
FRefString D_UserInfoString(int player, bool compact);

// A team for a player without one: an empty team while fewer than two are in
// use, else one of the smallest.
int D_ChooseRandomTeam();

// The frags that count against the frag limit for a player (0..7): with team
// play, the total of every player in the game on the same team.
int D_FragsForLimit(int player);

// The hue (degrees), saturation and value (0..1) the player is drawn in: the
// player's own colour, blended toward the team's colour with team play on.
void D_GetPlayerColorHSV(int player, float *hue, float *saturation, float *value);

// 0 male, 1 female ("female"), 2 other ("other" or "cyborg").
int D_GenderFromName(const char *text);
// The player class of that name; 0 when fewer than two classes exist, -1
// when none has it.
int D_PlayerClassIndexByName(const char *text);

// Savegames keep everything but the bobs and the class.
void D_ArchiveUserInfo(FArchive &arc, FUserInfo &info);
