// Fitting the things that touch a sector to a plane that just moved: lifted,
// pushed down, or crushed when they no longer fit.
#pragma once

#include "core/basictypes.h"

class AActor;
struct FSector;

// Call after the sector's floor (isCeiling false) or ceiling plane moved by
// amount (16.16, up positive). True when some thing did not fit.
bool P_ChangeSectorHeight(FSector *sector, int32_t crushDamage, fixed_t amount, bool isCeiling);
// What happens to one thing that does not fit.
void P_CrushThing(AActor *thing);
