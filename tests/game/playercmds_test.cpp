// The player variables: turbo keeps to its range and scales the movement
// speeds.
#include <gtest/gtest.h>

#include "console/c_cvars.h"
#include "game/g_playercmds.h"
#include "game/g_ticbuild.h"

// Sets turbo inside and outside its range and reads back the stored value and the forward and side
// speeds it scales.
TEST(Turbo, ClampsAndScalesTheSpeeds)
{
	C_EnableCVarCallbacks();
	struct FCase
	{
		float Set, Stored;
		int Forward[2], Side[2];
	};
	// Fractions are dropped: 5 is raised to 10, and 10 percent of 25 gives 2.
	const FCase cases[] = {
		{100.0f, 100.0f, {25, 50}, {24, 40}},
		{150.0f, 150.0f, {37, 75}, {36, 60}},
		{5.0f, 10.0f, {2, 5}, {2, 4}},
		{300.0f, 256.0f, {64, 128}, {61, 102}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Set);
		turbo = c.Set;
		EXPECT_EQ(float(turbo), c.Stored);
		EXPECT_EQ(ForwardSpeeds[0], c.Forward[0]);
		EXPECT_EQ(ForwardSpeeds[1], c.Forward[1]);
		EXPECT_EQ(SideSpeeds[0], c.Side[0]);
		EXPECT_EQ(SideSpeeds[1], c.Side[1]);
	}
	// The speeds are global.
	turbo = 100.0f;
}
