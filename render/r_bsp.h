// The front-to-back walk of the node tree for one view: boxes wholly behind
// drawn walls are skipped, each subsector's walls go to the wall pass with
// the columns not yet covered by a solid wall, and each sector met is handed
// to the masked pass once.
#pragma once

#include "maps/r_defs.h"
#include "render/r_view.h"

// Starts a view: no column covered yet, every sector unseen.
void R_ClearClipSegs();
// Covers columns without drawing anything in them (a nested view's window).
void R_MarkColumnsSolid(int first, int last);
// The wall being stored left no row of column x open: the column is covered
// once the wall is done. Columns are noted left to right.
void R_NoteClosedColumn(int x);
// Walks the level's tree from the root (the only subsector without nodes).
void R_RenderBSP();
// Sized from the window and the level; call before each frame.
void R_SizeBSP(int width);
// The first column (0..Width) whose centre is not left of the projection of
// a point at least the near plane's depth ahead: the column a wall that
// starts there starts at, found without a division.
int R_FirstColumnAt(const FViewSpacePoint &p);
