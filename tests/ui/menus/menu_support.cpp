/*
 * Gives each menu test the same start: SetUp saves the globals, points screen and fonts at the
 * fixture's recorders, builds two small menus and makes one of them the main menu. Sounds, printed
 * text and row routines all end up in MenuLog, which the tests compare.
 */
#include "tests/ui/menus/menu_support.h"

#include <cstring>

#include "console/c_console.h"
#include "core/m_print.h"
#include "game/d_gameprofile.h"
#include "game/d_startup.h"
#include "game/g_gamestate.h"
#include "tests/support/testtexture.h"
#include "ui/menus/m_menuparts.h"
#include "video/v_font.h"
#include "video/v_picture.h"
#include "video/v_texture.h"
#include "video/v_video.h"

FMenuTestLog MenuLog;

extern "C" {
// Unlike a wrapper that can forward, this one records every call and plays nothing.
void __wrap__Z12S_LocalSoundiPKcfi(int, const char *name, float, int)
{
	MenuLog.Sounds.emplace_back(name != nullptr ? name : "");
}
}

namespace
{
int CapturePrint(int, const char *text)
{
	MenuLog.Printed += text;
	return int(std::strlen(text));
}

// A choosing row passes its own index, so enter on row 4 logs "row 4"; a changing row passes a
// direction, "row 1" for right and "row 0" for left.
void RecordChoice(int choice)
{
	MenuLog.Calls.push_back("row " + std::to_string(choice));
}
}  // namespace

void MenuTest::SetUp()
{
	State.Hold(Menus, FMenuState{})
	    .Hold(M_MenuOpen)
	    .Hold(M_HoldDemos)
	    .Hold(Game, FGameState{})
	    .Keep(GameProfile)
	    .Keep(ChatMode)
	    .Keep(D_DevelopmentMode)
	    .Hold(ScreenFrameBuffer, &Screen)
	    .Hold(SmallFont, &Font)
	    .Hold(BigFont, &Font)
	    .Hold(ConsoleFont, &Font)
	    .OnExit([] { V_ClearTextureRegistry(); });
	const FPrintSink savedSink = C_CurrentPrintSink();
	State.OnExit([savedSink] { C_SetPrintSink(savedSink); });
	FPrintSink sink;
	sink.Print = CapturePrint;
	sink.DebugEnabled = [] { return true; };
	C_SetPrintSink(sink);
	Screen.Font = &Font;
	ChatMode = 0;
	D_DevelopmentMode = false;
	GameProfile.GameType = GAME_Tesk;
	Game.GameState = GS_TitlePages;
	V_ClearTextureRegistry();
	M_ForgetMenuPictures();
	// Emptied after the sink is in place, so nothing printed during the steps above reaches a
	// test.
	MenuLog = {};

	MainItems[0] = {MIS_Choose, false, 'n', "M_NGAME", RecordChoice, CR_Untranslated};
	MainItems[1] = {MIS_Skipped, false, 0, nullptr, nullptr, CR_Untranslated};
	MainItems[2] = {MIS_Change, true, 'o', "MNU_OPTIONS", RecordChoice, CR_Untranslated};
	MainItems[3] = {MIS_Inert, false, 'q', "M_QUITG", RecordChoice, CR_Untranslated};
	MainItems[4] = {MIS_Choose, false, 'r', "M_RDTHIS", RecordChoice, CR_Gold};
	// Rows are 16 apart from y 64, which puts row 3 at 112.
	MainMenu = {5, MainItems, nullptr, 97, 64, 0};
	SubItems[0] = {MIS_Choose, false, 0, "M_LOADG", RecordChoice, CR_Untranslated};
	SubMenu = {1, SubItems, nullptr, 80, 50, 0};
	Menus.MainMenu = &MainMenu;
}

void MenuTest::TearDown()
{
	C_HideConsoleNow();
	M_ForgetMenuPictures();
}

void MenuTest::OpenMainMenu()
{
	M_OpenMainMenu();
	// Calls and Printed keep what opening added.
	MenuLog.Sounds.clear();
}

FTexture *MenuTest::AddPicture(const char *name, int width, int height)
{
	return AddTestPicture(name, width, height);
}
