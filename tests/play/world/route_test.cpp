// The generated data's route maps played in process: MAP03 (classic line
// types, translated at load) and MAP04 (extended specials, a sliding door)
// set up as a game sets them up, their route demos fed through the game tic.
// Every gate opens only when the mover before it worked, so the specials
// set off, in order, and the end state of every mover show the whole route.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "console/c_console.h"
#include "core/dthinker.h"
#include "game/d_net.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/generatedmap.h"
#include "tests/support/levelfixture.h"
#include "tests/support/outputtext.h"
#include "tests/support/tempdir.h"
#include "video/v_texture.h"

#ifndef QUORL_ROUTE_DEMO_DIR
#error "QUORL_ROUTE_DEMO_DIR names the directory of the route demos"
#endif

namespace
{
// Points inside the route's pieces (see the generator's route maps).
constexpr double MidY = 64;
constexpr double DoorX = 272, LiftX = 640, PitX = 1024, LastRoomX = 1216;
constexpr int LastRoomLight = 255;
// Far more tics than the demos hold: a demo that never ends fails.
constexpr int MaxTics = 5000;

// The special numbers in the order the print path reported them.
std::vector<int> ActivatedSpecials(const std::string &output)
{
	std::vector<int> specials;
	const std::string prefix = "Line special ";
	for (const std::string &line : SplitLines(output))
	{
		if (line.rfind(prefix, 0) == 0 && line.find(" activated") != std::string::npos)
			specials.push_back(std::stoi(line.substr(prefix.size())));
	}
	return specials;
}

double FloorHeight(const FSector &sector)
{
	return sector.FloorPlane.HeightAt(0, 0) / 65536.0;
}

double CeilingHeight(const FSector &sector)
{
	return sector.CeilingPlane.HeightAt(0, 0) / 65536.0;
}
}  // namespace

TEST(RouteMaps, EachRouteDemoOpensEveryGateInOrder)
{
	struct Case
	{
		const char *Map;
		const char *Demo;
		std::vector<int> Specials;
		const char *DoorFace;  // the door face's middle texture at the end ("" none)
	} const cases[] = {
		{"MAP03", "route03.lmp", {12, 206, 25, 112}, ""},
		// The sliding door keeps its first frame once shut.
		{"MAP04", "route04.lmp", {14, 62, 25, 112}, "QSLDR0"},
	};
	// Each route twice: the same commands give the same path.
	std::vector<std::vector<fixed_t>> paths;
	for (int run = 0; run < 2 * int(std::size(cases)); ++run)
	{
		const Case &c = cases[size_t(run) / 2];
		SCOPED_TRACE(std::string(c.Map) + " run " + std::to_string(run % 2 + 1));
		FGeneratedMapOptions options;
		options.DataSetProfile = true;
		options.PlayStartup = true;
		FGeneratedMap map(c.Map, options);
		FScopedState &state = map.State;
		state.Hold(Net).Hold(DemoRecording).Hold(MultiplayerDemo).Hold(DemoPlayedAlone);
		const int off = R_LookupTexture("QSWTCH0", USE_Wall);
		const int on = R_LookupTexture("QSWTCH1", USE_Wall);
		ASSERT_GT(on, 0);
		FSide &switchSide = Level.Sides[size_t(FLevelFixture::LineBetween(1344, 0, 1344, 128).SideFront)];
		ASSERT_EQ(switchSide.MidTexture, off);

		const std::string bytes = ReadFileText(std::string(QUORL_ROUTE_DEMO_DIR) + "/" + c.Demo);
		ASSERT_FALSE(bytes.empty());
		G_SetDemoBytesForTest(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
		char demoMap[9] = {};
		{
			FOutputCapture quiet(1);
			ASSERT_TRUE(G_ReadDemoHeader(demoMap));
		}
		EXPECT_STREQ(demoMap, c.Map);
		ASSERT_TRUE(Game.DemoPlayback);

		developer = true;
		FOutputCapture output(1);
		int tics = 0;
		std::vector<fixed_t> path;
		for (; tics < MaxTics && Game.DemoPlayback && Game.GameState == GS_Level; ++tics)
		{
			G_RunGameTic();
			++Net.GameTicCount;
			if (const AActor *body = G_Players[0].body)
				path.insert(path.end(), {body->X, body->Y, body->Z});
		}
		const std::string text = output.Finish();
		ASSERT_LT(tics, MaxTics);
		ASSERT_EQ(Game.GameState, GS_Level);

		EXPECT_EQ(ActivatedSpecials(text), c.Specials) << text;
		const FSector &door = FLevelFixture::SectorAt(DoorX, MidY);
		EXPECT_EQ(door.CeilingMover, nullptr);
		EXPECT_DOUBLE_EQ(CeilingHeight(door), FloorHeight(door)) << "the door is shut";
		const FLine &doorFace = FLevelFixture::LineBetween(256, 0, 256, 128);
		const FTexture *doorPicture = R_GetTexture(Level.Sides[size_t(doorFace.SideFront)].MidTexture);
		ASSERT_NE(doorPicture, nullptr);
		EXPECT_EQ(std::string(doorPicture->Name), c.DoorFace);
		const FSector &lift = FLevelFixture::SectorAt(LiftX, MidY);
		EXPECT_EQ(lift.FloorMover, nullptr);
		EXPECT_DOUBLE_EQ(FloorHeight(lift), 64) << "the lift is up";
		const FSector &pit = FLevelFixture::SectorAt(PitX, MidY);
		EXPECT_EQ(pit.FloorMover, nullptr);
		EXPECT_DOUBLE_EQ(FloorHeight(pit), 64) << "the pit is filled to the ledge";
		const FSector &lastRoom = FLevelFixture::SectorAt(LastRoomX, MidY);
		EXPECT_EQ(lastRoom.LightLevel, LastRoomLight);
		EXPECT_EQ(switchSide.MidTexture, on);
		const AActor *body = G_Players[0].body;
		ASSERT_NE(body, nullptr);
		EXPECT_EQ(&FLevelFixture::SectorAt(body->X / 65536.0, body->Y / 65536.0), &lastRoom)
			<< "player 1 at " << body->X / 65536.0 << ", " << body->Y / 65536.0;
		paths.push_back(std::move(path));
		if (run % 2 == 1)
		{
			EXPECT_EQ(paths[size_t(run)], paths[size_t(run) - 1]);
		}
	}
}
