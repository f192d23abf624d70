// Sky boxes: a sky plane whose sector has a sky viewpoint shows the level
// as seen from that viewpoint, with the view's angles, in the plane's own
// rows. A viewpoint already being drawn from shows the plain sky instead, so
// a sky box can never contain itself. A floor or ceiling whose viewpoint is
// a stack point (always drawn) shows the other area the same way, with its
// own flat laid over it at the point's plane alpha.
#pragma once

class ASkyViewpoint;
struct FVisPlane;

// The viewpoint when it can be drawn from now, else null.
ASkyViewpoint *R_SkyBoxUsable(ASkyViewpoint *viewpoint);
// Draws the scene of a sky-box plane, sprites included.
void R_DrawSkyBox(const FVisPlane &plane);
