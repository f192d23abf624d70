// Maps with polyobjects for the polyobject tests: rooms, and slabs drawn in
// open space with their anchors and start spots, built by the level set-up
// as a game would.
#pragma once

#include <cstdint>
#include <vector>

#include "core/basictypes.h"
#include "maps/r_defs.h"
#include "play/world/po_man.h"
#include "tests/play/world/mover_rooms.h"

// A rectangle of polyobject lines drawn round (X, Y), where its anchor
// stands; its lines face outwards, into the sector of room Room. Edge 0 is
// the south face (running east), then east, north and west.
struct FSlab
{
	int16_t X = 1024, Y = 1024;
	int16_t HalfWidth = 32, HalfHeight = 8;
	int16_t SpotX = 64, SpotY = 64;
	int16_t Tag = 1;
	int16_t Kind = PolySpawnFirstType;
	uint8_t Mirror = 0;
	uint8_t Sequence = 0;
	int Room = 0;
	// Empty: a start line on the south face. Otherwise each face is an
	// explicit line with these orders (0: no order).
	std::vector<uint8_t> Orders;
	bool Open = false;     // the west face is left out
	bool Anchor = true;    // its anchor thing is placed
	bool StartSpot = true; // its start spot thing is placed
};

// A room (-256,-256)-(256,256) with the slabs.
FMapFixture SlabRoomMap(const std::vector<FSlab> &slabs);
// Rooms and slabs as given.
FMapFixture PolyobjectMap(const std::vector<FMapPolygon> &rooms, const std::vector<FSlab> &slabs);
// Places the slabs' spot things as the map-thing placement does (for a
// map written without them).
void PlaceSlabSpots(const std::vector<FSlab> &slabs);

// A level whose thinkers, smoothing and polyobjects go with it.
class FPolyLevel : public FMoverLevel
{
public:
	explicit FPolyLevel(const FMapFixture &map) : FMoverLevel(map) {}
};

// Everything a step changes, for comparing before and after.
struct FPolyShape
{
	std::vector<fixed_t> Values;
	bool operator==(const FPolyShape &) const = default;
};
FPolyShape ShapeOf(const FPolyobject &poly);
