// The seam in front of the game code's position tests.
#include "tests/game/position_seam.h"

bool (*PositionTestAnswer)(AActor *actor, fixed_t x, fixed_t y) = nullptr;

extern "C" {
bool __real__Z19P_TestThingPositionP6AActorii(AActor *actor, fixed_t x, fixed_t y);

bool __wrap__Z19P_TestThingPositionP6AActorii(AActor *actor, fixed_t x, fixed_t y)
{
	if (PositionTestAnswer != nullptr)
		return PositionTestAnswer(actor, x, y);
	return __real__Z19P_TestThingPositionP6AActorii(actor, x, y);
}
}
