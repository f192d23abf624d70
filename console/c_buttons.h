// The twenty "+" buttons: continuous actions (move, turn, fire, look...) held
// down by keys or by the console. Bindings press them with "+name" and release
// them with "-name" through C_RunCommand; the tic-command builder reads the
// Down bytes of the named states below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/c_cvars.h"

constexpr int NumActionButtons = 20;
constexpr int ButtonKeySlots = 6;
// In Keys[0]: held from no key at all (the console or a script).
constexpr uint16_t ButtonHeldWithoutKey = 0xFFFF;

struct FActionButton
{
	uint16_t Keys[ButtonKeySlots];  // key numbers holding the button, 0 for a free slot
	uint8_t Down;
	uint8_t WentDown;  // pressed since the marks were last cleared
	uint8_t WentUp;    // released since the marks were last cleared

	// key is the command's key number; its double-click bit is ignored.
	void Press(int key);
	void Release(int key);
};

extern FActionButton ButtonJump, ButtonRight, ButtonBack, ButtonLookDown, ButtonAttack,
	ButtonKLook, ButtonForward, ButtonMoveDown, ButtonAltAttack, ButtonMoveLeft,
	ButtonMoveRight, ButtonMLook, ButtonCrouch, ButtonLeft, ButtonLookUp, ButtonStrafe,
	ButtonShowScores, ButtonSpeed, ButtonUse, ButtonMoveUp;

// Releasing mlook centres the view while this is on.
EXTERN_CVAR(Bool, lookspring)

struct FButtonEntry
{
	uint32_t Hash;  // MakeNameHash of the name; the table ascends by it
	FActionButton *Button;
	char Name[12];
};

// The table, NumActionButtons entries in ascending hash order.
const FButtonEntry *C_ButtonTable();

// The button named by the first length characters of name, or null.
FActionButton *C_FindButton(const char *name, size_t length);
// The same with the hash given by the caller (so a test can give a foreign
// name a button's hash); the name must still match.
FActionButton *C_FindButtonByHash(const char *name, size_t length, uint32_t hash);

// A word of '+' or '-' and a button name presses or releases that button and
// returns true; any other word returns false and changes nothing.
bool C_DoButtonWord(const char *word, size_t length, int key);

// Every button but the two look buttons lets go of all keys; then every
// button's WentDown and WentUp marks are cleared.
void C_ReleaseAllButtons();
