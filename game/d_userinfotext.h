// The local player's user info: setting it up from the variables, and
// announcing its changes to every node.
#pragma once

class FBaseCVar;

// Sets the console player's user info from the user-info variables.
void D_InitLocalUserInfo();

// Sends the changed user-info variable's new value as a user-info net
// command; the change callback of every user-info variable.
void D_SendUserInfoChange(FBaseCVar *variable);
