// The movement replays: the bench's world run twice from one seed on a fresh
// level moves every actor the same way in every tic, and the last tic's hash
// is the one checked in here, so a build that computes differently (another
// compiler, the sanitizers, fused float products) fails.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "console/c_console.h"
#include "core/m_random.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "tests/play/actors/actors_support.h"
#include "tests/support/levelfixture.h"
#include "tests/support/movementworld.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

namespace
{
constexpr int Movers = 200;
constexpr int Tics = 700;
constexpr uint32_t Seed = 1;
// The hash covers the seed of every random stream the program has, so a new
// stream anywhere changes it as well as a changed move.
constexpr uint64_t CheckedInHash = 0x9083804431b89646;

// The hash after each tic of one run from a fresh level.
std::vector<uint64_t> Replay(uint32_t seed)
{
	FLevelFixture level(MovementBenchMap());
	FScopedState &state = level.State;
	state.Hold(Game.Paused).Hold(Game.NetworkGame).Hold(Game.GameState, GS_Level).Hold(Game.DemoPlayback);
	state.Hold(M_MenuOpen).Hold(ConsoleState, CST_Hidden).Hold(G_Players).Hold(G_PlayerInGame);
	state.Hold(BotController.freezeFlags).Hold(StatusBar, nullptr).Keep(NoViewInterpolation).Keep(RandomGlobalSeed);
	KeepEveryStreamSeed(state);
	for (int kind = 0; kind < MovementBenchKinds; ++kind)
		level.UseClass(MW_ClassInfo(kind));
	LevelState.Gravity = 800;
	LevelState.AirFriction = FRACUNIT;
	MW_ApplySurfaces();
	const std::vector<AActor *> movers = MW_SpawnMovers(Movers, seed);
	std::vector<uint64_t> hashes;
	hashes.reserve(Tics);
	for (int tic = 0; tic < Tics; ++tic)
	{
		P_AdvanceWorldTic();
		hashes.push_back(MW_Hash(movers, true));
	}
	return hashes;
}
}  // namespace

TEST(MovementReplay, SameSeedSameMovesEveryTic)
{
	const std::vector<uint64_t> first = Replay(Seed);
	const std::vector<uint64_t> second = Replay(Seed);
	ASSERT_EQ(first.size(), size_t(Tics));
	for (int tic = 0; tic < Tics; ++tic)
		ASSERT_EQ(first[tic], second[tic]) << "tic " << tic;
	EXPECT_EQ(first.back(), CheckedInHash) << std::hex << first.back();
	EXPECT_NE(Replay(Seed + 1).back(), first.back());
}
