// What the console screen's tests share: a fixture with a recording 320 x 200
// screen, the test font as the console and small font, the console set up in a
// level and put back as it was afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/c_console.h"
#include "console/c_consolescreen.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "game/d_event.h"
#include "game/d_net.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/inputevents.h"
#include "tests/support/recordingcanvas.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"
#include "video/v_font.h"
#include "video/v_video.h"

inline FInputEvent GuiWheel(bool up, int modifiers = 0)
{
	return GuiKey(0, modifiers, up ? 16 : 15);
}

class ConsoleScreenTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// Put back in reverse: the fonts and the screen, then the console
		// set up again on them, then the game state.
		State.Hold(Game.GameState, GS_Level)
			.OnExit([] { C_SetupConsole(640, 200, false); })
			.Hold(ScreenFrameBuffer, &Screen)
			.Hold(ConsoleFont, &Font)
			.Hold(SmallFont, &Font);
		Screen.Font = &Font;
		C_EnableCVarCallbacks();
		RunConsoleText("clear");
		// No picture: the tests give the console the background they want.
		ConsoleBackground = {nullptr, 0, false, true};
		C_AdjustConsoleToScreen();
		C_HideConsoleNow();
		Screen.Draws.clear();
	}

	void TearDown() override
	{
		OpenConsole();
		Send(GuiKey('X', TEM_Ctrl));
		C_HideConsoleNow();
		C_ClearHistory();
		C_ResetCompletion();
		ChatMode = 0;
		M_MenuOpen = 0;
		Game.DemoPlayback = false;
		Game.PendingAction = GA_Nothing;
		Net.GameTicCount = 0;
		RunConsoleText("clear");
	}

	// The console fully open at half the screen, as after sliding down.
	void OpenConsole()
	{
		ConsoleState = CST_Down;
		ConsoleBottom = Screen.Height / 2;
	}

	static bool Send(const FInputEvent &event) { return C_HandleConsoleEvent(&event); }

	static void Type(const std::string &text)
	{
		for (char c : text)
			Send(GuiChar(uint8_t(c)));
	}

	static std::string LineText() { return C_InputLineText(); }

	FRecordingScreen Screen;
	FTestFont Font;

private:
	// Last, so that it puts everything back while the screen and the font
	// are still there.
	FScopedState State;
};
