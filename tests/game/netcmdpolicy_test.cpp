// What a node of a game of several players refuses from a player's command
// stream, and that the decision depends only on state every node shares: two
// machines running the same stream end alike.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/c_cheatguard.h"
#include "console/c_cvars.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "play/actors/p_player.h"

namespace
{

using FBytes = std::vector<uint8_t>;

// Puts the shared game state into a two-player level before each test: players 0 and 1 are in the
// game, player 0 is the arbitrator, and cheats and deathmatch are off. The network flags start
// false, so a test that needs a network game must set them after Reset.
class NetCommandPolicy : public ::testing::Test
{
protected:
	void SetUp() override { Reset(); }

	void TearDown() override
	{
		// Reset leaves a running level with two players in global state, so the lines after it
		// take that down again for later tests in the same program.
		Reset();
		G_PlayerInGame[0] = G_PlayerInGame[1] = 0;
		Net.TicRepeatFactor = 0;
		Game.GameState = GS_Startup;
	}

	static void Reset()
	{
		// Command buffers are global and one test fills them twice, so leftovers would mix with
		// the next stream.
		for (auto &player : ReceivedNetCmds)
		{
			for (FNetCmdBuffer &buffer : player)
				buffer.Clear();
		}
		for (int p = 0; p < MAXPLAYERS; ++p)
		{
			G_Players[p] = {};
			// 90 differs from each field of view the streams ask for, so a value that was never
			// set shows up.
			G_Players[p].wantedFov = 90.0f;
		}
		G_PlayerInGame[0] = G_PlayerInGame[1] = 1;
		Game.NetworkGame = false;
		Game.MultiplayerGame = false;
		Game.DemoPlayback = false;
		DemoRecording = false;
		Game.Paused = 0;
		Game.PendingAction = GA_Nothing;
		Game.GameState = GS_Level;
		Net.ArbitratorPlayer = 0;
		Game.ConsolePlayerNumber = 0;
		Net.TicRepeatFactor = 1;
		Net.GameTicCount = 0;
		SetCheats(false);
		SetDeathmatch(0);
	}

	static void SetCheats(bool on) { sv_cheats.SetValueImmediate(UCVarValue::FromBool(on), CVAR_Bool); }
	static void SetDeathmatch(int on) { deathmatch.SetValueImmediate(UCVarValue::FromInt(on), CVAR_Int); }
};

TEST_F(NetCommandPolicy, RefusalsFollowTheSenderAndTheSharedSettings)
{
	struct FCase
	{
		const char *Name;
		int Id;
		FBytes Payload;
		bool FromArbitrator, Cheats, Network, Deathmatch;
		bool Refused;
	};
	const FBytes bot = {1, 'b', 0};
	// The rows separate the rules. Cheat 20 is refused just in deathmatch without cheats, cheat 37
	// follows the sender whatever the cheat setting, and cheat 0 follows the setting whoever sends
	// it. A player's bot is refused even with cheats on.
	const FCase cases[] = {
		{"chase camera, co-op", NCMD_CHEAT, {20}, false, false, true, false, false},
		{"chase camera, deathmatch", NCMD_CHEAT, {20}, false, false, true, true, true},
		{"chase camera, deathmatch with cheats", NCMD_CHEAT, {20}, false, true, true, true, false},
		{"freeze by the arbitrator", NCMD_CHEAT, {37}, true, false, true, true, false},
		{"freeze by a player", NCMD_CHEAT, {37}, false, true, true, false, true},
		{"other cheat by the arbitrator", NCMD_CHEAT, {0}, true, false, true, false, true},
		{"other cheat with cheats", NCMD_CHEAT, {0}, false, true, true, true, false},
		{"cheat outside a network game", NCMD_CHEAT, {0}, false, false, false, true, false},
		{"add bot by the arbitrator", NCMD_ADDBOT, bot, true, false, true, false, false},
		{"add bot by a player", NCMD_ADDBOT, bot, false, true, true, false, true},
		{"autosave in a network game", NCMD_AUTOSAVE, {}, true, true, true, false, true},
		{"autosave of several local players", NCMD_AUTOSAVE, {}, true, true, false, false, true},
		{"check autosave", NCMD_CHECKAUTOSAVE, {}, false, false, true, false, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		SetCheats(c.Cheats);
		SetDeathmatch(c.Deathmatch ? 1 : 0);
		Game.NetworkGame = c.Network;
		// True for all rows, so the row of several local players, with NetworkGame false, is
		// refused because of this flag.
		Game.MultiplayerGame = true;
		const int player = c.FromArbitrator ? 0 : 1;
		EXPECT_EQ(D_NetCommandRefusedInGame(uint8_t(c.Id), c.Payload.data(), c.Payload.size(), player), c.Refused);
	}

	// Alone, the single-player executor's own autosave runs.
	Game.NetworkGame = false;
	Game.MultiplayerGame = false;
	EXPECT_FALSE(D_NetCommandRefusedInGame(NCMD_AUTOSAVE, nullptr, 0, 0));
}

struct FObservedState
{
	float Fov[2];
	int Pending;
	int Paused;
	bool operator==(const FObservedState &) const = default;
};

TEST_F(NetCommandPolicy, EveryNodeEndsAlikeAfterTheSameStream)
{
	// Player 1 tries what only the arbitrator may do; player 0 does it.
	const FBytes fromPlayer = {NCMD_FOVALL, 130, NCMD_FOV, 100, NCMD_AUTOSAVE, NCMD_CHEAT, 37, NCMD_PAUSE};
	const FBytes fromArbitrator = {NCMD_FOVALL, 110, NCMD_AUTOSAVE};

	// Each run is one machine of the game, told apart by its console player.
	auto run = [&](int consolePlayer) {
		// Both runs must start equal, or the field of view left by the first would reach the
		// second.
		Reset();
		Game.NetworkGame = true;
		Game.MultiplayerGame = true;
		// The one input that differs between the runs; any difference in the result comes from a
		// decision that looked at it.
		Game.ConsolePlayerNumber = consolePlayer;
		ReceivedNetCmds[1][0].Store(fromPlayer.data(), uint32_t(fromPlayer.size()));
		ReceivedNetCmds[0][0].Store(fromArbitrator.data(), uint32_t(fromArbitrator.size()));
		// Player 1 runs first, so the arbitrator's later NCMD_FOVALL sets both players to 110,
		// whatever player 1's own NCMD_FOV 100 did before.
		D_RunPlayerNetCommands(1, 0);
		D_RunPlayerNetCommands(0, 0);
		return FObservedState{{G_Players[0].wantedFov, G_Players[1].wantedFov}, int(Game.PendingAction), int(Game.Paused)};
	};
	const FObservedState arbitratorNode = run(0);
	const FObservedState playerNode = run(1);
	EXPECT_EQ(arbitratorNode, playerNode);
	// Equal nodes could still agree on a wrong result, so the values are checked as well. Both
	// streams ask for an autosave, yet no action may be pending.
	EXPECT_EQ(arbitratorNode.Fov[0], 110.0f);
	EXPECT_EQ(arbitratorNode.Fov[1], 110.0f);
	EXPECT_EQ(arbitratorNode.Pending, int(GA_Nothing));
}

} // namespace
