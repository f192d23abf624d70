// The world tic of the current level.
#pragma once

void P_AdvanceWorldTic();

// Set while the world did not advance this tic, so the view must not
// interpolate and the tic runner waits for the next tic.
extern bool NoViewInterpolation;
