// Polyobject steps: a shift by a vector and a turn round the reference
// point. Each step is all or nothing: it is made, every thing the moved
// lines now cut through is pushed (and maybe hurt), and if anything was in
// the way the step is taken back in full.
#pragma once

#include "core/basictypes.h"

class AActor;
struct FPolyobject;
struct FSeg;

// Shifts the polyobject of the tag by (dx, dy); force skips the blocking
// test (for restoring a savegame). True when it moved; a tag without a
// polyobject is a recoverable error.
bool PO_MovePolyobj(int tag, fixed_t dx, fixed_t dy, bool force);
// Turns it by delta round its reference point; true when it turned.
bool PO_RotatePolyobj(int tag, angle_t delta);
// Whether some solid thing lies across the seg's line; pushes each such.
bool PO_CheckBlockingThings(FSeg *seg, FPolyobject *poly);
// One push of the thing away from the seg, with damage when the polyobject
// crushes and the thing cannot get away (or always, for a hurting one).
void PO_PushThing(AActor *thing, FSeg *seg, FPolyobject *poly);
