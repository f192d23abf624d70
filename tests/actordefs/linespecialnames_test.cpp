// Line specials by name: the fixed table and its three lookups.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "actordefs/d_linespecials.h"

namespace
{
TEST(LineSpecialNames, EveryNumberAndNameOnceLowerCaseAndFindable)
{
	std::set<int32_t> numbers;
	std::set<std::string> names;
	for (const FLineSpecialName &entry : LineSpecialNames())
	{
		SCOPED_TRACE(entry.Name);
		// A set's insert reports false for a value it already holds, so a repeated number or name
		// fails at the entry that repeats it.
		EXPECT_TRUE(numbers.insert(entry.Number).second);
		EXPECT_TRUE(names.insert(entry.Name).second);
		// The cast matters: isupper is undefined for a negative char.
		for (const char *c = entry.Name; *c != '\0'; ++c)
			EXPECT_FALSE(isupper(static_cast<unsigned char>(*c)));
		// These are the lengths of "teleport" and "ceiling_crushraiseandstaysila", so a name
		// outside them means the bounds have to move with the table.
		EXPECT_GE(strlen(entry.Name), 8u);
		EXPECT_LE(strlen(entry.Name), 29u);
		// Compares addresses: the lookup must return this very table entry, not an equal copy.
		EXPECT_EQ(LineSpecialEntryByName(entry.Name), &entry);
		EXPECT_EQ(LineSpecialByName(entry.Name), entry.Number);
	}
	EXPECT_EQ(numbers.size(), 169u);
	EXPECT_EQ(names.size(), 169u);
}

TEST(LineSpecialNames, LookupsByExactLowerCaseName)
{
	struct FCase
	{
		const char *Name;
		// A Number of 0 stands for no special. Argument counts of 0 do not, since "line_mirror" is
		// real and takes none.
		int32_t Number, Min, Max;
	};
	const FCase cases[] = {
		{"door_open", 11, 2, 2},
		{"teleport", 70, 1, 1},
		{"teleport_endgame", 75, 0, 0},
		{"line_mirror", 182, 0, 0},
		{"acs_execute", 80, 1, 5},
		{"startconversation", 18, 1, 2},
		{"ceiling_crushraiseandstaysila", 255, 4, 4},
		{"polyobj_rotateleft", 2, 3, 3},
		// Callers lower-case first; the table never matches other cases.
		{"Door_Open", 0, 0, 0},
		// One character off at the end, and prefixes of real names.
		{"door_opem", 0, 0, 0},
		{"door_ope", 0, 0, 0},
		{"acs_executex", 0, 0, 0},
		{"", 0, 0, 0},
		{"ceiling_crushraiseandstaysilax", 0, 0, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Starting from -1 shows that both limits are written even when the name is unknown, where
		// they must become 0.
		int32_t least = -1, most = -1;
		EXPECT_EQ(LineSpecialArgsByName(c.Name, &least, &most), c.Number);
		EXPECT_EQ(least, c.Min);
		EXPECT_EQ(most, c.Max);
		EXPECT_EQ(LineSpecialByName(c.Name), c.Number);
		const FLineSpecialName *entry = LineSpecialEntryByName(c.Name);
		EXPECT_EQ(entry != nullptr, c.Number != 0);
		if (entry != nullptr)
		{
			EXPECT_EQ(entry->EffectiveMaxArgs(), c.Max);
		}
	}
}

TEST(LineSpecialNames, NoNameIsNoSpecial)
{
	// A null name has to behave like an unknown one, limits included.
	int32_t least = -1, most = -1;
	EXPECT_EQ(LineSpecialArgsByName(nullptr, &least, &most), 0);
	EXPECT_EQ(least, 0);
	EXPECT_EQ(most, 0);
	EXPECT_EQ(LineSpecialByName(nullptr), 0);
	EXPECT_EQ(LineSpecialEntryByName(nullptr), nullptr);
}
}  // namespace
