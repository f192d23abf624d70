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
// The same steps under the names the mouse's callers use.
inline void G_AddMouseYaw(int step) { G_AddViewYaw(step); }
inline void G_AddMousePitch(int step) { G_AddViewPitch(step); }

// The pending pitch never goes beyond this, either way, so that the view
// cannot tip over.
constexpr int32_t MaxPendingViewPitch = 0x78000000;

// View changes gathered since the last command; the view set-up turns the
// local view by them before the next command runs.
extern int32_t PendingViewYaw;
extern int32_t PendingViewPitch;
extern bool ViewTurnedByKeys;

// Tics the turn buttons have been held, counted in game tics.
extern int TurnHeldTics;
// Mouse motion the view did not use, already scaled by the sensitivity; the
// game responder adds to it and every build uses it up.
extern int MouseMotionX;
extern int MouseMotionY;

// One-shot requests of console commands, sent with the next command built.
extern bool LandRequested;
extern bool PauseRequested;
extern bool TurnAroundRequested;
// Asks for a savegame of SaveFileName and SaveDescription (g_game.h).
extern bool SaveRequested;
// An inventory item to use or drop (by its inventory id), null for none.
class AInventory;
extern AInventory *ItemToUse;
extern AInventory *ItemToDrop;
// ItemToUse's marker for "use every item".
extern AInventory *const UseAllItemsMarker;

// A joystick's axes; this platform has none, so they stay 0.
enum EJoystickAxis
{
	JOYAXIS_Yaw,
	JOYAXIS_Pitch,
	JOYAXIS_Forward,
	JOYAXIS_Side,
	JOYAXIS_Up,
	NUM_JOYAXES
};
extern float JoystickAxes[NUM_JOYAXES];

// Movement speeds, walking (0) and running (1): the base values and the
// values scaled by turbo, which its change callback fills.
extern const float BaseForwardSpeeds[2];
extern const float BaseSideSpeeds[2];
extern int ForwardSpeeds[2];
extern int SideSpeeds[2];
// Key turning steps: walking, running, and at index 2 the slower running turn
// of the first five tics held; the turnspeeds command replaces them.
extern int TurnSpeeds[4];
// Flying up or down, and key look, walking and running.
extern const int FlySpeeds[2];
extern const int LookSpeeds[2];
