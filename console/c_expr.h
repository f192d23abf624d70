// The console's small expression language: prefix expressions over numbers
// and texts, one token per command argument, for the "eval" and "test"
// commands; and the number syntax they share with other modules.
#pragma once

#include <optional>

#include "core/refstring.h"

class FCommandArgs;

// True when the whole text is a decimal number: optional sign, digits with an
// optional fraction (or a fraction alone), optional exponent. "5." and "0x10"
// are not.
bool IsNumericText(const char *text);

struct FExprValue
{
	bool IsNumber = false;
	double Number = 0.0;
	FRefString Text;
};

// Parses the expression that starts at argument index and moves index past
// it. Empty when the arguments run out or an operator misses an operand (each
// such operator prints a message).
std::optional<FExprValue> ParseExpression(FCommandArgs &args, int &index);
