// The frame display over a frame buffer that logs its hooks: the wipe
// decision, the full-console frame, the wipe loop with its net commands and
// network service, the loading picture, and the timing statistics pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/c_dispatch.h"
#include "core/dthinker.h"
#include "core/stats.h"
#include "game/d_event.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "platform/i_system.h"
#include "render/r_main.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/m_menu.h"
#include "video/v_font.h"
#include "video/v_video.h"

namespace
{
std::vector<std::string> FrameLog;

void Log(const std::string &entry) { FrameLog.push_back(entry); }

// Each network service dispatches the queued events once the clock has moved
// on; the marker the frame buffer queued shows that it ran, with the net
// commands written by then.
void QueueServiceMarker()
{
	FInputEvent event{};
	event.Kind = IEV_KeyDown;
	D_QueueInputEvent(&event);
}

bool LogService(const FInputEvent *)
{
	size_t length;
	D_GetLocalNetCmds(&length);
	Log("Net" + std::to_string(length));
	return true;
}

bool TakeNothing(const FInputEvent *) { return false; }

// Empties the ring without logging: a frame that skipped the network service
// leaves its marker behind.
void DropQueuedEvents()
{
	const FEventResponders responders = EventResponders;
	EventResponders.Game = TakeNothing;
	D_DispatchEvents();
	EventResponders = responders;
}

class FRecordingFrameBuffer : public DFrameBuffer
{
public:
	FRecordingFrameBuffer() : DFrameBuffer(320, 200) {}

	int WipeFrames = 1;
	// Stands for a screen that switches wipes off while it draws (the finale).
	bool WipesOffWhileDrawing = false;

	bool LockBuffered(bool) override
	{
		Log("Lock");
		QueueServiceMarker();
		return false;
	}
	void SetBlendArea(int left, int top, int right, int bottom) override
	{
		Log("Area" + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
			std::to_string(bottom));
	}
	bool Start2DDrawing(bool) override
	{
		if (WipesOffWhileDrawing)
			D_NoWipeFrames = -1;
		return false;
	}
	void RenderPlayerView(FPlayer *) override { Log("View"); }
	// Type 0 is no wipe, as in every real frame buffer.
	bool WipeBegin(int type) override
	{
		Log("Wipe" + std::to_string(type));
		return type != 0;
	}
	void WipeEnd() override { Log("WipeEnd"); }
	bool WipeStep(int ticks) override
	{
		Log("Step" + std::to_string(ticks));
		QueueServiceMarker();
		return --WipeFrames <= 0;
	}
	void WipeFinish() override { Log("Finish"); }
	void Present() override { Log("Present"); }
};

std::string Joined(const std::vector<std::string> &entries)
{
	std::string text;
	for (const std::string &entry : entries)
		text += (text.empty() ? "" : " ") + entry;
	return text;
}

std::vector<uint8_t> LocalNetCmds()
{
	size_t length;
	const uint8_t *bytes = D_GetLocalNetCmds(&length);
	return std::vector<uint8_t>(bytes, bytes + length);
}

class FrameDisplay : public ::testing::Test
{
protected:
	FRecordingFrameBuffer Screen;
	FFont Font;

	FScopedState State;

	void SetUp() override
	{
		State.Hold(ScreenFrameBuffer, &Screen).Hold(SmallFont, &Font).Hold(ConsoleFont, &Font);
		State.Hold(EventResponders, FEventResponders{TakeNothing, TakeNothing, LogService});
		State.Hold(I_WaitForTicTime, [](int tics) { return tics + 1; });
		// Every reading of the clock finds a new tic, so every network
		// service dispatches the queued events.
		State.Hold(I_GetTimeTics, [](bool) {
			static int now;
			return ++now;
		});
		State.Keep(Net).Keep(Game.GameState).OnExit([type = int(wipetype)] { wipetype = type; });
		DropQueuedEvents();
		FrameLog.clear();
		Net.TicRepeatFactor = 1;
		Net.ClearTables();
		HoldTicBuilding();
		// The wipe's commands go to the local stream of the tic being built.
		D_BeginNetCmdTic();
		D_ClearLocalNetCmds();
	}

	// The services dispatch events but build no command, which would move
	// the local stream on to the next tic: the commands are as far ahead as
	// they may be.
	static void HoldTicBuilding()
	{
		Net.BuildTicCount = Net.GameTicCount + 17;
		Net.NodeSendFrom[0] = Net.BuildTicCount;
	}

	void TearDown() override
	{
		DropQueuedEvents();
		D_WipedGameState = GS_TitlePages;
		D_NoWipeFrames = 0;
		LoadingPictureName = nullptr;
		D_ClearLocalNetCmds();
	}
};
}  // namespace

TEST_F(FrameDisplay, WipesFollowTheGameStateAndTheSuppressionCounter)
{
	struct FCase
	{
		const char *Name;
		int State, WipedBefore, NoWipeBefore, WipeType, Tics, WipeFrames;
		const char *Loading;
		const char *Log;
		int NoWipeAfter, WipedAfter;
		std::vector<uint8_t> NetCmds;
	};
	const FCase cases[] = {
		{"counter 35", GS_TitlePages, GS_Level, 35, 1, 0, 1, nullptr, "Lock Area0,0,0,0 Net0 Present", 34,
		 GS_TitlePages, {}},
		{"counter 10", GS_TitlePages, GS_Level, 10, 1, 0, 1, nullptr, "Lock Area0,0,0,0 Net0 Present", 9,
		 GS_TitlePages, {}},
		{"counter -1 holds", GS_TitlePages, GS_Level, -1, 1, 0, 1, nullptr, "Lock Area0,0,0,0 Net0 Present", -1,
		 GS_TitlePages, {}},
		{"wipetype 0", GS_TitlePages, GS_Level, 0, 0, 0, 1, nullptr, "Lock Wipe0 Area0,0,0,0 Net0 Present", 0,
		 GS_TitlePages, {}},
		{"same state", GS_TitlePages, GS_TitlePages, 0, 1, 0, 1, nullptr, "Lock Area0,0,0,0 Net0 Present", 0,
		 GS_TitlePages, {}},
		{"full console presents at once", GS_FullConsole, GS_TitlePages, 0, 1, 0, 1, nullptr,
		 "Lock Area0,0,0,0 Present", 0, GS_TitlePages, {}},
		{"title level never wipes", GS_TitleLevel, GS_TitlePages, 0, 1, 0, 1, nullptr, "Lock Net0 Present", 0,
		 GS_TitlePages, {}},
		{"level before its first tic", GS_Level, GS_Level, 0, 1, 0, 1, nullptr, "Lock Net0 Present", 0, GS_Level,
		 {}},
		{"level", GS_Level, GS_Level, 0, 1, 1, 1, nullptr, "Lock Area0,0,0,0 View Net0 Present", 0, GS_Level, {}},
		{"-2 asks for a crossfade", GS_TitlePages, -2, 0, 1, 0, 1, nullptr,
		 "Lock Wipe3 Area0,0,0,0 WipeEnd Net1 Step1 Present Net1 Finish", 0, GS_TitlePages,
		 {NCMD_WIPEON, NCMD_WIPEOFF}},
		{"wipe loop serves the network each frame", GS_Intermission, GS_TitlePages, 0, 2, 0, 2, nullptr,
		 "Lock Wipe2 Area0,0,0,0 WipeEnd Net1 Step1 Present Net1 Step1 Present Net1 Finish", 0,
		 GS_Intermission, {NCMD_WIPEON, NCMD_WIPEOFF}},
		{"a missing loading picture still stops wipes", GS_TitlePages, GS_TitlePages, 0, 1, 0, 1, "NOSUCHPIC",
		 "Lock Area0,0,0,0 Net0 Present", 10, GS_TitlePages, {}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Game.GameState = c.State;
		D_WipedGameState = c.WipedBefore;
		D_NoWipeFrames = c.NoWipeBefore;
		wipetype = c.WipeType;
		Net.GameTicCount = c.Tics;
		Screen.WipeFrames = c.WipeFrames;
		LoadingPictureName = c.Loading;
		HoldTicBuilding();
		FrameLog.clear();
		D_ClearLocalNetCmds();

		D_RenderFrame();
		DropQueuedEvents();

		EXPECT_EQ(Joined(FrameLog), c.Log);
		EXPECT_EQ(D_NoWipeFrames, c.NoWipeAfter);
		EXPECT_EQ(D_WipedGameState, c.WipedAfter);
		EXPECT_EQ(LocalNetCmds(), c.NetCmds);
		EXPECT_EQ(LoadingPictureName, nullptr);
	}
}

// The view opens as wide as the record's field of view in use, which moves
// toward the one asked for over several tics.
TEST_F(FrameDisplay, TheViewUsesTheFieldOfViewInUse)
{
	State.Keep(G_Players).Keep(Game.ConsolePlayerNumber).Hold(G_ViewShown, true);
	State.Keep(R_FieldOfView).Keep(ViewSizeChangePending);
	Game.GameState = GS_TitlePages;
	Game.ConsolePlayerNumber = 0;
	FPlayer &player = G_Players[0];
	player.body = new APlayerPawn;
	State.OnExit([] { DThinker::ClearAllThinkers(); });
	player.viewTarget = nullptr;
	player.wantedFov = 120.0f;
	player.currentFov = 100.0f;

	D_RenderFrame();

	EXPECT_EQ(R_FieldOfView, 100.0f);
}

TEST_F(FrameDisplay, AWipeSwitchedOffWhileDrawingDoesNotRun)
{
	Game.GameState = GS_Finale;
	D_WipedGameState = GS_TitlePages;
	wipetype = 1;
	Screen.WipesOffWhileDrawing = true;

	D_RenderFrame();

	EXPECT_EQ(Joined(FrameLog), "Lock Wipe1 Area0,0,0,0 Net0 Present");
	EXPECT_TRUE(LocalNetCmds().empty());
}

TEST(PausePicture, DependsOnTheGameType)
{
	EXPECT_STREQ(D_PausePictureName(GAME_Tesk), "M_PAUSE");
	EXPECT_STREQ(D_PausePictureName(GAME_Morvane), "PAUSED");
	EXPECT_STREQ(D_PausePictureName(GAME_Talvo), "PAUSED");
	EXPECT_STREQ(D_PausePictureName(GAME_Vendil), "M_PAUSE");
}

namespace
{
std::string PageText(const char *name)
{
	FStat *page = FStat::LookupPage(name);
	return page != nullptr ? page->PageText().GetChars() : "(no page)";
}

// Out of start-up, so that the command runs at once instead of being stored.
void RunCommand(const char *text)
{
	FScopedState state;
	state.Hold(Game.GameState, GS_FullConsole);
	std::string copy = text;
	C_RunCommandText(copy.data(), 0);
}
}  // namespace

TEST(TimingStatistics, BestCyclesUntilCleared)
{
	struct FCase
	{
		const char *Page;
		const char *ClearCommand;
		uint32_t FRenderCycles::*Count;
	};
	const FCase cases[] = {
		{"wallcycles", "clearwallcycles", &FRenderCycles::Wall},
		{"scancycles", "clearscancycles", &FRenderCycles::Scan},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Page);
		RenderCycleCounts = {};
		RunCommand(c.ClearCommand);
		EXPECT_EQ(PageText(c.Page), "2147483647");
		RenderCycleCounts.*c.Count = 4000;
		EXPECT_EQ(PageText(c.Page), "4000");
		RenderCycleCounts.*c.Count = 5000;
		EXPECT_EQ(PageText(c.Page), "4000");
		RunCommand(c.ClearCommand);
		EXPECT_EQ(PageText(c.Page), "5000");
	}
	RenderCycleCounts = {};
}

TEST(TimingStatistics, FrameTimesInMilliseconds)
{
	RenderCycleCounts = {};
	EXPECT_EQ(PageText("fps"), "frame=00.0 ms  walls=00.0 ms  planes=00.0 ms  masked=00.0 ms");
	RenderCycleCounts = {150000, 12340000, 500000000, 0};
	EXPECT_EQ(PageText("fps"), "frame=00.0 ms  walls=01.5 ms  planes=123.4 ms  masked=5000.0 ms");
	RenderCycleCounts = {};
}

TEST(TimingStatistics, ListedNewestFirst)
{
	FOutputCapture capture(1);
	RunCommand("stat");
	const std::string listing = capture.Finish();
	const size_t scan = listing.find(" scancycles\n");
	const size_t wall = listing.find(" wallcycles\n");
	const size_t fps = listing.find(" fps\n");
	ASSERT_NE(fps, std::string::npos);
	EXPECT_LT(scan, wall);
	EXPECT_LT(wall, fps);
}
