// Light specials: they set, raise or lower the light of every sector of a
// tag at once, move it towards the brightest or dimmest neighbour, start
// fades, glows, flickers and strobes (p_lighting.h) or stop every lighting
// effect of a tag. Arguments come from map lines and scripts as any 32-bit
// value; levels are clamped to 0..255 where a level is stored.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

// Each tagged sector's light becomes fraction (16.16, clamped to 0..1) of
// the way from the dimmest of it and its neighbours to its brightest
// neighbour (0 without one). Doors with a light tag call it as they move.
void P_LightFractionByTag(int32_t tag, fixed_t fraction);

// Each sector's light plus delta, clamped.
void P_LightAddByTag(int32_t tag, int32_t delta);
// Each sector's light becomes value, clamped; a negative value stands for
// the brightest neighbour light of the tag's first sector, which then
// serves every sector of the tag.
void P_LightSetByTag(int32_t tag, int32_t value);
// Each sector's light becomes the dimmest of it and its neighbours.
void P_LightMinNeighbourByTag(int32_t tag);
// A one-shot fade to value over tics on each sector without a light mover;
// tics 0 or less set the light (its low byte) at once, and a sector already
// at value gets nothing.
void P_LightFadeByTag(int32_t tag, int32_t value, int32_t tics);
// A repeating glow between upper and lower, brighter first, over tics per
// sweep, on each sector without a light mover; nothing for tics 0 or less.
void P_LightGlowByTag(int32_t tag, int32_t upper, int32_t lower, int32_t tics);
// A flicker between upper and lower on every sector of the tag.
void P_LightFlickerByTag(int32_t tag, int32_t upper, int32_t lower);
// A strobe between upper and lower on each sector without a light mover.
void P_LightStrobeByTag(int32_t tag, int32_t upper, int32_t lower, int32_t brightTics, int32_t dimTics);
// A strobe between each sector's light and its dimmest neighbour's, out of
// step, on each sector without a light mover.
void P_LightStrobeClassicByTag(int32_t tag, int32_t brightTics, int32_t dimTics);
// Destroys every lighting effect on a sector of the tag; the lights keep
// the levels last written.
void P_LightStopByTag(int32_t tag);
