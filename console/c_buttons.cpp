// The "+" buttons: which keys hold each one, and the press and release rules.
//
// A button remembers up to six keys, so that letting go of one of two keys
// bound to the same action keeps the action going. The table is searched by
// name hash; the names are compared too, since a foreign name may share a
// button's hash.
#include "console/c_buttons.h"

#include <strings.h>

#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/namehash.h"
#include "game/d_netcmd.h"

CVAR(Bool, lookspring, true, CVF_Saved)

FActionButton ButtonJump, ButtonRight, ButtonBack, ButtonLookDown, ButtonAttack, ButtonKLook,
	ButtonForward, ButtonMoveDown, ButtonAltAttack, ButtonMoveLeft, ButtonMoveRight, ButtonMLook,
	ButtonCrouch, ButtonLeft, ButtonLookUp, ButtonStrafe, ButtonShowScores, ButtonSpeed, ButtonUse,
	ButtonMoveUp;

namespace
{
// In ascending order of the names' hashes, which are filled in on first use
// (the table is needed from static initialisers on, before any code has run).
FButtonEntry ButtonTable[NumActionButtons] = {
	{0, &ButtonJump, "jump"},
	{0, &ButtonRight, "right"},
	{0, &ButtonBack, "back"},
	{0, &ButtonLookDown, "lookdown"},
	{0, &ButtonAttack, "attack"},
	{0, &ButtonKLook, "klook"},
	{0, &ButtonForward, "forward"},
	{0, &ButtonMoveDown, "movedown"},
	{0, &ButtonAltAttack, "altattack"},
	{0, &ButtonMoveLeft, "moveleft"},
	{0, &ButtonMoveRight, "moveright"},
	{0, &ButtonMLook, "mlook"},
	{0, &ButtonCrouch, "crouch"},
	{0, &ButtonLeft, "left"},
	{0, &ButtonLookUp, "lookup"},
	{0, &ButtonStrafe, "strafe"},
	{0, &ButtonShowScores, "showscores"},
	{0, &ButtonSpeed, "speed"},
	{0, &ButtonUse, "use"},
	{0, &ButtonMoveUp, "moveup"},
};
bool ButtonHashesMade;

void MakeButtonHashes()
{
	if (ButtonHashesMade)
		return;
	for (FButtonEntry &entry : ButtonTable)
		entry.Hash = MakeNameHash(entry.Name);
	ButtonHashesMade = true;
}
}  // namespace

void FActionButton::Press(int key)
{
	const uint16_t k = uint16_t(key & 0x7FFF);
	if (k == 0)
	{
		Keys[0] = ButtonHeldWithoutKey;
		for (int i = 1; i < ButtonKeySlots; ++i)
			Keys[i] = 0;
		Down = WentDown = 1;
		return;
	}
	int freeSlot = -1;
	for (int i = 0; i < ButtonKeySlots; ++i)
	{
		if (Keys[i] == k)
			return;
		if (Keys[i] == 0 && freeSlot < 0)
			freeSlot = i;
	}
	if (freeSlot < 0)
	{
		C_Print("More than %u keys pressed for a single action!\n", unsigned(ButtonKeySlots));
		return;
	}
	Keys[freeSlot] = k;
	Down = WentDown = 1;
}

void FActionButton::Release(int key)
{
	const uint16_t k = uint16_t(key & 0x7FFF);
	if (k == 0)
	{
		for (uint16_t &held : Keys)
			held = 0;
		Down = 0;
		WentUp = 1;
		return;
	}
	int slot = 0;
	while (slot < ButtonKeySlots && Keys[slot] != k)
		++slot;
	if (slot == ButtonKeySlots)
		return;
	Keys[slot] = 0;
	WentUp = 1;
	for (uint16_t held : Keys)
	{
		if (held != 0)
			return;
	}
	Down = 0;
}

const FButtonEntry *C_ButtonTable()
{
	MakeButtonHashes();
	return ButtonTable;
}

FActionButton *C_FindButtonByHash(const char *name, size_t length, uint32_t hash)
{
	MakeButtonHashes();
	int low = 0;
	int high = NumActionButtons - 1;
	while (low <= high)
	{
		const int mid = (low + high) / 2;
		const FButtonEntry &entry = ButtonTable[mid];
		if (entry.Hash < hash)
		{
			low = mid + 1;
			continue;
		}
		if (entry.Hash > hash)
		{
			high = mid - 1;
			continue;
		}
		if (length < sizeof(entry.Name) && strncasecmp(entry.Name, name, length) == 0 &&
			entry.Name[length] == '\0')
			return entry.Button;
		return nullptr;
	}
	return nullptr;
}

FActionButton *C_FindButton(const char *name, size_t length)
{
	return C_FindButtonByHash(name, length, MakeNameHashLen(name, length));
}

bool C_DoButtonWord(const char *word, size_t length, int key)
{
	if (length < 2 || (word[0] != '+' && word[0] != '-'))
		return false;
	FActionButton *button = C_FindButton(word + 1, length - 1);
	if (button == nullptr)
		return false;
	if (word[0] == '+')
	{
		button->Press(key);
		return true;
	}
	button->Release(key);
	if (button == &ButtonMLook && lookspring)
		D_WriteNetCmdByte(NCMD_CENTERVIEW);
	return true;
}

void C_ReleaseAllButtons()
{
	for (FButtonEntry &entry : ButtonTable)
	{
		FActionButton &button = *entry.Button;
		if (&button != &ButtonMLook && &button != &ButtonKLook)
		{
			for (uint16_t &held : button.Keys)
				held = 0;
			button.Down = 0;
		}
	}
	for (FButtonEntry &entry : ButtonTable)
		entry.Button->WentDown = entry.Button->WentUp = 0;
}
