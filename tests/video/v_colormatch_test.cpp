// Nearest-colour matching over a small palette: channel order, ties, exact
// matches, the search range and the unused fourth byte.
#include <gtest/gtest.h>

#include <cstdint>

#include "video/v_palette.h"

namespace
{
// Entries are blue, green, red, unused.
constexpr uint8_t Palette[] = {
	0,   0,   0,   0,    // 0 black
	0,   0,   200, 0,    // 1 red 200
	200, 0,   0,   0,    // 2 blue 200
	0,   0,   0,   77,   // 3 black, with a fourth byte set
	0,   100, 0,   0,    // 4 green 100
	0,   0,   100, 0,    // 5 red 100
	0,   100, 0,   0,    // 6 green 100 again
	30,  20,  10,  255,  // 7 red 10, green 20, blue 30
};

struct FMatchCase
{
	int Red, Green, Blue;
	int First, End;
	int Expected;
	const char *Why;
};

constexpr FMatchCase Cases[] = {
	{0, 0, 0, 0, 8, 0, "exact match at the first index wins over a later one"},
	{0, 0, 0, 1, 8, 3, "fourth byte ignored: black with a set fourth byte matches exactly"},
	{190, 0, 0, 0, 8, 1, "red is the third byte"},
	{0, 0, 190, 0, 8, 2, "blue is the first byte"},
	{50, 50, 0, 4, 6, 4, "tie between green and red goes to the lower index"},
	{50, 50, 0, 5, 7, 5, "tie between red and green goes to the lower index"},
	{0, 100, 0, 5, 8, 6, "exact match past the first index"},
	{10, 20, 30, 0, 8, 7, "exact match at the last index"},
	{10, 20, 30, 0, 7, 0, "end is excluded; equal distances to 0 and 3 give 0"},
	{10, 20, 30, 1, 7, 3, "first bounds the search from below"},
	{0, 60, 0, 0, 8, 4, "strictly nearer later entry beats the first"},
	{10, 20, 30, 7, 7, 7, "empty range gives first"},
	{0, 0, 0, 6, 2, 6, "first above end gives first"},
};
}  // namespace

TEST(NearestColorIndex, PicksTheNearestEntryInRange)
{
	for (const FMatchCase &c : Cases)
	{
		EXPECT_EQ(V_NearestColorIndex(Palette, c.Red, c.Green, c.Blue, c.First, c.End), c.Expected)
			<< c.Why;
	}
}
