// The chat line: the say net command with its action and team flags, chat
// substitution, the macros on Alt and a digit, typing and its limits, the
// keys the line leaves to others, and the drawing of a long line.
#include "console/c_chat.h"
#include "game/d_gameprofile.h"
#include "play/actors/p_player.h"
#include "tests/console/screen/screen_support.h"
#include "tests/support/scopedstate.h"

// Opens the chat line by command, feeds it input events and compares the bytes that sending adds
// to the local net commands, or the glyphs that drawing leaves on the test screen. The fixture
// adds a fresh net command tic to the console screen fixture and clears the commands afterwards.
// Expected messages are built byte by byte, and each send is measured from an empty buffer, so one
// test can send several times.
EXTERN_CVAR(Bool, chat_substitution)

namespace
{
class ChatLine : public ConsoleScreenTest
{
protected:
	void SetUp() override
	{
		ConsoleScreenTest::SetUp();
		BeginLocalNetCmdTic();
		// The tests overwrite the player's record and the game type, which other tests share.
		State.Keep(G_Players[Game.ConsolePlayerNumber]).Keep(GameProfile.GameType);
	}

	void TearDown() override
	{
		chat_substitution.RestoreDefault();
		D_ClearLocalNetCmds();
		ConsoleScreenTest::TearDown();
	}

	// A message is the command byte, a flags byte, the text and a closing NUL. The NUL is added as
	// a character, so it counts in the string's length and in the comparison.
	static std::string Say(int flags, const std::string &text)
	{
		return std::string(1, char(NCMD_SAY)) + char(flags) + text + '\0';
	}

	// What one send wrote.
	template <typename F>
	static std::string Sent(F &&send)
	{
		BeginLocalNetCmdTic();
		D_ClearLocalNetCmds();
		send();
		return LocalNetBytes();
	}

	static bool Chat(const FInputEvent &event) { return C_HandleChatEvent(&event); }

	static void TypeChat(const std::string &text)
	{
		// The cast keeps characters above 127 from turning negative where char is signed.
		for (char c : text)
			Chat(GuiChar(uint8_t(c)));
	}

	FScopedState State;
};
}  // namespace

TEST_F(ChatLine, ActionMessagesAndTeamFlags)
{
	// "/me" in any case is cut off and adds 2 to the flags, so team flag 1 becomes 3, while the
	// space after it stays. "/m" is too short and goes out as plain text. An empty text is sent
	// here, although the say command without one only prints its usage.
	const struct
	{
		const char *Text;
		int Flags;
		std::string Bytes;
	} cases[] = {
		{"/me waves", 0, Say(2, " waves")},
		{"/mE waves", 1, Say(3, " waves")},
		{"/m", 0, Say(0, "/m")},
		{"", 0, Say(0, "")},
	};
	for (const auto &c : cases)
		EXPECT_EQ(Sent([&] { C_SayText(c.Text, c.Flags); }), c.Bytes) << c.Text;

	EXPECT_EQ(Sent([] { RunConsoleText("say_team \"hi all\""); }), Say(1, "hi all"));
	EXPECT_EQ(Printed([] { EXPECT_EQ(Sent([] { RunConsoleText("say"); }), ""); }), "Usage: say <message>\n");
}

TEST_F(ChatLine, SubstitutionReplacesKnownWordsAndCutsTheResult)
{
	chat_substitution = true;
	G_Players[Game.ConsolePlayerNumber].health = 57;
	G_Players[Game.ConsolePlayerNumber].activeWeapon = nullptr;
	G_Players[Game.ConsolePlayerNumber].body = nullptr;
	// Forty words of 7 characters are 280 going in and would be 360 coming out at 9 each. The
	// result is cut to 255: 28 whole replacements, 252 characters, and then "no ".
	std::string manyWeapons;
	for (int i = 0; i < 40; ++i)
		manyWeapons += "$weapon";
	std::string cut;
	for (int i = 0; i < 40; ++i)
		cut += "no weapon";
	const struct
	{
		std::string Text;
		std::string Result;
	} cases[] = {
		{"at $health!", "at 57!"},
		{"$HEALTH", "57"},
		{"$$5", "$5"},
		{"$weapon", "no weapon"},
		{"$ammo and $ammocount", "no ammo and 0"},
		{"$armor", "0"},
		{"$hello", "$hello"},
		{"cost: $ $", "cost: $ $"},
		{std::string(300, 'x'), std::string(255, 'x')},
		{manyWeapons, cut.substr(0, 255)},
	};
	for (const auto &c : cases)
		EXPECT_EQ(Sent([&] { C_SayText(c.Text.c_str(), 0); }), Say(0, c.Result)) << c.Text.substr(0, 20);

	chat_substitution = false;
	EXPECT_EQ(Sent([] { C_SayText("$health", 0); }), Say(0, "$health"));
}

TEST_F(ChatLine, AltAndADigitSendTheMacro)
{
	RunConsoleText("messagemode2");
	ASSERT_EQ(ChatMode, 2);
	TypeChat("typed");
	// The macro goes out in place of the typed text, keeps the team flag of messagemode2 and
	// closes the line.
	EXPECT_EQ(Sent([] { EXPECT_TRUE(Chat(GuiChar('3', 0x100))); }), Say(1, "I'm not looking too good!"));
	EXPECT_EQ(ChatMode, 0);

	RunConsoleText("messagemode");
	EXPECT_EQ(Sent([] { Chat(GuiChar('0', 0x200)); }), Say(0, "No"));
	// Without Alt a digit is typed.
	RunConsoleText("messagemode");
	Chat(GuiChar('7'));
	EXPECT_EQ(Sent([] { Chat(GuiKey('\r')); }), Say(0, "7"));
}

TEST_F(ChatLine, TypingEscapeAndTheLengthLimit)
{
	C_ToggleConsoleState();
	RunConsoleText("messagemode");
	EXPECT_EQ(ConsoleState, CST_Hidden);
	TypeChat("dropped");
	EXPECT_TRUE(Chat(GuiKey(TEK_Escape)));
	EXPECT_EQ(ChatMode, 0);

	// Sending at once gives an empty message, which shows that Escape threw the typed text away.
	RunConsoleText("messagemode");
	EXPECT_EQ(Sent([] { Chat(GuiKey('\r')); }), Say(0, ""));

	RunConsoleText("messagemode");
	// Of 130 characters 126 are kept. Backspace leaves 125, so only the first z fits.
	TypeChat(std::string(130, 'y'));
	Chat(GuiKey('\b'));
	TypeChat("zz");
	EXPECT_EQ(Sent([] { Chat(GuiKey('\r')); }), Say(0, std::string(125, 'y') + "z"));

	M_MenuOpen = 1;
	RunConsoleText("messagemode");
	EXPECT_EQ(ChatMode, 0);
}

TEST_F(ChatLine, KeysTheLineLeavesToOthers)
{
	RunConsoleText("messagemode");
	EXPECT_TRUE(Chat(GuiKey('C', TEM_Ctrl)));
	EXPECT_FALSE(Chat(GuiKey('C')));
	EXPECT_FALSE(Chat(GuiKey('V', TEM_Ctrl)));
	EXPECT_FALSE(Chat(GuiKey(TEK_F1)));
	EXPECT_FALSE(Chat(GuiKey('\r', 0, IEVS_KeyUp)));
	FInputEvent plainKey{};
	plainKey.Kind = IEV_KeyDown;
	plainKey.Code = 28;
	EXPECT_FALSE(Chat(plainKey));
	// None of these keys closed the line, whether it used them or not.
	EXPECT_EQ(ChatMode, 1);
}

TEST_F(ChatLine, ALongLineShowsItsEnd)
{
	GameProfile.GameType = GAME_Tesk;
	Game.GameState = GS_FullConsole;
	RunConsoleText("messagemode");
	std::string text;
	// The running alphabet makes every shift of the visible part show up in the comparison.
	for (int i = 0; i < 100; ++i)
		text += char('a' + i % 26);
	TypeChat(text);
	C_DrawChatLine();
	// Outside a level the line sits 10 pixels above the bottom; 320 pixels
	// hold the prompt, 33 characters and room for two cursors.
	EXPECT_EQ(TextOnRow(Screen, Font, 190), "Say: " + text.substr(100 - 33) + "_");
	const std::vector<FDrawnGlyph> glyphs = DrawnGlyphs(Screen, Font);
	ASSERT_GT(glyphs.size(), 5u);
	EXPECT_EQ(glyphs[0].Color, CR_Green);
	// The five characters of the prompt take 8 pixels each, so the typed text starts at 40.
	EXPECT_EQ(glyphs[5].X, 40);
	EXPECT_EQ(glyphs[5].Color, CR_Gray);

	// Earlier glyphs would mix with the new ones, so the record is emptied before each further
	// drawing. The game type decides the cursor: "_" before, "[" now.
	Screen.Draws.clear();
	GameProfile.GameType = GAME_Morvane;
	Chat(GuiKey('\b'));
	C_DrawChatLine();
	EXPECT_EQ(TextOnRow(Screen, Font, 190).back(), '[');
	ChatMode = 0;
	Screen.Draws.clear();
	C_DrawChatLine();
	EXPECT_TRUE(DrawnGlyphs(Screen, Font).empty());
}
