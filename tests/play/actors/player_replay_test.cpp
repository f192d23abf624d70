// Two co-op players driven by scripted commands (walking, running,
// strafing, turning, the quick turn, jumping, crouching, looking) for 700
// game tics through the game tic: run twice from the same seed on a fresh
// level, then recorded as a demo and played back. After every tic the
// bodies, the view state of both players and every random stream's seed are
// the same in all three runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/c_console.h"
#include "core/m_random.h"
#include "game/d_gameflags.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerthink.h"
#include "play/actors/p_tick.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/movement_support.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

namespace
{
// Seven phases of 100 tics, one for each branch of the script. A longer run would only stretch the
// last phase.
constexpr int Tics = 700;
constexpr int Players = 2;

// A room (0,0)-(512,512) with a step (512,0)-(640,512) 24 up to the east.
FMapFixture ReplayMap()
{
	// The two rooms share the edge at x 512, so a body that walks east has to climb the 24-unit
	// step. The same polygons build the map and go into the fixture.
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 512, 512, 0), TestRoom(512, 0, 640, 512, 24)};
	return FMapFixture{"replay", rooms, MapFromPolygons(rooms, "WALL")};
}

// The command of a player on a tic: a script of 100-tic phases, mirrored
// for the second player.
FUserCmd Scripted(int player, int tic)
{
	// Turning, strafing and looking are mirrored, while forward speed and buttons are the same for
	// both. The two bodies therefore part ways, and commands given to the wrong player would show.
	const int16_t sign = player == 0 ? 1 : -1;
	FUserCmd cmd{};
	switch (tic / 100)
	{
	case 0: cmd.ForwardSpeed = 6400; break;
	case 1:
		cmd.ForwardSpeed = 12800;
		cmd.YawDelta = int16_t(sign * 300);
		break;
	// Alternates between a running and a walking sidestep on every tic, so a command that arrives
	// one tic early or late changes the path at once.
	case 2: cmd.SideSpeed = int16_t(sign * (tic % 2 == 0 ? 10240 : 2560)); break;
	case 3:
		// Pressed for 2 tics out of 20, for example on tics 300 and 301 and again on 320 and 321.
		// A quick turn takes 9 tics, so each one ends before the next press.
		cmd.ButtonBits = tic % 20 < 2 ? BT_QuickTurn : 0;
		cmd.YawDelta = int16_t(sign * 100);
		cmd.ForwardSpeed = 6400;
		break;
	case 4:
		cmd.ButtonBits = BT_Jump;
		cmd.ForwardSpeed = 12800;
		break;
	case 5:
		// Down for 30 tics and up for 20, long enough to reach the full crouch and start to rise
		// again while walking backwards.
		cmd.ButtonBits = tic % 50 < 30 ? BT_Crouch : 0;
		cmd.ForwardSpeed = -6400;
		break;
	default:
		// From a level view 20 tics of 700 make 14000 of the 65536 parts of a circle, about 77
		// degrees, which is past the view limits. The phase therefore tests the clamping as well
		// as the turning.
		cmd.PitchDelta = int16_t(sign * (tic % 40 < 20 ? 700 : -900));
		cmd.SideSpeed = 2560;
		break;
	}
	return cmd;
}

// What one tic leaves behind, in whole numbers only, so two runs can be compared exactly and
// without a tolerance.
struct FTicState
{
	// Fourteen values for each player, player 0 first. The test finds a player's values by that
	// number.
	std::vector<int64_t> Values;
	std::vector<uint32_t> Seeds;
	bool operator==(const FTicState &) const = default;
};

// Reads the global player table, so it has to be called while the level is alive and both players
// have bodies.
FTicState Capture()
{
	FTicState state;
	for (int i = 0; i < Players; ++i)
	{
		const FPlayer &player = G_Players[i];
		const AActor *body = player.body;
		// Widened to 64 bits, so signed positions and unsigned angles fit in one list without
		// loss. X and Y have to stay first and second, as the test reads them by position.
		for (int64_t value : {int64_t(body->X), int64_t(body->Y), int64_t(body->Z), int64_t(body->MomX),
		                      int64_t(body->MomY), int64_t(body->MomZ), int64_t(body->Angle), int64_t(body->Pitch),
		                      int64_t(player.eyeZ), int64_t(player.eyeHeight), int64_t(player.crouchScale),
		                      int64_t(player.bobVelX), int64_t(player.bobVelY), int64_t(player.bobAmount)})
			state.Values.push_back(value);
	}
	// A draw too many from any stream shows here on the tic it happens, even when no body has
	// moved differently yet.
	for (FRandomStream *stream = FRandomStream::GetFirst(); stream != nullptr; stream = stream->GetNext())
		state.Seeds.push_back(stream->GetSeed());
	return state;
}

// Live and Record both follow the script, and Record also writes the demo. Playback gets its
// commands from the demo alone.
enum class EReplay
{
	Live,
	Record,
	Playback,
};

// One run from a fresh level; the state after every tic.
std::vector<FTicState> Replay(uint32_t seed, EReplay mode, const std::string &demoPath)
{
	FMoveLevel level(ReplayMap());
	FScopedState &state = level.State;
	// Everything a game tic might consult is pinned down, such as pause, menu, console and demo
	// state. Something left over from another test could otherwise stop the tic or feed it other
	// commands.
	state.Hold(Game.Paused).Hold(Game.NetworkGame).Hold(Game.MultiplayerGame, true).Hold(Game.GameState, GS_Level);
	state.Hold(Game.DemoPlayback).Hold(Game.PendingAction).Hold(Game.ConsolePlayerNumber).Hold(M_MenuOpen);
	state.Hold(ConsoleState, CST_Hidden).Hold(StatusBar, nullptr).Hold(BotController.freezeFlags);
	state.Hold(DemoRecording).Hold(MultiplayerDemo).Hold(Net).Keep(NoViewInterpolation).Keep(RandomGlobalSeed);
	state.Keep(PlayerThink);
	// Taken before the streams are seeded anew below, so the seeds that other tests rely on are
	// not lost.
	KeepEveryStreamSeed(state);
	LevelState.AirControl = 256;
	// The global seed has to be set before SeedAll, and both come before the bodies are spawned,
	// so any draw made while spawning is the same in each run.
	RandomGlobalSeed = seed;
	FRandomStream::SeedAll();

	for (int i = 0; i < Players; ++i)
	{
		// The players start at x 128 and x 384, both on the lower floor and 256 units apart.
		auto *body = level.Spawn<AMovePawn>(128 + 256 * i, 256);
		GiveRestingState(body);
		body->viewheight = 41 * FRACUNIT;
		body->jumpz = 8 * FRACUNIT;
		body->forwardmove[0] = body->forwardmove[1] = FRACUNIT;
		body->sidemove[0] = body->sidemove[1] = FRACUNIT;
		body->speed = FRACUNIT;
		// A body with reaction time left looks about but does not move, which would swallow the
		// first commands.
		body->reactiontime = 0;
		FPlayer &player = G_Players[i];
		G_PlayerInGame[i] = 1;
		player.body = body;
		// The link has to go both ways, because the tic reaches the body from the player and the
		// player from the body.
		body->playerrecord = &player;
		player.lifeState = PST_Live;
		player.health = body->health = 100;
		// A default record has a crouch scale of 0. Full scale makes the player start out
		// standing.
		player.crouchScale = FRACUNIT;
		player.eyeHeight = 41 * FRACUNIT;
		player.viewTarget = body;
		player.playerInfo.MoveBob = FRACUNIT / 4;
		player.playerInfo.StillBob = FRACUNIT / 8;
	}

	if (mode == EReplay::Record)
	{
		// A file left by an earlier run must not be mistaken for this recording.
		std::remove(demoPath.c_str());
		G_BeginDemoRecording(demoPath.c_str());
		G_WriteDemoHeader("MAP01");
	}
	if (mode == EReplay::Playback)
	{
		const std::string bytes = ReadFileText(demoPath);
		G_SetDemoBytesForTest(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
		// Room for a map name of eight characters and its end.
		char map[9] = {};
		// Catches standard output, so messages from reading the header do not mix with the test's
		// own.
		FOutputCapture quiet(1);
		EXPECT_TRUE(G_ReadDemoHeader(map));
		quiet.Finish();
	}

	std::vector<FTicState> states;
	states.reserve(Tics);
	for (int tic = 0; tic < Tics; ++tic)
	{
		const int slot = tic % TicRingSize;
		// During playback the slots are filled with empty commands. If the demo were not read the
		// bodies would stand still, and the comparison with the live run would fail.
		for (int i = 0; i < Players; ++i)
			Net.ReceivedTicCmds[i][slot].UserCmd = mode == EReplay::Playback ? FUserCmd{} : Scripted(i, tic);
		G_RunGameTic();
		// The loop counts the tic itself, after running it, which keeps the count in step with the
		// slot filled above.
		++Net.GameTicCount;
		states.push_back(Capture());
	}
	// The recording is ended inside the run that made it, because the next run reads the finished
	// file.
	if (mode == EReplay::Record)
	{
		FOutputCapture quiet(1);
		G_EndDemo();
		quiet.Finish();
	}
	return states;
}
}  // namespace

TEST(PlayerReplay, TwoPlayersReplayTheSameEveryTic)
{
	const std::string demo = ::testing::TempDir() + "player_replay.lmp";
	// The order matters: the recording has to come before the playback that reads its file. The
	// live run does not touch the path.
	const std::vector<FTicState> first = Replay(7, EReplay::Live, demo);
	const std::vector<FTicState> second = Replay(7, EReplay::Record, demo);
	const std::vector<FTicState> played = Replay(7, EReplay::Playback, demo);
	// Removed before the first ASSERT, which would leave the test and keep the file on disk.
	std::remove(demo.c_str());
	// The loop below indexes all three lists, so their lengths are settled first.
	ASSERT_EQ(first.size(), size_t(Tics));
	ASSERT_EQ(second.size(), size_t(Tics));
	ASSERT_EQ(played.size(), size_t(Tics));
	for (int tic = 0; tic < Tics; ++tic)
	{
		// ASSERT stops at the first tic that differs. The later ones would differ as a result and
		// only hide where it began.
		ASSERT_EQ(first[tic], second[tic]) << "tic " << tic;
		ASSERT_EQ(first[tic], played[tic]) << "tic " << tic << " played back";
	}
	// Both bodies went somewhere and looked about.
	for (int i = 0; i < Players; ++i)
	{
		const std::vector<int64_t> &start = first.front().Values;
		const std::vector<int64_t> &end = first.back().Values;
		// The 14 values that Capture stores for each player. It has to change together with that
		// list.
		const size_t base = size_t(i) * 14;
		EXPECT_NE(start[base], end[base]) << "player " << i;
		EXPECT_NE(start[base + 1], end[base + 1]) << "player " << i;
	}
	// Another seed must lead to other stream seeds. Without this the runs above could agree simply
	// because the seed has no effect.
	EXPECT_NE(Replay(8, EReplay::Live, demo).back().Seeds, first.back().Seeds);
}
