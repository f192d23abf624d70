// The title cycle over small IWADs with empty picture lumps: the order of the
// title page, the advisory, the demos and the credit pages; a title level that
// replaces the pages; the fourth game's own cycle; the page timer; `endgame`.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/c_dispatch.h"
#include "core/dthinker.h"
#include "core/w_wad.h"
#include "game/d_gameprofile.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_title.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/mapwriter.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"

namespace
{
// Fixture that starts each test at the beginning of the cycle with known page names and times.
// Tests call Load for the lumps they need, change the profile if they must, and then advance the
// cycle.
class TitleCycle : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// These two are registered with State before the lines below overwrite them; the title
		// variables are not, so TearDown resets those by hand.
		State.Keep(GameProfile).Keep(Game.GameState);
		GameProfile.GameType = GAME_Tesk;
		GameProfile.Flags = 0;
		strcpy(GameProfile.TitlePage, "TITLEPIC");
		strcpy(GameProfile.CreditPage1, "CREDIT");
		strcpy(GameProfile.CreditPage2, "HELP2");
		// Times are in seconds and become tics at 35 a second: 5 gives the 175 and 11 the 385 in
		// the tables below. An advisory time of 0 leaves the advisory out.
		GameProfile.TitleTime = 5.0f;
		GameProfile.AdvisoryTime = 0.0f;
		GameProfile.PageTime = 11.0f;
		// The index names the step that the next advance takes. At -1 that is the title page,
		// which leaves 3 behind.
		TitlePageIndex = -1;
		TitleDemoNumber = 0;
		TitleCreditToggle = 0;
		Game.GameState = GS_FullConsole;
	}

	void TearDown() override
	{
		D_ReleaseTitlePage();
		Wads.Clear();
		Game.PendingAction = GA_Nothing;
		Game.NetworkGame = false;
		TitleAdvancePending = false;
		TitlePageIndex = 0;
		TitleDemoNumber = 0;
		D_WipedGameState = 0;
	}

	// An IWAD with the picture lumps of every page and the extra lumps asked for.
	void Load(const std::vector<std::string> &extra)
	{
		FWadWriter wad("IWAD");
		for (const char *name : {"TITLEPIC", "CREDIT", "HELP2", "ADVISOR"})
			wad.Lump(name);
		for (const std::string &name : extra)
		{
			// Only the title map needs real contents, because the cycle enters it as a level. For
			// the other names it is enough that the lump exists.
			if (name == "TITLEMAP")
				AddClassicMap(wad, name, SquareRoomMap().Map);
			else
				wad.Lump(name);
		}
		FWadListNode *files = nullptr;
		W_AppendFileList(&files, Dir.Write("t.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&files);
	}

	// The state expected after an advance. Index is therefore the step that comes next, not the
	// one just taken.
	struct FPage
	{
		int Index;
		const char *Page;
		int Timer;
		int DemoNumber;
	};

	// Advances once per row, checking where the cycle stands after each step.
	static void ExpectSequence(const std::vector<FPage> &pages)
	{
		for (size_t i = 0; i < pages.size(); ++i)
		{
			SCOPED_TRACE("step " + std::to_string(i));
			D_AdvanceTitlePage();
			EXPECT_EQ(TitlePageIndex, pages[i].Index);
			EXPECT_STREQ(TitlePageName, pages[i].Page);
			EXPECT_EQ(TitlePageTimer, pages[i].Timer);
			EXPECT_EQ(TitleDemoNumber, pages[i].DemoNumber);
			EXPECT_FALSE(TitleAdvancePending);
		}
	}

	FTempDir Dir;
	FScopedState State;
};
}  // namespace

TEST_F(TitleCycle, WithoutDemosTheTitlePageFollowsItself)
{
	Load({});
	// From 3 the cycle looks for DEMO1. With none in the IWAD it falls back to the title page and
	// ends at 3 again.
	ExpectSequence({{3, "TITLEPIC", 175, 0}, {3, "TITLEPIC", 175, 0}, {3, "TITLEPIC", 175, 0}});
	EXPECT_EQ(Game.GameState, GS_TitlePages);
}

// Demo playback is only queued, so the page stays while a demo "plays"; the
// credit page after each demo alternates, the first missing demo starts the
// count again, and the title page sets the credit toggle back.
TEST_F(TitleCycle, DemosAndCreditPagesTakeTurnsAndAMissingDemoResetsTheNumber)
{
	Load({"DEMO1", "DEMO2"});
	// A demo step changes only the index and the number, so page and timer are those of the row
	// before. After HELP2 the cycle looks for DEMO3, finds none and returns to the title page with
	// number 0. The last row is CREDIT and not HELP2 because the toggle was set back too.
	ExpectSequence({
		{3, "TITLEPIC", 175, 0},
		{2, "TITLEPIC", 175, 1},
		{1, "CREDIT", 385, 1},
		{2, "CREDIT", 385, 2},
		{1, "HELP2", 385, 2},
		{3, "TITLEPIC", 175, 0},
		{2, "TITLEPIC", 175, 1},
		{1, "CREDIT", 385, 1},
	});
}

TEST_F(TitleCycle, TheAdvisoryShowsOnlyWithAnAdvisoryTime)
{
	Load({"DEMO1"});
	GameProfile.AdvisoryTime = 2.0f;
	// The advisory step sets the timer to 2 * 35 = 70 and moves to step 1, but the page name stays
	// that of the title page. The demo after it leaves the 70 alone.
	ExpectSequence({{3, "TITLEPIC", 175, 0}, {1, "TITLEPIC", 70, 0}, {2, "TITLEPIC", 70, 1}});
}

TEST_F(TitleCycle, MenusWithDemosOffKeepToTheTitlePage)
{
	Load({"DEMO1"});
	// DEMO1 is present, so only this flag keeps the cycle from queueing it. State does not cover
	// the flag, so it is cleared again below.
	M_HoldDemos = true;
	ExpectSequence({{3, "TITLEPIC", 175, 0}, {3, "TITLEPIC", 175, 0}});
	M_HoldDemos = false;
}

TEST_F(TitleCycle, ATitleMapRestartsTheTitleLevelAtEveryAdvance)
{
	RegisterClassesOnce();
	G_UnloadMapInfo();
	Load({"TITLEMAP", "DEMO1"});
	FScopedState state;
	state.Hold(G_Players).Hold(G_PlayerInGame);
	G_PlayerInGame[0] = 1;
	for (int i = 0; i < 3; ++i)
	{
		SCOPED_TRACE(i);
		// The state is set back on each pass; otherwise GS_TitleLevel could be left over from the
		// pass before.
		Game.GameState = GS_TitlePages;
		TitleAdvancePending = true;
		{
			FOutputCapture capture(1);
			D_AdvanceTitlePage();
		}
		EXPECT_EQ(Game.GameState, GS_TitleLevel);
		EXPECT_STREQ(LevelState.MapName, "TITLEMAP");
		EXPECT_FALSE(Game.GameInProgress);
		// The index stays at -1 and DEMO1 is never counted, so the next advance enters the title
		// level again.
		EXPECT_EQ(TitlePageIndex, -1);
		EXPECT_EQ(TitleDemoNumber, 0);
		EXPECT_STREQ(TitlePageName, "");
	}
	G_UnloadMapInfo();
	DThinker::ClearAllThinkers();
	GameFlow = FGameFlow();
}

TEST_F(TitleCycle, TheFourthGameShowsItsLogosPanelsAndCredits)
{
	Load({});
	GameProfile.GameType = GAME_Vendil;
	// These steps have their own times: the title page later gets 210 tics and the credits 420,
	// not the 175 and 385 of the profile.
	const std::vector<FPage> panels = {
		{2, "", 10, 0},
		{3, "KVNLOGO", 140, 0},
		{4, "PANEL1", 245, 0},
		{5, "PANEL2", 315, 0},
		{6, "PANEL3", 420, 0},
		{7, "PANEL4", 385, 0},
		{8, "PANEL5", 350, 0},
	};
	struct FEdition
	{
		uint32_t Flags;
		std::vector<FPage> Ending;
	};
	// After PANEL5 the index is 8. Without flag 0x4 the next advance goes to 10, past the WOBLOGO
	// page; with it the cycle goes through 9 and 10.
	const FEdition editions[] = {
		{0, {{10, "PANEL6", 560, 0}, {11, "CREDIT", 420, 0}, {0, "TITLEPIC", 210, 0}, {1, "TITLEPIC", 210, 0}}},
		{0x4,
			{{9, "PANEL6", 560, 0}, {10, "WOBLOGO", 210, 0}, {11, "CREDIT", 420, 0},
				{0, "TITLEPIC", 210, 0}}},
	};
	for (const FEdition &edition : editions)
	{
		SCOPED_TRACE(edition.Flags);
		GameProfile.Flags = edition.Flags;
		// The first advance is made by hand, because ExpectSequence does not look at
		// TitleBlackPage. The index then goes back to 1 so that the table can start with the same
		// step.
		TitlePageIndex = 1;
		D_AdvanceTitlePage();
		EXPECT_TRUE(TitleBlackPage);
		EXPECT_EQ(Game.GameState, GS_TitlePages);
		TitlePageIndex = 1;
		ExpectSequence(panels);
		EXPECT_FALSE(TitleBlackPage);
		ExpectSequence(edition.Ending);
	}
	EXPECT_EQ(D_WipedGameState, -2);
}

TEST_F(TitleCycle, TheTeaserEditionsHaveTheirOwnVoices)
{
	struct FCase
	{
		int Voice;
		uint32_t Flags;
		const char *Name;
	};
	// Flags 0x5 give the same kind of name as 0x4, so the bit is tested and not the whole value.
	// The voice number is the last digit in both forms.
	for (const FCase &c : {FCase{1, 0, "svox/pro1"}, FCase{6, 0, "svox/pro6"}, FCase{1, 0x4, "svox/voc91"},
			 FCase{6, 0x5, "svox/voc96"}})
		EXPECT_STREQ(D_VendilVoiceName(c.Voice, c.Flags), c.Name);
	EXPECT_EQ(D_VendilTitleStep(3).Voice, 1);
	EXPECT_EQ(D_VendilTitleStep(8).Voice, 6);
	// Voice 0 stands for a step without a voice.
	EXPECT_EQ(D_VendilTitleStep(2).Voice, 0);
}

TEST_F(TitleCycle, PageTimesAreTruncatedTicsAndTheTimerAsksForTheNextPage)
{
	// 5.5 * 35 is 192.5 and loses its half; 0.01 * 35 is 0.35 and becomes no tics at all.
	EXPECT_EQ(D_TitleSecondsToTics(5.5f), 192);
	EXPECT_EQ(D_TitleSecondsToTics(0.01f), 0);
	Load({});
	GameProfile.TitleTime = 5.5f;
	D_AdvanceTitlePage();
	ASSERT_EQ(TitlePageTimer, 192);
	// As many ticks as the timer holds only use it up. The request comes with the tick after that,
	// the 193rd.
	for (int i = 0; i < 192; ++i)
		D_TickTitlePage();
	EXPECT_FALSE(TitleAdvancePending);
	D_TickTitlePage();
	EXPECT_TRUE(TitleAdvancePending);
}

TEST_F(TitleCycle, EndGameGoesToTheConsoleOutsideANetworkGame)
{
	TitlePageIndex = 2;
	Game.NetworkGame = true;
	// In a network game the command must change nothing, which is why the index starts at 2 and
	// not at the -1 that a successful run leaves.
	C_RunCommand("endgame", 0);
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
	EXPECT_EQ(TitlePageIndex, 2);
	Game.NetworkGame = false;
	C_RunCommand("endgame", 0);
	EXPECT_EQ(Game.PendingAction, GA_FullConsole);
	EXPECT_EQ(TitlePageIndex, -1);
}
