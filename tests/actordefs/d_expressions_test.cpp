// Expressions of the definition language: folding, evaluation for a chosen
// actor (wrapping, saturation, division by zero at run time), sharing of
// equal texts, the order of random draws, and the refusals with their lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "actordefs/d_expressions.h"
#include "core/m_error.h"
#include "core/m_random.h"
#include "core/sc_man.h"
#include "tests/actordefs/actordefs_support.h"

// Parses short expression texts to an index and evaluates that index, comparing values, sharing
// and the bytes drawn from this stream. Refusals arrive as a CRecoverableError, caught either here
// or in ParseDefinitions, and are compared with the full message including its line. The tests
// open an FDefinitionsScope before they parse, so that what they add is taken back. Tests that
// seed or draw from the stream also put its seed back on exit.
extern FRandomStream ExpressionRandom;

namespace
{

// The scanner ends with this function, so only the index goes on to the evaluation calls. A script
// error is not caught here and reaches the caller.
int32_t Parse(const std::string &text)
{
	FScriptScanner sc;
	sc.SC_OpenFromMemory("TEST", text.c_str(), text.size());
	return DEF_ParseExpression(sc, false, nullptr);
}

std::string Error(int line, const std::string &message)
{
	return "Script error, \"TEST\" line " + std::to_string(line) + ":\n" + message + "\n";
}

struct FCase
{
	const char *Text;
	bool Constant;  // folded to one constant node
	double Value;   // for the scratch actor
};

TEST(Expressions, FoldAndEvaluate)
{
	RegisterClassesOnce();
	FDefinitionsScope scope;
	FScopedState state;
	// The seed is read now, when the function is registered, and written back on exit.
	state.OnExit([seed = ExpressionRandom.GetSeed()] { ExpressionRandom.SetSeed(seed); });
	AActor actor{};
	actor.health = 40;
	// Five arguments with indices that wrap: Args[7] reads args[2], since 7 mod 5 is 2, and
	// Args[-1] reads args[4].
	actor.args[2] = 9;
	actor.args[4] = 11;
	// X is fixed point, but an expression sees it as 3, so "Health * 2 + x" is 80 + 3 = 83.
	actor.X = 3 << 16;
	// Shifts by 40 are not reduced to 8: the left shift gives 0 and the right shift of -8 gives
	// -1. The lowest integer divided by -1 wraps to itself, 1e30 saturates to 2147483647, and
	// Health / 0 yields 0 when evaluated.
	const FCase cases[] = {
	    {"2 + 3 * 4", true, 14},
	    {"-(5)", true, -5},
	    {"1 ? 5 : 6", true, 5},
	    {"0 ? 5 : 6", true, 6},
	    {"7 / 2", true, 3},
	    {"-7 / 2", true, -3},
	    {"-7 % 2", true, -1},
	    {"7 / 2.0", true, 3.5},
	    {"1 << 40", true, 0},
	    {"-8 >> 40", true, -1},
	    {"(-2147483647 - 1) / -1", true, -2147483648.0},
	    {"(-2147483647 - 1) % -1", true, 0},
	    {"2147483647 + 1", true, -2147483648.0},
	    {"1e30 | 0", true, 2147483647},
	    {"Random(5, 5)", false, 5},
	    {"Args[7]", false, 9},
	    {"Args[-1]", false, 11},
	    {"Health / 0", false, 0},
	    {"Health * 2 + x", false, 83},
	    {"Sin(1e20)", false, 0},
	    {"Cos(0)", false, 1},
	};
	for (const FCase &test : cases)
	{
		SCOPED_TRACE(test.Text);
		const int32_t index = Parse(test.Text);
		// Demands folding only where the row says true; for the other rows both sides are false.
		EXPECT_EQ(DEF_ExpressionIsConstant(index) && test.Constant, test.Constant);
		EXPECT_DOUBLE_EQ(DEF_EvaluateExpressionFloat(index, &actor), test.Value);
		EXPECT_EQ(DEF_EvaluateExpressionNot(index, &actor), test.Value == 0 ? 1 : 0);
	}
	// The range spans 4294967295 values, more than a signed 32-bit width can hold, yet no draw may
	// fall below its lower end.
	const int32_t wide = Parse("Random(-2147483647, 2147483647)");
	for (int i = 0; i < 8; ++i)
		EXPECT_GE(DEF_EvaluateExpressionInt(wide, &actor), -2147483647);
	// Without an actor a variable reads as 0. The index -1 stands for no expression: its value is
	// 0 and its negation 1.
	EXPECT_EQ(DEF_EvaluateExpressionInt(Parse("Health"), nullptr), 0);
	EXPECT_EQ(DEF_EvaluateExpressionInt(-1, &actor), 0);
	EXPECT_EQ(DEF_EvaluateExpressionNot(-1, &actor), 1);
}

TEST(Expressions, EqualTextsShareOneEntry)
{
	FDefinitionsScope scope;
	const int32_t first = Parse("Health + Random(1, 3)");
	// Case and spacing do not matter to sharing, but a different random stream does, as the next
	// check shows.
	EXPECT_EQ(Parse("health+random(1,3)"), first);
	EXPECT_NE(Parse("Health + Random[Other](1, 3)"), first);
	EXPECT_EQ(Parse("0"), 0);
}

TEST(Expressions, DrawsInOrderFromBothSides)
{
	FDefinitionsScope scope;
	FScopedState state;
	state.OnExit([seed = ExpressionRandom.GetSeed()] { ExpressionRandom.SetSeed(seed); });
	FRandomStream reference;
	// The left side is 0, yet the right side must still draw: && does not cut the evaluation
	// short, which keeps the stream in step.
	const int32_t both = Parse("Random(0, 0) && Random(0, 1000)");
	ExpressionRandom.SetSeed(1234);
	reference.SetSeed(1234);
	EXPECT_EQ(DEF_EvaluateExpressionInt(both, nullptr), 0);
	// Random(0, 0) uses up one byte although only one result is possible.
	reference.NextByte();
	uint32_t drawn = 0;
	// The wider range takes four bytes, the first being the highest.
	for (int i = 0; i < 4; ++i)
		drawn = drawn << 8 | uint32_t(reference.NextByte());
	EXPECT_EQ(ExpressionRandom.GetSeed(), reference.GetSeed());
	const int32_t wide = Parse("Random(0, 1000)");
	ExpressionRandom.SetSeed(1234);
	// Skips the byte the left side took, so this draw sees the same four bytes as the reference.
	// The range 0 to 1000 has 1001 values, hence the remainder.
	ExpressionRandom.NextByte();
	EXPECT_EQ(DEF_EvaluateExpressionInt(wide, nullptr), int32_t(drawn % 1001));
}

TEST(Expressions, RefusalsNameTheirLine)
{
	RegisterClassesOnce();
	struct FRefusal
	{
		std::string Text;
		std::string Message;
	} refusals[] = {
	    {"const int X = 1 / 0;", Error(1, "Division by zero")},
	    {"\nconst int H = health;", Error(2, "'H' is not a constant expression")},
	    {"const int D = door_open(1, 2);", Error(1, "'D' is not a constant expression")},
	    {"const int M = - -1;", Error(1, "Unexpected token '-'")},
	    {"const int U = nothing;", Error(1, "Unknown value 'nothing'")},
	    {"const int P = door_open(1, 2, 3, 4, 5, 6);", Error(1, "Too many arguments to action special")},
	    {"const int Z = " + std::string(300, '(') + "1" + std::string(300, ')') + ";",
	     Error(1, "Expression is too complex")},
	};
	for (const FRefusal &test : refusals)
	{
		SCOPED_TRACE(test.Text);
		// A scope for each row keeps one row's definitions from meeting the next.
		FDefinitionsScope scope;
		EXPECT_EQ(ParseDefinitions(test.Text), test.Message);
	}
	FDefinitionsScope scope;
	// A long chain of constants is accepted, while 300 nested parentheses are too complex.
	std::string sum = "const int S = 1";
	for (int i = 0; i < 1000; ++i)
		sum += " + 1";
	EXPECT_EQ(ParseDefinitions(sum + ";"), "");
}

// A class's constant by its quoted name: the class's own, an ancestor's
// through a descendant, or the top level's through Actor; each folds to a
// number. What is no constant of that class, and a class that is not there,
// is refused with the names as the text wrote them.
TEST(Expressions, ClassConstantsByName)
{
	PrepareActorInfoOnce();
	FDefinitionsScope scope;
	// Top is declared outside any class and is reached through Actor below. K is reached through
	// CkChild as well, so 5 * 10 + 7 gives 57.
	ASSERT_EQ(ParseDefinitions("const int Top = 3;\n"
	                           "ACTOR CkBase { const int K = 5; action native A_Look(); }\n"
	                           "ACTOR CkChild : CkBase { const int K2 = 7; }\n"),
	          "");
	const struct
	{
		const char *Text;
		int32_t Value;
	} constants[] = {
	    {"class 'CkBase'.K", 5},
	    {"class 'CkChild'.K * 10 + class 'ckchild'.k2", 57},
	    {"class 'Actor'.Top - 1", 2},
	};
	for (const auto &test : constants)
	{
		SCOPED_TRACE(test.Text);
		const int32_t index = Parse(test.Text);
		EXPECT_TRUE(DEF_ExpressionIsConstant(index));
		EXPECT_EQ(DEF_EvaluateExpressionInt(index, nullptr), test.Value);
	}
	// K2 belongs to the child, so asking CkBase for it fails: the search goes up to ancestors,
	// never down. A_Look exists in CkBase but is an action, not a constant.
	const struct
	{
		const char *Text;
		std::string Message;
	} refusals[] = {
	    {"class 'CkNowhere'.K", Error(1, "Unknown class 'CkNowhere'")},
	    {"class 'CkBase'.K2", Error(1, "'K2' is not a constant value in class 'CkBase'")},
	    {"class 'CkBase'.A_Look", Error(1, "'A_Look' is not a constant value in class 'CkBase'")},
	};
	for (const auto &test : refusals)
	{
		SCOPED_TRACE(test.Text);
		// Stays empty when nothing is thrown, so an accepted text fails the comparison.
		std::string error;
		try
		{
			Parse(test.Text);
		}
		catch (const CRecoverableError &refusal)
		{
			error = refusal.GetMessage();
		}
		EXPECT_EQ(error, test.Message);
	}
}

TEST(Expressions, DeepSumOfVariablesIsRefused)
{
	FDefinitionsScope scope;
	// Health is not constant, so these sums cannot fold to one node as the thousand constants can.
	// The parser has to answer the 100000 additions with a script error.
	std::string sum = "Health";
	for (int i = 0; i < 100000; ++i)
		sum += " + Health";
	std::string error;
	try
	{
		Parse(sum);
	}
	catch (const CRecoverableError &refusal)
	{
		error = refusal.GetMessage();
	}
	EXPECT_EQ(error, Error(1, "Expression is too complex"));
}

} // namespace
