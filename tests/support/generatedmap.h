// A map of the generated game data set up the way a game sets it up: the
// package and the data loaded as start-up loads them, the map definitions
// and actor numbers read, player 0 entered. Everything it touches is put back
// when it goes.
#pragma once

#include <functional>
#include <string>

#include "core/basictypes.h"
#include "tests/support/scopedstate.h"

class AActor;

struct FGeneratedMapOptions
{
	// The profile of the data file's own data set, rather than the first
	// game's plain one.
	bool DataSetProfile = false;
	// The texture manager, the sound definitions and play start-up (the
	// switch table), as the program runs them before a level.
	bool PlayStartup = false;
	// The sound definitions alone.
	bool SoundDefinitions = false;
	// Runs just before the level is set up (recorders a test wants to hear
	// the set-up).
	std::function<void()> BeforeLevel;
};

// Player 1's body at map units on its floor, facing angle, standing still;
// null (with a failure of the test) when there is no body.
AActor *PlaceFirstPlayer(double x, double y, angle_t angle);

class FGeneratedMap
{
public:
	explicit FGeneratedMap(const char *map, const FGeneratedMapOptions &options = {});

	// Player 0's body at map units on the floor, facing angle.
	AActor *Place(double x, double y, angle_t angle);
	// One tic with nothing pressed (a level counts every button as held when
	// it starts), one with use held; nothing is pressed afterwards.
	static void PressUse();

	FScopedState State;
	// What setting the level up printed.
	std::string Loading;
};
