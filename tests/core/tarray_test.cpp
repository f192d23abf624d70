// The growable array: its growth rule, and its copies.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/tarray.h"

TEST(GrowableArray, GrowsTo16ThenByHalfOrToTheSizeNeeded)
{
	TArray<int> array;
	EXPECT_EQ(array.Capacity(), 0u);

	const struct
	{
		unsigned int pushes;  // total pushed so far
		unsigned int capacity;
	} steps[] = {{1, 16}, {16, 16}, {17, 24}, {25, 36}, {37, 54}};
	unsigned int pushed = 0;
	for (const auto &step : steps)
	{
		for (; pushed < step.pushes; ++pushed)
			EXPECT_EQ(array.Push(int(pushed) * 3), pushed);
		EXPECT_EQ(array.Capacity(), step.capacity) << "after " << step.pushes;
	}
	for (unsigned int i = 0; i < array.Size(); ++i)
		ASSERT_EQ(array[i], int(i) * 3);

	// More than half again at once: exactly what is needed.
	array.Grow(100);
	EXPECT_EQ(array.Capacity(), 137u);
	EXPECT_EQ(array.Size(), 37u);

	int last = 0;
	ASSERT_TRUE(array.Pop(last));
	EXPECT_EQ(last, 36 * 3);
	array.ShrinkToFit();
	EXPECT_EQ(array.Capacity(), 36u);
	array.Clear();
	EXPECT_FALSE(array.Pop(last));
	array.ShrinkToFit();
	EXPECT_EQ(array.Data(), nullptr);
}

TEST(GrowableArray, EditsAndCopies)
{
	TArray<int> array;
	for (int i = 0; i < 16; ++i)
		array.Push(i);
	// The push reallocates while its argument still points into the array.
	array.Push(array[5]);
	EXPECT_EQ(array[16], 5);

	TArray<int> copy(array);
	copy[0] = 99;
	EXPECT_EQ(array[0], 0);
	TArray<int> &sameArray = copy;  // through a reference, so no compiler flags the self-assignment
	copy = sameArray;
	EXPECT_EQ(copy.Size(), 17u);

	array.Insert(0, array[16]);
	array.Insert(99, -1);
	array.Delete(3);
	array.Delete(99);
	EXPECT_EQ(std::vector<int>(array.begin(), array.begin() + 5), (std::vector<int>{5, 0, 1, 3, 4}));
	EXPECT_EQ(array[16], 5);
	EXPECT_EQ(array[17], -1);
	EXPECT_EQ(array.Size(), 18u);

	array.Resize(20);
	EXPECT_EQ(array[19], 0);
	TArray<int> moved(static_cast<TArray<int> &&>(array));
	EXPECT_EQ(moved.Size(), 20u);
	EXPECT_EQ(array.Size(), 0u);
}

TEST(GrowableArrayDeathTest, CountPast32BitsEndsTheProgram)
{
	EXPECT_EXIT(
		{
			TArray<char> array;
			array.Push('x');
			array.Grow(UINT_MAX);
		},
		testing::ExitedWithCode(255), "^Could not realloc 18446744073709551615 bytes\n$");
}
