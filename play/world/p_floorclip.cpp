// The foot clip of the things in a sector whose floor just moved: a thing
// sunk into a liquid floor stays sunk by the terrain's depth as the floor
// carries it.
#include "maps/r_defs.h"

#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"

void FSector::AdjustFloorClip() const
{
	for (const FSecnode *node = TouchingThings; node != nullptr; node = node->sectorNext)
	{
		AActor *thing = node->thing;
		if (thing != nullptr && (thing->flagword2 & AActor::MF2_FLOORCLIP) != 0)
			thing->AdjustFloorClip();
	}
}
