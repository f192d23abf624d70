// The recorders the linker puts in front of the plane step's calls.
#include "tests/play/world/mover_recorders.h"

#include "maps/r_defs.h"

// While recording, a height change is logged and answered from the Blocked queue without reaching
// the engine, so nothing in the level is fitted or crushed. A foot-clip refresh is logged but
// still carried out. With recording off, both calls go straight through.
FMoverRecorder MoverRecorder;

extern "C" {
bool __real__Z20P_ChangeSectorHeightP7FSectoriib(FSector *sector, int32_t crush, fixed_t amount,
	bool isCeiling);
void __real__ZNK7FSector15AdjustFloorClipEv(const FSector *sector);

bool __wrap__Z20P_ChangeSectorHeightP7FSectoriib(FSector *sector, int32_t crush, fixed_t amount, bool isCeiling)
{
	if (!MoverRecorder.Recording)
		return __real__Z20P_ChangeSectorHeightP7FSectoriib(sector, crush, amount, isCeiling);
	const fixed_t d = isCeiling ? sector->CeilingPlane.D : sector->FloorPlane.D;
	MoverRecorder.Calls.push_back({crush, amount, isCeiling, d});
	// Answers are used up in call order: with {true} queued, the first change is blocked and a
	// second one finds the queue empty and fits.
	if (MoverRecorder.Blocked.empty())
		return false;
	const bool blocked = MoverRecorder.Blocked.front();
	MoverRecorder.Blocked.pop_front();
	return blocked;
}

void __wrap__ZNK7FSector15AdjustFloorClipEv(const FSector *sector)
{
	if (MoverRecorder.Recording)
		MoverRecorder.FloorClips.push_back(sector);
	__real__ZNK7FSector15AdjustFloorClipEv(sector);
}
}
