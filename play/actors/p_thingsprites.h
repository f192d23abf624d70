// What an actor shows of itself to the renderer beyond its record: the one
// colour a stencil style draws it in.
#pragma once

#include <cstdint>

class AActor;

// stencilcolor = 0x00RRGGBB with the nearest palette index in the top byte.
void P_SetFillColor(AActor *actor, int red, int green, int blue);
// The same from 0xRRGGBB (the top byte is ignored).
void P_SetFillColorPacked(AActor *actor, uint32_t rgb);
