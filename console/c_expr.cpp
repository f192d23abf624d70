// The prefix expression evaluator behind "eval" and "test".
//
// Values are numbers (doubles) or texts. Each operator parses both operands
// before looking at either, so a missing operand is reported by every
// operator that encloses it, innermost first. Integer operators saturate
// their operands to the 64-bit range: a plain conversion of a larger double
// is undefined and would differ between the device and this machine.
#include "console/c_expr.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"

namespace
{
FExprValue NumberValue(double number)
{
	FExprValue value;
	value.IsNumber = true;
	value.Number = number;
	return value;
}

FExprValue TextValue(const char *text)
{
	FExprValue value;
	value.Text = text;
	return value;
}

double AsNumber(const FExprValue &value)
{
	// Text is read as far as it forms a number: "12abc" gives 12 and "abc" gives 0. strtod also
	// takes hexadecimal, which IsNumericText refuses, so "- 0x10 1" is 15 while "+ 0x10 1" joins
	// the texts into "0x101".
	return value.IsNumber ? value.Number : strtod(value.Text.GetChars(), nullptr);
}

FRefString AsText(const FExprValue &value)
{
	if (!value.IsNumber)
		return value.Text;
	FRefString text;
	// %g keeps six significant digits, so a number joined to a text can lose precision: 1234567
	// becomes "1.23457e+06".
	text.Printf("%g", value.Number);
	return text;
}

int64_t SaturateToInt64(double value)
{
	// NaN fails both range comparisons below and would reach the undefined conversion, so it is
	// caught first.
	if (std::isnan(value))
		return 0;
	// The bound is 2^63, which a double holds exactly; INT64_MAX, one less, has no exact double.
	// Hence >=, as 2^63 itself is already out of range.
	if (value >= 9223372036854775808.0)
		return INT64_MAX;
	if (value <= -9223372036854775808.0)
		return INT64_MIN;
	// The fraction is dropped toward zero, so 0.5 counts as false for "&&" and "||", although
	// "test" and "!" treat it as nonzero.
	return int64_t(value);
}

double Truth(bool value)
{
	return value ? 1.0 : 0.0;
}

using FNumberForm = double (*)(double left, double right);
// Null for an operator that has only the number form.
using FTextForm = FExprValue (*)(const char *left, const char *right);

// Numbers is set for every operator in the table and is the fallback when Texts is null.
struct FOperator
{
	const char *Token;
	FNumberForm Numbers;
	FTextForm Texts;
};

FExprValue Concatenate(const char *left, const char *right)
{
	FExprValue value = TextValue(left);
	value.Text += right;
	return value;
}

// Searched in this order, tokens compared with case.
const FOperator Operators[] = {
	{"+", [](double l, double r) { return l + r; }, Concatenate},
	{"-", [](double l, double r) { return l - r; }, nullptr},
	{"*", [](double l, double r) { return l * r; }, nullptr},
	{"/", [](double l, double r) { return l / r; }, nullptr},
	{"%", [](double l, double r) { return fmod(l, r); }, nullptr},
	{"^", [](double l, double r) { return pow(l, r); }, nullptr},
	{"<", [](double l, double r) { return Truth(l < r); },
		[](const char *l, const char *r) { return NumberValue(Truth(strcasecmp(l, r) < 0)); }},
	{"<=", [](double l, double r) { return Truth(l <= r); },
		[](const char *l, const char *r) { return NumberValue(Truth(strcasecmp(l, r) <= 0)); }},
	{">", [](double l, double r) { return Truth(l > r); },
		[](const char *l, const char *r) { return NumberValue(Truth(strcasecmp(l, r) > 0)); }},
	{">=", [](double l, double r) { return Truth(l >= r); },
		[](const char *l, const char *r) { return NumberValue(Truth(strcasecmp(l, r) >= 0)); }},
	{"=", [](double l, double r) { return Truth(l == r); },
		[](const char *l, const char *r) { return NumberValue(Truth(strcasecmp(l, r) == 0)); }},
	{"==", [](double l, double r) { return Truth(l == r); },
		[](const char *l, const char *r) { return NumberValue(Truth(strcasecmp(l, r) == 0)); }},
	{"!=", [](double l, double r) { return Truth(l != r); },
		[](const char *l, const char *r) { return NumberValue(Truth(strcasecmp(l, r) != 0)); }},
	{"<>", [](double l, double r) { return Truth(l != r); },
		[](const char *l, const char *r) { return NumberValue(Truth(strcasecmp(l, r) != 0)); }},
	{"xor", [](double l, double r) { return double(SaturateToInt64(l) ^ SaturateToInt64(r)); }, nullptr},
	{"&", [](double l, double r) { return double(SaturateToInt64(l) & SaturateToInt64(r)); }, nullptr},
	{"|", [](double l, double r) { return double(SaturateToInt64(l) | SaturateToInt64(r)); }, nullptr},
	{"&&", [](double l, double r) { return Truth(SaturateToInt64(l) != 0 && SaturateToInt64(r) != 0); },
		nullptr},
	{"||", [](double l, double r) { return Truth(SaturateToInt64(l) != 0 || SaturateToInt64(r) != 0); },
		nullptr},
};

FExprValue Apply(const FOperator &op, const FExprValue &left, const FExprValue &right)
{
	// One text operand is enough to select the text form where there is one: "+ 1 2" is 3 but "+ 1
	// abc" is "1abc". Without a text form, texts are converted, so "- abc 2" is -2.
	if (op.Texts == nullptr || (left.IsNumber && right.IsNumber))
		return NumberValue(op.Numbers(AsNumber(left), AsNumber(right)));
	// Both temporary strings live until the end of this full expression, which keeps the pointers
	// valid throughout the call.
	return op.Texts(AsText(left).GetChars(), AsText(right).GetChars());
}

const FOperator *FindOperator(const char *token)
{
	for (const FOperator &op : Operators)
	{
		if (strcmp(op.Token, token) == 0)
			return &op;
	}
	return nullptr;
}

// Returns p itself when no digit is there; IsNumericText relies on that to detect an empty digit
// run.
const char *SkipDigits(const char *p)
{
	while (isdigit(static_cast<unsigned char>(*p)))
		++p;
	return p;
}

void RunCommandCopy(const char *command)
{
	// Running writes into the text, so it gets a copy of its own.
	FRefString text(command);
	// Key 0 marks the command as run by the program, not by a binding.
	C_RunCommandText(text.PinBuffer(), 0);
	text.UnpinBuffer();
}
}  // namespace

bool IsNumericText(const char *text)
{
	if (text == nullptr)
		return false;
	const char *p = text;
	if (*p == '+' || *p == '-')
		++p;
	const char *afterWhole = SkipDigits(p);
	const bool hasWhole = afterWhole != p;
	p = afterWhole;
	if (*p == '.')
	{
		const char *afterFraction = SkipDigits(p + 1);
		if (afterFraction == p + 1)
			return false;
		p = afterFraction;
	}
	else if (!hasWhole)
	{
		// A lone "+" or "-" ends up here, which is what lets ParseExpression go on to treat it as
		// an operator.
		return false;
	}
	if (*p == 'e' || *p == 'E')
	{
		++p;
		if (*p == '+' || *p == '-')
			++p;
		const char *afterExponent = SkipDigits(p);
		if (afterExponent == p)
			return false;
		p = afterExponent;
	}
	// Leftover characters disqualify the text, so "12abc" is no number.
	return *p == '\0';
}

// Recursive descent, with index shared by all levels. For "+ 1 * 2 3" starting at index 1, "+"
// takes 1 as its left operand and the product 6 as its right, giving 7 with index at 6.
std::optional<FExprValue> ParseExpression(FCommandArgs &args, int &index)
{
	if (index >= args.ArgCount())
		return std::nullopt;
	const char *token = args.Arg(index++);

	// Numbers are tried before operators, so "-5" is a value and only a separate "-" subtracts.
	if (IsNumericText(token))
		return NumberValue(strtod(token, nullptr));
	if (strcasecmp(token, "true") == 0)
		return NumberValue(1.0);
	if (strcasecmp(token, "false") == 0)
		return NumberValue(0.0);

	if (const FOperator *op = FindOperator(token))
	{
		// Separate statements fix the order, left before right; as arguments of a single call the
		// two parses could run in either order and swap the operands.
		const std::optional<FExprValue> left = ParseExpression(args, index);
		const std::optional<FExprValue> right = ParseExpression(args, index);
		if (!left || !right)
		{
			C_Print("Missing argument to %s\n", token);
			return std::nullopt;
		}
		return Apply(*op, *left, *right);
	}

	if (strcmp(token, "!") == 0)
	{
		const std::optional<FExprValue> operand = ParseExpression(args, index);
		if (!operand)
		{
			C_Print("Missing argument to %s\n", token);
			return std::nullopt;
		}
		return NumberValue(Truth(AsNumber(*operand) == 0.0));
	}

	// Any other word is a text, including a misspelled or differently cased operator such as
	// "XOR".
	return TextValue(token);
}

CONSOLE_COMMAND(eval)
{
	int index = 1;
	const std::optional<FExprValue> result = ParseExpression(args, index);
	if (!result)
	{
		C_Print("Usage: eval <expression> [variable]\n");
		return;
	}
	// The argument right after the expression is taken as the variable's name. In "eval 1 + 2" the
	// expression is just 1, and "+" is looked up as a variable.
	if (index < args.ArgCount())
	{
		FBaseCVar *var = C_LookupCVar(args.Arg(index));
		if (var == nullptr)
		{
			C_Print("Unknown variable %s\n", args.Arg(index));
			return;
		}
		if (result->IsNumber)
			var->SetValue(UCVarValue::FromFloat(float(result->Number)), CVAR_Float);
		else
			var->SetValue(UCVarValue::FromString(result->Text.GetChars()), CVAR_String);
		return;
	}
	if (result->IsNumber)
		C_Print("%g\n", result->Number);
	else
		C_Print("%s\n", result->Text.GetChars());
}

CONSOLE_COMMAND(test)
{
	int index = 1;
	const std::optional<FExprValue> result = ParseExpression(args, index);
	if (!result || index >= args.ArgCount())
	{
		C_Print("Usage: test <expr> <true cmd> [false cmd]\n");
		return;
	}
	// With arguments test, <, 1, 2, A, B the parse leaves index at 4, so true picks A and false
	// picks B at 5. NaN differs from 0 and picks A. If the false command is absent, nothing runs.
	const int chosen = AsNumber(*result) != 0.0 ? index : index + 1;
	if (chosen < args.ArgCount())
		RunCommandCopy(args.Arg(chosen));
}
