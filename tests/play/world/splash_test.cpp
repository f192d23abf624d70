// Terrain splashes: who splashes, what a splash creates, and what it returns.
#include "play/world/p_terrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "play/actors/p_player.h"
#include "tests/support/levelfixture.h"

namespace
{
// Checks P_TerrainSplash against a small set of terrain tables built by hand. The fixture loads a
// corridor, fills the global Terrains with one splash, a solid and a liquid terrain, and gives the
// room's floor the liquid's picture. Each test then spawns an actor, calls the splash directly and
// reads the room's thing list to see what was created. The return value is checked separately,
// since it can be true when nothing is made.
constexpr int WaterPicture = 40;

class SplashTest : public ::testing::Test
{
protected:
	SplashTest() : Level(CorridorMap(1)), Room(FLevelFixture::SectorAt(64, 64))
	{
		// Held before the first change, because Terrains is global and outlives the fixture.
		Level.State.Hold(Terrains);
		FSplashRecord splash;
		splash.name = FNameRef("Water");
		splash.chunkclass = &ALevelCrate::StaticClass;
		splash.baseclass = &ALevelBridge::StaticClass;
		splash.chunkxvelshift = NoChunkVelocity;
		splash.chunkyvelshift = 40;
		splash.chunkzvelshift = 32;
		Terrains.SplashTable.Push(splash);
		FTerrainRecord solid, water;
		// An index into SplashTable, naming the record pushed just above; it relies on that table
		// having been empty.
		water.splash = 0;
		water.liquid = 1;
		Terrains.TerrainTable.Push(solid);
		Terrains.TerrainTable.Push(water);
		// Pictures index this map, so it needs 41 entries for picture 40 to be valid. Entries 0 to
		// 39 lead to terrain 0, the solid one, and entry 40 to terrain 1, the water.
		Terrains.FlatTerrainMap.Resize(WaterPicture + 1);
		for (uint16_t &entry : Terrains.FlatTerrainMap)
			entry = 0;
		Terrains.FlatTerrainMap[WaterPicture] = 1;
		// The level goes with the fixture, so its floor needs no putting back.
		Room.FloorTexture = WaterPicture;
	}

	// The class names of the room's things other than the actor, sorted.
	std::vector<std::string> Others(const AActor *actor) const
	{
		std::vector<std::string> names;
		for (const AActor *thing = Room.ThingList; thing != nullptr; thing = thing->sectornext)
		{
			if (thing != actor)
				names.push_back(thing->GetClass()->TypeName.GetText());
		}
		// Sorting makes the result independent of the order in which things were linked into the
		// sector.
		std::sort(names.begin(), names.end());
		return names;
	}

	// Must stay declared before Room: members are built in declaration order, and Room is looked
	// up in the level this one loads.
	FLevelFixture Level;
	FSector &Room;
};

TEST_F(SplashTest, WhoSplashesAndWhatItMakes)
{
	const std::vector<std::string> chunkAndBase = {"LevelBridge", "LevelCrate"};
	struct FCase
	{
		const char *What;
		FObjectClass *Type;
		uint32_t Flags2, Flags3;
		fixed_t MomZ;
		uint8_t WaterLevel;
		fixed_t Z;  // FloorSpawnZ or above the floor
		bool Result;
		std::vector<std::string> Made;
	};
	// The rows pair up around limits: a height of 8 units splashes and 9 does not, and a monster
	// falling at 6 units a tic makes chunks while one at 4 does not. Rows with true and an empty
	// list still touch liquid but create nothing.
	const FCase cases[] = {
		{"a dropped item always splashes", &ALevelItem::StaticClass, 0, 0, 0, 0, FloorSpawnZ, true, chunkAndBase},
		{"floating bob", &ALevelItem::StaticClass, AActor::MF2_FLOATBOB, 0, 0, 0, FloorSpawnZ, false, {}},
		{"no splash flag", &ALevelItem::StaticClass, 0, AActor::MF3_DONTSPLASH, 0, 0, FloorSpawnZ, false, {}},
		{"above half its height", &ALevelItem::StaticClass, 0, 0, 0, 0, Units(9), false, {}},
		{"at half its height", &ALevelItem::StaticClass, 0, 0, 0, 0, Units(8), true, chunkAndBase},
		{"already in the water", &ALevelItem::StaticClass, 0, 0, 0, 1, FloorSpawnZ, true, {}},
		{"a monster landing slowly", &ALevelWalker::StaticClass, 0, 0, Units(-4), 0, FloorSpawnZ, true, {}},
		{"a monster landing fast", &ALevelWalker::StaticClass, 0, 0, Units(-6), 0, FloorSpawnZ, true, chunkAndBase},
	};
	for (const FCase &c : cases)
	{
		AActor *actor = Level.Spawn(*c.Type, 64, 64);
		actor->flagword2 |= c.Flags2;
		actor->flagword3 |= c.Flags3;
		actor->MomZ = c.MomZ;
		actor->WaterLevel = c.WaterLevel;
		EXPECT_EQ(P_TerrainSplash(actor, &Room, c.Z), c.Result) << c.What;
		EXPECT_EQ(Others(actor), c.Made) << c.What;
		for (AActor *thing = Room.ThingList; thing != nullptr;)
		{
			// Read before Destroy, which may unlink the thing from the list. The loop removes the
			// actor as well, so the next case starts with an empty room.
			AActor *next = thing->sectornext;
			if (thing != actor && thing->GetClass() == &ALevelCrate::StaticClass)
			{
				EXPECT_EQ(thing->target, actor) << c.What;
				EXPECT_EQ(thing->MomX, 0) << "no x velocity at shift 255";
				EXPECT_EQ(thing->MomY, 0) << "a shift of 32 or more gives 0";
				EXPECT_EQ(thing->MomZ, FRACUNIT) << c.What;
			}
			thing->Destroy();
			thing = next;
		}
	}
}

TEST_F(SplashTest, SmallActorsAndTerrainsWithoutSplash)
{
	AActor *light = Level.Spawn<ALevelItem>(64, 64);
	// Light enough to count as small, but the record has no smallclass yet, so the ordinary chunks
	// and base appear.
	light->mass = 5;
	EXPECT_TRUE(P_TerrainSplash(light, &Room, FloorSpawnZ));
	EXPECT_EQ(Others(light), (std::vector<std::string>{"LevelBridge", "LevelCrate"})) << "no small class: chunks";

	Terrains.SplashTable[0].smallclass = &ALevelDecoration::StaticClass;
	Terrains.SplashTable[0].smallclip = Units(3);
	AActor *second = Level.Spawn<ALevelItem>(64, 64);
	second->mass = 5;
	EXPECT_TRUE(P_TerrainSplash(second, &Room, FloorSpawnZ));
	// Things from the first splash are still in the room, so the small actor is picked out by its
	// class instead of comparing the whole list.
	int small = 0;
	for (const AActor *thing = Room.ThingList; thing != nullptr; thing = thing->sectornext)
	{
		if (thing->GetClass() != &ALevelDecoration::StaticClass)
			continue;
		++small;
		EXPECT_EQ(thing->footclip, Units(3));
	}
	EXPECT_EQ(small, 1) << "the small actor, never chunks";

	Terrains.TerrainTable[1].splash = NoSplash;
	AActor *plain = Level.Spawn<ALevelItem>(64, 64);
	// Counted after plain is spawned and without it, so only something made by the splash could
	// change the number.
	const size_t before = Others(plain).size();
	EXPECT_TRUE(P_TerrainSplash(plain, &Room, FloorSpawnZ)) << "still a liquid";
	EXPECT_EQ(Others(plain).size(), before);
}
}  // namespace
