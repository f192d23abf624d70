// Time in tics from the millisecond counter.
#include <gtest/gtest.h>

#include "platform/i_system.h"
#include "tests/support/fakeclock.h"

TEST(Time, TicsFromMilliseconds)
{
	FFakeClock clock;
	const struct
	{
		uint32_t Milliseconds;
		int Tics;
	} cases[] = {
		{0, 0}, {28, 0}, {29, 1}, {999, 34}, {1000, 35}, {4294967295u, 150323855},
	};
	for (const auto &c : cases)
	{
		clock.Set(c.Milliseconds);
		EXPECT_EQ(I_GetTimeTics(false), c.Tics) << c.Milliseconds << " ms";
	}
}

TEST(Time, FractionOfTheRememberedTic)
{
	FFakeClock clock;
	clock.Set(1000);
	EXPECT_EQ(I_GetTimeTics(true), 35);
	uint32_t next = 0;
	EXPECT_EQ(I_GetTicFraction(&next), 0u);  // at the tic start itself
	EXPECT_EQ(next, 1028u);

	const struct
	{
		uint32_t Milliseconds;
		uint32_t Fraction;
	} cases[] = {
		{1014, 32768}, {1030, 65536}, {1000 + 65537, 65536},  // the last wraps in 32 bits
	};
	for (const auto &c : cases)
	{
		clock.Set(c.Milliseconds);
		EXPECT_EQ(I_GetTicFraction(nullptr), c.Fraction) << c.Milliseconds << " ms";
	}
}

TEST(Time, FractionIsWholeWhenTheTicHasNoLength)
{
	// At 28 ms the next tic starts at 28 ms too.
	FFakeClock clock;
	clock.Set(28);
	EXPECT_EQ(I_GetTimeTics(true), 0);
	uint32_t next = 0;
	EXPECT_EQ(I_GetTicFraction(&next), 65536u);
	EXPECT_EQ(next, 28u);
}

TEST(Time, WaitForTicSpinsUntilTheNextTic)
{
	FFakeClock clock;
	clock.Set(1000);
	// The real counter is not used, so the spin must end on the fake clock
	// alone: move it ahead before waiting.
	clock.Set(1029);
	EXPECT_EQ(I_WaitForTicTime(35), 36);
}
