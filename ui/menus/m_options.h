// Option menus: text menus of typed lines that set console variables. They
// live on the same stack as the classic menus; one drawer and one responder
// read every kind of line.
#pragma once

#include <cstdint>

#include "core/m_misc.h"

class FBaseCVar;

// The kinds of option line.
enum EOptionItemKind : uint8_t
{
	OIK_Heading = 0,
	OIK_Text = 1,
	OIK_Action = 2,
	OIK_Answer = 3,
	OIK_ConfirmedAction = 4,
	OIK_ConfirmedWideAction = 5,
	OIK_Slider = 6,
	OIK_MagnitudeSlider = 7,
	OIK_SignChoice = 8,
	OIK_Choice = 9,
	OIK_ListChoice = 10,
	OIK_ColorChoice = 11,
	OIK_GuidChoice = 12,
	OIK_KeyBinding = 13,
	OIK_ModeRow = 14,
	OIK_FlagBit = 15,
	OIK_FlagField = 16,
	OIK_IndexedAction = 17,
	OIK_FixedValue = 18,
	OIK_NumberedLine = 19,
	OIK_ColorSwatch = 20,
	OIK_ComponentSlider = 21,
	OIK_PaletteRow = 22,
};

// One entry of a value list.
struct FOptionValue
{
	float Value;
	const char *Text;
};

// One entry of a list of joysticks.
struct FOptionGuidValue
{
	FGUID Guid;
	const char *Text;
};

// One line. Each kind reads the fields it needs:
// - Count: entries of Values / GuidValues (choices, sign choice, flag field,
//   fixed value);
// - Minimum, Maximum, Step: sliders; Value: a component slider's own value;
// - Inverted: a flag bit shows "Yes" while its bit is clear; Mask: the bit;
//   FieldMask: the bits of a flag field;
// - Entry: the list entry a fixed value shows;
// - Number: a numbered line's number; a key binding's first key (SecondKey
//   the second), read by the digit keys;
// - Columns, Column, HighlightedColumn: a mode row;
// - Routine: actions, answers, numbered lines; IndexedRoutine: indexed
//   actions; ChangeRoutine: a slider that sets its variable itself;
// - Command: a key binding's command.
struct FOptionMenuItem
{
	EOptionItemKind Kind = OIK_Text;
	const char *Label = nullptr;
	FBaseCVar *Variable = nullptr;
	int Count = 0;
	float Minimum = 0.0f, Maximum = 0.0f, Step = 0.0f;
	float Value = 0.0f;
	bool Inverted = false;
	int Mask = 0;
	int FieldMask = 0;
	int Entry = 0;
	int Number = 0;
	int SecondKey = 0;
	const FOptionValue *Values = nullptr;
	const FOptionGuidValue *GuidValues = nullptr;
	const char *Columns[3] = {};
	int Column = -1;
	int HighlightedColumn = -1;
	void (*Routine)() = nullptr;
	void (*IndexedRoutine)(int line) = nullptr;
	void (*ChangeRoutine)(FBaseCVar *variable, float value) = nullptr;
	const char *Command = nullptr;
};

struct FOptionMenu
{
	const char *Title = nullptr;  // centred in the big font; null none
	int LastItem = 0;
	int ItemCount = 0;
	int Indent = 0;               // right edge of the labels; 0: worked out on opening
	FOptionMenuItem *Items = nullptr;
	int FixedLines = 0;           // leading lines that never scroll away
	int ScrollPosition = 0;       // scrolling lines hidden above
	int Top = 0;                  // y of the first line; 0: under the title
	void (*CustomDrawer)() = nullptr;
	bool NoDim = false;
	void (*LeaveRoutine)() = nullptr;  // run when the menu is left with escape
};

// Sets the colours of labels, values and "more" lines for the game.
void M_InitOptionColors();
// Text in the console font at a 320 x 200 position, scaled by the clean
// factors.
void M_DrawConsoleFontText(int color, int x, int y, const char *text);
// A slider bar of console-font characters with its thumb at the value.
void M_PaintSlider(int x, int y, float minimum, float maximum, float value);

// The confirmation menu that confirmed actions open.
extern FOptionMenu ConfirmationMenu;
