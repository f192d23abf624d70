// The console's text side: unfinished and replaced lines, the limits of the
// scroll-back, wrapping with its colour carried over, re-wrapping for a new
// width, the notify lines and the prints held back while the console draws.
#include <gtest/gtest.h>

#include <string>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"
#include "video/v_font.h"
#include "video/v_video.h"

// These tests feed the console through its own calls and read back the stored lines, their
// continued marks and the notify lines. Console state belongs to the whole program, so the fixture
// empties it and fixes the game state before each test and clears up afterwards. Tests that depend
// on wrapping call UseScreen first, which gives a fixed-width font whose break points can be
// counted by hand. Expected lines usually start with the colour escape 0x1C and the letter of
// their print level, B for plain prints and D for chat.
EXTERN_CVAR(Float, con_notifytime)
EXTERN_CVAR(Int, con_scaletext)
EXTERN_CVAR(Float, con_alpha)

namespace
{
std::string Line(int index)
{
	// A std::string must not be built from a null pointer, so a line that does not exist becomes a
	// marker that fails the comparison instead of crashing.
	const char *text = C_ConsoleLineText(index);
	return text != nullptr ? text : "<none>";
}

// Every glyph the same width, so wrapping points are easy to tell.
class FFixedFont : public FFont
{
public:
	FFixedFont(int width, int height) : Width(width) { FontHeight = height; }
	int GlyphWidth(int) override { return Width; }

private:
	int Width;
};

class ConsoleText : public testing::Test
{
protected:
	void SetUp() override
	{
		// In a level: notify lines show, and commands run at once.
		State.Hold(Game.GameState, GS_Level).Hold(ScreenFrameBuffer).Hold(ConsoleFont);
		// Changes to variables run their callbacks only after this call.
		C_EnableCVarCallbacks();
		RunConsoleText("clear");
		// With false the console is not yet in game, so prints stay out of the notify lines until
		// a test sets it up with true.
		C_SetupConsole(640, 200, false);
	}

	void TearDown() override
	{
		for (FBaseCVar *var : {static_cast<FBaseCVar *>(&con_notifytime), static_cast<FBaseCVar *>(&con_scaletext),
		                       static_cast<FBaseCVar *>(&con_alpha), static_cast<FBaseCVar *>(&show_messages)})
			var->RestoreDefault();
		// Drawing left open would hold back the prints of the next test.
		if (C_IsConsoleDrawing())
			C_EndConsoleDrawing();
		RunConsoleText("clear");
		// Both pointers may lead to objects that die with this test, so they go before the set-up
		// below could measure with them.
		ScreenFrameBuffer = nullptr;
		ConsoleFont = nullptr;
		C_SetupConsole(640, 200, false);
		Net.GameTicCount = 0;
	}

	// A screen whose console is width - 16 pixels wide, with 8-pixel glyphs.
	void UseScreen(int width)
	{
		// Width 80 leaves 64 pixels, or eight glyphs; width 40 leaves 24, or three. Lines already
		// stored keep their wrapping until C_SetupConsole runs again.
		Screen.Width = width;
		ScreenFrameBuffer = &Screen;
		ConsoleFont = &Font;
	}

	FFixedFont Font{8, 8};
	DFrameBuffer Screen{80, 200};
	// Declared last and so destroyed first: the held globals are put back while Font and Screen
	// still exist.
	FScopedState State;
};
}  // namespace

TEST_F(ConsoleText, UnfinishedLinesContinueAndCarriageReturnsReplace)
{
	C_Print("abc");
	C_Print("def\n");
	// C_Print takes a printf format, so this stores "50%". The carriage return leaves the line
	// open to be replaced by the next print.
	C_Print("50%%\r");
	C_Print("60%%\r");
	ASSERT_EQ(C_ConsoleLineCount(), 2);
	EXPECT_EQ(Line(0), "\x1C" "Babcdef");
	EXPECT_FALSE(C_ConsoleLineContinued(0));
	EXPECT_EQ(Line(1), "\x1C" "B60%\r");

	C_Print("done\n");
	// The chat line is unfinished, so the plain print after it joins on and takes over its colour,
	// without a B of its own.
	C_PrintAtLevel(PL_CHAT, "chat ");
	C_Print("goes on\n");
	ASSERT_EQ(C_ConsoleLineCount(), 3);
	EXPECT_EQ(Line(1), "\x1C" "Bdone");
	EXPECT_EQ(Line(2), "\x1C" "Dchat goes on");
}

TEST_F(ConsoleText, KeepsTheNewest255Lines)
{
	for (int i = 0; i < 300; ++i)
		C_Print("line %d\n", i);
	ASSERT_EQ(C_ConsoleLineCount(), 255);
	EXPECT_EQ(Line(0), "\x1C" "Bline 45");
	EXPECT_EQ(Line(254), "\x1C" "Bline 299");
}

TEST_F(ConsoleText, FullTextBufferDropsTheOldestLines)
{
	// Lines of different lengths, so the buffer wraps at changing places.
	std::string printed[60];
	for (int i = 0; i < 60; ++i)
	{
		printed[i] = std::to_string(i) + std::string(700 + (i * 397) % 600, 'a' + i % 26);
		C_Print("%s\n", printed[i].c_str());
	}
	// Wrapping leaves at most two lines' worth of the buffer unused.
	const int count = C_ConsoleLineCount();
	// 1303 is the most a stored line can need before its terminator: 700 + 599 letters, two digits
	// and the two colour bytes.
	ASSERT_GE(count, (CONSOLE_TEXT_SIZE - 2 * 1303) / 1303);
	size_t bytes = 0;
	for (int i = 0; i < count; ++i)
	{
		// The survivors must be the newest ones without a gap: with 12 lines left, index 0 would
		// be printed[48].
		EXPECT_EQ(Line(i), "\x1C" "B" + printed[60 - count + i]) << i;
		bytes += Line(i).size() + 1;
	}
	EXPECT_LE(bytes, size_t(CONSOLE_TEXT_SIZE));
}

TEST_F(ConsoleText, OverlongLineKeepsItsEnd)
{
	// Running numbers make each stretch of the text different, so a piece kept from the wrong
	// place would not match.
	std::string text;
	for (int i = 0; text.size() < 20000; ++i)
		text += std::to_string(i) + ",";
	C_Print("short\n");
	C_AddConsoleLine(text.c_str(), false, int(text.size()));
	ASSERT_EQ(C_ConsoleLineCount(), 1);
	// One byte of the buffer goes to the terminator. The long line takes all the rest, which is
	// why "short" is gone.
	EXPECT_EQ(Line(0), text.substr(text.size() - (CONSOLE_TEXT_SIZE - 1)));
}

TEST_F(ConsoleText, WrappedLinesCarryTheColourInEffect)
{
	UseScreen(80);  // eight glyphs a line
	C_Print("abcdefgh\x1CGijklmnopq\n");
	C_Print("\x1C[Gold]x\ny\n");
	// The escape takes no width, so it still fits on the first row after eight letters, and each
	// wrapped row repeats it. A new print starts again with its level's colour, but the second
	// line of the same print goes on in gold.
	const struct
	{
		std::string Text;
		bool Continued;
	} lines[] = {
		{"\x1C" "Babcdefgh\x1CG", true},
		{"\x1CGijklmnop", true},
		{"\x1CGq", false},
		{"\x1C" "B\x1C[Gold]x", false},
		{"\x1C[Gold]y", false},
	};
	ASSERT_EQ(C_ConsoleLineCount(), 5);
	for (int i = 0; i < 5; ++i)
	{
		EXPECT_EQ(Line(i), lines[i].Text) << i;
		EXPECT_EQ(C_ConsoleLineContinued(i), lines[i].Continued) << i;
	}
}

TEST_F(ConsoleText, NewWidthRewrapsJoinedLines)
{
	UseScreen(80);
	C_Print("abcdefgh\x1CGijklmnopq\n");
	C_Print("unfinished");
	// Seventeen glyphs make rows of 8, 8 and 1, and the ten of "unfinished" make 8 and 2.
	ASSERT_EQ(C_ConsoleLineCount(), 5);

	// 160 - 16 = 144 pixels hold 18 glyphs, so the rows of each text join into one line again.
	Screen.Width = 160;
	C_SetupConsole(160, 200, true);
	ASSERT_EQ(C_ConsoleLineCount(), 2);
	EXPECT_EQ(VisibleText(Line(0)), "abcdefghijklmnopq");
	EXPECT_FALSE(C_ConsoleLineContinued(0));
	EXPECT_EQ(VisibleText(Line(1)), "unfinished");

	Screen.Width = 40;  // three glyphs a line
	C_SetupConsole(40, 200, true);
	const char *shown[] = {"abc", "def", "ghi", "jkl", "mno", "pq", "unf", "ini", "she", "d"};
	// At three glyphs a row the 17 letters need six rows and the ten need four.
	ASSERT_EQ(C_ConsoleLineCount(), 10);
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(VisibleText(Line(i)), shown[i]) << i;
	// The colour that was in effect still colours the re-wrapped rest.
	EXPECT_EQ(Line(3).substr(0, 2), "\x1CG");

	// The unfinished line is still open for the next print.
	C_Print("!\n");
	EXPECT_EQ(VisibleText(Line(C_ConsoleLineCount() - 1)), "d!");
}

TEST_F(ConsoleText, ColumnsAndRowsFollowTheConsoleFont)
{
	C_SetupConsole(640, 200, false);
	// (640 - 16) / 8 = 78 columns and 200 / 8 = 25 rows. The 10 by 12 font below gives 624 / 10 =
	// 62 and 200 / 12 = 16, both rounded down.
	EXPECT_EQ(C_ConsoleColumns(), 78);
	EXPECT_EQ(C_ConsoleRows(), 25);

	FFixedFont font(10, 12);
	ConsoleFont = &font;
	C_SetupConsole(640, 200, false);
	EXPECT_EQ(C_ConsoleColumns(), 62);
	EXPECT_EQ(C_ConsoleRows(), 16);
}

TEST_F(ConsoleText, NotifyLinesPushOutTheOldestAndExpire)
{
	UseScreen(320);
	Net.GameTicCount = 100;
	con_notifytime = 2.0f;
	for (const char *text : {"1\n", "2\n", "3\n", "4\n", "5\n"})
		C_AddNotifyLine(PL_GENERAL, text);
	// Four slots hold "2" to "5" after the fifth line pushes out "1". Two seconds are 70 tics, so
	// a line added at tic 100 expires at 170.
	for (int i = 0; i < NUM_NOTIFY_LINES; ++i)
	{
		EXPECT_STREQ(NotifyLines[i].Text.GetChars(), std::to_string(i + 2).c_str()) << i;
		EXPECT_EQ(NotifyLines[i].ExpiryTic, 170) << i;
	}

	// An unfinished notify line goes on only at the same level.
	C_AddNotifyLine(PL_GENERAL, "ab");
	C_AddNotifyLine(PL_GENERAL, "cd\n");
	C_AddNotifyLine(PL_CHAT, "x");
	// "x" is still open, but at chat level, so "y" gets a slot of its own and the slots become
	// "5", "abcd", "x", "y".
	C_AddNotifyLine(PL_GENERAL, "y\n");
	EXPECT_STREQ(NotifyLines[1].Text.GetChars(), "abcd");
	EXPECT_STREQ(NotifyLines[2].Text.GetChars(), "x");
	EXPECT_EQ(NotifyLines[2].PrintLevel, PL_CHAT);
	EXPECT_STREQ(NotifyLines[3].Text.GetChars(), "y");

	C_ClearNotifyLines();
	for (const FNotifyLine &line : NotifyLines)
		EXPECT_EQ(line.ExpiryTic, 0);
}

TEST_F(ConsoleText, NotifyLinesTakeOnlyWhatMayShow)
{
	UseScreen(320);
	show_messages = false;
	C_AddNotifyLine(PL_GENERAL, "hidden\n");
	C_AddNotifyLine(PL_TOGGLE, "toggled\n");
	EXPECT_STREQ(NotifyLines[NUM_NOTIFY_LINES - 1].Text.GetChars(), "toggled");
	// The slot before the newest is still empty, so the hidden line was dropped and not merely
	// pushed up.
	EXPECT_STREQ(NotifyLines[NUM_NOTIFY_LINES - 2].Text.GetChars(), "");

	show_messages = true;
	Game.GameState = GS_TitlePages;
	C_AddNotifyLine(PL_GENERAL, "title\n");
	EXPECT_STREQ(NotifyLines[NUM_NOTIFY_LINES - 1].Text.GetChars(), "toggled");
}

TEST_F(ConsoleText, PrintsReachNotifyLinesOnceTheConsoleIsInGame)
{
	UseScreen(320);
	Screen.Font = &Font;
	C_Print("before\n");
	EXPECT_STREQ(NotifyLines[NUM_NOTIFY_LINES - 1].Text.GetChars(), "");

	C_SetupConsole(320, 200, true);
	C_Print("after\n");
	EXPECT_STREQ(NotifyLines[NUM_NOTIFY_LINES - 1].Text.GetChars(), "after");
	// The first print missed the notify lines but was stored in the scroll-back all the same.
	EXPECT_EQ(C_ConsoleLineCount(), 2);
}

TEST_F(ConsoleText, PrintsWhileDrawingWaitForTheDrawing)
{
	UseScreen(320);
	Screen.Font = &Font;
	C_SetupConsole(320, 200, true);
	C_BeginConsoleDrawing();
	C_Print("one\n");
	C_Print("two\n");
	EXPECT_EQ(C_ConsoleLineCount(), 0);
	EXPECT_STREQ(NotifyLines[NUM_NOTIFY_LINES - 1].Text.GetChars(), "");

	// Ending the drawing delivers the waiting prints in their order, to the scroll-back and the
	// notify lines alike.
	C_EndConsoleDrawing();
	ASSERT_EQ(C_ConsoleLineCount(), 2);
	EXPECT_EQ(Line(0), "\x1C" "Bone");
	EXPECT_EQ(Line(1), "\x1C" "Btwo");
	EXPECT_STREQ(NotifyLines[NUM_NOTIFY_LINES - 2].Text.GetChars(), "one");
	EXPECT_STREQ(NotifyLines[NUM_NOTIFY_LINES - 1].Text.GetChars(), "two");
}

TEST_F(ConsoleText, ClearEmptiesScrollBackAndNotifyLines)
{
	UseScreen(320);
	// Left without a newline, so that the last print of the test can show that clearing also
	// closes an open line.
	C_Print("kept");
	C_AddNotifyLine(PL_GENERAL, "note\n");
	ConsoleScrollOffset = 3;
	RunConsoleText("clear");
	EXPECT_EQ(C_ConsoleLineCount(), 0);
	EXPECT_EQ(ConsoleScrollOffset, 0);
	for (const FNotifyLine &line : NotifyLines)
		EXPECT_EQ(line.ExpiryTic, 0);

	// Nothing is left to continue.
	C_Print("fresh\n");
	EXPECT_EQ(Line(0), "\x1C" "Bfresh");
}

TEST_F(ConsoleText, DisplayVariablesStayInRange)
{
	// Values outside 0 to 2 for the scale and 0 to 1 for the alpha move to the nearer end; values
	// inside stay as set.
	const struct
	{
		FBaseCVar &Var;
		const char *Set;
		const char *Held;
	} cases[] = {
		{con_scaletext, "5", "2"},
		{con_scaletext, "-3", "0"},
		{con_scaletext, "1", "1"},
		{con_alpha, "1.5", "1"},
		{con_alpha, "-1", "0"},
		{con_alpha, "0.5", "0.5"},
	};
	for (const auto &c : cases)
	{
		C_SetCVarByName(c.Var.GetName(), c.Set);
		EXPECT_STREQ(c.Var.GetText(), c.Held) << c.Var.GetName() << " " << c.Set;
	}
}
