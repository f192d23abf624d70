// The rooms the lighting tests run in: a ring of neighbours of distinct
// lights, a lone pair, a phased chain of four with a dark link, a ring of
// alternating phased specials, and lines with ids on one- and two-sided
// walls. Floors 0, ceilings 128, flat "FLAT".
#pragma once

#include <string>

#include "maps/r_defs.h"
#include "tests/play/world/mover_rooms.h"

// Around the centre (64,0)-(128,64), light 160, tag 1: west (0,0)-(64,64)
// light 200 tag 3, east (128,0)-(192,64) light 100 tag 2, north
// (64,64)-(128,128) light 120 tag 6. The centre's dimmest neighbour is 100,
// its brightest 200; the others have the centre alone as neighbour.
//
// The pair: (0,-128)-(64,-64) light 50 tag 2, beside (64,-128)-(128,-64)
// light 220: tag 2 is the east room and the pair's first room.
//
// The chain, west to east from (0,256), 64 wide: lights 80, 0, 120, 140;
// the first has tag 5.
//
// The ring: (256,448)-(384,576) in four squares, anticlockwise from the
// south-west one: lights 60, 70, 80, 90; each borders the next and the last
// borders the first.
//
// Lines: the west room's south wall (one-sided) has id 7; the wall between
// the west room (front) and the centre (back) has id 8.
FMapFixture LightRoomsMap();
constexpr int LightWest = 0, LightCentre = 1, LightEast = 2, LightNorth = 3;
constexpr int LightPairDark = 4, LightPairBright = 5;
constexpr int LightChainFirst = 6;
constexpr int LightRingFirst = 10;
constexpr int LightChainLength = 4, LightRingLength = 4;
constexpr int CentreTag = 1, PairTag = 2, WestTag = 3, ChainTag = 5, NorthTag = 6;
constexpr int OneSidedLineId = 7, TwoSidedLineId = 8;
// Gives the loaded chain the specials 0, 3, 4, 3 and the ring 4, 3, 4, 3
// (map loading would translate them as classic sector types).
void SetPhasedSpecials();

// The light after each of the next tics, as runs "level xN".
std::string LightRuns(const FSector &sector, int tics);
