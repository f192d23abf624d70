// Key bindings: the key-name table, the two binding tables with their
// double-click state, the running of a binding from a key event, the binding
// commands and the writer of the configuration file's binding sections.
//
// Each binding remembers whether game data made it. Game data may only run
// its text under the game-data origin; a binding it leaves behind would
// otherwise run later with the user's full rights and be saved as the user's.
#include "console/c_bind.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/c_console.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "console/configfile.h"
#include "game/d_event.h"
#include "game/d_files.h"
#include "game/d_gameprofile.h"
#include "platform/i_system.h"

namespace
{
struct FKeyNameEntry
{
	int Key;
	const char *Name;
};

// The named keyboard keys. "stop" is on two keys; lookups by name find the
// first.
const FKeyNameEntry KeyboardNames[] = {
	{1, "escape"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"},
	{9, "8"}, {10, "9"}, {11, "0"}, {12, "-"}, {13, "="}, {14, "backspace"}, {15, "tab"},
	{16, "q"}, {17, "w"}, {18, "e"}, {19, "r"}, {20, "t"}, {21, "y"}, {22, "u"}, {23, "i"},
	{24, "o"}, {25, "p"}, {26, "["}, {27, "]"}, {28, "enter"}, {29, "ctrl"}, {30, "a"},
	{31, "s"}, {32, "d"}, {33, "f"}, {34, "g"}, {35, "h"}, {36, "j"}, {37, "k"}, {38, "l"},
	{39, ";"}, {40, "'"}, {41, "`"}, {42, "shift"}, {43, "\\"}, {44, "z"}, {45, "x"},
	{46, "c"}, {47, "v"}, {48, "b"}, {49, "n"}, {50, "m"}, {51, ","}, {52, "."}, {53, "/"},
	{54, "rshift"}, {55, "kp*"}, {56, "alt"}, {57, "space"}, {58, "capslock"}, {59, "f1"},
	{60, "f2"}, {61, "f3"}, {62, "f4"}, {63, "f5"}, {64, "f6"}, {65, "f7"}, {66, "f8"},
	{67, "f9"}, {68, "f10"}, {69, "numlock"}, {70, "scroll"}, {71, "kp7"}, {72, "kp8"},
	{73, "kp9"}, {74, "kp-"}, {75, "kp4"}, {76, "kp5"}, {77, "kp6"}, {78, "kp+"},
	{79, "kp1"}, {80, "kp2"}, {81, "kp3"}, {82, "kp0"}, {83, "kp."}, {86, "oem102"},
	{87, "f11"}, {88, "f12"}, {100, "f13"}, {101, "f14"}, {102, "f15"}, {112, "kana"},
	{115, "abnt_c1"}, {121, "convert"}, {123, "noconvert"}, {125, "yen"}, {126, "abnt_c2"},
	{141, "kp="}, {144, "circumflex"}, {145, "@"}, {146, ":"}, {147, "_"}, {148, "kanji"},
	{149, "stop"}, {150, "ax"}, {151, "unlabeled"}, {153, "prevtrack"}, {156, "kp-enter"},
	{157, "rctrl"}, {160, "mute"}, {161, "calculator"}, {162, "play"}, {164, "stop"},
	{174, "voldown"}, {176, "volup"}, {178, "webhome"}, {179, "kp,"}, {181, "kp/"},
	{183, "sysrq"}, {184, "ralt"}, {199, "home"}, {200, "uparrow"}, {201, "pgup"},
	{203, "leftarrow"}, {205, "rightarrow"}, {207, "end"}, {208, "downarrow"}, {209, "pgdn"},
	{210, "ins"}, {211, "del"}, {219, "lwin"}, {220, "rwin"}, {221, "apps"}, {222, "power"},
	{223, "sleep"}, {227, "wake"}, {229, "search"}, {230, "favorites"}, {231, "refresh"},
	{232, "webstop"}, {233, "webforward"}, {234, "webback"}, {235, "mycomputer"},
	{236, "mail"}, {237, "mediaselect"}, {255, "pause"},
};

constexpr int NumMouseButtons = 8;
constexpr int NumJoyButtons = 128;
constexpr int NumHats = 4;

// Every key's name, null for an unnamed key. The mouse, joystick and hat
// names are numbered, so they are made once rather than spelt out.
class FKeyNameTable
{
public:
	FKeyNameTable()
	{
		for (const FKeyNameEntry &entry : KeyboardNames)
			Names[entry.Key] = entry.Name;
		int made = 0;
		for (int i = 0; i < NumMouseButtons; ++i)
			Names[KEY_MOUSE1 + i] = Make(made++, "mouse", i + 1, "");
		for (int i = 0; i < NumJoyButtons; ++i)
			Names[KEY_JOY1 + i] = Make(made++, "joy", i + 1, "");
		static const char *const directions[] = {"up", "right", "down", "left"};
		for (int hat = 0; hat < NumHats; ++hat)
		{
			for (int d = 0; d < 4; ++d)
				Names[KEY_POV1UP + hat * 4 + d] = Make(made++, "pov", hat + 1, directions[d]);
		}
		Names[KEY_MWHEELUP] = "mwheelup";
		Names[KEY_MWHEELDOWN] = "mwheeldown";
	}

	const char *operator[](int key) const { return Names[key]; }

private:
	static constexpr int NumMade = NumMouseButtons + NumJoyButtons + NumHats * 4;

	const char *Make(int slot, const char *prefix, int number, const char *suffix)
	{
		snprintf(Made[slot], sizeof(Made[slot]), "%s%d%s", prefix, number, suffix);
		return Made[slot];
	}

	const char *Names[NUM_KEYS] = {};
	char Made[NumMade][12] = {};
};

const FKeyNameTable &KeyNames()
{
	static const FKeyNameTable table;
	return table;
}

// The keys whose names mean something in the ini syntax, and the names they
// are saved under.
const FKeyNameEntry IniKeyNames[] = {
	{26, "LeftBracket"},
	{27, "RightBracket"},
	{13, "Equals"},
	{141, "KP-Equals"},
};

// A key without a name is "#N" in commands, which the ini reader takes for a
// comment; the configuration file calls it "KeyN" instead.
constexpr char UnnamedIniKeyPrefix[] = "Key";

FRefString IniKeyName(int key)
{
	for (const FKeyNameEntry &entry : IniKeyNames)
	{
		if (entry.Key == key)
			return entry.Name;
	}
	FRefString name = C_KeyName(key);
	if (name.GetChars()[0] != '#')
		return name;
	name.Printf("%s%d", UnnamedIniKeyPrefix, key);
	return name;
}

// "KeyN" of the configuration file (digits only), or -1.
int FindUnnamedIniKey(const char *text)
{
	const size_t prefixLength = sizeof(UnnamedIniKeyPrefix) - 1;
	if (strncasecmp(text, UnnamedIniKeyPrefix, prefixLength) != 0)
		return -1;
	const char *digits = text + prefixLength;
	if (*digits < '0' || *digits > '9')
		return -1;
	char *end = nullptr;
	const long key = strtol(digits, &end, 10);
	if (*end != '\0' || key < 1 || key >= NUM_KEYS)
		return -1;
	return int(key);
}

FRefString KeyBindingTable[NUM_KEYS];
FRefString DoubleBindingTable[NUM_KEYS];
// Until this time a press of the key is a double click.
uint32_t DoubleClickDeadline[NUM_KEYS];
// Set while the key's current press runs its double-click binding, so that
// the release runs it too.
uint8_t DoubleClickActive[(NUM_KEYS + 7) / 8];
// Set for a binding game data made, per table.
uint8_t GameDataBinding[2][(NUM_KEYS + 7) / 8];

FRefString *BindingTable(bool doubleBindings)
{
	return doubleBindings ? DoubleBindingTable : KeyBindingTable;
}

bool TestBit(const uint8_t *bits, int key)
{
	return (bits[key >> 3] & (1u << (key & 7))) != 0;
}

void ChangeBit(uint8_t *bits, int key, bool on)
{
	const uint8_t mask = uint8_t(1u << (key & 7));
	bits[key >> 3] = on ? uint8_t(bits[key >> 3] | mask) : uint8_t(bits[key >> 3] & ~mask);
}

// Every change of a binding goes through here, so the mark of game data's
// bindings is always current.
void StoreBinding(bool doubleBindings, int key, const char *text)
{
	if (text == nullptr)
		text = "";
	BindingTable(doubleBindings)[key] = text;
	const bool fromGameData = *text != '\0' && (KeyConfMode || C_IsGameDataOrigin());
	ChangeBit(GameDataBinding[doubleBindings], key, fromGameData);
}

// A key named in a command or in the configuration file: "#N" gives key N,
// anything else is a key name (any case). -1 when no key matches.
int FindKey(const char *text)
{
	if (text[0] == '#' && text[1] != '\0')
	{
		const long key = strtol(text + 1, nullptr, 10);
		return key >= 1 && key < NUM_KEYS ? int(key) : -1;
	}
	const FKeyNameTable &names = KeyNames();
	for (int key = 0; key < NUM_KEYS; ++key)
	{
		if (names[key] != nullptr && strcasecmp(names[key], text) == 0)
			return key;
	}
	return -1;
}

// FindKey for commands, which say when nothing matched.
int FindKeyForCommand(const char *text)
{
	const int key = FindKey(text);
	if (key < 0)
		C_Print("Unknown key \"%s\"\n", text);
	return key;
}

void ClearTable(bool doubleBindings)
{
	for (int key = 0; key < NUM_KEYS; ++key)
		StoreBinding(doubleBindings, key, "");
}

bool HasBindingEqualTo(const char *command)
{
	for (const FRefString &binding : KeyBindingTable)
	{
		if (!binding.IsEmpty() && strcasecmp(binding.GetChars(), command) == 0)
			return true;
	}
	return false;
}

// bind and doublebind: list, show one, or set.
void BindCommand(FCommandArgs &args, bool doubleBindings)
{
	FRefString *table = BindingTable(doubleBindings);
	if (args.ArgCount() < 2)
	{
		C_Print(doubleBindings ? "Current key doublebindings:\n" : "Current key bindings:\n");
		for (int key = 0; key < NUM_KEYS; ++key)
		{
			if (!table[key].IsEmpty())
				C_Print("%s \"%s\"\n", C_KeyName(key).GetChars(), table[key].GetChars());
		}
		return;
	}
	const int key = FindKeyForCommand(args.Arg(1));
	if (key < 0)
		return;
	if (args.ArgCount() == 2)
	{
		C_Print("\"%s\" = \"%s\"\n", args.Arg(1), table[key].GetChars());
		return;
	}
	StoreBinding(doubleBindings, key, args.Arg(2));
}

void UnbindCommand(FCommandArgs &args, bool doubleBindings)
{
	if (args.ArgCount() < 2)
		return;
	const int key = FindKeyForCommand(args.Arg(1));
	if (key >= 0)
		StoreBinding(doubleBindings, key, "");
}

// The default bindings: one table for every game, then extras by game type.
struct FStockBinding
{
	const char *Key;
	const char *Command;
};

const FStockBinding CommonDefaults[] = {
	{"`", "toggleconsole"}, {"1", "slot 1"}, {"2", "slot 2"}, {"3", "slot 3"},
	{"4", "slot 4"}, {"5", "slot 5"}, {"6", "slot 6"}, {"7", "slot 7"}, {"8", "slot 8"},
	{"9", "slot 9"}, {"0", "slot 0"}, {"[", "invprev"}, {"]", "invnext"}, {"enter", "invuse"},
	{"-", "sizedown"}, {"=", "sizeup"}, {"ctrl", "+attack"}, {"alt", "+strafe"},
	{"shift", "+speed"}, {"space", "+use"}, {"rightarrow", "+right"}, {"leftarrow", "+left"},
	{"uparrow", "+forward"}, {"downarrow", "+back"}, {",", "+moveleft"}, {".", "+moveright"},
	{"mouse1", "+attack"}, {"mouse2", "+strafe"}, {"mouse3", "+forward"}, {"mouse4", "+speed"},
	{"joy1", "+attack"}, {"joy2", "+strafe"}, {"joy3", "+speed"}, {"joy4", "+use"},
	{"capslock", "toggle cl_run"}, {"f1", "menu_help"}, {"f2", "menu_save"},
	{"f3", "menu_load"}, {"f4", "menu_options"}, {"f5", "menu_display"}, {"f6", "quicksave"},
	{"f7", "menu_endgame"}, {"f8", "togglemessages"}, {"f9", "quickload"},
	{"f11", "bumpgamma"}, {"f10", "menu_quit"}, {"tab", "togglemap"}, {"pause", "pause"},
	{"sysrq", "screenshot"}, {"t", "messagemode"}, {"\\", "+showscores"}, {"f12", "spynext"},
	{"mwheeldown", "weapnext"}, {"mwheelup", "weapprev"},
};

const FStockBinding FlyingDefaults[] = {
	{"pgup", "+moveup"}, {"ins", "+movedown"}, {"home", "land"},
	{"pgdn", "+lookup"}, {"del", "+lookdown"}, {"end", "centerview"},
};

const FStockBinding MorvaneDefaults[] = {
	{"backspace", "use ArtiTomeOfPower"},
};

const FStockBinding TalvoDefaults[] = {
	{"/", "+jump"}, {"backspace", "invuseall"}, {"\\", "use ArtiHealth"},
	{"0", "useflechette"}, {"9", "use ArtiBlastRadius"}, {"8", "use ArtiTeleport"},
	{"7", "use ArtiTeleportOther"}, {"6", "use ArtiEgg"}, {"5", "use ArtiInvulnerability"},
	{"scroll", "+showscores"},
};

const FStockBinding VendilDefaults[] = {
	{"a", "+jump"}, {"w", "showpop 1"}, {"backspace", "invdrop"},
	{"z", "showpop 3"}, {"k", "showpop 2"},
};

struct FStockTable
{
	uint32_t GameTypeBits;  // applied when the game type has any of these
	const FStockBinding *Bindings;
	size_t Count;
};

template <size_t N>
constexpr FStockTable StockTable(uint32_t bits, const FStockBinding (&bindings)[N])
{
	return {bits, bindings, N};
}

// In the order they are applied; later tables override earlier ones.
const FStockTable StockTables[] = {
	StockTable(~0u, CommonDefaults),
	StockTable(GAME_Morvane | GAME_Talvo | GAME_Vendil, FlyingDefaults),
	StockTable(GAME_Morvane, MorvaneDefaults),
	StockTable(GAME_Talvo, TalvoDefaults),
	StockTable(GAME_Vendil, VendilDefaults),
};
}  // namespace

FRefString C_KeyName(int key)
{
	if (key >= 0 && key < NUM_KEYS && KeyNames()[key] != nullptr)
		return KeyNames()[key];
	FRefString name;
	name.Printf("#%d", key);
	return name;
}

bool C_RunKeyBinding(const FInputEvent *event)
{
	if (event == nullptr || (event->Kind != IEV_KeyDown && event->Kind != IEV_KeyUp))
		return false;
	const int key = event->Code;
	if (key < 0 || key >= NUM_KEYS)
		return false;

	const bool down = event->Kind == IEV_KeyDown;
	const uint32_t now = I_GetMilliseconds();
	bool doubleClick = false;
	if (down)
	{
		if (now < DoubleClickDeadline[key])
		{
			ChangeBit(DoubleClickActive, key, true);
			doubleClick = true;
		}
		else
		{
			DoubleClickDeadline[key] = now + DoubleClickMilliseconds;
		}
	}
	else if (TestBit(DoubleClickActive, key))
	{
		ChangeBit(DoubleClickActive, key, false);
		DoubleClickDeadline[key] = 0;
		doubleClick = true;
	}

	if (doubleClick && DoubleBindingTable[key].IsEmpty())
		doubleClick = false;
	const FRefString &binding = BindingTable(doubleClick)[key];
	if (binding.IsEmpty())
		return false;
	if (ChatMode != 0 && key >= KEY_MOUSE1)
		return false;
	if (!down && binding.GetChars()[0] != '+')
		return false;

	// The text runs from a copy, in both directions: a binding may rebind its
	// own key while it runs, which frees the table's text.
	FRefString text(binding.GetChars(), binding.Len());
	const bool fromGameData = TestBit(GameDataBinding[doubleClick], key);
	char *chars = text.PinBuffer();
	if (!down)
		chars[0] = '-';
	FGameDataOriginScope origin(fromGameData);
	C_RunCommandText(chars, doubleClick ? key | CommandKeyDoubleClick : key);
	text.UnpinBuffer();
	return true;
}

const char *C_GetBindingText(int key)
{
	if (key < 0 || key >= NUM_KEYS)
		return nullptr;
	return KeyBindingTable[key].GetChars();
}

void C_SetBindingText(const char *text, int key)
{
	if (key < 0 || key >= NUM_KEYS)
		return;
	StoreBinding(false, key, text);
}

void C_BindKeyByName(const char *keyText, const char *command, bool doubleBindings)
{
	if (keyText == nullptr)
		return;
	int key = -1;
	for (const FKeyNameEntry &entry : IniKeyNames)
	{
		if (strcasecmp(keyText, entry.Name) == 0)
			key = entry.Key;
	}
	if (key < 0)
		key = FindUnnamedIniKey(keyText);
	if (key < 0)
		key = FindKey(keyText);
	if (key >= 0)
		StoreBinding(doubleBindings, key, command);
}

void C_WriteBindings(FConfigFile *config, bool doubleBindings, const char *filter)
{
	if (config == nullptr)
		return;
	FRefString *table = BindingTable(doubleBindings);
	for (int key = 0; key < NUM_KEYS; ++key)
	{
		const FRefString &binding = table[key];
		if (binding.IsEmpty() || TestBit(GameDataBinding[doubleBindings], key))
			continue;
		if (filter != nullptr && strcasecmp(binding.GetChars(), filter) != 0)
			continue;
		const FRefString name = IniKeyName(key);
		config->SetEntryValue(name.GetChars(), binding.GetChars(), false);
		if (filter != nullptr)
			StoreBinding(doubleBindings, key, "");
	}
}

void C_ClearAllBindings()
{
	ClearTable(false);
	ClearTable(true);
}

void C_ResetBindings()
{
	C_ClearAllBindings();
	C_BindStockKeys();
}

void C_BindStockKeys()
{
	const uint32_t gameType = GameProfile.GameType;
	for (const FStockTable &table : StockTables)
	{
		if ((gameType & table.GameTypeBits) == 0)
			continue;
		for (size_t i = 0; i < table.Count; ++i)
			C_BindKeyByName(table.Bindings[i].Key, table.Bindings[i].Command, false);
	}
}

void C_UnbindCommandFromAllKeys(const char *command)
{
	if (command == nullptr)
		return;
	for (int key = 0; key < NUM_KEYS; ++key)
	{
		if (!KeyBindingTable[key].IsEmpty() && strcasecmp(KeyBindingTable[key].GetChars(), command) == 0)
			StoreBinding(false, key, "");
	}
}

int C_FindKeysForCommand(const char *command, int *first, int *second)
{
	int found[2] = {0, 0};
	int count = 0;
	// Key 0 is no key: 0 in an output means "none".
	for (int key = 1; key < NUM_KEYS && count < 2 && command != nullptr; ++key)
	{
		if (!KeyBindingTable[key].IsEmpty() && strcasecmp(KeyBindingTable[key].GetChars(), command) == 0)
			found[count++] = key;
	}
	if (first != nullptr)
		*first = found[0];
	if (second != nullptr)
		*second = found[1];
	return count;
}

void C_DescribeKeyPair(FRefString &text, int first, int second)
{
	if (first == 0 && second == 0)
	{
		text = "???";
		return;
	}
	if (first == 0)
	{
		text = C_KeyName(second);
		return;
	}
	text = C_KeyName(first);
	if (second != 0)
	{
		text += " or ";
		text += C_KeyName(second);
	}
}

// ---- Commands -------------------------------------------------------------------------

CONSOLE_COMMAND(bind)
{
	BindCommand(args, false);
}

CONSOLE_COMMAND(doublebind)
{
	BindCommand(args, true);
}

CONSOLE_COMMAND(unbind)
{
	UnbindCommand(args, false);
}

CONSOLE_COMMAND(undoublebind)
{
	UnbindCommand(args, true);
}

CONSOLE_COMMAND(unbindall)
{
	C_ClearAllBindings();
}

CONSOLE_COMMAND(defaultbind)
{
	if (args.ArgCount() < 3)
	{
		C_Print("Usage: defaultbind <key> <command>\n");
		return;
	}
	const int bound = FindKeyForCommand(args.Arg(1));
	if (bound < 0)
		return;
	// The user's own binding of the key, or of the command to another key,
	// wins over game data's suggestion.
	if (!KeyBindingTable[bound].IsEmpty() || HasBindingEqualTo(args.Arg(2)))
		return;
	StoreBinding(false, bound, args.Arg(2));
}

CONSOLE_COMMAND(rebind)
{
	if (key == 0)
	{
		C_Print("Rebind cannot be used from the console\n");
		return;
	}
	if (args.ArgCount() < 2)
		return;
	const bool doubleBindings = (key & CommandKeyDoubleClick) != 0;
	const int bound = key & ~CommandKeyDoubleClick;
	if (bound <= 0 || bound >= NUM_KEYS)
		return;
	StoreBinding(doubleBindings, bound, args.Arg(1));
}

CONSOLE_COMMAND(binddefaults)
{
	C_BindStockKeys();
}
