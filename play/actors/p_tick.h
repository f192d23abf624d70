// The world tic of the current level.
#pragma once

// One tic of play: the view interpolation, the pause test, the particles,
// the status bar, the players' thinking, every thinker, the time limit and
// the actor effects, then the level's counters.
void P_AdvanceWorldTic();
// Whether play stands still this tic because a menu or the console is open in
// a single-player game; when it does, the sound is paused.
bool P_CheckPause();

// Set while the world did not advance this tic, so the view must not
// interpolate and the tic runner waits for the next tic.
extern bool NoViewInterpolation;
