// The movement bench's world, shared by bench/bench_movement and the replay
// test: a map of 8 x 8 rooms of 512 units joined by two-sided lines with 16-
// and 32-unit steps, pillars, an ice, a mud and a sloped room; four native
// classes of movers (sliding walkers, bobbing floaters, stackers that stand
// on others, wall-bouncing missiles); their spawning with momentum from a
// seeded stream of the world's own; and one hash of everything that moves.
//
// Written with the format writers and the engine only, so that the bench
// links it without the test framework.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/mapwriter.h"

class AActor;

constexpr int MovementBenchRooms = 8;
constexpr int MovementBenchRoomSize = 512;

// The map; its ice, mud and slope are put on by MW_ApplySurfaces once the
// level is loaded (the map format has no friction or sloped planes).
FMapFixture MovementBenchMap();

// The world's own draws: momentum and places, apart from the engine's
// streams so that the engine's draws are the same whatever is spawned.
class FWorldStream
{
public:
	explicit FWorldStream(uint32_t seed) : State(seed * 2654435761u + 1) {}
	uint32_t Next()
	{
		State ^= State << 13;
		State ^= State >> 17;
		State ^= State << 5;
		return State;
	}
	int32_t Between(int32_t low, int32_t high) { return low + int32_t(Next() % uint32_t(high - low + 1)); }

private:
	uint32_t State;
};

constexpr int MovementBenchKinds = 4;
// The record of a mover class (0 walker, 1 floater, 2 stacker, 3 bouncer),
// for linking to its class and building its defaults after the object
// classes are registered and AActor's defaults are built.
struct FActorClassInfo;
FActorClassInfo &MW_ClassInfo(int kind);
// Ice, mud and the slope on the loaded level.
void MW_ApplySurfaces();
// Seeds the level's random streams from seed and spawns count movers, the
// four kinds in turn, in rooms and with momentum drawn from the world's own
// stream started at seed.
std::vector<AActor *> MW_SpawnMovers(int count, uint32_t seed);
// FNV-1a over every mover's position, momentum, angle, state, flags, floor
// and ceiling (with floorAndCeiling) and every random stream's seed.
uint64_t MW_Hash(const std::vector<AActor *> &movers, bool floorAndCeiling);
