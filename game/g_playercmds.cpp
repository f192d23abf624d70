// The player's game variables: game mode, movement and mouse settings.
//
// The variables register in the order they are defined here, and that order
// shows (newest first) in cvarlist: keep new definitions in place.
#include "game/g_playercmds.h"

#include "game/g_game.h"
#include "game/g_ticbuild.h"

namespace
{
constexpr float MinTurbo = 10.0f;
constexpr float MaxTurbo = 256.0f;

// Truncates toward zero, as the speed tables always have.
void ScaleSpeeds(int (&speeds)[2], const float (&base)[2], float percent)
{
	for (int i = 0; i < 2; ++i)
		speeds[i] = int(base[i] * percent / 100.0f);
}
}  // namespace

CVAR(Int, skill, 2, CVF_ServerInfo | CVF_NextGame)
CVAR(Int, deathmatch, 0, CVF_ServerInfo | CVF_NextGame)
CVAR(Bool, chasedemo, false, 0)
CVAR(Bool, cl_run, false, CVF_Saved | CVF_Global)
CVAR(Bool, invertmouse, false, CVF_Saved | CVF_Global)
CVAR(Bool, freelook, false, CVF_Saved | CVF_Global)
CVAR(Bool, lookstrafe, false, CVF_Saved | CVF_Global)
CVAR(Float, m_pitch, 1.0f, CVF_Saved | CVF_Global)
CVAR(Float, m_yaw, 1.0f, CVF_Saved | CVF_Global)
CVAR(Float, m_forward, 1.0f, CVF_Saved | CVF_Global)
CVAR(Float, m_side, 2.0f, CVF_Saved | CVF_Global)
CVAR(Bool, teamplay, false, CVF_ServerInfo)

// Setting the clamped value runs the callback again, which then scales.
CUSTOM_CVAR(Float, turbo, 100.0f, 0)
{
	// Written so that a value that is not a number counts as too small.
	if (!(self >= MinTurbo))
	{
		self = MinTurbo;
		return;
	}
	if (self > MaxTurbo)
	{
		self = MaxTurbo;
		return;
	}
	ScaleSpeeds(ForwardSpeeds, BaseForwardSpeeds, self);
	ScaleSpeeds(SideSpeeds, BaseSideSpeeds, self);
}

CVAR(Bool, smooth_mouse, false, CVF_Saved | CVF_Global)
CVAR(Bool, bot_allowspy, false, 0)
