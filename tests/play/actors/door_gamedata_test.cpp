// The door and the lift of the generated data's first map, opened the way a
// player opens them: the classic lines translated at load, the body placed
// before them and use pressed for one tic through the tic command.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actordefs/info.h"
#include "console/c_console.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_skill.h"
#include "game/d_gameprofile.h"
#include "maps/p_level.h"
#include "maps/p_setup.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "render/r_interpolate.h"
#include "tests/support/capture.h"
#include "tests/support/generatedmap.h"
#include "tests/support/levelfixture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

namespace
{
// Fixed-point to map units: 65536 is one unit, so 0x20000 gives 2. The division is exact in a
// double, which lets Course compare steps with ==.
double Height(fixed_t value)
{
	return value / 65536.0;
}


// The heights a plane takes over the tics, as runs of "from-to by step"
// and waits "stays N".
std::string Course(const std::function<fixed_t()> &plane, const std::function<bool()> &moving, int tics)
{
	// The starting height goes in before any tic runs, and moving() is asked before each tic. The
	// list therefore ends with the height left by the tic in which the mover went away, or after
	// the given number of tics if it never does.
	std::vector<double> heights = {Height(plane())};
	for (int tic = 0; tic < tics && moving(); ++tic)
	{
		P_AdvanceWorldTic();
		heights.push_back(Height(plane()));
	}
	std::string text;
	size_t i = 0;
	while (i + 1 < heights.size())
	{
		const double step = heights[i + 1] - heights[i];
		size_t j = i + 1;
		// Extends the run while the step stays the same: 2, 4, 6, 6 gives a run over the first
		// three heights, then a wait of one tic.
		while (j + 1 < heights.size() && heights[j + 1] - heights[j] == step)
			++j;
		if (!text.empty())
			text += ", ";
		if (step == 0)
			text += "stays " + std::to_string(j - i);
		else
			text += std::to_string(int(heights[i])) + " to " + std::to_string(int(heights[j])) + " by " +
			        std::to_string(int(step));
		// The last height of a run is also the first of the next, so the step between two runs is
		// not lost.
		i = j;
	}
	return text;
}
}  // namespace

TEST(DoorInTheGeneratedData, TheStartRoomsDoorOpensWaitsAndClosesOnUse)
{
	FGeneratedMap map("MAP01");
	FSector &door = FLevelFixture::SectorAt(528, 256);
	ASSERT_EQ(door.CeilingPlane.HeightAt(0, 0), 0);
	ASSERT_NE(map.Place(480, 256, 0), nullptr);
	developer = true;
	FOutputCapture output(1);
	FGeneratedMap::PressUse();
	const std::string text = output.Finish();
	EXPECT_NE(text.find("Line special 12 activated"), std::string::npos) << text;
	ASSERT_NE(door.CeilingMover, nullptr);
	// The tic that handled the use press has already moved the door once, so the course below
	// starts at 2, not 0.
	EXPECT_EQ(Height(door.CeilingPlane.HeightAt(0, 0)), 2);
	const std::string course = Course([&] { return door.CeilingPlane.HeightAt(0, 0); },
	                                  [&] { return door.CeilingMover != nullptr; }, 1000);
	// That is 61 tics up, 150 waiting and 62 down, 273 in all and well below the limit of 1000.
	EXPECT_EQ(course, "2 to 124 by 2, stays 150, 124 to 0 by -2");
	EXPECT_EQ(door.CeilingMover, nullptr);
}

TEST(PlatformInTheGeneratedData, TheYardsLiftLowersWaitsAndReturnsOnUse)
{
	FGeneratedMap map("MAP01");
	FSector &lift = FLevelFixture::SectorAt(800, 544);
	ASSERT_EQ(Height(lift.FloorPlane.HeightAt(0, 0)), 64);
	// A quarter of the 32-bit circle, so the player faces north, from y 480 towards the lift at
	// 544.
	ASSERT_NE(map.Place(800, 480, 0x40000000u), nullptr);
	FGeneratedMap::PressUse();
	ASSERT_NE(lift.FloorMover, nullptr);
	const std::string course = Course([&] { return lift.FloorPlane.HeightAt(0, 0); },
	                                  [&] { return lift.FloorMover != nullptr; }, 1000);
	// Starts at 60 because the use tic already took the first step of 4 down from 64.
	EXPECT_EQ(course, "60 to 0 by -4, stays 105, 0 to 64 by 4");
	EXPECT_EQ(lift.FloorMover, nullptr);
}
