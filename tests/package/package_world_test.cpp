// The package world itself: the real package's classes are defined, the map
// is entered with player 1's body of the first game's player class, an item
// spawned by name is picked up by touching it, and tics run.
#include "tests/package/package_world.h"

#include <gtest/gtest.h>

#include "core/objectclass.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"

TEST(PackageWorld, EntersTheMapWithTheFirstGamesPlayerAndPicksUpWhatItTouches)
{
	FPackageWorld world;
	ASSERT_NE(world.Body(), nullptr) << world.Loading;
	EXPECT_EQ(world.Body()->FetchClass(), FObjectClass::FindClassNamed("TeskPlayer"));

	auto *item = static_cast<AInventory *>(world.Spawn("Inventory", 0, 0));
	ASSERT_NE(item, nullptr);
	world.Touch(item);
	EXPECT_EQ(item->Owner, world.Body());

	const int32_t before = LevelState.LevelTime;
	world.RunTics(3);
	EXPECT_EQ(LevelState.LevelTime, before + 3);
}
