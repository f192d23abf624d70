// The play tic runner: the order of one tic, the level's counters, when play
// pauses, the bots' freeze and the time freeze. Recording thinkers in stats
// 32, 40 and 127, a recording status bar and the recorders in front of the
// runner's calls write one log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/c_console.h"
#include "core/dthinker.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "play/actors/p_tick.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"
#include "ui/statusbar/sbar.h"

// Checks the tic runner by comparing text logs. The fixture puts recording thinkers and a
// recording status bar in place of real ones, RunTic clears the log and runs one tic, and the
// tests compare the lines that the tic wrote with the expected sequence. A tic that gets past the
// pause checks advances the level time, which is how RunTic tells that the world moved. The view
// marker NoViewInterpolation is the second witness: it stays set when a tic is stopped and is
// cleared when one runs through.
class DTestTicker : public DThinker
{
	DECLARE_OBJECT_CLASS(DTestTicker, DThinker)
public:
	explicit DTestTicker(int statnum = MAX_STATNUM) : DThinker(statnum), Stat(statnum) {}
	void Tick() override { RecordPlayCall("thinker " + std::to_string(Stat)); }

	// Kept as a copy of the constructor's number so that Tick can name the thinker in the log.
	int Stat;
};

DEFINE_OBJECT_CLASS(DTestTicker)

namespace
{
// Installed through the StatusBar pointer in SetUp, so the runner's call to it shows up as a line
// among the others.
class FRecordingStatusBar : public FBaseStatusBar
{
public:
	FRecordingStatusBar() : FBaseStatusBar(0) {}
	void Tick() override { RecordPlayCall("status bar"); }
};

class PlayTic : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		State.Hold(Game.Paused).Hold(Game.NetworkGame).Hold(Game.GameState, GS_Level).Hold(D_WipedGameState, GS_Level);
		State.Hold(M_MenuOpen).Hold(ConsoleState, CST_Hidden).Hold(Game.DemoPlayback).Hold(DemoRecording);
		State.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game.ConsolePlayerNumber).Hold(WipingPlayerMask);
		State.Hold(BotController.freezeFlags).Hold(LevelState).Hold(StatusBar, &Bar).Keep(NoViewInterpolation);
		// The tickers made below are not held by the fixture; clearing the thinkers at the end
		// keeps them from running in the next test.
		State.OnExit([] { DThinker::ClearAllThinkers(); });
		// Slot 1 is left empty between two players, so the logs also show that a slot without a
		// player is skipped.
		G_PlayerInGame[0] = G_PlayerInGame[2] = 1;
		// Made in the reverse of the order in which they must run, so the log shows that the stat
		// number decides and not the time of creation.
		for (int stat : {127, 40, 32})
			new DTestTicker(stat);
		// Three different starting values, so a counter that was mixed up with another would show.
		LevelState.LevelTime = 12;
		LevelState.HubTime = 100;
		LevelState.TotalTime = 1000;
	}

	// One tic, and whether the world moved in it.
	bool RunTic()
	{
		PlayRecorder.Log.clear();
		// The level time stands for "the world moved", since a stopped tic leaves it as it was.
		const int32_t before = LevelState.LevelTime;
		P_AdvanceWorldTic();
		return LevelState.LevelTime != before;
	}
	static bool Logged(const std::string &line)
	{
		return std::find(PlayRecorder.Log.begin(), PlayRecorder.Log.end(), line) != PlayRecorder.Log.end();
	}

	// Members are destroyed in reverse order, so the saved globals are put back last, after the
	// recording has ended.
	FScopedState State;
	FRecordingStatusBar Bar;
	FRecordingScope Recording;
};

TEST_F(PlayTic, OneTicRunsInItsFixedOrder)
{
	// A second tic must give the same log, so nothing left over from the first may change the
	// order.
	for (int run = 0; run < 2; ++run)
	{
		EXPECT_TRUE(RunTic());
		const std::vector<std::string> expected = {
			"interpolations", "resume sound", "sight reset",  "particles",   "status bar",
			"player 0",       "player 2",     "sector scrolls", "thinker 32", "thinker 40",
			"thinker 127",    "time limit",   "effects",
		};
		EXPECT_EQ(PlayRecorder.Log, expected) << "run " << run;
		EXPECT_FALSE(NoViewInterpolation);
	}
}

TEST_F(PlayTic, TheThreeCountersAdvanceOncePerTicThatRuns)
{
	for (int i = 0; i < 3; ++i)
		RunTic();
	EXPECT_EQ(LevelState.LevelTime, 15);
	EXPECT_EQ(LevelState.HubTime, 103);
	EXPECT_EQ(LevelState.TotalTime, 1003);
	// The pause comes after three tics that ran, so the counters must stay at 15, 103 and 1003 and
	// not fall back.
	Game.Paused = 1;
	EXPECT_FALSE(RunTic());
	EXPECT_EQ(LevelState.HubTime, 103);
	EXPECT_EQ(LevelState.TotalTime, 1003);
}

// The world stands still, the interpolation is still updated, the sound
// pauses and the marker stays set, so the view does not interpolate.
TEST_F(PlayTic, MenusAndTheConsolePauseOnlyASinglePlayerLevel)
{
	struct FCase
	{
		const char *Name;
		int Menu;
		EConsoleState Console;
		bool NetGame, TitleLevel, Playback, Recording, NoView, OtherScreen, PauseMusic;
		bool Paused;
	};
	// A pause needs menu state 1 or 2, or a console that is down or opening. Any one of the later
	// conditions, such as a network game or a demo, cancels it, even with both menu and console
	// open. PauseMusic does not affect the pause, just which sound call is made.
	const FCase cases[] = {
		{"nothing open", 0, CST_Hidden, false, false, false, false, false, false, false, false},
		{"a menu", 1, CST_Hidden, false, false, false, false, false, false, false, true},
		{"a menu in state 2", 2, CST_Hidden, false, false, false, false, false, false, false, true},
		{"menu state 3", 3, CST_Hidden, false, false, false, false, false, false, false, false},
		{"the console down", 0, CST_Down, false, false, false, false, false, false, false, true},
		{"the console opening", 0, CST_Opening, false, false, false, false, false, false, false, true},
		{"the console closing", 0, CST_Closing, false, false, false, false, false, false, false, false},
		{"a network game", 1, CST_Down, true, false, false, false, false, false, false, false},
		{"a title level", 1, CST_Hidden, false, true, false, false, false, false, false, false},
		{"a demo playing back", 1, CST_Hidden, false, false, true, false, false, false, false, false},
		{"a demo recording", 1, CST_Hidden, false, false, false, true, false, false, false, false},
		{"no view set up yet", 1, CST_Hidden, false, false, false, false, true, false, false, false},
		{"the screen showing another state", 1, CST_Hidden, false, false, false, false, false, true, false, false},
		{"a level that pauses its music", 1, CST_Hidden, false, false, false, false, false, false, true, true},
	};
	for (const FCase &c : cases)
	{
		// Every input is set again for each row, because the rows share one fixture and would
		// otherwise inherit the row before.
		M_MenuOpen = c.Menu;
		ConsoleState = c.Console;
		Game.NetworkGame = c.NetGame;
		// Both states change together here; OtherScreen then changes just the second, so that row
		// tests a mismatch between the two.
		Game.GameState = D_WipedGameState = c.TitleLevel ? GS_TitleLevel : GS_Level;
		if (c.OtherScreen)
			D_WipedGameState = GS_Intermission;
		Game.DemoPlayback = c.Playback;
		DemoRecording = c.Recording;
		// A height of exactly 1 is what the row without a view relies on; the other rows use an
		// ordinary eye height of 41 units.
		G_Players[0].eyeZ = c.NoView ? 1 : 41 * FRACUNIT;
		LevelState.Flags2 = c.PauseMusic ? uint32_t(LEVEL2_PauseMusicInMenus) : 0u;

		EXPECT_EQ(RunTic(), !c.Paused) << c.Name;
		EXPECT_EQ(NoViewInterpolation, c.Paused) << c.Name;
		EXPECT_EQ(PlayRecorder.Log.front(), "interpolations") << c.Name;
		if (!c.Paused)
			continue;
		const char *pause = c.PauseMusic ? "pause sound and music" : "pause sound, keep music";
		EXPECT_EQ(PlayRecorder.Log, (std::vector<std::string>{"interpolations", pause})) << c.Name;
		PlayRecorder.Log.clear();
		// Called by itself, the check reports the pause and makes the sound call again but does
		// not log "interpolations": that line comes from the runner around it.
		EXPECT_TRUE(P_CheckPause()) << c.Name;
		EXPECT_EQ(PlayRecorder.Log, std::vector<std::string>{pause}) << c.Name;
	}
}

TEST_F(PlayTic, APauseOrAWipeStopsTheTicWithTheMarkerSet)
{
	struct FCase
	{
		const char *Name;
		int Paused;
		// A bit mask; 0x4 is bit 2, and player 2 is in the game according to SetUp.
		uint8_t Wiping;
		bool Playback;
		bool Runs;
	};
	const FCase cases[] = {
		{"a paused game", 1, 0, false, false},
		{"a player's screen wiping", 0, 0x4, false, false},
		{"a wipe during demo playback", 0, 0x4, true, true},
	};
	for (const FCase &c : cases)
	{
		Game.Paused = c.Paused;
		WipingPlayerMask = c.Wiping;
		Game.DemoPlayback = c.Playback;
		EXPECT_EQ(RunTic(), c.Runs) << c.Name;
		EXPECT_EQ(NoViewInterpolation, !c.Runs) << c.Name;
		if (!c.Runs)
		{
			// Unlike a pause by menu, these stops make no sound call: the log ends after the
			// interpolation update.
			EXPECT_EQ(PlayRecorder.Log, std::vector<std::string>{"interpolations"}) << c.Name;
		}
	}
}

TEST_F(PlayTic, AFreezeRequestFlipsOnlyOnLevelTimesDivisibleByFour)
{
	for (int32_t time = 0; time <= 8; ++time)
	{
		// The time that counts is the one before the tic advances it. At 3 the tic ends at 4, yet
		// the request must still be waiting; within this range the flip happens at 0, 4 and 8.
		LevelState.LevelTime = time;
		BotController.freezeFlags = DTavinMaster::BOTFREEZE_Requested;
		RunTic();
		const uint8_t expected = time % 4 == 0 ? DTavinMaster::BOTFREEZE_On : DTavinMaster::BOTFREEZE_Requested;
		EXPECT_EQ(BotController.freezeFlags, expected) << time;
	}
	// Asked again while on, it goes off.
	LevelState.LevelTime = 16;
	// At time 16 both bits must go: the request is used up and the freeze it toggles is switched
	// off.
	BotController.freezeFlags = DTavinMaster::BOTFREEZE_On | DTavinMaster::BOTFREEZE_Requested;
	RunTic();
	EXPECT_EQ(BotController.freezeFlags, 0);
}

TEST_F(PlayTic, FrozenBotsAndAFrozenTimeStopTheWorldButNotTheThinkers)
{
	G_PlayerInGame[1] = 1;
	// Player 1 joins as a bot, so a bot freeze has someone to leave out while players 0 and 2 go
	// on.
	G_Players[1].botDriven = 1;
	struct FCase
	{
		const char *Name;
		bool BotFreeze, TimeFreeze, PlayerStopsTime;
		std::vector<std::string> Log;
	};
	const std::vector<std::string> thinkers = {"sector scrolls", "thinker 32", "thinker 40", "thinker 127"};
	// Takes the first list by value and appends the second, so the shared thinkers list is not
	// changed between rows.
	auto join = [](std::vector<std::string> a, const std::vector<std::string> &b) {
		a.insert(a.end(), b.begin(), b.end());
		return a;
	};
	// Any freeze drops "particles", "time limit" and "effects". A bot freeze also drops player 1,
	// and a player who stops time drops "resume sound"; the sector scrolls and the thinkers stay
	// in every row.
	const FCase cases[] = {
		{"bots frozen", true, false, false,
		 join({"interpolations", "resume sound", "sight reset", "status bar", "player 0", "player 2"}, thinkers)},
		{"time frozen", false, true, false,
		 join({"interpolations", "resume sound", "sight reset", "status bar", "player 0", "player 1", "player 2"},
		      thinkers)},
		{"a player stops time", false, true, true,
		 join({"interpolations", "sight reset", "status bar", "player 0", "player 1", "player 2"}, thinkers)},
		{"nothing frozen", false, false, false,
		 join(join({"interpolations", "resume sound", "sight reset", "particles", "status bar", "player 0",
		            "player 1", "player 2"},
		           thinkers),
		      {"time limit", "effects"})},
	};
	for (const FCase &c : cases)
	{
		// Set again for each row because every tic advances it. The tic must return true even when
		// frozen: the level time goes on counting.
		LevelState.LevelTime = 1;
		BotController.freezeFlags = c.BotFreeze ? DTavinMaster::BOTFREEZE_On : 0;
		LevelState.Flags2 = c.TimeFreeze ? uint32_t(LEVEL2_TimeFreeze) : 0u;
		G_Players[2].stateFlags = c.PlayerStopsTime ? uint32_t(PLF_TIMEFREEZE) : 0u;
		EXPECT_TRUE(RunTic()) << c.Name;
		EXPECT_EQ(PlayRecorder.Log, c.Log) << c.Name;
	}
}
}  // namespace
