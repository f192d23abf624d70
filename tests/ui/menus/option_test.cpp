// Option menus: opening, drawing the lines and their values, scrolling, and
// what each kind of line does with the keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "game/d_gameprofile.h"
#include "game/g_gamestate.h"
#include "tests/ui/menus/menu_support.h"
#include "ui/menus/m_options.h"
#include "video/v_font.h"

namespace
{
CVAR(Float, test_option_float, 0.0f, 0)
CVAR(Int, test_option_int, 0, 0)

const FOptionValue OnOff[] = {{0.0f, "Off"}, {1.0f, "On"}, {2.0f, "Auto"}};
const FOptionValue FieldValues[] = {{0.0f, "None"}, {8.0f, "Eight"}, {16.0f, "Sixteen"}};

std::vector<std::string> ActionLog;
void LogAction()
{
	ActionLog.emplace_back("action");
}
void LogIndexed(int line)
{
	ActionLog.push_back("indexed " + std::to_string(line));
}

class OptionMenuTest : public MenuTest
{
protected:
	void SetUp() override
	{
		MenuTest::SetUp();
		State.Keep(ConfirmationMenu).OnExit([] {
			test_option_float = 0.0f;
			test_option_int = 0;
		});
		ActionLog.clear();
		M_InitOptionColors();
		M_OpenMainMenu();
		MenuLog.Sounds.clear();
	}

	// The text the small font drew at that y, glyph by glyph.
	std::string TextAt(int y) const
	{
		std::string text;
		for (const FRecordedDraw &draw : Screen.Draws)
			if (draw.Kind == FRecordedDraw::Picture && draw.Y == y && Font.CharacterOf(draw.Texture) >= 0)
				text += char(Font.CharacterOf(draw.Texture));
		return text;
	}

	void Open(FOptionMenu &menu)
	{
		M_OpenOptionMenu(&menu);
		MenuLog.Sounds.clear();
	}

	std::string Draw()
	{
		Screen.Draws.clear();
		M_DrawMenu();
		return "";
	}
};
}  // namespace

// Opening works out the indent from the widest selectable label and puts the
// cursor on the last line.
TEST_F(OptionMenuTest, OpeningSetsIndentAndCursor)
{
	FOptionMenuItem lines[] = {
		{.Kind = OIK_Heading, .Label = "A VERY LONG HEADING"},
		{.Kind = OIK_Slider, .Label = "Volume", .Variable = &test_option_float, .Minimum = 0, .Maximum = 1,
			.Step = 0.1f},
		{.Kind = OIK_Action, .Label = "Go", .Routine = LogAction},
	};
	FOptionMenu menu{.Title = "SOUND", .LastItem = 2, .ItemCount = 3, .Items = lines};
	Open(menu);
	EXPECT_EQ(menu.Indent, 6 * 8 + 4);
	EXPECT_EQ(Menus.OptionCursor, 2);
	EXPECT_TRUE(Menus.OptionMenuActive);
	EXPECT_EQ(Menus.MenuStackDepth, 2);
	EXPECT_TRUE(Menus.MenuStack[1].IsOptionMenu);

	FOptionMenu empty{};
	Open(empty);
	EXPECT_EQ(empty.Indent, 4);
	// Escape stores the cursor and goes back to the menu below.
	Send(GuiKey(TEK_Escape));
	EXPECT_EQ(Menus.CurrentOptionMenu, &menu);
	Menus.OptionCursor = 1;
	Send(GuiChar('x'));
	Send(GuiKey('X'));
	EXPECT_EQ(menu.LastItem, 1);
	EXPECT_FALSE(Menus.OptionMenuActive);
	EXPECT_EQ(Menus.CurrentMenu, &MainMenu);
}

// Each kind's value as the value column shows it.
TEST_F(OptionMenuTest, ValuesShowByKind)
{
	FOptionMenuItem lines[] = {
		{.Kind = OIK_Choice, .Label = "C", .Variable = &test_option_float, .Count = 3, .Values = OnOff},
		{.Kind = OIK_SignChoice, .Label = "S", .Variable = &test_option_float, .Count = 2, .Values = OnOff},
		{.Kind = OIK_FlagBit, .Label = "F", .Variable = &test_option_int, .Mask = 4},
		{.Kind = OIK_FlagBit, .Label = "I", .Variable = &test_option_int, .Inverted = true, .Mask = 4},
		{.Kind = OIK_FlagBit, .Label = "N"},
		{.Kind = OIK_FlagField, .Label = "G", .Variable = &test_option_int, .Count = 3, .FieldMask = 24,
			.Values = FieldValues},
		{.Kind = OIK_FixedValue, .Label = "X", .Count = 3, .Entry = 2, .Values = OnOff},
		{.Kind = OIK_NumberedLine, .Label = "L", .Number = 7},
	};
	FOptionMenu menu{.ItemCount = 8, .Indent = 100, .Items = lines};
	struct Case
	{
		float Float;
		int Int;
		const char *Lines[8];
	};
	const Case cases[] = {
		{1.0f, 4 | 16, {"COn", "SOff", "FYes", "INo", "N???", "GSixteen", "XAuto", "L7."}},
		{-2.0f, 8, {"CUnknown", "SOn", "FNo", "IYes", "N???", "GEight", "XAuto", "L7."}},
		{NAN, 24, {"CUnknown", "SOff", "FNo", "IYes", "N???", "GUnknown", "XAuto", "L7."}},
	};
	Open(menu);
	for (const Case &c : cases)
	{
		test_option_float = c.Float;
		test_option_int = c.Int;
		Draw();
		for (int line = 0; line < 8; ++line)
			EXPECT_EQ(TextAt(15 + 8 * line), c.Lines[line]) << "line " << line;
	}
}

// Left, right and enter by kind: the variable afterwards and the sound.
TEST_F(OptionMenuTest, KeysChangeValuesByKind)
{
	struct Case
	{
		const char *Name;
		FOptionMenuItem Line;
		float Float;
		int Int;
		int Key;
		float WantFloat;
		int WantInt;
		const char *Sound;
	};
	const FOptionMenuItem slider{.Kind = OIK_Slider, .Label = "V", .Variable = &test_option_float, .Minimum = 0,
		.Maximum = 1, .Step = 0.25f};
	const FOptionMenuItem magnitude{.Kind = OIK_MagnitudeSlider, .Label = "M", .Variable = &test_option_float,
		.Minimum = 0.5f, .Maximum = 2.5f, .Step = 0.2f};
	const FOptionMenuItem choice{.Kind = OIK_Choice, .Label = "C", .Variable = &test_option_float, .Count = 3,
		.Values = OnOff};
	const FOptionMenuItem flag{.Kind = OIK_FlagBit, .Label = "F", .Variable = &test_option_int, .Mask = 4};
	const FOptionMenuItem field{.Kind = OIK_FlagField, .Label = "G", .Variable = &test_option_int, .Count = 3,
		.FieldMask = 24, .Values = FieldValues};
	const FOptionMenuItem sign{.Kind = OIK_SignChoice, .Label = "S", .Variable = &test_option_float, .Count = 2,
		.Values = OnOff};
	const Case cases[] = {
		{"slider right", slider, 0.5f, 0, TEK_Right, 0.75f, 0, "menu/change"},
		{"slider clamps", slider, 0.9f, 0, TEK_Right, 1.0f, 0, "menu/change"},
		{"slider left from NaN", slider, NAN, 0, TEK_Left, 0.0f, 0, "menu/change"},
		{"magnitude left keeps the sign", magnitude, -1.5f, 0, TEK_Left, -1.3f, 0, "menu/change"},
		{"magnitude right", magnitude, -1.5f, 0, TEK_Right, -1.7f, 0, "menu/change"},
		{"choice right", choice, 1.0f, 0, TEK_Right, 2.0f, 0, "menu/change"},
		{"choice right wraps", choice, 2.0f, 0, TEK_Right, 0.0f, 0, "menu/change"},
		{"choice left from unknown", choice, 7.0f, 0, TEK_Left, 2.0f, 0, "menu/change"},
		{"choice right from unknown", choice, 7.0f, 0, TEK_Right, 0.0f, 0, "menu/change"},
		{"choice enter steps on", choice, 0.0f, 0, TEK_KeypadEnter, 1.0f, 0, "menu/change"},
		{"sign negates", sign, 3.0f, 0, TEK_Left, -3.0f, 0, "menu/change"},
		{"flag right", flag, 0, 1, TEK_Right, 0, 5, ""},
		{"flag enter", flag, 0, 5, TEK_KeypadEnter, 0, 1, ""},
		{"flag pad b", flag, 0, 5, 'B', 0, 1, ""},
		{"field right", field, 0, 1 | 8, TEK_Right, 0, 1 | 16, "menu/change"},
		{"field left wraps", field, 0, 2, TEK_Left, 0, 2 | 16, "menu/change"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FOptionMenuItem lines[] = {c.Line};
		FOptionMenu menu{.ItemCount = 1, .Items = lines};
		test_option_float = c.Float;
		test_option_int = c.Int;
		Open(menu);
		EXPECT_TRUE(Send(GuiKey(c.Key)));
		EXPECT_NEAR(float(test_option_float), c.WantFloat, 1e-5f);
		EXPECT_EQ(int(test_option_int), c.WantInt);
		EXPECT_EQ(Joined(MenuLog.Sounds), c.Sound);
		M_PopMenu();
	}
}

// A flag bit keeps its value while a demo plays.
TEST_F(OptionMenuTest, FlagBitsHoldDuringDemoPlayback)
{
	FOptionMenuItem lines[] = {{.Kind = OIK_FlagBit, .Label = "F", .Variable = &test_option_int, .Mask = 2}};
	FOptionMenu menu{.ItemCount = 1, .Items = lines};
	test_option_int = 0;
	Game.DemoPlayback = true;
	Open(menu);
	Send(GuiKey(TEK_Right));
	EXPECT_EQ(int(test_option_int), 0);
}

// Actions run with their sounds; a confirmed action asks first, and only
// "Yes" runs it.
TEST_F(OptionMenuTest, ActionsAndTheConfirmationMenu)
{
	FOptionMenuItem lines[] = {
		{.Kind = OIK_Action, .Label = "Run", .Routine = LogAction},
		{.Kind = OIK_IndexedAction, .Label = "Row", .IndexedRoutine = LogIndexed},
		{.Kind = OIK_ConfirmedAction, .Label = "Reset everything", .Routine = LogAction},
		{.Kind = OIK_NumberedLine, .Label = "Third", .Number = 3, .Routine = LogAction},
	};
	FOptionMenu menu{.ItemCount = 4, .Items = lines};
	Open(menu);
	Send(GuiKey(TEK_KeypadEnter));
	Menus.OptionCursor = 1;
	Send(GuiKey('B'));
	EXPECT_EQ(Joined(ActionLog), "action indexed 1");
	EXPECT_EQ(menu.LastItem, 1);
	EXPECT_EQ(Joined(MenuLog.Sounds), "menu/choose menu/choose");

	ActionLog.clear();
	Menus.OptionCursor = 2;
	Send(GuiKey(TEK_KeypadEnter));
	ASSERT_EQ(Menus.CurrentOptionMenu, &ConfirmationMenu);
	EXPECT_EQ(Menus.OptionCursor, 3);
	EXPECT_STREQ(ConfirmationMenu.Items[0].Label, "Reset everything");
	EXPECT_TRUE(ActionLog.empty());
	Menus.OptionCursor = 4;
	Send(GuiKey(TEK_KeypadEnter));
	EXPECT_EQ(Menus.CurrentOptionMenu, &menu);
	EXPECT_TRUE(ActionLog.empty());
	Menus.OptionCursor = 2;
	Send(GuiKey(TEK_KeypadEnter));
	Send(GuiKey(TEK_KeypadEnter));
	EXPECT_EQ(Menus.CurrentOptionMenu, &menu);
	EXPECT_EQ(Joined(ActionLog), "action");

	// A digit picks the line with its number, or nothing.
	ActionLog.clear();
	Send(GuiKey('3'));
	EXPECT_EQ(Menus.OptionCursor, 3);
	EXPECT_EQ(Joined(ActionLog), "action");
	Send(GuiKey('5'));
	EXPECT_EQ(Menus.OptionCursor, 3);
}

// A menu longer than the screen: fixed lines stay, the rest scrolls, the
// arrows show only while lines are hidden, and the cursor wraps.
TEST_F(OptionMenuTest, LongMenusScrollUnderFixedLines)
{
	std::vector<FOptionMenuItem> lines(40, FOptionMenuItem{.Kind = OIK_Action, .Label = "Line", .Routine = LogAction});
	lines[0] = {.Kind = OIK_Text, .Label = "FIXED"};
	lines[1] = {.Kind = OIK_Action, .Label = "Top", .Routine = LogAction};
	FOptionMenu menu{.ItemCount = 40, .Indent = 100, .Items = lines.data(), .FixedLines = 2};
	Open(menu);
	Menus.OptionCursor = 1;
	Draw();
	// 15 .. 192 holds 23 lines.
	EXPECT_EQ(Menus.OptionLastDrawn, 22);
	EXPECT_FALSE(Menus.OptionMoreAbove);
	EXPECT_TRUE(Menus.OptionMoreBelow);

	Send(GuiKey(TEK_PageDown));
	// A page of 20 lines, held back so the last page is full.
	EXPECT_EQ(menu.ScrollPosition, 18);
	EXPECT_EQ(Menus.OptionCursor, 21);
	Draw();
	EXPECT_EQ(TextAt(15), "FIXED");
	EXPECT_EQ(Menus.OptionLastDrawn, 39);
	EXPECT_TRUE(Menus.OptionMoreAbove);
	EXPECT_FALSE(Menus.OptionMoreBelow);

	Menus.OptionCursor = 39;
	Send(GuiKey(TEK_Down));
	EXPECT_EQ(Menus.OptionCursor, 1);
	EXPECT_EQ(menu.ScrollPosition, 0);
	Send(GuiKey(TEK_Up));
	EXPECT_EQ(Menus.OptionCursor, 39);
	EXPECT_EQ(menu.ScrollPosition, 40 - (22 + 1) + 2);

	Draw();
	Send(GuiKey(TEK_PageUp));
	EXPECT_GE(menu.ScrollPosition, 0);
	EXPECT_LT(Menus.OptionCursor, 40);
}

// Paging past the end of a short list, and a menu with nothing to select,
// leave the scroll position and cursor in range.
TEST_F(OptionMenuTest, PagingAndCursorStayInRange)
{
	std::vector<FOptionMenuItem> lines(30, FOptionMenuItem{.Kind = OIK_Text, .Label = "T"});
	FOptionMenu menu{.ItemCount = 30, .Indent = 50, .Items = lines.data()};
	Open(menu);
	Draw();
	Send(GuiKey(TEK_PageDown));
	EXPECT_GE(menu.ScrollPosition, 0);
	EXPECT_LT(Menus.OptionCursor, 30);
	Send(GuiKey(TEK_Down));
	Send(GuiKey(TEK_Up));
	EXPECT_LT(Menus.OptionCursor, 30);
}

// The slider's thumb moves over 78 pixels; equal limits and a value that is
// no number leave it at the left end.
TEST_F(OptionMenuTest, SliderThumbPositions)
{
	struct Case
	{
		float Minimum, Maximum, Value;
		int Along;
	};
	const Case cases[] = {{0, 1, 0.5f, 39}, {0, 1, 2.0f, 78}, {0, 1, -1.0f, 0}, {1, 1, 1.0f, 0}, {0, 1, NAN, 0}};
	for (const Case &c : cases)
	{
		Screen.Draws.clear();
		M_PaintSlider(100, 50, c.Minimum, c.Maximum, c.Value);
		ASSERT_EQ(Screen.Draws.size(), 13u);
		// The clean factors are 1 on this screen.
		EXPECT_EQ(Screen.Draws.back().X, 100 + 5 + c.Along);
		EXPECT_EQ(Font.CharacterOf(Screen.Draws.back().Texture), 19);
	}
}

// The flag summary names the flag variables the menu asks for.
TEST_F(OptionMenuTest, FlagSummaryLine)
{
	FOptionMenuItem lines[] = {{.Kind = OIK_Text, .Label = "T"}};
	FOptionMenu menu{.ItemCount = 1, .Items = lines};
	Open(menu);
	Menus.FlagSummaryMask = 4;
	Draw();
	EXPECT_EQ(TextAt(0).rfind("compatflags = ", 0), 0u);
}
