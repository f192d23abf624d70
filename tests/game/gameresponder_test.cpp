// The game responder: mouse motion kept for the next tic command, key
// bindings during play, and the few bindings that still run while a demo
// plays back or the titles show.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "console/c_bind.h"
#include "console/c_buttons.h"
#include "console/c_dispatch.h"
#include "game/d_event.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/g_ticbuild.h"
#include "ui/menus/m_menu.h"
#include "tests/support/inputevents.h"
#include "tests/support/scopedstate.h"

namespace
{
std::string Ran;

CONSOLE_COMMAND(menu_gr_probe) { Ran += "menu;"; }
CONSOLE_COMMAND(gr_probe) { Ran += "other;"; }

// Keys no default binding uses in the tests' set-up.
constexpr int KeyMenuProbe = 300;
constexpr int KeyOtherProbe = 301;
constexpr int KeyScores = 302;
constexpr int KeyUnbound = 303;

class GameResponder : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Ran.clear();
		C_SetBindingText("MENU_gr_probe", KeyMenuProbe);
		C_SetBindingText("gr_probe", KeyOtherProbe);
		C_SetBindingText("+showscores", KeyScores);
		C_SetBindingText("", KeyUnbound);
		State.Hold(Game.PendingAction, GA_Nothing).Hold(Game.GameState, GS_Level).Hold(Game.DemoPlayback, false);
		State.Hold(MouseMotionX).Hold(MouseMotionY);
		State.OnExit([sensitivity = *mouse_sensitivity] { mouse_sensitivity = sensitivity; });
	}

	void TearDown() override
	{
		for (int key : {KeyMenuProbe, KeyOtherProbe, KeyScores, KeyUnbound})
			C_SetBindingText("", key);
		C_ReleaseAllButtons();
	}

	static bool Send(const FInputEvent &event) { return G_HandleGameEvent(&event); }

	FScopedState State;
};
}  // namespace

TEST_F(GameResponder, MouseMotionKeepsTheLatestScaledMotion)
{
	Game.GameState = GS_Intermission;
	mouse_sensitivity = 2.0f;
	EXPECT_TRUE(Send(InputMotionEvent(5, -3)));
	EXPECT_TRUE(Send(InputMotionEvent(7, 4)));
	EXPECT_EQ(MouseMotionX, 14);
	EXPECT_EQ(MouseMotionY, 8);

	mouse_sensitivity = 1.5f;
	Send(InputMotionEvent(3, -3));
	EXPECT_EQ(MouseMotionX, 4);
	EXPECT_EQ(MouseMotionY, -4);

	mouse_sensitivity = FLT_MAX;
	Send(InputMotionEvent(1000, -1000));
	EXPECT_EQ(MouseMotionX, INT_MAX);
	EXPECT_EQ(MouseMotionY, INT_MIN);
}

TEST_F(GameResponder, PlayRunsEveryBinding)
{
	EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyDown, KeyOtherProbe)));
	EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyDown, KeyMenuProbe)));
	EXPECT_EQ(Ran, "other;menu;");
	// Outside a level unbound keys are still the game's; their release is not.
	Game.GameState = GS_Intermission;
	EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyDown, KeyUnbound)));
	EXPECT_FALSE(Send(InputKeyEvent(IEV_KeyUp, KeyUnbound)));
}

TEST_F(GameResponder, DemoPlaybackRunsOnlySpectatorBindings)
{
	struct FCase
	{
		bool Demo;
		int State;
		int Action;
		const char *Expected;
	};
	const FCase cases[] = {
		{true, GS_Level, GA_Nothing, "menu;"},
		{false, GS_TitlePages, GA_Nothing, "menu;"},
		{false, GS_TitleLevel, GA_Nothing, "menu;"},
		// A pending action means play is about to start: every binding runs.
		{true, GS_Level, GA_NewGame, "menu;other;"},
		{false, GS_TitlePages, GA_PlayDemo, "menu;other;"},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Expected + std::to_string(c.State));
		Ran.clear();
		Game.DemoPlayback = c.Demo;
		Game.GameState = c.State;
		Game.PendingAction = c.Action;
		EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyDown, KeyMenuProbe)));
		EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyDown, KeyOtherProbe)));
		// Without play, any key that runs nothing opens the menu and is taken.
		if (c.Action == GA_Nothing)
		{
			EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyDown, KeyUnbound)));
		}
		EXPECT_EQ(Ran, c.Expected);
	}
}

TEST_F(GameResponder, HeldScoresAreReleasedDuringPlayback)
{
	Game.DemoPlayback = true;
	EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyDown, KeyScores)));
	EXPECT_TRUE(ButtonShowScores.Down);
	EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyUp, KeyScores)));
	EXPECT_FALSE(ButtonShowScores.Down);
	EXPECT_FALSE(Send(InputKeyEvent(IEV_KeyUp, KeyOtherProbe)));
	EXPECT_FALSE(Send(InputMotionEvent(3, 3)));
	EXPECT_EQ(MouseMotionX, 0);
}
