// The console on screen: sliding open and shut, the full-screen heights, when
// toggling opens it, what an open console draws where, the notify lines'
// fade, centring and glide, the progress bar, the throttled immediate redraw,
// prints made while the console draws, the screen blend below it, and the
// atexit commands at the end.
#include <unistd.h>

#include "console/c_dispatch.h"
#include "platform/i_system.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "ui/menus/am_automap.h"
#include "tests/console/screen/screen_support.h"
#include "tests/support/scopedstate.h"

// Puts the console into a chosen state, lets it tick or draw, and reads the result back from the
// recorded draws and the console's globals. Time is Net.GameTicCount or, for the redraw throttle,
// a replaced clock, so slides and fades land on exact numbers. Draws pile up from frame to frame,
// so a test that reads a second frame clears Screen.Draws first. Positions assume a 320 x 200
// screen and characters 8 pixels wide and high.
EXTERN_CVAR(Bool, con_centernotify)
EXTERN_CVAR(Int, con_scaletext)

namespace
{
class ConsoleDrawing : public ConsoleScreenTest
{
protected:
	void SetUp() override
	{
		ConsoleScreenTest::SetUp();
		// One tick against game tic 0, so the following ticks each count one.
		Net.GameTicCount = 0;
		C_TickConsole();
	}

	void TearDown() override
	{
		C_StartProgress(nullptr, 0, false);
		con_centernotify.RestoreDefault();
		ConsoleScreenTest::TearDown();
	}

	static void Tick(int tics = 1)
	{
		// The count moves before the console looks at it; Tick(3) is a single call that finds
		// three tics gone by.
		Net.GameTicCount += tics;
		C_TickConsole();
	}

	std::vector<FDrawnGlyph> GlyphsOnRow(int y) const
	{
		std::vector<FDrawnGlyph> row;
		for (const FDrawnGlyph &glyph : DrawnGlyphs(Screen, Font))
		{
			if (glyph.Y == y)
				row.push_back(glyph);
		}
		return row;
	}

	// The glyph at the input row's left edge, which only the scroll markers
	// use; -1 when there is none.
	int MarkerOnInputRow() const
	{
		// The input row lies 20 pixels above the console's edge, so 80 holds only while
		// ConsoleBottom is 100. A marker that isn't green gives -2, which matches no expected
		// value.
		for (const FDrawnGlyph &glyph : GlyphsOnRow(80))
		{
			if (glyph.X == 0)
				return glyph.Color == CR_Green ? glyph.Character : -2;
		}
		return -1;
	}

	FTestTexture Background{64, 64};
};
}  // namespace

TEST_F(ConsoleDrawing, SlidesOpenAndShutAtATwentyFifthOfTheHeightTwice)
{
	C_ToggleConsoleState();
	ASSERT_EQ(ConsoleState, CST_Opening);
	// A step is 200 * 2 / 25 = 16 pixels a tic: six steps make 96, and the seventh stops at 100
	// instead of 112.
	for (int i = 0; i < 6; ++i)
		Tick();
	EXPECT_EQ(ConsoleBottom, 96);
	EXPECT_EQ(ConsoleState, CST_Opening);
	Tick();
	EXPECT_EQ(ConsoleBottom, 100);
	EXPECT_EQ(ConsoleState, CST_Down);

	C_PrintText(PL_GENERAL, "old news\n");
	// The newest notify line is the last in the array. Its nonzero expiry here proves that the
	// later 0 comes from the toggle.
	ASSERT_NE(NotifyLines[NUM_NOTIFY_LINES - 1].ExpiryTic, 0);
	C_ToggleConsoleState();
	EXPECT_EQ(ConsoleState, CST_Closing);
	EXPECT_EQ(NotifyLines[NUM_NOTIFY_LINES - 1].ExpiryTic, 0);
	// Three tics at once move three steps.
	Tick(3);
	EXPECT_EQ(ConsoleBottom, 52);
	Tick(3);
	Tick();
	EXPECT_EQ(ConsoleBottom, 0);
	EXPECT_EQ(ConsoleState, CST_Hidden);
}

TEST_F(ConsoleDrawing, FitsItsHeightToTheGameState)
{
	// The full console and start-up force all 200 rows. In a level a console that is down snaps to
	// 100 from either side, while an opening one is only cut back: 180 becomes 100, but 40 stays
	// and slides on.
	struct
	{
		int GameState;
		EConsoleState Phase;
		int Before;
		int After;
	} cases[] = {
		{GS_FullConsole, CST_Hidden, 0, 200},
		{GS_Startup, CST_Down, 100, 200},
		{GS_Level, CST_Down, 200, 100},
		{GS_Level, CST_Down, 40, 100},
		{GS_Level, CST_Opening, 40, 40},
		{GS_Level, CST_Opening, 180, 100},
	};
	for (const auto &c : cases)
	{
		Game.GameState = c.GameState;
		ConsoleState = c.Phase;
		ConsoleBottom = c.Before;
		C_FitConsoleHeight();
		EXPECT_EQ(ConsoleBottom, c.After) << "state " << c.GameState << " from " << c.Before;
	}
}

TEST_F(ConsoleDrawing, ToggleAsksForTheFullConsoleOrIsBlocked)
{
	Game.GameState = GS_TitlePages;
	C_ToggleConsoleState();
	EXPECT_EQ(Game.PendingAction, GA_FullConsole);
	EXPECT_EQ(ConsoleState, CST_Hidden);

	// Cleared so that the demo check can't pass on the title pages' request.
	Game.PendingAction = GA_Nothing;
	Game.GameState = GS_Level;
	Game.DemoPlayback = true;
	C_ToggleConsoleState();
	EXPECT_EQ(Game.PendingAction, GA_FullConsole);
	Game.DemoPlayback = false;

	ChatMode = 1;
	C_ToggleConsoleState();
	EXPECT_NE(ConsoleState, CST_Opening);
	ChatMode = 0;

	ConsoleState = CST_Hidden;
	M_MenuOpen = 1;
	C_ToggleConsoleState();
	EXPECT_NE(ConsoleState, CST_Opening);
	M_MenuOpen = 0;

	// The full console neither closes by toggling nor hides.
	Game.GameState = GS_FullConsole;
	OpenConsole();
	C_ToggleConsoleState();
	C_HideConsoleNow();
	EXPECT_EQ(ConsoleState, CST_Down);
}

TEST_F(ConsoleDrawing, FullScreenConsoleTakesOverFromALevelButNotFromStartup)
{
	C_ShowFullScreenConsole();
	EXPECT_EQ(Game.GameState, GS_FullConsole);
	EXPECT_EQ(ConsoleState, CST_Down);

	Game.GameState = GS_Startup;
	ConsoleState = CST_Hidden;
	ConsoleBottom = 0;
	C_ShowFullScreenConsole();
	EXPECT_EQ(Game.GameState, GS_Startup);
	EXPECT_EQ(ConsoleState, CST_Down);
	EXPECT_EQ(ConsoleBottom, 200);
}

TEST_F(ConsoleDrawing, DrawsBackgroundVersionLinesPromptAndCursor)
{
	// Distinct widths catch a glyph measured for another.
	Font.SetGlyphWidth(28, 10);
	Font.SetGlyphWidth(11, 6);
	ConsoleBackground = {&Background, 0xAF000000, true, true};
	C_Print("first\n");
	C_Print("second\n");
	OpenConsole();
	Type("ab");

	C_RenderConsole(true);
	ASSERT_FALSE(Screen.Draws.empty());
	// The picture keeps the full screen height and hangs from the console's edge, so its top is at
	// 100 - 200 = -100.
	const FRecordedDraw &back = Screen.Draws[0];
	EXPECT_EQ(back.Texture, &Background);
	EXPECT_EQ(back.Y, -100);
	EXPECT_EQ(back.TagValue(DRAW_Width), 320);
	EXPECT_EQ(back.TagValue(DRAW_Height), 200);
	EXPECT_EQ(back.TagValue(DRAW_Colour), 0xAF000000);
	EXPECT_EQ(back.TagValue(DRAW_Alpha), int64_t(FRACUNIT * 0.75f));
	EXPECT_EQ(back.TagValue(DRAW_Masked, -1), 0);
	ASSERT_GT(Screen.Draws.size(), 1u);
	const FRecordedDraw &separator = Screen.Draws[1];
	EXPECT_EQ(separator.Kind, FRecordedDraw::Clear);
	EXPECT_EQ(separator.Y, 100);
	EXPECT_EQ(separator.Bottom, 101);
	EXPECT_EQ(separator.PaletteIndex, 0);

	EXPECT_EQ(TextOnRow(Screen, Font, 88), "v2.2.0 (r748)");
	EXPECT_EQ(GlyphsOnRow(88).front().X, 320 - 13 * 8 - 8);
	EXPECT_EQ(GlyphsOnRow(88).front().Color, CR_Orange);
	EXPECT_EQ(TextOnRow(Screen, Font, 72), "second");
	EXPECT_EQ(TextOnRow(Screen, Font, 64), "first");
	EXPECT_EQ(GlyphsOnRow(72).front().X, 8);
	EXPECT_EQ(GlyphsOnRow(72).front().Color, CR_Tan);

	const std::vector<FDrawnGlyph> input = GlyphsOnRow(80);
	ASSERT_EQ(input.size(), 4u);
	// The prompt is 10 wide, so 'a' starts at 8 + 10 = 18 and 'b' 8 further on. The cursor steps
	// by its own width of 6 for each of the two characters, which gives 30.
	const int expected[][3] = {{28, 8, CR_Orange}, {'a', 18, CR_Orange}, {'b', 26, CR_Orange}, {11, 18 + 6 * 2, CR_Yellow}};
	for (size_t i = 0; i < input.size(); ++i)
	{
		EXPECT_EQ(input[i].Character, expected[i][0]) << i;
		EXPECT_EQ(input[i].X, expected[i][1]) << i;
		EXPECT_EQ(input[i].Color, expected[i][2]) << i;
	}
}

TEST_F(ConsoleDrawing, BackgroundIsOpaqueOutsideAGameAndRowsFollowTheHeight)
{
	ConsoleBackground = {&Background, 0, false, true};
	C_Print("last\n");
	Game.GameState = GS_FullConsole;
	ConsoleState = CST_Down;
	// 104 pixels: half a line of offset, so the last line sits at 76.
	ConsoleBottom = 104;
	C_RenderConsole(true);
	ASSERT_FALSE(Screen.Draws.empty());
	EXPECT_EQ(Screen.Draws[0].TagValue(DRAW_Alpha), FRACUNIT);
	EXPECT_EQ(TextOnRow(Screen, Font, 76), "last");
	EXPECT_EQ(GlyphsOnRow(84).front().Character, 28);

	Screen.Draws.clear();
	// A level drawn with false is expected to be solid too; the 0.75 in the test before belongs to
	// a level drawn with true.
	Game.GameState = GS_Level;
	C_RenderConsole(false);
	EXPECT_EQ(Screen.Draws[0].TagValue(DRAW_Alpha), FRACUNIT);
}

TEST_F(ConsoleDrawing, ScrollMarkersTellWhetherTheOldestLineShows)
{
	for (int i = 0; i < 30; ++i)
		C_Print("line %d\n", i);
	OpenConsole();
	ConsoleScrollOffset = 5;
	C_RenderConsole(true);
	EXPECT_EQ(TextOnRow(Screen, Font, 72), "line 24");
	EXPECT_EQ(MarkerOnInputRow(), 10);

	// Scrolled past the oldest line: it stops with that line at the top.
	Screen.Draws.clear();
	ConsoleScrollOffset = 200;
	C_RenderConsole(true);
	// Rows 0 to 72 hold ten lines, so 30 - 10 = 20 is the furthest offset. Drawing writes that
	// limit back, and later scrolling starts from it.
	EXPECT_EQ(ConsoleScrollOffset, 20);
	EXPECT_EQ(TextOnRow(Screen, Font, 0), "line 0");
	EXPECT_EQ(MarkerOnInputRow(), 12);
}

TEST_F(ConsoleDrawing, NotifyLinesFadeCentreAndGlideUp)
{
	C_PrintText(PL_GENERAL, "one\n");
	Net.GameTicCount = 10;
	C_PrintText(PL_GENERAL, "two\n");

	Net.GameTicCount = 50;
	C_RenderConsole(true);
	std::vector<FDrawnGlyph> glyphs = DrawnGlyphs(Screen, Font);
	ASSERT_EQ(glyphs.size(), 6u);
	EXPECT_EQ(glyphs[0].X, 0);
	EXPECT_EQ(glyphs[0].Y, 0);
	EXPECT_EQ(glyphs[3].Y, 8);
	EXPECT_EQ(glyphs[0].Color, C_NotifyColor(PL_GENERAL));
	EXPECT_EQ(Screen.Draws[0].TagValue(DRAW_Alpha), FRACUNIT);

	// Three tics before the first one goes: half faded.
	Screen.Draws.clear();
	Net.GameTicCount = 102;
	con_centernotify = true;
	C_RenderConsole(true);
	// Alpha falls over a line's last six tics; this one expires at 105, so at 102 it has three
	// left.
	EXPECT_EQ(Screen.Draws[0].TagValue(DRAW_Alpha), FRACUNIT * 3 / 6);
	EXPECT_EQ(Screen.Draws[0].X, (320 - 3 * 8) / 2);

	// The first has gone; the second keeps its place, then glides up.
	Screen.Draws.clear();
	// A line is gone in the very tic it expires. Drawing zeroes its expiry and moves NotifyTop
	// down to 8, which holds "two" in place.
	Net.GameTicCount = 105;
	C_RenderConsole(true);
	EXPECT_EQ(TextOnRow(Screen, Font, 8), "two");
	EXPECT_EQ(NotifyTop, 8);
	EXPECT_EQ(NotifyLines[NUM_NOTIFY_LINES - 2].ExpiryTic, 0);
	Tick();
	// One call of C_TickConsole glides one pixel, though the count is 106 past SetUp's call; the
	// sliding console goes by tics instead.
	EXPECT_EQ(NotifyTop, 7);

	// With nothing left to show the top is back at once.
	Screen.Draws.clear();
	Net.GameTicCount = 200;
	C_RenderConsole(true);
	EXPECT_TRUE(DrawnGlyphs(Screen, Font).empty());
	EXPECT_EQ(NotifyTop, 0);
}

TEST_F(ConsoleDrawing, ProgressBarTextAndMarker)
{
	OpenConsole();
	C_StartProgress("Nodes", 100, true);
	C_SetProgress(50, false);
	// Setting the bar already redrew the waiting console; this frame only.
	Screen.Draws.clear();
	C_RenderConsole(true);

	std::string bar;
	int markerX = -1;
	for (const FDrawnGlyph &glyph : GlyphsOnRow(88))
	{
		if (glyph.Color == CR_Brown)
			bar += char(glyph.Character);
		if (glyph.Character == 19)
			markerX = glyph.X;
	}
	// 38 columns on this screen: the bar ends at column 29.
	EXPECT_EQ(bar, "Nodes: \x10" + std::string(21, '\x11') + "\x12 50%");
	// The marker's range starts at 13 + 56 = 69, past the seven characters of "Nodes: ", and is 8
	// * 22 = 176 wide, so 50% lands on 157.
	EXPECT_EQ(markerX, 13 + 8 * 7 + 8 * 22 * 50 / 100);

	C_SetProgress(500, false);
	Screen.Draws.clear();
	C_RenderConsole(true);
	for (const FDrawnGlyph &glyph : GlyphsOnRow(88))
	{
		if (glyph.Character == 19)
			markerX = glyph.X;
	}
	EXPECT_EQ(markerX, 13 + 8 * 7 + 8 * 22);
}

TEST_F(ConsoleDrawing, ImmediateRedrawIsThrottledToTwoTics)
{
	static int now;
	FScopedState state;
	state.Hold(I_GetTimeTics, [](bool) { return now; });
	Game.GameState = GS_Startup;

	// A forced redraw restarts the wait as well: after the one at 1001, 1002 is one tic later and
	// refused, 1003 is two later and drawn.
	const int steps[][3] = {
		// time, forced, presents after; the forced first one sets the clock
		{1000, 1, 1}, {1001, 0, 1}, {1001, 1, 2}, {1002, 0, 2}, {1003, 0, 3},
	};
	for (const auto &step : steps)
	{
		now = step[0];
		C_RedrawDuringStartup(false, step[1] != 0);
		EXPECT_EQ(Screen.Presents, step[2]) << "at " << step[0];
	}
	EXPECT_EQ(Screen.LocksAtPresent, 1);

	now = 2000;
	// Forcing overrides the throttle only. A busy or already locked screen is not presented,
	// however long ago the last redraw was.
	Screen.Busy = true;
	C_RedrawDuringStartup(false, true);
	Screen.Busy = false;
	Screen.Lock();
	C_RedrawDuringStartup(false, true);
	Screen.Unlock();
	EXPECT_EQ(Screen.Presents, 3);

	// Outside start-up only a pending action with the console down redraws.
	Game.GameState = GS_Level;
	C_RedrawDuringStartup(true, true);
	EXPECT_EQ(Screen.Presents, 3);
	OpenConsole();
	C_RedrawDuringStartup(true, true);
	EXPECT_EQ(Screen.Presents, 4);
}

TEST_F(ConsoleDrawing, PrintsMadeWhileDrawingComeOutAfterwards)
{
	// A font that prints the first time it is asked for a 'Q'.
	class FPrintingFont : public FTestFont
	{
	public:
		FTexture *GlyphFor(int code, int *width) override
		{
			if (code == 'Q' && !Printed)
			{
				Printed = true;
				C_Print("inner\n");
				LinesWhilePrinting = C_ConsoleLineCount();
			}
			return FTestFont::GlyphFor(code, width);
		}
		bool Printed = false;
		int LinesWhilePrinting = -1;
	};
	FPrintingFont font;
	ConsoleFont = &font;
	C_Print("Q\n");
	OpenConsole();
	C_RenderConsole(true);
	// A count of 1 in the middle of the draw shows that "inner" was held back from the buffer
	// being drawn. It is added once the frame is done.
	EXPECT_EQ(font.LinesWhilePrinting, 1);
	ASSERT_EQ(C_ConsoleLineCount(), 2);
	EXPECT_EQ(VisibleText(C_ConsoleLineText(1)), "inner");
	EXPECT_FALSE(C_IsConsoleDrawing());
	ConsoleFont = &Font;
}

TEST_F(ConsoleDrawing, AtexitCommandsRunNewestFirstWhenTheConsoleEnds)
{
	// Runs in a child process, so this one keeps its console. EXPECT_EXIT matches the child's
	// stderr, hence the log file set to it. The pattern wants "two" before "one" both in the
	// listing and in the run.
	EXPECT_EXIT(
		{
			C_SetLogFile(stderr);
			RunConsoleText("alias zq_screen_alias \"echo x\"");
			RunConsoleText("atexit \"echo one\" \"echo two\"");
			RunConsoleText("atexit");
			C_DeinitConsole();
			fprintf(stderr, "alias %s\n", C_FindCommand("zq_screen_alias") == nullptr ? "gone" : "kept");
			fflush(stderr);
			_exit(0);
		},
		testing::ExitedWithCode(0),
		"Registered atexit commands:\necho two\necho one\n(.|\n)*two\none\nalias gone");
}

TEST_F(ConsoleDrawing, ScreenBlendDimsBelowAndMovingUpRedrawsTheBorder)
{
	FPlayer &player = G_Players[Game.ConsolePlayerNumber];
	FScopedState state;
	state.Keep(player).Hold(ViewAreaLeft, 16).Hold(G_ViewShown, true);
	player.viewTarget = nullptr;
	player.blendRed = 1.0f;
	player.blendGreen = 0.0f;
	player.blendBlue = 0.0f;
	player.blendAlpha = 0.5f;
	ViewBorderRefreshCount = 0;

	OpenConsole();
	C_RenderConsole(true);
	const FRecordedDraw *dim = nullptr;
	for (const FRecordedDraw &draw : Screen.Draws)
	{
		if (draw.Kind == FRecordedDraw::Dim)
			dim = &draw;
	}
	ASSERT_NE(dim, nullptr);
	// The blend covers only the rows the console leaves free, and its float parts become a packed
	// RGB colour.
	EXPECT_EQ(dim->Color, 0xFF0000u);
	EXPECT_FLOAT_EQ(dim->Amount, 0.5f);
	EXPECT_EQ(dim->Y, 100);
	EXPECT_EQ(dim->Bottom, 200);

	ViewBorderRefreshCount = 0;
	player.blendAlpha = 0.0f;
	// Rising from 100 to 80 uncovers 20 rows that held the console, so the border needs a redraw
	// on each of the screen's pages.
	ConsoleBottom = 80;
	C_RenderConsole(true);
	EXPECT_EQ(ViewBorderRefreshCount, Screen.NumPages());
}

TEST_F(ConsoleDrawing, NotifyScalingTags)
{
	C_PrintText(PL_GENERAL, "hi\n");
	Net.GameTicCount = 1;
	for (int scale : {1, 2})
	{
		con_scaletext = scale;
		Screen.Draws.clear();
		C_RenderConsole(true);
		ASSERT_FALSE(Screen.Draws.empty()) << scale;
		const FRecordedDraw &glyph = Screen.Draws[0];
		// Scale 2 lays the text out on a virtual screen of 320 / 2 by 200 / 2, which doubles its
		// size. The fallback of -1 tells a missing tag from one passed as 0.
		EXPECT_EQ(glyph.TagValue(DRAW_CleanSize, -1), scale == 1 ? 1 : -1);
		EXPECT_EQ(glyph.TagValue(DRAW_VirtualWidth), scale == 2 ? 160 : 0);
		EXPECT_EQ(glyph.TagValue(DRAW_VirtualHeight), scale == 2 ? 100 : 0);
		EXPECT_EQ(glyph.TagValue(DRAW_NoWidescreenFix), scale == 2 ? 1 : 0);
	}
	con_scaletext = 0;
}
