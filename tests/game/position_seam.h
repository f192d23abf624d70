// The respawn tests decide which spots are free: the linker sends the game
// code's position tests here (tests/CMakeLists.txt), and while an answer is
// set it runs instead of the engine's test.
#pragma once

#include "core/basictypes.h"

class AActor;

extern bool (*PositionTestAnswer)(AActor *actor, fixed_t x, fixed_t y);
