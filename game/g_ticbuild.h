// The tic-command builder, as the main loop, the event queue and the player
// variables see it: building the local command, the mouse's view steps and
// the movement speed tables.
#pragma once

#include <cstdint>

#include "game/d_ticcmd.h"

// Builds the console player's command for the tic being made.
void G_MakeTicCmd(FTicCmd *cmd);

// The view steps of mouse turning and mouse look, taken at once when a mouse
// event is posted, and of keyboard look.
void G_AddViewYaw(int step);
void G_AddViewPitch(int step);

// View changes gathered since the last command; the view set-up turns the
// local view by them before the next command runs.
extern int32_t PendingViewYaw;
extern int32_t PendingViewPitch;
extern bool ViewTurnedByKeys;

// One-shot requests of console commands, sent with the next command built.
extern bool LandRequested;
extern bool PauseRequested;
extern bool TurnAroundRequested;
extern bool SaveRequested;
// An inventory item to use or drop (by its inventory id), null for none.
class AInventory;
extern AInventory *ItemToUse;
extern AInventory *ItemToDrop;
// ItemToUse's marker for "use every item".
extern AInventory *const UseAllItemsMarker;

// Movement speeds, walking (0) and running (1): the base values and the
// values scaled by turbo, which its change callback fills.
extern const float BaseForwardSpeeds[2];
extern const float BaseSideSpeeds[2];
extern int ForwardSpeeds[2];
extern int SideSpeeds[2];
