// The rooms of the lighting tests.
#include "tests/play/world/light_rooms.h"

#include <vector>

#include "maps/p_level.h"

namespace
{
FMapPolygon Square(int16_t left, int16_t bottom, int16_t size, int16_t light, int16_t special, int16_t tag)
{
	FMapPolygon room;
	const int16_t right = int16_t(left + size), top = int16_t(bottom + size);
	// Starting at another corner or turning the other way would put the ids LightRoomsMap sets by
	// edge index on different walls.
	room.Corners = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
	room.Sector = {0, 128, "FLAT", "FLAT", light, special, tag};
	return room;
}
}  // namespace

FMapFixture LightRoomsMap()
{
	FMapPolygon west = Square(0, 0, 64, 200, 0, WestTag);
	// Edges from the south-west corner clockwise: west, north, east, south.
	west.Edges.resize(4);
	west.Edges[2].Tag = TwoSidedLineId;
	west.Edges[3].Tag = OneSidedLineId;
	// A room's position is the index the Light constants use: the chain starts at 6, the ring at
	// 10. West is copied in, so its ids must be set first.
	std::vector<FMapPolygon> rooms = {
		west,
		Square(64, 0, 64, 160, 0, CentreTag),
		Square(128, 0, 64, 100, 0, PairTag),
		Square(64, 64, 64, 120, 0, NorthTag),
		Square(0, -128, 64, 50, 0, PairTag),
		Square(64, -128, 64, 220, 0, 0),
		Square(0, 256, 64, 80, 0, ChainTag),
		Square(64, 256, 64, 0, 0, 0),
		Square(128, 256, 64, 120, 0, 0),
		Square(192, 256, 64, 140, 0, 0),
		Square(256, 448, 64, 60, 0, 0),
		Square(320, 448, 64, 70, 0, 0),
		Square(320, 512, 64, 80, 0, 0),
		Square(256, 512, 64, 90, 0, 0),
	};
	return {"light rooms", rooms, MapFromPolygons(rooms, "WALL")};
}

// Needs the level loaded: it writes sectors 6 to 9 and 10 to 13 in place.
void SetPhasedSpecials()
{
	const int chain[LightChainLength] = {0, 3, 4, 3};
	const int ring[LightRingLength] = {4, 3, 4, 3};
	for (int i = 0; i < LightChainLength; ++i)
		Level.Sectors[size_t(LightChainFirst + i)].Special = uint16_t(chain[i]);
	for (int i = 0; i < LightRingLength; ++i)
		Level.Sectors[size_t(LightRingFirst + i)].Special = uint16_t(ring[i]);
}

// Advances the game itself, sampling after each tic: lights 50, 200, 200 give "50x1 200x2", zero
// tics an empty string.
std::string LightRuns(const FSector &sector, int tics)
{
	std::string text;
	// No room has light -1, so the first tic opens a run, and flush skips the empty one before it.
	int last = -1, count = 0;
	auto flush = [&] {
		if (count != 0)
			text += (text.empty() ? "" : " ") + std::to_string(last) + "x" + std::to_string(count);
	};
	for (int tic = 0; tic < tics; ++tic)
	{
		RunTic();
		if (sector.LightLevel != last)
		{
			flush();
			last = sector.LightLevel;
			count = 0;
		}
		++count;
	}
	// The last run has no later change to write it out.
	flush();
	return text;
}
