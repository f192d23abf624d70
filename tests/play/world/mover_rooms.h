// The rooms the door and platform tests run in, and a tic loop that watches
// one mover's sector until it lets go of its plane.
#pragma once

#include <string>

#include "maps/r_defs.h"
#include "tests/core/archive_support.h"
#include "tests/support/levelfixture.h"

class DObject;

// Door map: a west room (0,0)-(256,256), light 200, ceiling 128; an east
// room (288,0)-(544,256), light 160, ceiling 144; between them the door
// sector (256,96)-(288,160), floor and ceiling 0, light 100, tag 5, whose
// two faces belong to the rooms (the door sector is behind both). The
// west room's west wall (0,0)-(0,256) is one-sided.
FMapFixture DoorRoomsMap();
constexpr int DoorWest = 0, DoorEast = 1, DoorSector = 2;
constexpr int DoorTag = 5;

// Lift map: a lift (128,0)-(256,128), floor 0, tag 7; west of it a pit
// (0,0)-(128,128), floor -64; east a ledge (256,0)-(384,128), floor 32;
// ceilings 128.
FMapFixture LiftRoomsMap();
constexpr int LiftPit = 0, LiftSector = 1, LiftLedge = 2;
constexpr int LiftTag = 7;

double CeilingAt(const FSector &sector);
double FloorAt(const FSector &sector);

// A level fixture that also clears the planes' smoothing when it goes.
class FMoverLevel : public FLevelFixture
{
public:
	explicit FMoverLevel(const FMapFixture &map);
	FSector &Sector(int index);
};

// One tic of every thinker, then the clean-up.
void RunTic();
// Runs up to tics tics and describes what the mover of the sector's plane
// did: runs of "label xN" where label comes from describe(), then "done"
// once the plane is free.
template <typename Describe>
std::string RunAndDescribe(FSector &sector, bool ceiling, int tics, Describe describe)
{
	std::string text, last;
	int count = 0;
	auto flush = [&] {
		if (count != 0)
			text += (text.empty() ? "" : ", ") + last + " x" + std::to_string(count);
	};
	for (int tic = 0; tic < tics; ++tic)
	{
		DSectorEffect *mover = ceiling ? sector.CeilingMover : sector.FloorMover;
		if (mover == nullptr)
			break;
		const std::string label = describe(mover);
		RunTic();
		if (label != last)
		{
			flush();
			last = label;
			count = 0;
		}
		++count;
	}
	flush();
	if ((ceiling ? sector.CeilingMover : sector.FloorMover) == nullptr)
		text += ", done";
	return text;
}

// A sector effect archived on its own, read back (the objects read stay
// alive), and the recoverable error reading it back raises ("" when none:
// the objects read are destroyed either way).
FBytes WriteSectorEffect(DSectorEffect *effect);
DObject *ReadSectorEffect(const FBytes &bytes);
std::string SectorEffectRefusal(const FBytes &bytes);
