// The input event: what the platform layer makes of pad, keyboard and mouse
// input before the engine above dispatches it. Sixteen bytes, so the event
// ring that holds them stays small.
#pragma once

#include <cstdint>

enum EInputEventKind : uint8_t
{
	IEV_KeyDown = 1,
	IEV_KeyUp = 2,
	IEV_MouseMotion = 3,
	IEV_TextEntry = 4,
};

// The sub-kinds of a text-entry event.
enum EInputEventSubKind : uint8_t
{
	IEVS_KeyDown = 1,
	IEVS_KeyRepeat = 2,
	IEVS_KeyUp = 3,
	IEVS_Char = 4,
};

// Text-entry key codes of the keys that have no character; printable keys
// carry their character upper-cased.
enum ETextEntryKey : int16_t
{
	TEK_PageDown = 1,
	TEK_PageUp = 2,
	TEK_Home = 3,
	TEK_End = 4,
	TEK_Left = 5,
	TEK_Right = 6,
	TEK_Down = 10,
	TEK_Up = 11,
	TEK_KeypadEnter = 13,
	TEK_F1 = 14,  // F1 to F12 are 14 to 25
	TEK_Delete = 26,
	TEK_Escape = 27,
};

// Text-entry modifier bits.
enum : int16_t
{
	TEM_Shift = 1,
	TEM_Ctrl = 2,
	TEM_Alt = 4,
};

struct FInputEvent
{
	uint8_t Kind;      // EInputEventKind
	uint8_t SubKind;   // text entry only
	// Key events: the key number (0-409). Text entry: the text-entry key code,
	// or the character of a character event.
	int16_t Code;
	// Key events: SDL's key code when it is below 256 (letters and digits as
	// lower case), else 0. Text entry: the key's character, or the Alt
	// modifier bits (0x100, 0x200) of a character event.
	int16_t Character;
	int16_t Modifiers;  // text-entry key events: TEM_* bits
	int32_t X;          // mouse motion
	int32_t Y;
};

static_assert(sizeof(FInputEvent) == 16);
