// The integer-keyed hash table: lookups after collisions, moved occupants and
// growth, against a plain map as the model; copies are independent.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/refstring.h"
#include "core/thashtable.h"

namespace
{
using FTable = THashTable<int32_t, FRefString>;

void ExpectSame(const FTable &table, const std::map<int32_t, std::string> &model)
{
	EXPECT_EQ(table.CountUsed(), model.size());
	for (const auto &[key, text] : model)
	{
		const FRefString *value = table.CheckKey(key);
		ASSERT_NE(value, nullptr) << key;
		EXPECT_STREQ(value->GetChars(), text.c_str()) << key;
	}
}

TEST(HashTable, KeepsEveryKeyThroughCollisionsAndGrowth)
{
	// Keys that share main nodes (multiples of the size), keys that land in
	// nodes other chains borrowed, negatives, and enough of them to double
	// the array several times.
	const int32_t patterns[][3] = {{0, 8, 40}, {3, 1, 40}, {-5, -16, 40}, {7, 7, 40}};
	FTable table;
	std::map<int32_t, std::string> model;
	for (const auto &pattern : patterns)
	{
		for (int32_t i = 0; i < pattern[2]; ++i)
		{
			const int32_t key = pattern[0] + i * pattern[1];
			if (model.count(key) != 0)
				continue;
			const std::string text = "v" + std::to_string(key);
			table.InsertKey(key)->Value = text.c_str();
			model[key] = text;
		}
		ExpectSame(table, model);
	}
	EXPECT_GE(table.NodeCount(), model.size());
	EXPECT_EQ(table.NodeCount() & (table.NodeCount() - 1), 0u);
	for (int32_t absent : {1000, -1000, -7, 313})
	{
		ASSERT_EQ(model.count(absent), 0u);
		EXPECT_EQ(table.CheckKey(absent), nullptr) << absent;
	}
}

TEST(HashTable, IndexingFindsOrInsertsAndCopiesAreIndependent)
{
	FTable table;
	table[4] = "four";
	table[4] += "!";
	table[12] = "twelve";
	EXPECT_EQ(table.CountUsed(), 2u);
	EXPECT_STREQ(table[4].GetChars(), "four!");

	FTable copy(table);
	copy[4] = "changed";
	copy[20] = "twenty";
	FTable assigned;
	assigned[99] = "gone";
	assigned = copy;

	EXPECT_STREQ(table.CheckKey(4)->GetChars(), "four!");
	EXPECT_EQ(table.CheckKey(20), nullptr);
	ExpectSame(assigned, {{4, "changed"}, {12, "twelve"}, {20, "twenty"}});

	assigned.Clear();
	EXPECT_EQ(assigned.CountUsed(), 0u);
	EXPECT_EQ(assigned.CheckKey(12), nullptr);
	assigned[12] = "again";
	EXPECT_STREQ(assigned.CheckKey(12)->GetChars(), "again");
}
}  // namespace
