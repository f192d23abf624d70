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
