// A loaded level for the play tests: a map written by the map writer, loaded
// through the level set-up as a game would, native test classes to spawn on
// it, and the edits map formats cannot express (sloped planes, the railing,
// floater- and everything-blocking line flags, friction). Everything it
// changes goes back when it goes, actors first.
#pragma once

#include <cstdint>

#include "actordefs/info.h"
#include "core/basictypes.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "tests/support/mapwriter.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

// A walking monster: solid, shootable, 16 wide, 56 high.
class ALevelWalker : public AActor
{
	DECLARE_OBJECT_CLASS(ALevelWalker, AActor)
};
// An item lying on the floor (PICKUPITEM), 20 wide, 16 high.
class ALevelItem : public AActor
{
	DECLARE_OBJECT_CLASS(ALevelItem, AActor)
};
// A low solid thing monsters walk on (ACTLIKEBRIDGE), 32 wide, 8 high.
class ALevelBridge : public AActor
{
	DECLARE_OBJECT_CLASS(ALevelBridge, AActor)
};
// A solid crate 20 high, radius 16.
class ALevelCrate : public AActor
{
	DECLARE_OBJECT_CLASS(ALevelCrate, AActor)
};
// A missile of radius 8, height 8, damage 3.
class ALevelMissile : public AActor
{
	DECLARE_OBJECT_CLASS(ALevelMissile, AActor)
};
// The same missile with RIPPER.
class ALevelRipper : public ALevelMissile
{
	DECLARE_OBJECT_CLASS(ALevelRipper, ALevelMissile)
};
// A floating monster that charges (SKULLFLY is set when it does).
class ALevelSkull : public AActor
{
	DECLARE_OBJECT_CLASS(ALevelSkull, AActor)
};
// A solid shootable thing others push (PUSHABLE).
class ALevelPushable : public AActor
{
	DECLARE_OBJECT_CLASS(ALevelPushable, AActor)
};
// A solid decoration that keeps off the lines it was placed on
// (FIXMAPTHINGPOS), radius 20.
class ALevelDecoration : public AActor
{
	DECLARE_OBJECT_CLASS(ALevelDecoration, AActor)
};

extern FActorClassInfo LevelWalkerInfo, LevelItemInfo, LevelBridgeInfo, LevelCrateInfo, LevelMissileInfo,
	LevelRipperInfo, LevelSkullInfo, LevelPushableInfo, LevelDecorationInfo;

// The record of a native test class: no states, every game, its defaults
// set by the function given.
FActorClassInfo TestClassInfo(FObjectClass &type, void (*defaults)());
// A rectangular room of the test maps: floor as given, ceiling 128, light
// 160, flat "FLAT".
FMapPolygon TestRoom(int16_t left, int16_t bottom, int16_t right, int16_t top, int16_t floor);

// The maps of the play tests. Floors 0 and ceilings 128 unless said.
//
// Position map: a start room (0,0)-(256,256) with a pillar (96,96)-(160,160);
// east of it a step room (256,0)-(384,256) 24 up and a second step room
// (384,0)-(512,256) 25 above that; north of the start room a slope room
// (0,256)-(256,384) and beyond it a second slope room (0,384)-(256,512),
// both flat until SlopeFloor tilts them.
FMapFixture PositionTestMap();
// One room cells x 128 units long and 128 wide, from (0, 0).
FMapFixture CorridorMap(int cells);

class FLevelFixture
{
public:
	// Writes the map, makes it the lump directory's only map (MAP01) and
	// sets up the level from it.
	explicit FLevelFixture(const FMapFixture &map);
	~FLevelFixture();
	FLevelFixture(const FLevelFixture &) = delete;
	FLevelFixture &operator=(const FLevelFixture &) = delete;

	// Builds a further native class's defaults for the fixture's lifetime
	// (a test's own class, derived from one of the above).
	void UseClass(FActorClassInfo &info);

	// Spawns at map units; z FloorSpawnZ puts it on the floor.
	AActor *Spawn(FObjectClass &type, double x, double y, fixed_t z = FloorSpawnZ);
	template <typename T>
	T *Spawn(double x, double y, fixed_t z = FloorSpawnZ)
	{
		return static_cast<T *>(Spawn(T::StaticClass, x, y, z));
	}

	// The line from vertex (x1, y1) to (x2, y2) in either direction; fails
	// the test when there is none.
	static FLine &LineBetween(int x1, int y1, int x2, int y2);
	// The sector that holds the point.
	static FSector &SectorAt(double x, double y);
	// Tilts the floor so that it passes height z at y (map units) and climbs
	// rise units per unit of y. The normal is normalised and rounded: a rise
	// of 1 gives c = 46341, just short of the steep limit 46340.
	static void SlopeFloor(FSector &sector, double y, double z, double rise);

	FScopedState State;

private:
	FTempDir Dir;
};

// Map units to 16.16.
constexpr fixed_t Units(double units)
{
	return fixed_t(units * 65536.0);
}
