// The generated data's MAP91 as a game sets it up: walking into the side room
// and out again brightens and dims it through its sector actions, and
// follower 20 travels its straight path to point 11 in 16 eighths of a
// second.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/d_net.h"
#include "game/d_ticcmd.h"
#include "maps/p_level.h"
#include "objects/a_sectoraction.h"
#include "objects/mapthings/a_pathfollower.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "play/actors/p_trymove.h"
#include "render/r_tables.h"
#include "tests/support/generatedmap.h"
#include "tests/support/levelfixture.h"
#include "tests/support/scopedstate.h"

namespace
{
constexpr int16_t FollowerTid = 20;
constexpr int16_t PathEndTid = 11;
constexpr int PathTics = 16 * 35 / 8;

class PathFollowerGeneratedMap : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(Net.GameTicCount, 0);
		Map.emplace("MAP91");
		// The first tic sets the followers up.
		Tic();
	}

	static void Tic()
	{
		++Net.GameTicCount;
		P_AdvanceWorldTic();
	}

	static AActor *WithTid(int16_t tid)
	{
		for (AActor *actor = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; actor != nullptr;
		     actor = actor->tidnext)
			if (actor->TID == tid)
				return actor;
		return nullptr;
	}

	static APathFollower *Follower()
	{
		AActor *actor = WithTid(FollowerTid);
		if (actor == nullptr || !actor->GetClass()->IsDescendantOf(&APathFollower::StaticClass))
			return nullptr;
		return static_cast<APathFollower *>(actor);
	}

	// Put back last: the map goes first.
	FScopedState State;
	std::optional<FGeneratedMap> Map;
};

TEST_F(PathFollowerGeneratedMap, EverythingIsFound)
{
	EXPECT_EQ(Map->Loading.find("Can't find"), std::string::npos) << Map->Loading;
	EXPECT_EQ(Map->Loading.find("Path needs"), std::string::npos) << Map->Loading;
	ASSERT_NE(Follower(), nullptr);
	ASSERT_NE(Level.Sectors[1].ActionChain, nullptr);
}

TEST_F(PathFollowerGeneratedMap, SectorActionsLightTheSideRoomWhileThePlayerIsIn)
{
	AActor *body = Map->Place(64, 128, 0);
	ASSERT_NE(body, nullptr);
	FSector &side = Level.Sectors[1];
	EXPECT_EQ(side.LightLevel, 128);
	ASSERT_TRUE(P_AttemptMove(body, Units(600), Units(128), false, false));
	EXPECT_EQ(side.LightLevel, 200);
	ASSERT_TRUE(P_AttemptMove(body, Units(450), Units(128), false, false));
	EXPECT_EQ(side.LightLevel, 128);
}

// The same walk as tic commands, through the player's own movement: the
// side room is lit while the player is in it and dim again after, and a
// second run of the same commands ends in the same place.
TEST_F(PathFollowerGeneratedMap, WalkingInAndOutByTicCommands)
{
	constexpr int16_t Walk = 6400;
	struct FStep
	{
		int Tics;
		int16_t Forward;
	} const steps[] = {{100, Walk}, {20, 0}, {80, int16_t(-Walk)}, {20, 0}};
	std::vector<fixed_t> ends;
	for (int run = 0; run < 2; ++run)
	{
		SCOPED_TRACE(run);
		if (run > 0)
		{
			Map.reset();
			Net.GameTicCount = 0;
			Map.emplace("MAP91");
			Tic();
		}
		const FSector &side = Level.Sectors[1];
		AActor *body = Map->Place(64, 64, 0);
		ASSERT_NE(body, nullptr);
		ASSERT_EQ(side.LightLevel, 128);
		std::vector<int> lights;
		for (const FStep &step : steps)
		{
			for (int tic = 0; tic < step.Tics; ++tic)
			{
				G_Players[0].ticCmd.UserCmd = FUserCmd{};
				G_Players[0].ticCmd.UserCmd.ForwardSpeed = step.Forward;
				Tic();
			}
			lights.push_back(side.LightLevel);
			EXPECT_EQ(body->cursector == &side, side.LightLevel == 200) << body->X / 65536.0;
		}
		G_Players[0].ticCmd.UserCmd = FUserCmd{};
		EXPECT_EQ(lights, (std::vector<int>{200, 200, 128, 128}));
		ends.push_back(body->X);
	}
	EXPECT_EQ(ends[0], ends[1]);
}

// A use against a plain wall goes to the use action of the player's own
// sector, which runs its special for the player.
TEST_F(PathFollowerGeneratedMap, SectorActionOfUseAgainstAPlainWall)
{
	AActor *body = Map->Place(40, 128, ANGLE_180);
	ASSERT_NE(body, nullptr);
	AActor *action = P_CreateActor(&ASecActUse::StaticClass, Units(64), Units(128), 0, false);
	ASSERT_NE(action, nullptr);
	action->Special = 112;  // light_changetovalue
	action->args[0] = 1;
	action->args[1] = 160;
	FGeneratedMap::PressUse();
	EXPECT_EQ(Level.Sectors[1].LightLevel, 160);
}

TEST_F(PathFollowerGeneratedMap, FollowerTwentyReachesPointEleven)
{
	APathFollower *follower = Follower();
	ASSERT_NE(follower, nullptr);
	const AActor *end = WithTid(PathEndTid);
	ASSERT_NE(end, nullptr);
	follower->Activate(nullptr);
	for (int tic = 0; tic < PathTics; ++tic)
		Tic();
	const double step = 256.0 / PathTics;
	EXPECT_NEAR(follower->X / 65536.0, end->X / 65536.0, step + 0.01);
	EXPECT_NEAR(follower->Y / 65536.0, end->Y / 65536.0, 0.01);
	for (int tic = 0; tic < 5; ++tic)
		Tic();
	EXPECT_EQ(follower->Active, 0);
}

}  // namespace
