// The menu system: the stack of open menus, the responder, prompts and text
// entry, the per-tic update and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/c_bind.h"
#include "game/d_gameprofile.h"
#include "game/d_startup.h"
#include "game/g_gamestate.h"
#include "play/actors/p_player.h"
#include "tests/ui/menus/menu_support.h"
#include "video/v_font.h"
#include "video/v_picture.h"

namespace
{
void RecordAnswer(int key)
{
	MenuLog.Calls.push_back("answer " + std::string(1, char(key)));
}

void RecordDone(int choice)
{
	MenuLog.Calls.push_back("done " + std::to_string(choice) + " " + Menus.TextEntry.Buffer);
}

void RecordCancel()
{
	MenuLog.Calls.push_back("cancel");
}

void StartEntry(ETextEntryMode mode, int max, const char *text = "")
{
	FMenuTextEntry &entry = Menus.TextEntry;
	entry.Mode = mode;
	entry.Max = max;
	std::strcpy(entry.Buffer, text);
	entry.Length = int(std::strlen(text));
	entry.Done = RecordDone;
	entry.Cancel = RecordCancel;
	entry.Choice = 3;
}
}  // namespace

// Pushes, pops and closes: the depth, the current menu and row and the sounds.
TEST_F(MenuTest, StackOpensPopsAndClosesWithTheirSounds)
{
	MainMenu.LastItem = 2;
	M_OpenMainMenu();
	EXPECT_EQ(M_MenuOpen, 1);
	EXPECT_EQ(Menus.MenuStackDepth, 1);
	EXPECT_EQ(Menus.CurrentMenu, &MainMenu);
	EXPECT_EQ(Menus.CurrentItem, 2);
	EXPECT_EQ(Joined(MenuLog.Sounds), "menu/activate");

	// Opening again while open changes nothing.
	M_ActivateMenu(true);
	EXPECT_EQ(Menus.MenuStackDepth, 1);
	EXPECT_EQ(Joined(MenuLog.Sounds), "menu/activate");

	Menus.ShowCursor = false;
	M_PushMenu(&SubMenu);
	EXPECT_EQ(Menus.MenuStackDepth, 2);
	EXPECT_EQ(Menus.CurrentMenu, &SubMenu);
	EXPECT_FALSE(Menus.MenuStack[1].ShowCursor);
	Menus.ShowCursor = false;

	// Escape stores the row and goes back to the menu below, its cursor flag
	// and its last row.
	Menus.CurrentItem = 0;
	MainMenu.LastItem = 4;
	M_HoldDemos = true;
	Menus.InfoPage = 2;
	EXPECT_TRUE(Send(GuiKey(TEK_Escape)));
	EXPECT_EQ(Menus.MenuStackDepth, 1);
	EXPECT_EQ(Menus.CurrentMenu, &MainMenu);
	EXPECT_EQ(Menus.CurrentItem, 4);
	EXPECT_TRUE(Menus.ShowCursor);
	EXPECT_FALSE(M_HoldDemos);
	EXPECT_EQ(Menus.InfoPage, 0);
	EXPECT_EQ(M_MenuOpen, 1);

	// The last menu closes the menus with another sound.
	EXPECT_TRUE(Send(GuiChar('x')));
	EXPECT_EQ(M_MenuOpen, 0);
	EXPECT_EQ(Menus.MenuStackDepth, 0);
	EXPECT_EQ(MainMenu.LastItem, 4);
	EXPECT_EQ(Joined(MenuLog.Sounds), "menu/activate menu/backup menu/clear");
}

// A seventeenth menu does not fit: it is refused and nothing changes.
TEST_F(MenuTest, FullStackRefusesAPush)
{
	OpenMainMenu();
	for (int i = 1; i < MenuStackSize; ++i)
		M_PushMenu(&SubMenu);
	ASSERT_EQ(Menus.MenuStackDepth, MenuStackSize);
	Menus.CurrentMenu = &MainMenu;
	M_PushMenu(&SubMenu);
	EXPECT_EQ(Menus.MenuStackDepth, MenuStackSize);
	EXPECT_EQ(Menus.CurrentMenu, &MainMenu);
	EXPECT_EQ(Joined(MenuLog.Sounds), "menu/invalid");
	EXPECT_NE(MenuLog.Printed.find("menu stack is full"), std::string::npos);
}

// With the menus closed only the open key, and F1 for a developer, are taken.
TEST_F(MenuTest, ClosedMenusTakeOnlyTheOpenKey)
{
	struct Case
	{
		const char *Name;
		FInputEvent Event;
		bool DevelopmentMode;
		bool Taken;
		int MenuOpen;
	};
	const Case cases[] = {
		{"escape key", InputKeyEvent(IEV_KeyDown, KEY_ESCAPE), false, true, 1},
		{"escape key up", InputKeyEvent(IEV_KeyUp, KEY_ESCAPE), false, false, 0},
		{"other key", InputKeyEvent(IEV_KeyDown, 30), false, false, 0},
		{"F1", InputKeyEvent(IEV_KeyDown, KEY_F1), false, false, 0},
		{"F1 for a developer", InputKeyEvent(IEV_KeyDown, KEY_F1), true, true, 0},
		{"text-entry escape", GuiKey(TEK_Escape), false, false, 0},
		{"typed x", GuiChar('x'), false, false, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		M_MenuOpen = 0;
		Menus.MenuStackDepth = 0;
		D_DevelopmentMode = c.DevelopmentMode;
		EXPECT_EQ(Send(c.Event), c.Taken);
		EXPECT_EQ(M_MenuOpen, c.MenuOpen);
		EXPECT_EQ(Menus.MenuStackDepth, c.MenuOpen);
	}
}

// One key at a time on the open main menu: taken or not, the row under the
// cursor afterwards, the routine calls and the sounds.
TEST_F(MenuTest, KeysMoveTheCursorAndRunTheRows)
{
	struct Case
	{
		const char *Name;
		int Start;
		FInputEvent Event;
		bool Taken;
		int Row;
		const char *Calls;
		const char *Sounds;
	};
	const Case cases[] = {
		{"down skips the empty row", 0, GuiKey(TEK_Down), true, 2, "", "menu/cursor menu/cursor"},
		{"down wraps to the top", 4, GuiKey(TEK_Down), true, 0, "", "menu/cursor"},
		{"up wraps to the bottom", 0, GuiKey(TEK_Up), true, 4, "", "menu/cursor"},
		{"held down repeats", 3, GuiKey(TEK_Down, 0, IEVS_KeyRepeat), true, 4, "", "menu/cursor"},
		{"right changes a changing row", 2, GuiKey(TEK_Right), true, 2, "row 1", "menu/change"},
		{"left changes it the other way", 2, GuiKey(TEK_Left), true, 2, "row 0", "menu/change"},
		{"left on a chosen row", 0, GuiKey(TEK_Left), true, 0, "", ""},
		{"enter chooses", 4, GuiKey(TEK_KeypadEnter), true, 4, "row 4", "menu/choose"},
		{"pad B chooses", 0, GuiChar('b'), true, 0, "row 0", "menu/choose"},
		{"enter on a changing row", 2, GuiKey(TEK_KeypadEnter), true, 2, "row 1", "menu/change"},
		{"enter on an inert row", 3, GuiKey(TEK_KeypadEnter), true, 3, "", ""},
		{"hot key down", 0, GuiKey('Q'), true, 3, "", "menu/cursor"},
		{"hot key wraps past the cursor", 4, GuiKey('O'), true, 2, "", "menu/cursor"},
		{"hot key of the row itself", 2, GuiKey('O'), true, 2, "", "menu/cursor"},
		{"unknown key down", 0, GuiKey('Z'), true, 0, "", ""},
		{"unknown held key", 0, GuiKey('Z', 0, IEVS_KeyRepeat), false, 0, "", ""},
		{"code 0 down", 0, GuiKey(0), true, 0, "", ""},
		{"code 0 held", 0, GuiKey(0, 0, IEVS_KeyRepeat), false, 0, "", ""},
		{"typed hot key is no key", 0, GuiChar('q'), false, 0, "", ""},
		{"key up", 0, GuiKey(TEK_Down, 0, IEVS_KeyUp), false, 0, "", ""},
		{"raw key down", 0, InputKeyEvent(IEV_KeyDown, KEY_ESCAPE), false, 0, "", ""},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		OpenMainMenu();
		Menus.CurrentItem = c.Start;
		MenuLog.Calls.clear();
		EXPECT_EQ(Send(c.Event), c.Taken);
		EXPECT_EQ(Menus.CurrentItem, c.Row);
		EXPECT_EQ(Joined(MenuLog.Calls), c.Calls);
		EXPECT_EQ(Joined(MenuLog.Sounds), c.Sounds);
		M_CloseAllMenus();
	}
}

// Enter remembers the chosen row as the menu's last row before it runs.
TEST_F(MenuTest, ChoosingARowRemembersIt)
{
	OpenMainMenu();
	Menus.CurrentItem = 4;
	Send(GuiKey(TEK_KeypadEnter));
	EXPECT_EQ(MainMenu.LastItem, 4);
}

// A menu whose rows are all skipped keeps its cursor after one full turn.
TEST_F(MenuTest, MenuWithoutSelectableRowsKeepsTheCursor)
{
	for (FClassicMenuItem &item : MainItems)
		item.Status = MIS_Skipped;
	OpenMainMenu();
	Menus.CurrentItem = 3;
	EXPECT_TRUE(Send(GuiKey(TEK_Down)));
	EXPECT_EQ(Menus.CurrentItem, 3);
	EXPECT_EQ(MenuLog.Sounds.size(), 5u);
}

// Which events answer a prompt that wants an answer, or one that does not,
// and what the handler hears.
TEST_F(MenuTest, PromptsCloseOnTheirAnswerKeys)
{
	struct Case
	{
		const char *Name;
		bool NeedsAnswer;
		FInputEvent Event;
		bool Answered;
		char Key;
	};
	const Case cases[] = {
		{"typed y", true, GuiChar('y'), true, 'y'},
		{"typed Y is lowered", true, GuiChar('Y'), true, 'y'},
		{"typed n", true, GuiChar('n'), true, 'n'},
		{"typed space", true, GuiChar(' '), true, ' '},
		{"pad X", true, GuiChar('x'), true, 'x'},
		{"escape", true, GuiKey(TEK_Escape), true, char(TEK_Escape)},
		{"Y key down is no answer", true, GuiKey('Y'), false, 0},
		{"X key down", true, GuiKey('X'), true, 'x'},
		{"typed q", true, GuiChar('q'), false, 0},
		{"enter", true, GuiKey(TEK_KeypadEnter), false, 0},
		{"notice: any key", false, GuiKey(TEK_Down), true, char(TEK_Down)},
		{"notice: typed character is no key", false, GuiChar('q'), false, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		OpenMainMenu();
		MenuLog.Calls.clear();
		M_StartPrompt("Really?", RecordAnswer, c.NeedsAnswer);
		EXPECT_EQ(Joined(MenuLog.Sounds), c.NeedsAnswer ? "menu/prompt" : "");
		MenuLog.Sounds.clear();
		EXPECT_EQ(Send(c.Event), c.Answered);
		EXPECT_EQ(Menus.Prompt.Active, !c.Answered);
		if (c.Answered)
		{
			// Answering always leaves the menus closed.
			EXPECT_EQ(Joined(MenuLog.Calls), std::string("answer ") + c.Key);
			EXPECT_EQ(M_MenuOpen, 0);
			EXPECT_EQ(Joined(MenuLog.Sounds), "menu/dismiss");
		}
		else
			EXPECT_EQ(Joined(MenuLog.Calls), "");
		Menus.Prompt.Active = false;
		M_CloseAllMenus();
	}
}

// A prompt with the menus closed opens them for its answer, and a handler
// that asks a new question keeps it answerable.
TEST_F(MenuTest, PromptOpensTheMenusForItsAnswer)
{
	M_StartPrompt("Quit?", RecordAnswer, true);
	EXPECT_EQ(M_MenuOpen, 1);
	EXPECT_EQ(Menus.Prompt.MenuWasOpen, 0);
	EXPECT_TRUE(Send(GuiChar('y')));
	EXPECT_EQ(M_MenuOpen, 0);

	static bool asked;
	asked = false;
	M_StartPrompt("First?", [](int) {
		if (!asked)
			M_StartPrompt("Second?", RecordAnswer, true);
		asked = true;
	}, true);
	EXPECT_TRUE(Send(GuiChar('y')));
	EXPECT_TRUE(Menus.Prompt.Active);
	EXPECT_EQ(M_MenuOpen, 1);
	EXPECT_TRUE(Send(GuiChar('n')));
	EXPECT_FALSE(Menus.Prompt.Active);
	EXPECT_EQ(M_MenuOpen, 0);
}

// A prompt over an option menu gets the keys, not the menu under it.
TEST_F(MenuTest, PromptOverAnOptionMenuGetsItsAnswer)
{
	OpenMainMenu();
	Menus.OptionMenuActive = true;
	MenuLog.Calls.clear();
	M_StartPrompt("Reset?", RecordAnswer, true);
	EXPECT_TRUE(Send(GuiChar('y')));
	EXPECT_EQ(Joined(MenuLog.Calls), "answer y");
	// Without a prompt the option menu takes every event.
	M_ActivateMenu(false);
	Menus.OptionMenuActive = true;
	EXPECT_TRUE(Send(GuiChar('q')));
	EXPECT_TRUE(Send(InputKeyEvent(IEV_KeyDown, 30)));
}

// Typing a line: characters up to the limit (and, for a description, the
// width), backspace, done and cancel.
TEST_F(MenuTest, TextEntryTypesAndEnds)
{
	OpenMainMenu();
	StartEntry(TEXTENTRY_PlayerName, NameEntryMax);
	for (const char c : std::string("ABCDEFGHIJKLMNOPQR"))
		Send(GuiChar(c));
	EXPECT_STREQ(Menus.TextEntry.Buffer, "ABCDEFGHIJKLMNO");
	EXPECT_TRUE(Send(GuiKey(8)));
	EXPECT_STREQ(Menus.TextEntry.Buffer, "ABCDEFGHIJKLMN");
	// The pad's x is never typed: it cancels.
	EXPECT_TRUE(Send(GuiChar('x')));
	EXPECT_EQ(Joined(MenuLog.Calls), "cancel");
	EXPECT_EQ(Menus.TextEntry.Mode, TEXTENTRY_None);

	// A description stops where its width reaches 8 x max - 8 pixels.
	MenuLog.Calls.clear();
	StartEntry(TEXTENTRY_Description, DescriptionEntryMax);
	Font.SetGlyphWidth('W', 40);
	for (int i = 0; i < 6; ++i)
		Send(GuiChar('W'));
	EXPECT_STREQ(Menus.TextEntry.Buffer, "WWWWW");
	// Enter on an empty line does nothing; on a typed one it is done.
	StartEntry(TEXTENTRY_Description, DescriptionEntryMax);
	EXPECT_TRUE(Send(GuiKey(TEK_KeypadEnter)));
	EXPECT_EQ(Menus.TextEntry.Mode, TEXTENTRY_Description);
	Send(GuiChar('a'));
	EXPECT_TRUE(Send(GuiChar('b')));
	EXPECT_EQ(Joined(MenuLog.Calls), "done 3 a");
	EXPECT_EQ(Menus.TextEntry.Mode, TEXTENTRY_None);
	EXPECT_EQ(M_MenuOpen, 1);
}

// The blink flips the cursor frame every eight tics once the first ten are
// over; nothing counts while the menus are closed.
TEST_F(MenuTest, TicsBlinkTheCursor)
{
	M_TickMenu();
	EXPECT_EQ(Menus.MenuTics, 0);
	OpenMainMenu();
	std::string frames;
	for (int tic = 0; tic < 27; ++tic)
	{
		M_TickMenu();
		frames += char('0' + Menus.CursorFrame);
	}
	EXPECT_EQ(frames, "000000000111111110000000011");
	EXPECT_EQ(Menus.MenuTics, 27);
}

// The open main menu: dimmed, its rows at their places in clean coordinates,
// text rows in the game's menu colour, the cursor picture left of the row.
TEST_F(MenuTest, DrawsRowsAndTheGamesCursor)
{
	struct Case
	{
		const char *Name;
		uint32_t Game;
		int Tics, Frame;
		const char *Cursor;
		int DX, DY;
		int TextColor;
	};
	const Case cases[] = {
		{"first game", GAME_Tesk, 0, 0, "M_SKULL1", -32, -5, CR_Red},
		{"first game, other frame", GAME_Tesk, 0, 1, "M_SKULL2", -32, -5, CR_Red},
		{"fourth game", GAME_Vendil, 13, 0, "M_CURS4", -28, -5, CR_Untranslated},
		{"second game", GAME_Morvane, 16, 0, "M_SLCTR1", -28, -1, CR_Untranslated},
		{"third game", GAME_Talvo, 15, 0, "M_SLCTR2", -28, -1, CR_Untranslated},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Name);
		V_ClearTextureRegistry();
		FTexture *newGame = AddPicture("M_NGAME");
		FTexture *quit = AddPicture("M_QUITG");
		AddPicture("M_RDTHIS");
		FTexture *cursor = AddPicture(c.Cursor);
		GameProfile.GameType = c.Game;
		OpenMainMenu();
		Menus.CurrentItem = 3;
		Menus.MenuTics = c.Tics;
		Menus.CursorFrame = c.Frame;
		Screen.Draws.clear();
		M_DrawMenu();
		ASSERT_FALSE(Screen.Draws.empty());
		EXPECT_EQ(Screen.Draws[0].Kind, FRecordedDraw::Dim);
		auto find = [this](FTexture *texture) -> const FRecordedDraw * {
			for (const FRecordedDraw &draw : Screen.Draws)
				if (draw.Kind == FRecordedDraw::Picture && draw.Texture == texture)
					return &draw;
			return nullptr;
		};
		const FRecordedDraw *row0 = find(newGame);
		ASSERT_NE(row0, nullptr);
		EXPECT_EQ(row0->X, 97);
		EXPECT_EQ(row0->Y, 64);
		EXPECT_EQ(row0->TagValue(DRAW_Clean), 1);
		const FRecordedDraw *row3 = find(quit);
		ASSERT_NE(row3, nullptr);
		EXPECT_EQ(row3->Y, 64 + 3 * 16);
		const FRecordedDraw *mark = find(cursor);
		ASSERT_NE(mark, nullptr);
		EXPECT_EQ(mark->X, 97 + c.DX);
		EXPECT_EQ(mark->Y, 64 + 3 * 16 + c.DY);
		// The text row "MNU_OPTIONS" (no such string: its key is drawn).
		bool sawText = false;
		for (const FRecordedDraw &draw : Screen.Draws)
			if (Font.CharacterOf(draw.Texture) == 'M' && draw.Y == 64 + 2 * 16 && draw.X == 97)
			{
				sawText = true;
				EXPECT_EQ(Font.ColorOf(draw.TagPointer(DRAW_Translation)), c.TextColor);
			}
		EXPECT_TRUE(sawText);
		M_CloseAllMenus();
	}
}

// No dimming on an information page; no cursor while it is switched off; an
// option menu draws itself alone.
TEST_F(MenuTest, DimsAndDrawsOnlyWhatTheStateShows)
{
	OpenMainMenu();
	Menus.InfoPage = 1;
	Screen.Draws.clear();
	M_DrawMenu();
	for (const FRecordedDraw &draw : Screen.Draws)
		EXPECT_NE(draw.Kind, FRecordedDraw::Dim);

	Menus.InfoPage = 0;
	Menus.OptionMenuActive = true;
	Screen.Draws.clear();
	M_DrawMenu();
	EXPECT_TRUE(Screen.Draws.empty());

	M_CloseAllMenus();
	Screen.Draws.clear();
	M_DrawMenu();
	EXPECT_TRUE(Screen.Draws.empty());
}

// The dim colour is the viewed player's screen blend, in a level only.
TEST_F(MenuTest, DimColourIsTheViewedPlayersBlend)
{
	FScopedState players;
	players.Keep(G_Players[0]);
	G_Players[0].viewTarget = nullptr;
	G_Players[0].blendRed = 1.0f;
	G_Players[0].blendGreen = 0.5f;
	G_Players[0].blendBlue = 0.0f;
	G_Players[0].blendAlpha = 0.25f;
	OpenMainMenu();
	Game.GameState = GS_Level;
	Screen.Draws.clear();
	M_DrawMenu();
	ASSERT_FALSE(Screen.Draws.empty());
	EXPECT_EQ(Screen.Draws[0].Color, 0x3FFF7F00u);
}

// A prompt's lines are centred on the middle of the clean screen, the block
// centred on its height; the menu under it is not drawn.
TEST_F(MenuTest, PromptLinesAreCentred)
{
	AddPicture("M_NGAME");
	OpenMainMenu();
	M_StartPrompt("AB\nCDEF", nullptr, false);
	Screen.Draws.clear();
	M_DrawMenu();
	std::vector<std::pair<int, int>> glyphs;
	for (const FRecordedDraw &draw : Screen.Draws)
	{
		if (draw.Kind != FRecordedDraw::Picture)
			continue;
		EXPECT_GE(Font.CharacterOf(draw.Texture), 0);
		glyphs.emplace_back(draw.X, draw.Y);
	}
	ASSERT_EQ(glyphs.size(), 6u);
	EXPECT_EQ(glyphs[0], std::make_pair(160 - 8, 100 - 8));
	EXPECT_EQ(glyphs[2], std::make_pair(160 - 16, 100));
}

// A missing picture warns once, not every frame.
TEST_F(MenuTest, MissingPictureWarnsOnce)
{
	AddPicture("M_NGAME");
	OpenMainMenu();
	for (int frame = 0; frame < 3; ++frame)
		M_DrawMenu();
	size_t warnings = 0;
	for (size_t at = MenuLog.Printed.find("M_QUITG"); at != std::string::npos;
	     at = MenuLog.Printed.find("M_QUITG", at + 1))
		++warnings;
	EXPECT_EQ(warnings, 1u);
}

namespace
{
// Records the tiled fills of the border frame.
class FFillRecordingScreen : public FRecordingScreen
{
public:
	void FillWithTexture(int left, int top, int right, int bottom, FTexture *texture, int, int) override
	{
		Fills.push_back({left, top, right, bottom, texture});
	}
	struct FFill
	{
		int Left, Top, Right, Bottom;
		FTexture *Texture;
	};
	std::vector<FFill> Fills;
};
}  // namespace

// The border frame tiles its edges outside the rectangle and puts the
// corners at the border size.
TEST_F(MenuTest, BorderFrameSurroundsTheRectangle)
{
	FFillRecordingScreen screen;
	ScreenFrameBuffer = &screen;
	FViewBorder border{};
	border.Size = 5;
	const char *names[8] = {"BTL", "BT", "BTR", "BL", "BR", "BBL", "BB", "BBR"};
	FTexture *pictures[8];
	for (int i = 0; i < 8; ++i)
	{
		std::memcpy(border.Pictures[i], names[i], std::strlen(names[i]));
		pictures[i] = AddPicture(names[i], 4 + i, 3 + i);
	}
	GameProfile.Border = &border;
	M_DrawBorderFrame(50, 60, 100, 40);
	ASSERT_EQ(screen.Fills.size(), 4u);
	const int topHeight = 3 + 1, bottomHeight = 3 + 6, leftWidth = 4 + 3, rightWidth = 4 + 4;
	EXPECT_EQ(screen.Fills[0].Texture, pictures[1]);
	EXPECT_EQ(screen.Fills[0].Top, 60 - topHeight);
	EXPECT_EQ(screen.Fills[0].Bottom, 60);
	EXPECT_EQ(screen.Fills[1].Bottom, 100 + bottomHeight);
	EXPECT_EQ(screen.Fills[2].Left, 50 - leftWidth);
	EXPECT_EQ(screen.Fills[3].Right, 150 + rightWidth);
	ASSERT_EQ(screen.Draws.size(), 4u);
	EXPECT_EQ(screen.Draws[0].X, 45);
	EXPECT_EQ(screen.Draws[0].Y, 55);
	EXPECT_EQ(screen.Draws[3].X, 150);
	EXPECT_EQ(screen.Draws[3].Y, 100);
}
