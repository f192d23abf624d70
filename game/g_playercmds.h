// The player's game variables (movement, mouse, game mode) and the game
// responder, the last receiver of input events. deathmatch is declared with
// the game state in g_game.h.
#pragma once

#include "console/c_cvars.h"

struct FInputEvent;

EXTERN_CVAR(Int, skill)
EXTERN_CVAR(Bool, chasedemo)
EXTERN_CVAR(Bool, cl_run)
EXTERN_CVAR(Bool, invertmouse)
EXTERN_CVAR(Bool, freelook)
EXTERN_CVAR(Bool, lookstrafe)
EXTERN_CVAR(Float, m_pitch)
EXTERN_CVAR(Float, m_yaw)
EXTERN_CVAR(Float, m_forward)
EXTERN_CVAR(Float, m_side)
EXTERN_CVAR(Bool, teamplay)
// Movement speed in percent, 10 to 256.
EXTERN_CVAR(Float, turbo)
EXTERN_CVAR(Bool, smooth_mouse)
EXTERN_CVAR(Bool, bot_allowspy)

// Moves the console player's view to the next (or previous) player it may
// watch; back to its own body when the view shows something else.
void G_ChangeSpy(bool forward);

// True when the game took the event.
bool G_HandleGameEvent(const FInputEvent *event);
