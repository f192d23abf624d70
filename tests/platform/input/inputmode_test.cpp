// The mouse's motion events, and the choice between game input and text entry
// with the mouse grab that follows from it.
#include "tests/platform/input/input_fixture.h"

#include "game/d_inputsettings.h"

namespace
{
// Sets the fixture's motion, menu, console, chat and game variables, calls I_UpdateInputMode, and
// then inspects the posted events, SDL's keyboard settings and the mouse grab. That one call does
// all the work, so a changed variable has no effect until it runs. Each test starts from the
// fixture's game input, with the mouse grabbed.
FEventFields Motion(int x, int y) { return {IEV_MouseMotion, 0, 0, 0, 0, x, y}; }

class MouseInput : public InputTest
{
protected:
	void TearDown() override
	{
		// Reset before the base class runs, since its TearDown updates the input mode once more
		// and would do so with this test's settings.
		m_noprescale = false;
		m_filter = false;
		use_mouse = true;
		InputTest::TearDown();
	}

	std::vector<FEventFields> Move(int x, int y)
	{
		MotionX = x;
		MotionY = y;
		// Cleared just before the update, so the result holds this motion's events alone.
		Posted.clear();
		I_UpdateInputMode();
		return Posted;
	}
};

TEST_F(MouseInput, MotionIsPrescaledAndUpIsPositive)
{
	ASSERT_TRUE(I_IsMouseGrabbed());
	// Prescaling multiplies x by 3 and y by 2, and y changes sign because SDL counts downwards:
	// (2, 1) becomes (6, -2).
	EXPECT_EQ(Move(2, 1), std::vector{Motion(6, -2)});
	EXPECT_TRUE(Move(0, 0).empty());
	m_noprescale = true;
	EXPECT_EQ(Move(2, 1), std::vector{Motion(2, -1)});
}

TEST_F(MouseInput, FilterAveragesWithThePreviousUnfilteredMotion)
{
	Move(0, 4);  // leaves (0, -8) as the previous motion
	m_filter = true;
	// The new motion scales to (6, -2); averaged with (0, -8) it gives (3, -5).
	EXPECT_EQ(Move(2, 1), std::vector{Motion(3, -5)});
	// The same motion again gives (6, -2), because the value remembered was the unfiltered one and
	// not (3, -5).
	EXPECT_EQ(Move(2, 1), std::vector{Motion(6, -2)});
	// The average of opposite motions is no motion, and posts nothing.
	EXPECT_TRUE(Move(-2, -1).empty());
}

TEST_F(MouseInput, NoMotionIsReadWhileTheMouseIsFree)
{
	use_mouse = false;
	EXPECT_TRUE(Move(2, 1).empty());
	EXPECT_FALSE(I_IsMouseGrabbed());
	use_mouse = true;
	ConsoleState = CST_Down;
	EXPECT_TRUE(Move(2, 1).empty());
}

class InputMode : public InputTest
{
};

TEST_F(InputMode, TextEntryFollowsMenusConsoleAndChat)
{
	struct FCase
	{
		int Menu;
		EConsoleState Console;
		int Chat;
		bool Text;
	};
	// With no menu open, the console or chat decides, and a closing console no longer takes text.
	// A nonzero menu value overrides both: 1 and 3 take text, while 2 does not even with console
	// and chat active.
	const FCase cases[] = {
		{0, CST_Hidden, 0, false}, {0, CST_Down, 0, true}, {0, CST_Opening, 0, true},
		{0, CST_Closing, 0, false}, {0, CST_Hidden, 1, true}, {1, CST_Hidden, 0, true},
		{3, CST_Hidden, 0, true}, {2, CST_Down, 1, false},  // a menu decides alone
	};
	for (const FCase &c : cases)
	{
		M_MenuOpen = c.Menu;
		ConsoleState = c.Console;
		ChatMode = c.Chat;
		I_UpdateInputMode();
		int delay = -1, interval = -1;
		SDL_GetKeyRepeat(&delay, &interval);
		SCOPED_TRACE(testing::Message() << "menu " << c.Menu << " console " << c.Console << " chat " << c.Chat);
		EXPECT_EQ(I_IsTextEntryMode(), c.Text);
		// Key repeat (500 ms delay, 30 ms interval) and character translation are on during text
		// entry and off in play; passing -1 to SDL_EnableUNICODE queries without changing it.
		EXPECT_EQ(delay, c.Text ? 500 : 0);
		EXPECT_EQ(interval, c.Text ? 30 : 0);
		EXPECT_EQ(SDL_EnableUNICODE(-1), c.Text ? 1 : 0);
	}
}

TEST_F(InputMode, WindowedMouseIsFreeOutsidePlay)
{
	ASSERT_TRUE(I_IsMouseGrabbed());
	ConsoleState = CST_Down;
	I_UpdateInputMode();
	EXPECT_FALSE(I_IsMouseGrabbed()) << "console open";
	ConsoleState = CST_Hidden;
	I_UpdateInputMode();
	EXPECT_TRUE(I_IsMouseGrabbed()) << "console closed in a level";
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);

	const struct
	{
		const char *Name;
		int Paused;
		bool Demo;
		int State;
	} released[] = {{"paused", 1, false, GS_Level}, {"demo", 0, true, GS_Level}, {"title", 0, false, GS_TitlePages}};
	for (const auto &c : released)
	{
		Game.Paused = c.Paused;
		Game.DemoPlayback = c.Demo;
		Game.GameState = c.State;
		I_UpdateInputMode();
		EXPECT_FALSE(I_IsMouseGrabbed()) << c.Name;
		// Returning to game input must grab the mouse again, which also gives the next case a
		// grabbed start.
		SetGameInput();
		EXPECT_TRUE(I_IsMouseGrabbed()) << c.Name;
	}
}

TEST_F(InputMode, WithoutAModeQueryNothingTakesTextAndTheMouseIsFree)
{
	ASSERT_TRUE(I_IsMouseGrabbed());
	ConsoleState = CST_Down;
	I_SetInputModeQuery(nullptr);
	I_UpdateInputMode();
	// The hooks go back without another update, so the checks below still see the mode chosen
	// while no query was set.
	D_InstallPlatformHooks();
	EXPECT_FALSE(I_IsTextEntryMode());
	EXPECT_FALSE(I_IsMouseGrabbed());
}

TEST_F(InputMode, FullScreenKeepsTheMouse)
{
	ASSERT_NE(SDL_SetVideoMode(320, 200, 8, SDL_FULLSCREEN), nullptr);
	ConsoleState = CST_Down;
	Game.GameState = GS_TitlePages;
	I_UpdateInputMode();
	// Kept in a variable so that the window, which the whole suite shares, is restored before the
	// check.
	const bool grabbed = I_IsMouseGrabbed();
	ASSERT_NE(SDL_SetVideoMode(320, 200, 8, 0), nullptr);
	EXPECT_TRUE(grabbed);
}
}  // namespace
