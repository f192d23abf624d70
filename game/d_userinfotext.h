// The local player's user info: setting it up from the variables, and
// announcing its changes to every node.
#pragma once

class FBaseCVar;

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
