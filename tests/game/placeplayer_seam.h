// The game tests watch where players are placed: the linker sends the game
// code's calls of P_PlacePlayer here (tests/CMakeLists.txt), and while a
// watcher is set it runs instead of the engine's placement.
#pragma once

struct FThingRecord;

extern void (*PlacePlayerWatcher)(FThingRecord *start, bool temporary);
