// Key bindings: the names and numbers of every key of the keyboard, mouse and
// joystick, the command text each key runs when pressed (and a second one for
// a quick second press), the defaults of each game, and the writing of the
// bindings into the configuration file.
//
// A binding made while game data's text runs (KEYCONF, or what a KEYCONF
// alias runs) is marked as game data's: it runs under the game-data origin
// again when its key is pressed, and it is never saved.
#pragma once

#include "core/refstring.h"

struct FInputEvent;
class FConfigFile;

// Key numbers: 0-255 keyboard scan codes, then mouse buttons, joystick
// buttons, hat directions (up, right, down, left per hat) and the wheel.
constexpr int NUM_KEYS = 410;
enum : int
{
	KEY_ESCAPE = 1,
	KEY_F1 = 59,
	KEY_MOUSE1 = 256,   // to KEY_MOUSE1 + 7
	KEY_JOY1 = 264,     // to KEY_JOY1 + 127
	KEY_POV1UP = 392,   // 4 hats x 4 directions
	KEY_MWHEELUP = 408,
	KEY_MWHEELDOWN = 409,
};

// A press within this long of a press that ran the normal binding runs the
// double-click binding.
constexpr unsigned DoubleClickMilliseconds = 571;

// The key's name, or "#N" for a key without one (and for numbers outside the
// keys).
FRefString C_KeyName(int key);

// Handles a key-down or key-up event of a key number below NUM_KEYS: runs the
// key's binding with the key number (plus CommandKeyDoubleClick for a double
// click) and returns true, or returns false when nothing ran. A release runs
// a binding that begins with '+' with '-' in its place, and nothing else.
bool C_RunKeyBinding(const FInputEvent *event);

// The normal binding ("" when unbound), null for a number outside the keys.
const char *C_GetBindingText(int key);
// Sets the normal binding; numbers outside the keys are ignored.
void C_SetBindingText(const char *text, int key);
// Binds by key name or "#N" in the normal or the double-click table. The names
// LeftBracket, RightBracket, Equals and KP-Equals (any case) stand for the
// keys the ini syntax cannot name, and "KeyN" for a key without a name (its
// "#N" would start a comment there). A text that names no key is ignored
// quietly.
void C_BindKeyByName(const char *keyText, const char *command, bool doubleBinding);

// Writes one entry per bound key of one table into the configuration file's
// current section, key name = binding (game data's bindings left out). With a
// filter only bindings equal to it (any case) are written, and each written is
// then emptied, so that later general sections leave it out.
void C_WriteBindings(FConfigFile *config, bool doubleBindings, const char *filter);

// Empties both tables.
void C_ClearAllBindings();
// Empties both tables, then applies the defaults.
void C_ResetBindings();
// Applies the default bindings of the running game's type (without clearing).
void C_BindStockKeys();

// Empties every normal binding equal to the command (any case).
void C_UnbindCommandFromAllKeys(const char *command);
// The first two keys in key order whose normal binding equals the command (any
// case); unfilled outputs are 0. Returns how many were found (0-2).
int C_FindKeysForCommand(const char *command, int *first, int *second);
// "first or second", one name when the other is 0, "???" when both are.
void C_DescribeKeyPair(FRefString &text, int first, int second);
