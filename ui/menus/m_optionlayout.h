// What the option menus' drawer and responder share: where the lines go, and
// how a line's variable and value list are read. Internal to ui/menus.
#pragma once

#include "ui/menus/m_options.h"

class FBaseCVar;

struct FOptionLayout
{
	int StartY;        // the first line
	int Step;          // between lines
	int CursorOffset;  // of sliders, the cursor and the arrows below a line's y
	int LastY;         // no line starts below this
};
FOptionLayout M_OptionLayout(const FOptionMenu &menu);

// A variable's value as a float or an integer; 0 without a variable.
float M_OptionFloat(const FBaseCVar *variable);
int M_OptionInt(const FBaseCVar *variable);
// The first entry of the line's list equal to value, -1 for none (a NaN
// equals none).
int M_FindOptionEntry(const FOptionMenuItem &item, float value);
// The joystick entry equal to the variable's, -1 for none.
int M_FindOptionGuid(const FOptionMenuItem &item);
// Whether the cursor may stop on the line.
bool M_IsOptionSelectable(const FOptionMenuItem &item);
