// The tic-command builder, as the main loop, the event queue and the player
// variables see it: building the local command, the mouse's view steps and
// the movement speed tables.
#pragma once

#include "game/d_ticcmd.h"

// Builds the console player's command for the tic being made.
void G_MakeTicCmd(FTicCmd *cmd);

// The view steps of mouse turning and mouse look, taken at once when a mouse
// event is posted.
void G_AddMouseYaw(int step);
void G_AddMousePitch(int step);

// Until the builder is built, the steps only keep what they were given.
struct FViewStepRecord
{
	int Calls;
	int Last;
};
extern FViewStepRecord MouseYawSteps;
extern FViewStepRecord MousePitchSteps;

// Movement speeds, walking (0) and running (1): the base values and the
// values scaled by turbo, which its change callback fills.
extern const float BaseForwardSpeeds[2];
extern const float BaseSideSpeeds[2];
extern int ForwardSpeeds[2];
extern int SideSpeeds[2];
