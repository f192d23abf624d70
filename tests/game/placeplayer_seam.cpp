// The seam in front of the game code's player placements.
#include "tests/game/placeplayer_seam.h"

void (*PlacePlayerWatcher)(FThingRecord *start, bool temporary) = nullptr;

extern "C" {
void __real__Z13P_PlacePlayerP12FThingRecordb(FThingRecord *start, bool temporary);

void __wrap__Z13P_PlacePlayerP12FThingRecordb(FThingRecord *start, bool temporary)
{
	if (PlacePlayerWatcher != nullptr)
	{
		PlacePlayerWatcher(start, temporary);
		return;
	}
	__real__Z13P_PlacePlayerP12FThingRecordb(start, temporary);
}
}
