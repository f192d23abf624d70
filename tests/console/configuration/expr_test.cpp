// The expression commands: operators over numbers and texts, missing
// operands, saturation of the integer operators and of stores into integer
// variables, "test" choosing a command, and the number syntax.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_expr.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"

// Runs whole "eval" and "test" lines and compares the text printed, the value stored or the
// commands started. An operator stands before its operands, so the nesting needs no brackets.
// "eval" prints its result unless a variable name follows, in which case it stores it in one of
// the te_ variables; "test" uses the result to choose a command, and te_say records in Said which
// one ran. The last test calls IsNumericText directly.
CVAR(Float, te_float, 0.0f, 0)
CVAR(Int, te_int, 0, 0)
CVAR(String, te_string, "", 0)

namespace
{
std::vector<std::string> Said;

CONSOLE_COMMAND(te_say)
{
	Said.push_back(args.ArgCount() > 1 ? args.Arg(1) : "");
}

class Expressions : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Start-up holds most commands back, so the state is set past it for the lines to run at
		// once.
		State.Hold(Game.GameState, GS_FullConsole);
		Said.clear();
	}

	FScopedState State;
};

const char *const EvalUsage = "Usage: eval <expression> [variable]\n";

TEST_F(Expressions, EvalPrintsResults)
{
	// "* + 1 2 4" is (1 + 2) * 4 = 12. "+" joins its operands as texts unless both are numbers,
	// while "-" takes a text as 0, so "- abc 1" is -1. The integer and logical operators cut
	// fractions first: 6.9 & 3 is 6 & 3 = 2, and "|| 0 0.4" is 0.
	const struct
	{
		const char *Line;
		std::string Printed;
	} cases[] = {
		{"eval + 1 2", "3\n"},
		{"eval * + 1 2 4", "12\n"},
		{"eval - 10 3", "7\n"},
		{"eval / 7 2", "3.5\n"},
		{"eval % 7 3", "1\n"},
		{"eval ^ 2 10", "1024\n"},
		{"eval / 1 0", "Infinity\n"},
		{"eval + abc def", "abcdef\n"},
		{"eval + abc 1", "abc1\n"},
		{"eval + 1 abc", "1abc\n"},
		{"eval + 0.25 x", "0.25x\n"},
		{"eval - abc 1", "-1\n"},
		{"eval < ABC abd", "1\n"},
		{"eval >= abc ABC", "1\n"},
		{"eval > 2 10", "0\n"},
		{"eval > 2 x10", "0\n"},
		{"eval = 5 5.0", "1\n"},
		{"eval == abc ABC", "1\n"},
		{"eval <> 1 2", "1\n"},
		{"eval != / 0 0 / 0 0", "1\n"},
		{"eval = / 0 0 / 0 0", "0\n"},
		{"eval & 6.9 3", "2\n"},
		{"eval | 4 1", "5\n"},
		{"eval xor 5 3", "6\n"},
		{"eval && 1 2", "1\n"},
		{"eval || 0 0.4", "0\n"},
		{"eval ! 0", "1\n"},
		{"eval ! abc", "1\n"},
		{"eval ! 2", "0\n"},
		{"eval TRUE", "1\n"},
		{"eval + false 1", "1\n"},
		{"eval hello", "hello\n"},
		// Operators are matched with case: XOR is a text, and the next
		// argument names the variable to store it in.
		{"eval XOR 5", "Unknown variable 5\n"},
		// The integer operators saturate, and NaN counts as 0.
		{"eval & 1e300 1", "1\n"},
		{"eval | -1e300 0", "-9.22337e+18\n"},
		{"eval xor 1e19 0", "9.22337e+18\n"},
		{"eval && / 0 0 1", "0\n"},
		{"eval || / 0 0 0", "0\n"},
		// Missing operands: innermost operator first, then the usage.
		{"eval", EvalUsage},
		{"eval + 1", std::string("Missing argument to +\n") + EvalUsage},
		{"eval * + 1", std::string("Missing argument to +\nMissing argument to *\n") + EvalUsage},
		{"eval - 1 !", std::string("Missing argument to !\nMissing argument to -\n") + EvalUsage},
	};
	for (const auto &c : cases)
		EXPECT_EQ(ConsoleOutput(c.Line), c.Printed) << c.Line;
}

TEST_F(Expressions, EvalStoresIntoVariables)
{
	// A store prints nothing, so both the silence and the variable's text are checked. The value
	// is converted to the variable's type, and a number put into a string variable becomes its
	// text.
	const struct
	{
		const char *Line;
		const char *Text;
	} cases[] = {
		{"eval + 1 2 te_float", "3"},
		{"eval + a b te_string", "ab"},
		{"eval * 2 3 te_string", "6"},
		{"eval * 2.5 2 te_int", "5"},
		// Out of the int range, or NaN: the saturating conversion.
		{"eval * 1e300 10 te_int", "2147483647"},
		{"eval - 0 1e300 te_int", "-2147483648"},
		{"eval / 0 0 te_int", "0"},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(ConsoleOutput(c.Line), "") << c.Line;
		// The variable is the last word of each line, so its name starts after the last space.
		const char *name = strrchr(c.Line, ' ') + 1;
		EXPECT_STREQ(C_LookupCVar(name)->GetText(), c.Text) << c.Line;
	}
	EXPECT_EQ(ConsoleOutput("eval 1 te_nosuchvar"), "Unknown variable te_nosuchvar\n");
}

TEST_F(Expressions, TestRunsTheChosenCommand)
{
	// A result that is not zero counts as true, as 1 + 1 does, and a plain text as false. The
	// chosen argument is run as a full command line, so "te_say a; te_say b" logs twice; with no
	// false command given, nothing runs.
	const struct
	{
		const char *Line;
		std::vector<std::string> Said;
		std::string Printed;
	} cases[] = {
		{"test < 1 2 \"te_say yes\" \"te_say no\"", {"yes"}, ""},
		{"test > 1 2 \"te_say yes\" \"te_say no\"", {"no"}, ""},
		{"test > 1 2 \"te_say yes\"", {}, ""},
		{"test abc \"te_say yes\" \"te_say no\"", {"no"}, ""},
		{"test + 1 1 \"te_say a; te_say b\"", {"a", "b"}, ""},
		{"test 1", {}, "Usage: test <expr> <true cmd> [false cmd]\n"},
		{"test + 1", {}, "Missing argument to +\nUsage: test <expr> <true cmd> [false cmd]\n"},
	};
	for (const auto &c : cases)
	{
		// Said grows with each te_say, so the lines of one case would otherwise count in the next.
		Said.clear();
		EXPECT_EQ(ConsoleOutput(c.Line), c.Printed) << c.Line;
		EXPECT_EQ(Said, c.Said) << c.Line;
	}
}

// Digits must follow a decimal point and an exponent mark, so ".5" is a number while "5." and "1e"
// are not. The whole text has to match: a space at either end is refused, and so are "0x10", "inf"
// and "nan", which strtod would accept.
TEST(NumericText, FollowsTheNumberSyntax)
{
	for (const char *text : {"5", "-2.5", ".5", "1e-3", "+7", "1E+10", "0.0", "-.5e5"})
		EXPECT_TRUE(IsNumericText(text)) << text;
	for (const char *text : {"5.", "e5", "1e", "0x10", "", "-", ".", "1.5.2", " 5", "5 ", "inf", "nan",
			 "--5", "1e+", "+.e1"})
		EXPECT_FALSE(IsNumericText(text)) << text;
}
}  // namespace
