// The package's actor classes in a test program, defined as start-up defines
// them: once the package and the game data are loaded, after the sound
// definitions whose numbers the definitions take. The classes stay for the
// whole test program, as they stay for the whole game.
#pragma once

#include <string>

// Defines the classes on the first call (the files must be loaded by then);
// returns what the actor start-up printed.
const std::string &DefinePackageClassesOnce();
