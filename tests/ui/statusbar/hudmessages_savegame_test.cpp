// HUD messages through a real savegame of the generated game data: a plain
// message, a fade-out message half faded and a type-on message in the middle
// of a line are saved with the level and loaded back, and the loaded list has
// the same ids, order, phases and ages and draws the same pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/m_files.h"
#include "core/dthinker.h"
#include "core/m_argv.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_save.h"
#include "maps/p_setup.h"
#include "play/actors/p_player.h"
#include "platform/i_main.h"
#include "scripting/p_scriptvars.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/playerclasses.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"
#include "ui/statusbar/hudmessages.h"
#include "ui/statusbar/sbar.h"
#include "video/v_font.h"
#include "video/v_fontparts.h"
#include "video/v_palette.h"
#include "video/v_texture.h"
#include "video/v_video.h"

namespace
{
// Copies of a message's state, text included, so that the saved list can still be compared after
// its messages are gone.
struct FHeldMessage
{
	uint32_t Id;
	const FObjectClass *Class;
	int Phase, Age;
	std::string Text;
};

std::vector<FHeldMessage> HeldMessages(const FBaseStatusBar &bar)
{
	std::vector<FHeldMessage> held;
	for (DHUDMessage *message = bar.MessageHead; message != nullptr; message = message->NextMsg)
		held.push_back({message->MsgId, message->GetClass(), message->GetPhase(), message->GetAge(), message->GetText()});
	return held;
}

class HUDMessageSavegame : public ::testing::Test
{
protected:
	// The order matters: lumps are registered before the map information, palette and fonts are
	// read from them, and the new game comes last because it needs all of these and makes the
	// status bar.
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::ClearAllThinkers();
		State.Hold(G_Players).Hold(G_PlayerInGame).Keep(ProgramDirectory).Keep(Game).Hold(StatusBar)
			.Keep(SmallFont).Hold(ScreenFrameBuffer, &Screen);
		HoldOnePlayerClass(State);
		G_PlayerInGame[0] = 1;
		Root.MakeDir("prog");
		// The trailing slash makes it a directory prefix, inside the temporary directory so that
		// nothing lands in the real program directory.
		snprintf(ProgramDirectory, sizeof(ProgramDirectory), "%s/", Root.File("prog").c_str());

		G_UnloadMapInfo();
		FWadListNode *files = nullptr;
		W_AppendFileList(&files, QUORL_PACKAGE_PATH);
		W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
		W_InitMultipleFiles(&files);
		G_ReadMapInfoText(W_FindFullName("mapinfo/tesk2.txt"));
		G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
		FOutputCapture capture(1);
		V_InitPaletteData();
		V_InitStdFonts();
		// SmallFont is set up by V_InitStdFonts, so the screen can take it no earlier.
		Screen.Font = SmallFont;
		Game.GameState = GS_FullConsole;
		Game.PendingAction = GA_Nothing;
		GameFlow = FGameFlow();
		LastSaveGameName = "";
		G_BeginNewGame("MAP01", false);
	}

	// Undoes the game from the top down: the bar with its messages first, then the level, then the
	// fonts, textures and lumps they drew from. The game flow, level state and script variables
	// are globals that State does not hold, so they are reset by hand.
	void TearDown() override
	{
		// The game flow made the bar (and made it again on loading).
		delete StatusBar;
		StatusBar = nullptr;
		G_ClearLevelSnapshots();
		P_ReleaseLevelData();
		DThinker::ClearAllThinkers();
		G_UnloadMapInfo();
		V_ShutdownFonts();
		V_ClearTextColors();
		R_ShutdownTextureManager();
		Wads.Clear();
		GameFlow = FGameFlow();
		LevelState.Flags = 0;
		LevelState.Flags2 = 0;
		LevelState.HubTime = 0;
		LevelState.LevelTime = 0;
		LastSaveGameName = "";
		memset(ScriptWorldVars, 0, sizeof(ScriptWorldVars));
		memset(ScriptGlobalVars, 0, sizeof(ScriptGlobalVars));
	}

	// The screen's pixels with every message drawn over a cleared screen.
	std::vector<uint8_t> DrawnPixels()
	{
		// The buffer is used between Lock and Unlock only, and the pixels are copied out before
		// the unlock. Sizes go by Pitch, since a row in memory may be longer than the visible 320
		// pixels.
		Screen.Lock();
		memset(Screen.Buffer, 0, size_t(Screen.Pitch) * size_t(Screen.Height));
		for (DHUDMessage *message = StatusBar->MessageHead; message != nullptr; message = message->NextMsg)
			message->Draw(Screen.Height);
		std::vector<uint8_t> pixels(Screen.Buffer, Screen.Buffer + size_t(Screen.Pitch) * size_t(Screen.Height));
		Screen.Unlock();
		return pixels;
	}

	FTempDir Root;
	DFrameBuffer Screen{320, 200};
	// Destroyed before Screen, so the global screen pointer is restored first.
	FScopedState State;
};

TEST_F(HUDMessageSavegame, MessagesComeBackAsTheyWereSaved)
{
	ASSERT_NE(StatusBar, nullptr);
	auto *plain = new DHUDMessage("A plain message", 0.5f, 0.2f, 0, 0, CR_Gold, 0.0f);
	// 0.4 seconds of fading is 14 tics: after 7 it is half faded.
	auto *fading = new DHUDMessageFadeOut("Fading away", 1.5f, 0.5f, 0, 0, CR_Red, 0.0f, 0.4f);
	// 2/35 of a second is two tics a character at 35 tics a second.
	auto *typing = new DHUDMessageTypeOnFadeOut("First line\nSecond line", 160.1f, 150.1f, 320, 200, CR_Green,
	                                            2.0f / 35.0f, 2.0f, 1.0f);
	StatusBar->AddMessage(plain, 7);
	StatusBar->AddMessage(fading, MakeHUDMessageId('K', 'S', 'P', 'R'));
	// An id with the top bit set shows that all 32 bits survive the savegame.
	StatusBar->AddMessage(typing, 0x80000001u);
	for (int tic = 0; tic < 7; ++tic)
		StatusBar->Tick();
	// Two tics a character: "First line" took 20, so 7 more are 3 of the second.
	for (int tic = 0; tic < 20; ++tic)
		typing->Tick();
	// A hold time of 0 makes this class fade from the start. The 20 extra tics go to the typing
	// message alone, because 27 tics would have ended this 14-tic fade.
	ASSERT_EQ(fading->GetPhase(), HUDPHASE_FadeOut);
	ASSERT_EQ(typing->GetTypingLine(), 1);
	ASSERT_GT(typing->GetCharsShown(), 0);

	const std::vector<FHeldMessage> saved = HeldMessages(*StatusBar);
	ASSERT_EQ(saved.size(), 3u);
	const std::vector<uint8_t> pixels = DrawnPixels();
	// At least one pixel must be drawn; otherwise the comparison at the end would pass on two
	// blank screens.
	ASSERT_NE(std::count(pixels.begin(), pixels.end(), 0), std::ptrdiff_t(pixels.size()));

	const std::string path = Root.File("hudmessages.qls");
	{
		FOutputCapture capture(1);
		G_WriteSaveGame(false, path.c_str(), "HUD messages");
	}
	// The list is swapped for a different one, so a match afterwards can only come from the file.
	// From here on the message pointers above must not be used.
	ST_RemoveAllHUDMessages(StatusBar);
	StatusBar->AddMessage(new DHUDMessage("Replaced on load", 0.5f, 0.5f, 0, 0, CR_Blue, 0.0f), 99);

	// Names the file to load; the reading itself is called directly below, as no game loop runs in
	// this test.
	G_RequestLoadGame(path.c_str());
	{
		FOutputCapture capture(1);
		G_ReadSaveGame();
	}
	// Checked again because loading makes a new bar.
	ASSERT_NE(StatusBar, nullptr);
	const std::vector<FHeldMessage> loaded = HeldMessages(*StatusBar);
	ASSERT_EQ(loaded.size(), saved.size());
	for (size_t i = 0; i < saved.size(); ++i)
	{
		EXPECT_EQ(loaded[i].Id, saved[i].Id) << i;
		EXPECT_EQ(loaded[i].Class, saved[i].Class) << i;
		EXPECT_EQ(loaded[i].Phase, saved[i].Phase) << i;
		EXPECT_EQ(loaded[i].Age, saved[i].Age) << i;
		EXPECT_EQ(loaded[i].Text, saved[i].Text) << i;
	}
	// Covers what the fields above leave out, such as the position, the colour, the opacity of the
	// half-done fade and the characters typed so far.
	EXPECT_EQ(DrawnPixels(), pixels);
}
}  // namespace
