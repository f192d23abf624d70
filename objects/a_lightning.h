// The lightning of levels with lightning skies.
#pragma once

// Creates the level's lightning thinker unless it has one.
void P_CreateLightning();
