// Player 1's walk through MAP06 of the generated data, one table for the
// demo that the program plays and for the same walk run in-process. From the
// start it walks to the north wall and tries each of the six locked doors
// from west to east with no key; goes back to the hall's west end and down to
// the row of pickups; walks the row east across the hurting strip, over every
// pickup, to the east wall; and goes back to the doors to try each again with
// every key. The walls stop each long move, so small differences of speed do
// not add up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FRouteStep
{
	int Tics;
	int16_t Forward, Side, Yaw;  // as a tic command carries them
	uint8_t Buttons;
};

struct FItemRoute
{
	std::vector<FRouteStep> Steps;
	size_t FirstTriesEnd = 0;  // the steps before this one tried the doors without keys
	size_t RowEnd = 0;         // ... and these walked the row
	int Tics() const
	{
		int tics = 0;
		for (const FRouteStep &step : Steps)
			tics += step.Tics;
		return tics;
	}
};

inline FItemRoute ItemMapRoute()
{
	constexpr int16_t Walk = 6400, QuarterTurn = 16384;
	constexpr uint8_t Use = 0x02;
	constexpr int DoorCount = 6;
	// From the hall's north-west corner, facing north: a strafe east and a
	// coast to a stop before each door, alternating lengths so that the
	// stops fall near the doors' middles, then use.
	auto tryDoors = [&](std::vector<FRouteStep> &steps) {
		for (int door = 0; door < DoorCount; ++door)
		{
			const int strafe = door == 0 ? 17 : door % 2 == 1 ? 19 : 20;
			steps.push_back({strafe, 0, Walk, 0, 0});
			steps.push_back({16, 0, 0, 0, 0});
			steps.push_back({1, 0, 0, 0, Use});
			steps.push_back({1, 0, 0, 0, 0});
		}
	};
	FItemRoute route;
	std::vector<FRouteStep> &steps = route.Steps;
	// A level's first tics take no movement; then north to the wall and west
	// into the corner.
	steps = {{8, 0, 0, 0, 0}, {1, 0, 0, QuarterTurn, 0}, {60, Walk, 0, 0, 0}, {40, 0, int16_t(-Walk), 0, 0},
		{12, 0, 0, 0, 0}};
	tryDoors(steps);
	route.FirstTriesEnd = steps.size();
	// Back into the corner, turn south, down to the row, turn east and walk
	// it to the east wall.
	const FRouteStep toRow[] = {{130, 0, int16_t(-Walk), 0, 0}, {12, 0, 0, 0, 0}, {2, 0, 0, QuarterTurn, 0},
		{45, Walk, 0, 0, 0}, {16, 0, 0, 0, 0}, {1, 0, 0, QuarterTurn, 0}, {300, Walk, 0, 0, 0}, {16, 0, 0, 0, 0}};
	steps.insert(steps.end(), std::begin(toRow), std::end(toRow));
	route.RowEnd = steps.size();
	// North to the wall, west into the corner, and the doors again.
	const FRouteStep toDoors[] = {{1, 0, 0, QuarterTurn, 0}, {60, Walk, 0, 0, 0}, {310, 0, int16_t(-Walk), 0, 0},
		{12, 0, 0, 0, 0}};
	steps.insert(steps.end(), std::begin(toDoors), std::end(toDoors));
	tryDoors(steps);
	steps.push_back({70, 0, 0, 0, 0});
	return route;
}
