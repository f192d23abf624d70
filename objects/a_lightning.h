// The lightning of levels with lightning skies.
#pragma once

// Creates the level's lightning thinker unless it has one.
void P_CreateLightning();
// Flashes the level's lightning at once (the lightning special); nothing on a
// level without it.
void P_FlashLightningNow();
