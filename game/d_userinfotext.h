// Announcing the local player's user-info changes to every node.
#pragma once

class FBaseCVar;

// Sends the changed user-info variable's new value as a user-info net
// command; the change callback of every user-info variable.
void D_SendUserInfoChange(FBaseCVar *variable);
