// The real package and generated game data set up in-process the way the
// program sets them up before a game: build/quorl.pk3 and build/tesk2.wad
// loaded, the actor definitions read by the actor start-up, the player
// classes, sound definitions, lock definitions, sprites and decals read, and a map
// begun with player 1 in the game. Tests of the package's content spawn its
// classes by name, let the player touch them and run tics.
//
// The actor start-up defines classes for the whole run of a program, as it
// does in the program; it runs once, on the first world made. Everything else
// a world touches is put back when it goes.
#pragma once

#include <string>

#include "core/basictypes.h"
#include "tests/support/scopedstate.h"

class AActor;
class APlayerPawn;
struct FPlayer;

class FPackageWorld
{
public:
	// Begins the map of the generated data (MAP01 unless another is named).
	explicit FPackageWorld(const char *map = "MAP01");
	~FPackageWorld();
	FPackageWorld(const FPackageWorld &) = delete;
	FPackageWorld &operator=(const FPackageWorld &) = delete;

	// An actor of the class named, at map units on the floor; null (with a
	// failure of the test) when the class is unknown or the spawn failed.
	AActor *Spawn(const char *className, double x, double y);
	// The item touched by player 1's body, as walking into it does.
	void Touch(AActor *item);
	// Player 1's body moved to map units on the floor, turned to the angle.
	AActor *Place(double x, double y, angle_t angle);
	// Runs tics with nothing pressed.
	void RunTics(int count);

	FPlayer &Player();
	APlayerPawn *Body();

	// What the actor start-up printed on the first world, and what setting
	// this world's level up printed.
	static const std::string &StartupText();
	std::string Loading;

	FScopedState State;
};
