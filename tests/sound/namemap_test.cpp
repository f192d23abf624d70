// The name-keyed hash map: growth by doubling, guests moved out of a main
// position, and every key found with its value after many insertions.
#include <gtest/gtest.h>

#include "sound/namemap.h"

namespace
{
void Put(FNameMap &map, uint32_t key, uint32_t value)
{
	map.Insert(key)->Value = value;
}

TEST(NameMap, DoublesWhenFullAndKeepsEveryKey)
{
	FNameMap map;
	EXPECT_EQ(map.Size(), 1u);
	EXPECT_EQ(map.Find(7), nullptr);
	Put(map, 7, 70);
	EXPECT_EQ(map.Size(), 1u);
	Put(map, 8, 80);
	EXPECT_EQ(map.Size(), 2u);
	Put(map, 9, 90);
	EXPECT_EQ(map.Size(), 4u);
	EXPECT_EQ(map.Count(), 3u);
	for (uint32_t key : {7u, 8u, 9u})
	{
		ASSERT_NE(map.Find(key), nullptr) << key;
		EXPECT_EQ(map.Find(key)->Value, key * 10) << key;
	}
	EXPECT_EQ(map.Find(5), nullptr);
}

TEST(NameMap, MovesAGuestOutOfAKeysMainPosition)
{
	FNameMap map;
	for (uint32_t key : {0u, 1u, 2u, 3u, 4u})
		Put(map, key, key + 100);
	ASSERT_EQ(map.Size(), 8u);
	// 8 shares main position 0 and goes to the highest free node, 7, as a
	// guest of chain 0. Key 7 then claims node 7: the guest moves to node 6.
	Put(map, 8, 108);
	FNameMap::FNode *guest = map.Find(8);
	ASSERT_NE(guest, nullptr);
	Put(map, 7, 107);
	EXPECT_EQ(map.Size(), 8u) << "a free node was left, so no growth";
	EXPECT_EQ(map.Find(7), guest) << "the main position went to its own key";
	ASSERT_NE(map.Find(8), nullptr);
	EXPECT_NE(map.Find(8), guest);
	for (uint32_t key : {0u, 1u, 2u, 3u, 4u, 7u, 8u})
	{
		ASSERT_NE(map.Find(key), nullptr) << key;
		EXPECT_EQ(map.Find(key)->Value, key + 100) << key;
	}
}

TEST(NameMap, FindsHundredsOfKeys)
{
	FNameMap map;
	for (uint32_t i = 0; i < 300; ++i)
		Put(map, i * 37 + 5, i);
	EXPECT_EQ(map.Count(), 300u);
	EXPECT_EQ(map.Size(), 512u);
	for (uint32_t i = 0; i < 300; ++i)
	{
		const FNameMap::FNode *node = map.Find(i * 37 + 5);
		ASSERT_NE(node, nullptr) << i;
		EXPECT_EQ(node->Value, i);
	}
	EXPECT_EQ(map.Find(6), nullptr);
}
}  // namespace
