// Key bindings: what key events run over a fake clock (presses, releases,
// double clicks, chat mode, bindings that rebind their own key), the key
// names, the binding commands, the defaults of each game, game data's
// bindings, and the writing of bindings into a configuration file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/c_alias.h"
#include "console/c_bind.h"
#include "console/c_console.h"
#include "console/c_dispatch.h"
#include "console/configfile.h"
#include "game/d_event.h"
#include "game/d_files.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/capture.h"
#include "tests/support/fakeclock.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

namespace
{
// Sends key events through C_RunKeyBinding and compares what the bound commands did, then checks
// the commands and files that set, list and save bindings. The tb_ commands append a line to Log
// when they run, and TakeLog joins the lines with "|" and empties the log, so each step sees only
// its own. The fixture clears the bindings and modes around each test and moves a fake clock on,
// because the time between two presses decides whether they are a double click. Saved bindings go
// out through C_WriteBindings and come back through C_BindKeyByName.
std::vector<std::string> Log;

// "+tb_hold" and "-tb_hold" log their word and key number.
void LogWordAndKey(FCommandArgs &args, AActor *, int key)
{
	Log.push_back(std::string(args.Arg(0)) + " " + std::to_string(key));
}
// Built as objects because "+" and "-" cannot be part of an identifier such as CONSOLE_COMMAND is
// given below.
FConsoleCommand HoldPress("+tb_hold", LogWordAndKey);
FConsoleCommand HoldRelease("-tb_hold", LogWordAndKey);

CONSOLE_COMMAND(tb_note)
{
	// A missing argument is logged as an empty word, which leaves two spaces before the key
	// number.
	Log.push_back("note " + std::string(args.ArgCount() > 1 ? args.Arg(1) : "") + " " + std::to_string(key));
}

CONSOLE_COMMAND(tb_origin)
{
	// The origin is asked for while the command runs, so the log shows under whose name the
	// binding was executed, not who pressed the key.
	Log.push_back(C_IsGameDataOrigin() ? "game data" : "user");
}

// Returns what C_RunKeyBinding returns, which the tests read as "a binding ran". The code is a
// signed 16-bit field, so -1 arrives as a negative key and tests the lower bound.
bool KeyEvent(int kind, int key)
{
	FInputEvent event{};
	event.Kind = uint8_t(kind);
	event.Code = int16_t(key);
	return C_RunKeyBinding(&event);
}

std::string TakeLog()
{
	std::string joined;
	for (const std::string &line : Log)
		joined += (joined.empty() ? "" : "|") + line;
	Log.clear();
	return joined;
}

constexpr int Space = 57;
constexpr int Mouse1 = 256;
// The key number that a command sees on a double click: 32768 + 57 = 32825, the number written out
// in some of the expected logs.
constexpr int DoubleSpace = Space | CommandKeyDoubleClick;

class Bindings : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// GameType is kept as well because the stock binding test overwrites it for each game.
		State.Hold(Game.GameState, GS_FullConsole).Keep(GameProfile.GameType);
		KeyConfMode = false;
		ChatMode = 0;
		C_ClearAllBindings();
		Log.clear();
		// Far past any deadline an earlier test left behind.
		static uint32_t start = 0;
		// Static, so that each test starts later than the one before; a fixed start would put the
		// first press close to presses of an earlier test.
		start += 10000000;
		Clock.Set(start);
	}
	void TearDown() override
	{
		C_ClearAllBindings();
		KeyConfMode = false;
		ChatMode = 0;
	}

	FFakeClock Clock;
	FScopedState State;
};

TEST_F(Bindings, KeyEventsRunTheirBindings)
{
	// One key event with its expected outcome. Ran is the expected return value and Log the joined
	// lines; a binding can run and log nothing, as "rebind" does.
	struct FStep
	{
		uint32_t After;  // milliseconds since the step before
		int Kind;
		int Key;
		bool Ran;
		std::string Log;
	};
	const int Down = IEV_KeyDown;
	const int Up = IEV_KeyUp;
	// In the window case a press 570 ms after the last one is a double click and one after 571 ms
	// is not. A double click does not begin another, so a third press at once runs the normal
	// binding. In the last case "rebind" replaces the binding it runs from, the double one: the
	// next double click logs "note r 32825", while the normal binding is still +tb_hold.
	const struct
	{
		const char *Name;
		const char *Setup;
		int Chat;
		std::vector<FStep> Steps;
	} cases[] = {
		{"plus binding", "bind space +tb_hold", 0,
			{{0, Down, Space, true, "+tb_hold 57"}, {50, Up, Space, true, "-tb_hold 57"}}},
		// Only the first character changes on release.
		{"plus binding with a second command", "bind space \"+tb_hold; tb_note b\"", 0,
			{{0, Down, Space, true, "+tb_hold 57|note b 57"}, {50, Up, Space, true, "-tb_hold 57|note b 57"}}},
		{"plain binding", "bind space \"tb_note p\"", 0,
			{{0, Down, Space, true, "note p 57"}, {50, Up, Space, false, ""}}},
		{"double click, then a normal press", "bind space \"tb_note n\"; doublebind space +tb_hold", 0,
			{{0, Down, Space, true, "note n 57"}, {10, Up, Space, false, ""},
				{100, Down, Space, true, "+tb_hold 32825"}, {10, Up, Space, true, "-tb_hold 32825"},
				{10, Down, Space, true, "note n 57"}, {10, Up, Space, false, ""}}},
		{"double-click window", "bind space \"tb_note n\"; doublebind space \"tb_note d\"", 0,
			{{0, Down, Space, true, "note n 57"}, {0, Up, Space, false, ""},
				{570, Down, Space, true, "note d " + std::to_string(DoubleSpace)}, {0, Up, Space, false, ""},
				{0, Down, Space, true, "note n 57"}, {0, Up, Space, false, ""},
				{571, Down, Space, true, "note n 57"}}},
		{"quick second press without a double binding", "bind space \"tb_note n\"", 0,
			{{0, Down, Space, true, "note n 57"}, {10, Up, Space, false, ""},
				{10, Down, Space, true, "note n 57"}}},
		{"chat mode keeps mouse and joystick off",
			"bind mouse1 \"tb_note m\"; bind joy128 \"tb_note j\"; bind space \"tb_note s\"", 1,
			{{0, Down, Mouse1, false, ""}, {0, Down, 391, false, ""}, {0, Down, Space, true, "note s 57"}}},
		{"mouse outside chat mode", "bind mouse1 \"tb_note m\"", 0,
			{{0, Down, Mouse1, true, "note m 256"}}},
		{"unbound key and keys out of range", "", 0,
			{{0, Down, Space, false, ""}, {0, Down, NUM_KEYS, false, ""}, {0, Down, -1, false, ""}}},
		{"mouse motion is no key", "bind escape \"tb_note e\"", 0,
			{{0, IEV_MouseMotion, KEY_ESCAPE, false, ""}, {0, Down, KEY_ESCAPE, true, "note e 1"}}},
		// The text being run is replaced by its own first command.
		{"binding that rebinds its own key",
			"bind space \"bind space \\\"tb_note after\\\"; tb_note before\"", 0,
			{{0, Down, Space, true, "note before 57"}, {0, Up, Space, false, ""},
				{1000, Down, Space, true, "note after 57"}}},
		{"rebind from a binding", "doublebind space \"rebind \\\"tb_note r\\\"\"; bind space +tb_hold", 0,
			{{0, Down, Space, true, "+tb_hold 57"}, {0, Up, Space, true, "-tb_hold 57"},
				{0, Down, Space, true, ""}, {0, Up, Space, false, ""},
				{0, Down, Space, true, "+tb_hold 57"}, {0, Up, Space, true, "-tb_hold 57"},
				{0, Down, Space, true, "note r 32825"}}},
	};
	for (const auto &c : cases)
	{
		C_ClearAllBindings();
		// Without this pause the first press of a case, which comes 0 ms into it, could pair with
		// the last press of the case before.
		Clock.Advance(10000);
		ChatMode = 0;
		// The setup must print nothing; a message would mean that a binding was refused and the
		// steps below test something else.
		EXPECT_EQ(ConsoleOutput(c.Setup), "") << c.Name;
		// Set after the setup text has run, so that chat mode affects the key events alone.
		ChatMode = c.Chat;
		for (size_t i = 0; i < c.Steps.size(); ++i)
		{
			const FStep &step = c.Steps[i];
			Clock.Advance(step.After);
			EXPECT_EQ(KeyEvent(step.Kind, step.Key), step.Ran) << c.Name << ", step " << i;
			// TakeLog also empties the log, so it has to follow the event in every step, including
			// those that expect no line.
			EXPECT_EQ(TakeLog(), step.Log) << c.Name << ", step " << i;
		}
	}
}

TEST_F(Bindings, KeyNamesAndNumbers)
{
	// The names run in blocks: joyN is 263 + N, so joy128 is 391, and each pov has four keys from
	// 392 on, so pov4left is 392 + 15 = 407. A number without a name is shown as "#N", even 0 and
	// 410, which cannot be bound.
	const struct
	{
		int Key;
		const char *Name;
	} names[] = {
		{0, "#0"}, {1, "escape"}, {13, "="}, {41, "`"}, {43, "\\"}, {57, "space"}, {84, "#84"},
		{141, "kp="}, {145, "@"}, {149, "stop"}, {164, "stop"}, {255, "pause"}, {256, "mouse1"},
		{263, "mouse8"}, {264, "joy1"}, {391, "joy128"}, {392, "pov1up"}, {395, "pov1left"},
		{396, "pov2up"}, {407, "pov4left"}, {408, "mwheelup"}, {409, "mwheeldown"}, {410, "#410"},
	};
	for (const auto &n : names)
		EXPECT_STREQ(C_KeyName(n.Key).GetChars(), n.Name) << n.Key;

	// Names in any case, "#N" for 1-409; a shared name finds its first key.
	EXPECT_EQ(ConsoleOutput("bind #57 +use; bind STOP x; bind Pov4Left y; bind #409 z; bind #84 w"), "");
	EXPECT_EQ(ConsoleOutput("bind space"), "\"space\" = \"+use\"\n");
	EXPECT_STREQ(C_GetBindingText(149), "x");
	// Keys 149 and 164 are both called "stop"; binding by that name reaches the lower one and
	// leaves this one empty.
	EXPECT_STREQ(C_GetBindingText(164), "");
	EXPECT_STREQ(C_GetBindingText(407), "y");
	EXPECT_STREQ(C_GetBindingText(409), "z");
	EXPECT_STREQ(C_GetBindingText(84), "w");
	// Out of range gives a null pointer, unlike an unbound key, which gives an empty text.
	EXPECT_EQ(C_GetBindingText(NUM_KEYS), nullptr);

	// The numbers stop just outside 1 to 409 on both sides. All three commands must turn the key
	// down with the same message, even "doublebind" with no command, which would otherwise show a
	// binding.
	for (const char *key : {"#0", "#410", "#-1", "#x", "#", "nosuchkey", "pov5up"})
	{
		const std::string message = "Unknown key \"" + std::string(key) + "\"\n";
		EXPECT_EQ(ConsoleOutput("bind \"" + std::string(key) + "\" x"), message);
		EXPECT_EQ(ConsoleOutput("unbind \"" + std::string(key) + "\""), message);
		EXPECT_EQ(ConsoleOutput("doublebind \"" + std::string(key) + "\""), message);
	}
}

TEST_F(Bindings, Commands)
{
	EXPECT_EQ(
		ConsoleOutput("bind space +use; bind escape menu_main; doublebind mouse1 \"tb_note d\"; bind mouse1 x y"), "");
	// The list goes by key number. Only the word after the key is taken as the command, so "bind
	// mouse1 x y" binds "x".
	EXPECT_EQ(ConsoleOutput("bind"), "Current key bindings:\nescape \"menu_main\"\nspace \"+use\"\nmouse1 \"x\"\n");
	EXPECT_EQ(ConsoleOutput("doublebind"), "Current key doublebindings:\nmouse1 \"tb_note d\"\n");
	// The key is echoed as typed, not under its own spelling.
	EXPECT_EQ(ConsoleOutput("doublebind MOUSE1"), "\"MOUSE1\" = \"tb_note d\"\n");

	// The bare "unbind" at the end is accepted silently and leaves the remaining bindings alone.
	EXPECT_EQ(ConsoleOutput("unbind escape; undoublebind mouse1; unbind"), "");
	EXPECT_STREQ(C_GetBindingText(KEY_ESCAPE), "");
	EXPECT_EQ(ConsoleOutput("doublebind"), "Current key doublebindings:\n");
	EXPECT_STREQ(C_GetBindingText(Space), "+use");

	// defaultbind leaves the user's bindings alone: a bound key, or a command
	// some key already runs.
	EXPECT_EQ(ConsoleOutput("defaultbind space"), "Usage: defaultbind <key> <command>\n");
	// Space is taken, so it keeps +use; "a" is refused because space already runs +use, compared
	// without case. "b" does get +jump, since the refused attempt on space left that command on no
	// key.
	EXPECT_EQ(ConsoleOutput("defaultbind space +jump; defaultbind a +USE; defaultbind b +jump"), "");
	EXPECT_STREQ(C_GetBindingText(Space), "+use");
	EXPECT_STREQ(C_GetBindingText(30), "");
	EXPECT_STREQ(C_GetBindingText(48), "+jump");
	EXPECT_EQ(ConsoleOutput("defaultbind #999 x"), "Unknown key \"#999\"\n");

	EXPECT_EQ(ConsoleOutput("rebind x"), "Rebind cannot be used from the console\n");

	// One command empties both the normal and the double bindings.
	EXPECT_EQ(ConsoleOutput("doublebind space x; unbindall"), "");
	EXPECT_EQ(ConsoleOutput("bind"), "Current key bindings:\n");
	EXPECT_EQ(ConsoleOutput("doublebind"), "Current key doublebindings:\n");
}

TEST_F(Bindings, FindAndDescribeKeysOfACommand)
{
	EXPECT_EQ(ConsoleOutput("bind a +jump; bind mouse2 +JUMP; bind z +jump; bind #84 use"), "");
	int first = -1;
	int second = -1;
	// Three keys run the command, but at most two are reported, the lowest numbers first: 30 and
	// 44, not mouse2 at 257.
	EXPECT_EQ(C_FindKeysForCommand("+jump", &first, &second), 2);
	EXPECT_EQ(first, 30);
	EXPECT_EQ(second, 44);
	EXPECT_EQ(C_FindKeysForCommand("use", &first, &second), 1);
	EXPECT_EQ(first, 84);
	// A place with no key is set to 0, so values from an earlier call do not linger.
	EXPECT_EQ(second, 0);
	EXPECT_EQ(C_FindKeysForCommand("none", &first, &second), 0);
	EXPECT_EQ(first, 0);

	// Key 0 stands for no key and is left out of the text, whichever place it has; "or" appears
	// only between two real keys.
	const struct
	{
		int First;
		int Second;
		const char *Text;
	} pairs[] = {
		{30, 44, "a or z"}, {30, 0, "a"}, {0, 256, "mouse1"}, {84, 0, "#84"}, {0, 0, "???"},
	};
	for (const auto &p : pairs)
	{
		FRefString text;
		C_DescribeKeyPair(text, p.First, p.Second);
		EXPECT_STREQ(text.GetChars(), p.Text);
	}

	C_UnbindCommandFromAllKeys("+Jump");
	// A count of 0 shows that mouse2 was cleared too, though the search above never reported it.
	EXPECT_EQ(C_FindKeysForCommand("+jump", &first, &second), 0);
	EXPECT_STREQ(C_GetBindingText(84), "use");
	// The first key is out of range and the second valid; the store that follows must still work.
	C_SetBindingText("x", NUM_KEYS);
	C_SetBindingText("y", 5);
	EXPECT_STREQ(C_GetBindingText(5), "y");
}

// The same key differs by game: 14 is empty in one, "invuseall" in another and "invdrop" in a
// third. C_ResetBindings reads GameType when it is called, so the type is set first.
TEST_F(Bindings, StockBindingsByGame)
{
	const struct
	{
		uint32_t GameType;
		int Key;
		const char *Binding;
	} cases[] = {
		{GAME_Tesk, 41, "toggleconsole"}, {GAME_Tesk, 43, "+showscores"}, {GAME_Tesk, 26, "invprev"},
		{GAME_Tesk, 58, "toggle cl_run"}, {GAME_Tesk, 409, "weapnext"}, {GAME_Tesk, 183, "screenshot"},
		{GAME_Tesk, 201, ""}, {GAME_Tesk, 14, ""}, {GAME_Tesk, 53, ""},
		{GAME_Morvane, 201, "+moveup"}, {GAME_Morvane, 207, "centerview"},
		{GAME_Morvane, 14, "use ArtiTomeOfPower"}, {GAME_Morvane, 53, ""},
		{GAME_Talvo, 210, "+movedown"}, {GAME_Talvo, 53, "+jump"}, {GAME_Talvo, 14, "invuseall"},
		{GAME_Talvo, 43, "use ArtiHealth"}, {GAME_Talvo, 11, "useflechette"},
		{GAME_Talvo, 6, "use ArtiInvulnerability"}, {GAME_Talvo, 70, "+showscores"},
		{GAME_Vendil, 209, "+lookup"}, {GAME_Vendil, 30, "+jump"}, {GAME_Vendil, 17, "showpop 1"},
		{GAME_Vendil, 14, "invdrop"}, {GAME_Vendil, 37, "showpop 2"}, {GAME_Vendil, 43, "+showscores"},
	};
	for (const auto &c : cases)
	{
		GameProfile.GameType = c.GameType;
		// Planted so that a key without a default comes out empty only if the reset really clears
		// before it adds.
		C_SetBindingText("left over", c.Key);
		C_ResetBindings();
		EXPECT_STREQ(C_GetBindingText(c.Key), c.Binding) << "game " << c.GameType << ", key " << c.Key;
	}

	// binddefaults adds the defaults without clearing first.
	GameProfile.GameType = GAME_Tesk;
	C_ClearAllBindings();
	// Key 38, "l", has no default in this game and keeps "mine", while space is overwritten. That
	// is the difference from "defaultbind", which would have spared it.
	EXPECT_EQ(ConsoleOutput("bind l mine; bind space mine; binddefaults"), "");
	EXPECT_STREQ(C_GetBindingText(38), "mine");
	EXPECT_STREQ(C_GetBindingText(Space), "+use");
}

// The entries of the configuration file's current section, "key=value|...".
std::string SectionEntries(FConfigFile &config, const char *section)
{
	std::string entries;
	// With false the section is not created, so "(none)" tells a missing section from one that is
	// empty.
	if (!config.SelectSection(section, false))
		return "(none)";
	const char *key;
	const char *value;
	while (config.NextEntry(key, value))
		entries += (entries.empty() ? "" : "|") + std::string(key) + "=" + value;
	return entries;
}

TEST_F(Bindings, WrittenUnderIniSafeNamesAndReadBack)
{
	// Brackets and the equals sign have a meaning of their own in an ini file, so these keys need
	// other names there.
	EXPECT_EQ(ConsoleOutput("bind [ a; bind ] b; bind = c; bind kp= +jump; bind #84 d; bind space +JUMP"), "");
	EXPECT_EQ(ConsoleOutput("doublebind kp= e"), "");

	FConfigFile config;
	// C_WriteBindings takes no section and writes into the one selected last, so each call needs
	// its selection first.
	config.SelectSection("Normal", true);
	C_WriteBindings(&config, false, nullptr);
	config.SelectSection("Double", true);
	C_WriteBindings(&config, true, nullptr);
	// Entries follow the key numbers 13, 26, 27, 57, 84 and 141, not the order in which they were
	// bound.
	EXPECT_EQ(SectionEntries(config, "Normal"),
		"Equals=c|LeftBracket=a|RightBracket=b|space=+JUMP|Key84=d|KP-Equals=+jump");
	EXPECT_EQ(SectionEntries(config, "Double"), "KP-Equals=e");

	// The saved names read back onto the same keys, in any case.
	C_ClearAllBindings();
	const char *key;
	const char *value;
	config.SelectSection("Normal", false);
	while (config.NextEntry(key, value))
		C_BindKeyByName(key, value, false);
	C_BindKeyByName("kp-EQUALS", "f", true);
	C_BindKeyByName("nosuchkey", "g", false);
	EXPECT_STREQ(C_GetBindingText(26), "a");
	EXPECT_STREQ(C_GetBindingText(27), "b");
	EXPECT_STREQ(C_GetBindingText(13), "c");
	EXPECT_STREQ(C_GetBindingText(141), "+jump");
	EXPECT_STREQ(C_GetBindingText(84), "d");
	EXPECT_EQ(ConsoleOutput("doublebind kp="), "\"kp=\" = \"f\"\n");

	// A filter writes only its command and empties what it wrote.
	config.SelectSection("Custom", true);
	// The command is compared without case, so space with +JUMP is moved out along with kp=.
	C_WriteBindings(&config, false, "+jump");
	EXPECT_EQ(SectionEntries(config, "Custom"), "space=+JUMP|KP-Equals=+jump");
	EXPECT_STREQ(C_GetBindingText(Space), "");
	EXPECT_STREQ(C_GetBindingText(141), "");
	EXPECT_STREQ(C_GetBindingText(26), "a");
	EXPECT_EQ(ConsoleOutput("doublebind kp="), "\"kp=\" = \"f\"\n");
}

// Keys without a name are "#N" in commands, a comment to the ini reader: the
// file written must bring every one of them back.
TEST_F(Bindings, UnnamedKeysSurviveTheConfigurationFile)
{
	EXPECT_EQ(ConsoleOutput("bind #84 d; bind #89 e; doublebind #89 f"), "");
	FTempDir dir;
	const std::string path = dir.File("bindings.ini");
	{
		// The writer lives only in this block, so what is read below comes from the file and not
		// from its memory.
		FConfigFile config;
		config.SetPath(path.c_str());
		config.SelectSection("Normal", true);
		C_WriteBindings(&config, false, nullptr);
		config.SelectSection("Double", true);
		C_WriteBindings(&config, true, nullptr);
		ASSERT_TRUE(config.WriteFile());
	}
	// Without this the bindings made above would still be there and the checks would pass whatever
	// the file held.
	C_ClearAllBindings();
	FConfigFile read(path.c_str());
	const char *key;
	const char *value;
	for (const bool doubleBindings : {false, true})
	{
		ASSERT_TRUE(read.SelectSection(doubleBindings ? "Double" : "Normal", false));
		while (read.NextEntry(key, value))
			C_BindKeyByName(key, value, doubleBindings);
	}
	EXPECT_STREQ(C_GetBindingText(84), "d");
	EXPECT_STREQ(C_GetBindingText(89), "e");
	EXPECT_EQ(ConsoleOutput("doublebind #89"), "\"#89\" = \"f\"\n");
	// Only digits after the prefix name a key.
	for (const char *name : {"Key", "Key84x", "Key0", "Key-3", "Key99999"})
	{
		// Reading only the leading digits of "Key84x" would put "g" on key 84, so that key is
		// checked after each bad name.
		C_BindKeyByName(name, "g", false);
		EXPECT_STREQ(C_GetBindingText(84), "d") << name;
	}
}

TEST_F(Bindings, GameDataBindingsRunUnderItsOriginAndAreNotSaved)
{
	// Both the binding of x and the alias are made in this mode, which marks them as game data.
	KeyConfMode = true;
	EXPECT_EQ(ConsoleOutput("defaultbind x tb_origin; alias tb_kc \"bind v tb_origin\""), "");
	KeyConfMode = false;
	// The alias runs after the mode has ended, yet its "bind v" still counts as game data; "bind
	// c" on the same line is the user's.
	EXPECT_EQ(ConsoleOutput("tb_kc; bind c tb_origin"), "");

	// The keys are x, v and c, in the order of the three expected origins.
	for (int key : {45, 47, 46})
		EXPECT_TRUE(KeyEvent(IEV_KeyDown, key));
	EXPECT_EQ(TakeLog(), "game data|game data|user");

	FConfigFile config;
	config.SelectSection("Bindings", true);
	C_WriteBindings(&config, false, nullptr);
	EXPECT_EQ(SectionEntries(config, "Bindings"), "c=tb_origin");

	// The user's own binding of the key is the user's again.
	EXPECT_EQ(ConsoleOutput("bind x tb_origin"), "");
	EXPECT_TRUE(KeyEvent(IEV_KeyDown, 45));
	EXPECT_EQ(TakeLog(), "user");

	// Clearing the bindings does not remove the alias, so it is deleted by hand to keep it out of
	// later tests.
	delete static_cast<FConsoleAlias *>(C_FindCommand("tb_kc"));
}
}  // namespace
