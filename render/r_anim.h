// Texture animations: the animation definitions read at play start-up, and
// the texture translation they set for each frame.
#pragma once

#include <cstdint>

// Reads ANIMATED and every ANIMDEFS lump.
void P_InitAnimDefs();
// Sets the texture translation for the level time (tics): every animated
// texture shows the picture its definition gives at that time. Depending on
// nothing but the time, it needs no saving.
void R_UpdateAnimations(int32_t levelTime);
// The number of animations read, for the tests.
int R_AnimationCount();
// Drops every animation and puts the translation back to the identity.
void R_ClearAnimations();
