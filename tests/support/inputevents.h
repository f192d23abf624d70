// Input events as the platform layer posts them, for tests of the event queue
// and its responders.
#pragma once

#include <cstdint>

#include "game/d_event.h"

inline FInputEvent InputKeyEvent(uint8_t kind, int code)
{
	FInputEvent event{};
	event.Kind = kind;
	event.Code = int16_t(code);
	return event;
}

inline FInputEvent InputMotionEvent(int x, int y)
{
	FInputEvent event{};
	event.Kind = IEV_MouseMotion;
	event.X = x;
	event.Y = y;
	return event;
}

// A text-entry key event (key down unless another sub-kind is given).
inline FInputEvent GuiKey(int code, int modifiers = 0, uint8_t subKind = IEVS_KeyDown)
{
	FInputEvent event{};
	event.Kind = IEV_TextEntry;
	event.SubKind = subKind;
	event.Code = int16_t(code);
	event.Modifiers = int16_t(modifiers);
	return event;
}

// A typed character; alt gives the Alt bits SDL puts in the character field.
inline FInputEvent GuiChar(int character, int alt = 0)
{
	FInputEvent event{};
	event.Kind = IEV_TextEntry;
	event.SubKind = IEVS_Char;
	event.Code = int16_t(character);
	event.Character = int16_t(alt);
	return event;
}
