// The console's input line: which events it takes, editing and scrolling
// keys, a full line, running a line with its echo and history, Up and Down,
// Tab completion, the first character shown of a long line, Escape and
// Ctrl+D.
#include <algorithm>

#include "console/c_completion.h"
#include "tests/console/screen/screen_support.h"

// Sends key, character and wheel events to an open console and checks the line, the cursor, the
// scroll offset and what was printed. The line, its history and the completion state live in the
// console and carry over from one event to the next, so the steps within a test build on each
// other. Ctrl+X empties the line between cases, and the fixtures' TearDown clears what is left.
EXTERN_CVAR(String, con_ctrl_d)
EXTERN_CVAR(Bool, con_notablist)

namespace
{
class InputLine : public ConsoleScreenTest
{
protected:
	void SetUp() override
	{
		ConsoleScreenTest::SetUp();
		OpenConsole();
	}

	void TearDown() override
	{
		con_ctrl_d.RestoreDefault();
		con_notablist.RestoreDefault();
		ConsoleScrollOffset = 0;
		ConsoleScreenTest::TearDown();
	}

	// Runs the line, with what it printed.
	static std::string Enter(const std::string &text)
	{
		// Typing stays outside the capture, so the result holds only what Enter itself printed,
		// with the colour codes taken out.
		Type(text);
		return VisibleText(Printed([] { Send(GuiKey('\r')); }));
	}
};

class TabCompletion : public InputLine
{
protected:
	void SetUp() override
	{
		InputLine::SetUp();
		for (const char *name : Names)
			C_AddCompletionName(name);
	}

	void TearDown() override
	{
		for (const char *name : Names)
			C_RemoveCompletionName(name);
		InputLine::TearDown();
	}

	static std::string Tab(int modifiers = 0)
	{
		Send(GuiKey('\t', modifiers));
		return LineText();
	}

	// Two names share "zqscreen_alp" and the third stands alone after "zqscreen_". The exact
	// listing below needs no other completion to start with "zqscreen_al".
	static constexpr const char *Names[] = {"zqscreen_alpha", "zqscreen_alpine", "zqscreen_beta"};
};
}  // namespace

TEST_F(InputLine, TakesTextEntryOnlyWhileOpenAndNoMenuShows)
{
	EXPECT_TRUE(Send(GuiKey(TEK_F1)));
	EXPECT_TRUE(Send(GuiKey('Q', 0, IEVS_KeyRepeat)));
	EXPECT_FALSE(Send(GuiKey('Q', 0, IEVS_KeyUp)));
	FInputEvent plainKey{};
	plainKey.Kind = IEV_KeyDown;
	plainKey.Code = 30;
	EXPECT_FALSE(Send(plainKey));

	M_MenuOpen = 1;
	EXPECT_FALSE(Send(GuiChar('a')));
	M_MenuOpen = 0;
	C_HideConsoleNow();
	EXPECT_FALSE(Send(GuiChar('a')));
	// An opening console already takes text, before it is fully down.
	ConsoleState = CST_Opening;
	EXPECT_TRUE(Send(GuiChar('a')));
	EXPECT_EQ(LineText(), "a");
}

TEST_F(InputLine, AFullLineIgnoresMoreCharactersButTakesThem)
{
	for (int i = 0; i < 300; ++i)
		EXPECT_TRUE(Send(GuiChar('a' + i % 26)));
	// The last 45 characters are dropped, yet still count as handled. Index 250 holds 'a' + 250 %
	// 26 = 'q', so the tail shows that the first 255 were kept.
	EXPECT_EQ(C_InputLineLength(), 255);
	EXPECT_EQ(LineText().substr(250), "qrstu");
	EXPECT_EQ(C_InputLineCursor(), 255);
}

TEST_F(InputLine, EditingKeys)
{
	Type("abcd");
	Send(GuiKey(TEK_Left));
	Send(GuiKey(TEK_Left));
	EXPECT_EQ(C_InputLineCursor(), 2);
	// Backspace takes the 'b' before the cursor, Delete then the 'c' under it, and "X" goes in
	// between. At either end of the line these keys change nothing.
	Send(GuiKey('\b'));
	EXPECT_EQ(LineText(), "acd");
	Send(GuiKey(TEK_Delete));
	EXPECT_EQ(LineText(), "ad");
	Type("X");
	EXPECT_EQ(LineText(), "aXd");
	Send(GuiKey(TEK_Home));
	Send(GuiKey('\b'));
	Send(GuiKey(TEK_Left));
	EXPECT_EQ(C_InputLineCursor(), 0);
	Send(GuiKey(TEK_End));
	Send(GuiKey(TEK_Right));
	Send(GuiKey(TEK_Delete));
	EXPECT_EQ(C_InputLineCursor(), 3);
	EXPECT_EQ(LineText(), "aXd");
	EXPECT_TRUE(Send(GuiKey('C', TEM_Ctrl)));
	EXPECT_TRUE(Send(GuiKey('V', TEM_Ctrl)));
	Send(GuiKey('X', TEM_Ctrl));
	EXPECT_EQ(LineText(), "");
}

TEST_F(InputLine, ScrollKeysAndTheWheel)
{
	// A page of the half-screen console: (200 - 4) / 16 - 3 lines.
	const struct
	{
		FInputEvent Event;
		int Offset;
	} steps[] = {
		{GuiKey(TEK_PageUp), 1},
		{GuiWheel(true), 4},
		{GuiKey(TEK_PageUp, TEM_Shift), 13},
		{GuiKey(TEK_PageDown, TEM_Ctrl), 4},
		{GuiWheel(false), 1},
		{GuiKey(TEK_PageDown, TEM_Shift), 0},
		{GuiKey(TEK_Home, TEM_Ctrl), 256},
		{GuiKey(TEK_PageUp), 256},
		{GuiKey(TEK_End, TEM_Ctrl), 0},
	};
	// Offsets add up from step to step: Page Up moves 1, the wheel 3, and with Shift or Ctrl a
	// page of 12 - 3 = 9. Going down stops at 0, and Page Up doesn't pass 256.
	for (const auto &step : steps)
	{
		EXPECT_TRUE(Send(step.Event));
		EXPECT_EQ(ConsoleScrollOffset, step.Offset) << "sub-kind " << int(step.Event.SubKind) << " code "
		                                            << step.Event.Code;
	}
}

TEST_F(InputLine, EnterEchoesTheLineAndRunsIt)
{
	EXPECT_EQ(Enter("echo hi"), "]echo hi\nhi\n");
	EXPECT_EQ(LineText(), "");
	// The echo is the line before the output "hi". The stored text still has the colour code that
	// VisibleText removes.
	const int last = C_ConsoleLineCount() - 2;
	EXPECT_NE(std::string(C_ConsoleLineText(last)).find("\x1cJ]echo hi"), std::string::npos);
	EXPECT_EQ(Enter(""), "]\n");
}

TEST_F(InputLine, HistoryKeepsTheFiftyNewestWithoutRepeats)
{
	// The repeat is found without regard to case and the first spelling stays; a line of blanks is
	// not kept.
	Enter("echo hi");
	Enter("ECHO HI");
	Enter("   ");
	EXPECT_EQ(ConsoleOutput("history"), "   echo hi\n");

	for (int i = 0; i < 60; ++i)
		Enter("echo " + std::to_string(i));
	const std::string history = ConsoleOutput("history");
	EXPECT_EQ(std::count(history.begin(), history.end(), '\n'), 50);
	// Of "echo 0" to "echo 59" the fifty newest start at 10. rfind from position 0 tests for a
	// prefix.
	EXPECT_EQ(history.rfind("   echo 10\n", 0), 0u);
	EXPECT_NE(history.find("   echo 59\n"), std::string::npos);
}

TEST_F(InputLine, UpAndDownWalkTheHistory)
{
	// With no history yet, Up must not wipe what was typed.
	Type("partial");
	Send(GuiKey(TEK_Up));
	EXPECT_EQ(LineText(), "partial");
	Send(GuiKey('X', TEM_Ctrl));

	Enter("echo a");
	Enter("echo b");
	const char *const walk[][2] = {
		{"up", "echo b"}, {"up", "echo a"}, {"up", "echo a"}, {"down", "echo b"}, {"down", ""}, {"up", "echo b"},
	};
	for (const auto &step : walk)
	{
		Send(GuiKey(std::string(step[0]) == "up" ? TEK_Up : TEK_Down));
		EXPECT_EQ(LineText(), step[1]) << step[0];
		EXPECT_EQ(C_InputLineCursor(), C_InputLineLength());
	}
	// Shift and the wheel walk it too.
	Send(GuiWheel(false, TEM_Shift));
	EXPECT_EQ(LineText(), "");
}

TEST_F(TabCompletion, TwoMatchesAreListedExtendedAndCycled)
{
	Type("zqscreen_al");
	const std::string listed = VisibleText(Printed([] { Tab(); }));
	// Names are padded to the longest plus three, 15 + 3 = 18 columns. The same Tab extends the
	// word to the part both matches share; later ones cycle silently and come back to it.
	EXPECT_EQ(listed, "Completions for zqscreen_al:\nzqscreen_alpha    zqscreen_alpine   \n");
	EXPECT_EQ(LineText(), "zqscreen_alp");
	const std::string cycle[] = {"zqscreen_alpha ", "zqscreen_alpine ", "zqscreen_alp"};
	for (const std::string &expected : cycle)
		EXPECT_EQ(Printed([&] { EXPECT_EQ(Tab(), expected); }), "");
	EXPECT_EQ(C_InputLineCursor(), C_InputLineLength());
}

TEST_F(TabCompletion, ShiftTabStartsAtTheLastMatch)
{
	con_notablist = true;
	Type("zqscreen_alp");
	EXPECT_EQ(Printed([] { Tab(TEM_Shift); }), "");
	EXPECT_EQ(LineText(), "zqscreen_alpine ");
	EXPECT_EQ(Tab(TEM_Shift), "zqscreen_alpha ");
	EXPECT_EQ(Tab(TEM_Shift), "zqscreen_alp");
}

TEST_F(TabCompletion, BlanksNoMatchAndLeadingBlanks)
{
	Type("   ");
	EXPECT_EQ(Printed([] { EXPECT_EQ(Tab(), "   "); }), "");
	Send(GuiKey('X', TEM_Ctrl));
	Type("zqscreen_q");
	EXPECT_EQ(Tab(), "zqscreen_q");
	Send(GuiKey('X', TEM_Ctrl));
	Type("  ZQSCREEN_B");
	// A single match is completed at once with a blank after it, in its registered spelling and
	// with the leading blanks kept.
	EXPECT_EQ(Tab(), "  zqscreen_beta ");
	// A typed character ends the cycle; the next Tab starts from the new word.
	Type("x");
	EXPECT_EQ(Tab(), "  zqscreen_beta x");
}

TEST_F(InputLine, ALongLineShowsItsCursorEnd)
{
	// 38 columns on this screen.
	std::string text;
	for (int i = 0; i < 50; ++i)
		text += char('A' + i % 26);
	Type(text);
	// The prompt and the cursor take two of the 38 columns, which leaves 36 letters: 50 - 36 = 14.
	EXPECT_EQ(C_InputLineVisibleStart(), 50 - 38 + 2);
	C_RenderConsole(true);
	EXPECT_EQ(TextOnRow(Screen, Font, 80), "\x1c" + text.substr(14) + "\x0b");

	Send(GuiKey(TEK_Home));
	EXPECT_EQ(C_InputLineVisibleStart(), 0);
	Send(GuiKey(TEK_End));
	EXPECT_EQ(C_InputLineVisibleStart(), 14);

	// Deleting the last character leaves the start at 0, not wrapped round.
	Send(GuiKey('X', TEM_Ctrl));
	Type("a");
	Send(GuiKey(TEK_Home));
	Send(GuiKey(TEK_Delete));
	EXPECT_EQ(C_InputLineVisibleStart(), 0);
	Type("b");
	EXPECT_EQ(C_InputLineVisibleStart(), 0);
}

TEST_F(InputLine, EscapeDependsOnTheGameState)
{
	Type("text");

	// During start-up neither key is taken, and the text survives.
	Game.GameState = GS_Startup;
	EXPECT_FALSE(Send(GuiKey(TEK_Escape)));
	EXPECT_FALSE(Send(GuiKey('`')));
	EXPECT_EQ(M_MenuOpen, 0);

	// In the full console escape opens the main menu (menu_main).
	Game.GameState = GS_FullConsole;
	EXPECT_TRUE(Send(GuiKey(TEK_Escape)));
	EXPECT_EQ(M_MenuOpen, 1);
	EXPECT_EQ(ConsoleState, CST_Down);
	EXPECT_EQ(LineText(), "text");
	// An open menu would keep the next key from reaching the console.
	M_MenuOpen = 0;

	Game.GameState = GS_Level;
	EXPECT_TRUE(Send(GuiKey('`')));
	EXPECT_EQ(ConsoleState, CST_Closing);
	EXPECT_EQ(LineText(), "");
}

TEST_F(InputLine, CtrlDRunsItsCommandOnAnEmptyLineOnly)
{
	con_ctrl_d = "echo ctrl-d ran";
	Type("x");
	EXPECT_EQ(Printed([] { Send(GuiKey('D', TEM_Ctrl)); }), "");
	EXPECT_EQ(LineText(), "x");
	Send(GuiKey('\b'));
	// The command runs as if typed, echo included.
	EXPECT_EQ(VisibleText(Printed([] { Send(GuiKey('D', TEM_Ctrl)); })), "]echo ctrl-d ran\nctrl-d ran\n");
	EXPECT_EQ(LineText(), "");
	// D without Ctrl is just a key.
	EXPECT_TRUE(Send(GuiKey('D')));
	EXPECT_EQ(LineText(), "");
}
