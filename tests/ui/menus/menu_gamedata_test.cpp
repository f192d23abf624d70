// The menus on the generated game data, with events going the way the main
// loop hands them out: console, menus, game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/c_bind.h"
#include "console/c_console.h"
#include "core/w_wad.h"
#include "game/d_event.h"
#include "game/d_gamedata.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "tests/ui/menus/menu_support.h"
#include "video/v_picture.h"
#include "video/v_texture.h"

namespace
{
class MenuOnGameData : public MenuTest
{
protected:
	void SetUp() override
	{
		MenuTest::SetUp();
		State.Keep(GameDataSet).Keep(GameMode).Keep(MapDefinitionSet).Keep(ConsoleState).OnExit([] { Wads.Clear(); });
		FWadListNode *files = nullptr;
		W_AppendFileList(&files, QUORL_PACKAGE_PATH);
		W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
		W_InitMultipleFiles(&files);
		D_ApplyDataSet(D_ClassifyDataFile(QUORL_GAMEDATA_PATH));
		V_ClearTextureRegistry();
		M_Init();
		Game.GameState = GS_TitlePages;
		ConsoleState = CST_Hidden;
		MenuLog = {};
	}

	static void Post(const FInputEvent &event)
	{
		D_QueueInputEvent(&event);
		D_DispatchEvents();
	}
};
}  // namespace

TEST_F(MenuOnGameData, OpensMovesAndClosesOnTheTitlePages)
{
	// The data set's main menu has no information row.
	ASSERT_NE(Menus.MainMenu, nullptr);
	EXPECT_EQ(Menus.MainMenu->ItemCount, 5);
	EXPECT_EQ(Menus.MainMenu->Y, 72);

	Post(InputKeyEvent(IEV_KeyDown, KEY_ESCAPE));
	EXPECT_EQ(M_MenuOpen, 1);
	EXPECT_EQ(Menus.MenuStackDepth, 1);
	Post(GuiKey(TEK_Down));
	EXPECT_EQ(Menus.CurrentItem, 1);
	Post(GuiKey(TEK_Escape));
	EXPECT_EQ(M_MenuOpen, 0);

	// On the title pages any other key opens the main menu too.
	Post(InputKeyEvent(IEV_KeyDown, 30));
	EXPECT_EQ(M_MenuOpen, 1);
	EXPECT_EQ(Menus.MenuStackDepth, 1);
	EXPECT_EQ(Menus.CurrentMenu, Menus.MainMenu);

	static std::string answer;
	answer.clear();
	M_StartPrompt("Quit?", [](int key) { answer = std::string(1, char(key)); }, true);
	Post(GuiChar('y'));
	EXPECT_EQ(answer, "y");
	EXPECT_EQ(M_MenuOpen, 0);
	std::vector<std::string> want = {"menu/activate", "menu/cursor", "menu/clear", "menu/activate", "menu/prompt",
		"menu/dismiss"};
	EXPECT_EQ(MenuLog.Sounds, want);
}

// Every picture of the main menu is the data's or the package's own.
TEST_F(MenuOnGameData, MainMenuPicturesAreAllThere)
{
	Post(InputKeyEvent(IEV_KeyDown, KEY_ESCAPE));
	Screen.Draws.clear();
	M_DrawMenu();
	EXPECT_EQ(MenuLog.Printed.find("Unknown texture"), std::string::npos) << MenuLog.Printed;
	size_t pictures = 0;
	for (const FRecordedDraw &draw : Screen.Draws)
		if (draw.Kind == FRecordedDraw::Picture)
			++pictures;
	// The title, five rows and the cursor.
	EXPECT_EQ(pictures, 7u);
}
