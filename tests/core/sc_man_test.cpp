// The scanner around the lexer: opening from memory, file and lump, push-back
// and its rescan as a C-like token, bookmarks, independent copies, the typed
// reads with their number conversions, and every script error as a whole
// message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/sc_man.h"
#include "platform/i_error.h"
#include "tests/core/lumpdir_support.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// Opens the text under the script name "t", the name that ScriptError() puts into its expected
// messages. A std::string made from a literal argument is gone once the call ends, so the later
// reads in each test rely on the scanner not needing the caller's buffer.
void Open(FScriptScanner &sc, const std::string &text)
{
	sc.SC_OpenFromMemory("t", text.data(), text.size());
}

// Gives the message of the CRecoverableError that the action throws, or "" if it returns normally,
// so a missing error shows up as a mismatch with the expected text. Exceptions of other types pass
// through and fail the test.
std::string ErrorOf(const std::function<void()> &action)
{
	try
	{
		action();
	}
	catch (const CRecoverableError &error)
	{
		return error.GetMessage();
	}
	return "";
}

std::string ScriptError(int line, const std::string &message)
{
	return "Script error, \"t\" line " + std::to_string(line) + ":\n" + message + "\n";
}

// Word lists end at a null pointer, so this one holds no words and no token can match it.
const char *const EmptyList[] = {nullptr};

// Reads up to the end of the text. Each word is copied into a string because the next read
// replaces TokenText.
std::vector<std::string> ReadStrings(FScriptScanner &sc)
{
	std::vector<std::string> tokens;
	while (sc.SC_NextString())
		tokens.push_back(sc.TokenText);
	return tokens;
}
}  // namespace

TEST(ScannerTest, TextWithoutFinalNewlineReadsWhole)
{
	FScriptScanner sc;
	Open(sc, "A B");
	EXPECT_EQ(ReadStrings(sc), (std::vector<std::string>{"A", "B"}));
	EXPECT_EQ(sc.LineNumber, 1);
	// AtEnd is checked after the read that found nothing, and a further read must fail again
	// rather than raise an error.
	EXPECT_TRUE(sc.AtEnd);
	EXPECT_FALSE(sc.SC_NextString());
}

TEST(ScannerTest, CrossedLineTellsTokensThatBeganALine)
{
	FScriptScanner sc;
	Open(sc, "a\n\nb c");
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_FALSE(sc.CrossedLine);
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_TRUE(sc.CrossedLine);
	EXPECT_EQ(sc.LineNumber, 3);
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_FALSE(sc.CrossedLine);
}

TEST(ScannerTest, PushBackReturnsTheTokenOrRescansItAsCToken)
{
	FScriptScanner sc;
	Open(sc, "0x10 x>>=y");
	ASSERT_TRUE(sc.SC_NextString());
	sc.SC_PushBack();
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_STREQ(sc.TokenText, "0x10");
	sc.SC_PushBack();
	// The word was read in string mode, so the push-back makes SC_NextToken scan its characters
	// again, and 0x10 becomes an integer constant of 16.
	ASSERT_TRUE(sc.SC_NextToken());
	EXPECT_EQ(sc.TokenKind, TK_IntConst);
	EXPECT_EQ(sc.IntValue, 16);

	// The string read took "x>>" as one word; the rescan splits it.
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_STREQ(sc.TokenText, "x>>");
	sc.SC_PushBack();
	ASSERT_TRUE(sc.SC_NextToken());
	EXPECT_EQ(sc.TokenKind, TK_Identifier);
	// The rescan is not bound by where the string read stopped: it takes ">>" together with the
	// "=" that was still unread.
	ASSERT_TRUE(sc.SC_NextToken());
	EXPECT_EQ(sc.TokenKind, TK_RShiftEq);

	// A C-like token put back comes back unchanged for either read.
	sc.SC_PushBack();
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_STREQ(sc.TokenText, ">>=");
}

TEST(ScannerTest, PushedBackStringConstantIsNotDecodedTwice)
{
	FScriptScanner sc;
	// The script text is a quoted a, two backslashes and n. Decoding it once gives a, one
	// backslash and n, which is 3 characters; decoding it again would turn the last two into a
	// line break and leave 2.
	Open(sc, "\"a\\\\n\"");
	ASSERT_TRUE(sc.SC_NextToken());
	EXPECT_STREQ(sc.TokenText, "a\\n");
	sc.SC_PushBack();
	ASSERT_TRUE(sc.SC_NextToken());
	EXPECT_STREQ(sc.TokenText, "a\\n");
	EXPECT_EQ(sc.TokenLength, 3);
}

TEST(ScannerTest, ErrorsNameTheLineWhereAPushedBackScanBegan)
{
	FScriptScanner sc;
	Open(sc, "a\n\nb");
	sc.SC_NextString();
	sc.SC_NextString();
	EXPECT_EQ(ErrorOf([&] { sc.SC_RaiseScriptError("x"); }), ScriptError(3, "x"));
	sc.SC_PushBack();
	EXPECT_EQ(ErrorOf([&] { sc.SC_RaiseScriptError("x"); }), ScriptError(1, "x"));
	sc.SC_NextString();
	// A null message falls back to the general "Bad syntax." text.
	EXPECT_EQ(ErrorOf([&] { sc.SC_RaiseScriptError(nullptr); }), ScriptError(3, "Bad syntax."));
}

TEST(ScannerTest, BookmarksRewind)
{
	FScriptScanner sc;
	Open(sc, "a\nb\nc");
	sc.SC_NextString();
	const FScriptBookmark afterA = sc.SC_Bookmark();
	EXPECT_EQ(ReadStrings(sc), (std::vector<std::string>{"b", "c"}));
	// A bookmark taken once the text is used up has a null position.
	EXPECT_EQ(sc.SC_Bookmark().Position, nullptr);

	sc.SC_PushBack();
	// Rewinding must also drop the pending push-back; otherwise the next read would return "c"
	// instead of "b".
	sc.SC_RewindTo(afterA);
	EXPECT_EQ(sc.LineNumber, 1);
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_STREQ(sc.TokenText, "b");
	EXPECT_EQ(sc.LineNumber, 2);

	// A null position rewinds to the end of the text, matching what SC_Bookmark gives there.
	sc.SC_RewindTo({nullptr, 7});
	EXPECT_FALSE(sc.SC_NextString());
}

TEST(ScannerTest, CopiesReadOnIndependently)
{
	const std::string longA(200, 'a');
	const std::string longB(150, 'b');
	FScriptScanner sc;
	Open(sc, "x " + longA + " " + longB + " y");
	sc.SC_NextString();
	sc.SC_NextString();

	// The copy needs token text of its own: sc goes on to the 150 characters of longB while the
	// copy must still show the 200 of longA.
	FScriptScanner copy(sc);
	EXPECT_EQ(std::string(copy.TokenText), longA);
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_EQ(std::string(sc.TokenText), longB);
	EXPECT_EQ(std::string(copy.TokenText), longA);

	FScriptScanner assigned;
	// The assignment happens after sc has read longB, so only "y" is left for this scanner, while
	// the earlier copy still has longB and "y" to read.
	assigned = sc;
	EXPECT_EQ(ReadStrings(copy), (std::vector<std::string>{longB, "y"}));
	EXPECT_EQ(ReadStrings(assigned), (std::vector<std::string>{"y"}));
	EXPECT_EQ(std::string(sc.TokenText), longB);

	// The same check with one-character tokens: the copy must keep "p" when its source moves on to
	// "q".
	FScriptScanner shortCopy;
	Open(shortCopy, "p q");
	shortCopy.SC_NextString();
	FScriptScanner second(shortCopy);
	shortCopy.SC_NextString();
	EXPECT_STREQ(second.TokenText, "p");

	sc.SC_Shut();
	// Copying a closed scanner is allowed and gives another closed one with empty token text.
	FScriptScanner closed(sc);
	EXPECT_FALSE(closed.IsOpen);
	EXPECT_STREQ(closed.TokenText, "");
}

TEST(ScannerTest, StringReadsAndMatches)
{
	FScriptScanner sc;
	Open(sc, "Bar baz qux");
	sc.SC_NextString();
	const char *const list[] = {"Foo", "bar", nullptr};
	// The result is the index in the list, found without regard to case: "Bar" matches "bar" at 1.
	EXPECT_EQ(sc.SC_MatchAny(list), 1);
	EXPECT_EQ(sc.SC_RequireMatch(list), 1);
	EXPECT_TRUE(sc.SC_TokenIs("BAR"));
	// A failed try puts the token back, so "baz" is still there for the next call.
	EXPECT_FALSE(sc.SC_TryString("qux"));
	EXPECT_TRUE(sc.SC_TryString("BAZ"));
	EXPECT_FALSE(sc.SC_TryToken(TK_IntConst));
	EXPECT_TRUE(sc.SC_TryToken(TK_Identifier));
	EXPECT_STREQ(sc.TokenText, "qux");
	// At the end of the text the tries return false instead of raising an error.
	EXPECT_FALSE(sc.SC_TryString("qux"));
	EXPECT_FALSE(sc.SC_TryToken(TK_Identifier));
}

TEST(ScannerTest, IntegerReads)
{
	// Integers outside the 32-bit range are clamped, not wrapped: 0xFFFFFFFF gives 2147483647, not
	// -1. FloatValue has only float precision, so 2147483647 becomes 2147483648 and 16777217 (2^24
	// + 1) becomes 16777216.
	const struct
	{
		const char *Text;
		int32_t Int;
		double Float;
	} cases[] = {
		{"0x1F", 31, 31},
		{"010", 8, 8},
		{"-5", -5, -5},
		{"MAXINT", 2147483647, 2147483648.0},
		{"4294967296", 2147483647, 2147483648.0},
		{"0xFFFFFFFF", 2147483647, 2147483648.0},
		{"-3000000000", INT32_MIN, -2147483648.0},
		{"16777217", 16777217, 16777216},
	};
	for (const auto &c : cases)
	{
		// SC_GetNumber and SC_TryNumber must convert alike, so each text goes through both.
		for (bool tryRead : {false, true})
		{
			FScriptScanner sc;
			Open(sc, c.Text);
			ASSERT_TRUE(tryRead ? sc.SC_TryNumber() : sc.SC_GetNumber()) << c.Text;
			EXPECT_EQ(sc.IntValue, c.Int) << c.Text;
			EXPECT_EQ(sc.FloatValue, c.Float) << c.Text;
		}
	}
}

TEST(ScannerTest, TryNumberPutsBackWhatIsNoNumber)
{
	FScriptScanner sc;
	Open(sc, "12abc \"\" maxint");
	EXPECT_FALSE(sc.SC_TryNumber());
	// IntValue already holds the leading digits although the read failed, so it means nothing
	// unless the result was true.
	EXPECT_EQ(sc.IntValue, 12);
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_STREQ(sc.TokenText, "12abc");
	// The next token is the empty string constant, which is no number either.
	EXPECT_FALSE(sc.SC_TryNumber());
	sc.SC_NextString();
	// MAXINT is recognised in capitals only, so "maxint" is refused.
	EXPECT_FALSE(sc.SC_TryNumber());
	sc.SC_NextString();
	EXPECT_FALSE(sc.SC_TryNumber());
}

TEST(ScannerTest, FloatReads)
{
	FScriptScanner sc;
	Open(sc, "0.1 1e10 -2.5 nan 0.1 abc");
	ASSERT_TRUE(sc.SC_GetFloat());
	// SC_GetFloat rounds to float precision, so 0.1 comes back as 0.1f. SC_TryFloat, further down,
	// keeps the full double.
	EXPECT_EQ(sc.FloatValue, double(0.1f));
	EXPECT_EQ(sc.IntValue, 0);
	sc.SC_RequireFloat();
	EXPECT_EQ(sc.FloatValue, 1e10);
	EXPECT_EQ(sc.IntValue, INT32_MAX);
	sc.SC_GetFloat();
	// The fraction is dropped towards zero: -2.5 gives -2, not -3.
	EXPECT_EQ(sc.IntValue, -2);
	sc.SC_GetFloat();
	EXPECT_TRUE(std::isnan(sc.FloatValue));
	// NaN has no integer value and is stored as 0.
	EXPECT_EQ(sc.IntValue, 0);

	// The 99 is a marker: SC_TryFloat sets FloatValue but leaves IntValue alone.
	sc.IntValue = 99;
	ASSERT_TRUE(sc.SC_TryFloat());
	EXPECT_EQ(sc.FloatValue, 0.1);
	EXPECT_EQ(sc.IntValue, 99);
	EXPECT_FALSE(sc.SC_TryFloat());
	ASSERT_TRUE(sc.SC_NextString());
	EXPECT_STREQ(sc.TokenText, "abc");
	EXPECT_FALSE(sc.SC_TryFloat());
	// The Get reads return false at the end of the text; it is the Require reads that raise an
	// error there.
	EXPECT_FALSE(sc.SC_GetFloat());
	EXPECT_FALSE(sc.SC_GetNumber());
}

TEST(ScannerTest, ScriptErrorMessages)
{
	const struct
	{
		const char *Text;
		std::function<void(FScriptScanner &)> Read;
		std::string Error;
	} cases[] = {
		{"", [](FScriptScanner &sc) { sc.SC_RequireAnyToken(); }, ScriptError(1, "Missing token (unexpected end of file).")},
		{"", [](FScriptScanner &sc) { sc.SC_RequireToken(TK_While); }, ScriptError(1, "Missing token (unexpected end of file).")},
		{"\nx", [](FScriptScanner &sc) { sc.SC_RequireToken(TK_While); },
		 ScriptError(2, "Expected 'while' but got identifier 'x' instead.")},
		{"\"s\"", [](FScriptScanner &sc) { sc.SC_RequireToken('{'); },
		 ScriptError(1, "Expected '{' but got string constant \"s\" instead.")},
		{"", [](FScriptScanner &sc) { sc.SC_RequireString(); }, ScriptError(1, "Missing string (unexpected end of file).")},
		{"", [](FScriptScanner &sc) { sc.SC_ExpectString("foo"); }, ScriptError(1, "Missing string (unexpected end of file).")},
		{"bar", [](FScriptScanner &sc) { sc.SC_ExpectString("foo"); }, ScriptError(1, "Expected 'foo', got 'bar'.")},
		{"bar", [](FScriptScanner &sc) { sc.SC_NextString(); sc.SC_RequireMatch(EmptyList); },
		 ScriptError(1, "Bad syntax.")},
		{"", [](FScriptScanner &sc) { sc.SC_RequireNumber(); }, ScriptError(1, "Missing integer (unexpected end of file).")},
		{"maxint", [](FScriptScanner &sc) { sc.SC_GetNumber(); },
		 ScriptError(1, "SC_GetNumber: Bad numeric constant \"maxint\".")},
		{"\n12abc", [](FScriptScanner &sc) { sc.SC_RequireNumber(); },
		 ScriptError(2, "SC_GetNumber: Bad numeric constant \"12abc\".")},
		{"", [](FScriptScanner &sc) { sc.SC_RequireFloat(); },
		 ScriptError(1, "Missing floating-point number (unexpected end of file).")},
		{"\n1.5x", [](FScriptScanner &sc) { sc.SC_GetFloat(); },
		 "SC_GetFloat: Bad numeric constant \"1.5x\".\nScript t, Line 2\n"},
	};
	for (const auto &c : cases)
	{
		FScriptScanner sc;
		Open(sc, c.Text);
		// SC_RequireNumber reports a bad number under the name SC_GetNumber, and SC_GetFloat uses
		// its own layout with the script and line last, so that case does not go through
		// ScriptError().
		EXPECT_EQ(ErrorOf([&] { c.Read(sc); }), c.Error) << c.Text;
	}
}

TEST(ScannerTest, LongTokensInErrorsAreCutAtTheMessageLimit)
{
	const std::string token(5000, 'w');
	FScriptScanner sc;
	Open(sc, token);
	const std::string error = ErrorOf([&] { sc.SC_ExpectString("foo"); });
	const std::string start = "Script error, \"t\" line 1:\nExpected 'foo', got '" + token.substr(0, 10);
	// The 5000-character token does not fit, so the message loses its tail, closing quote
	// included, and keeps its start.
	EXPECT_EQ(error.size(), CTeskError::MessageCapacity - 1);
	EXPECT_EQ(error.substr(0, start.size()), start);
}

TEST(ScannerTest, OpenFromFile)
{
	FTempDir dir;
	const std::string path = dir.Write("script.txt", "one\ntwo");
	FScriptScanner sc;
	sc.SC_OpenFromFile(path.c_str());
	EXPECT_EQ(ReadStrings(sc), (std::vector<std::string>{"one", "two"}));
	EXPECT_EQ(sc.SourceName.GetChars(), path);

	const std::string missing = dir.File("missing.txt");
	EXPECT_EQ(ErrorOf([&] { sc.SC_OpenFromFile(missing.c_str()); }), "Couldn't read file " + missing);
	// A failed open leaves the scanner closed, even though it held a script before.
	EXPECT_FALSE(sc.IsOpen);
}

TEST(ScannerDeathTest, ReadingAClosedScannerIsFatal)
{
	FScriptScanner never;
	// Reading a closed scanner ends the process instead of throwing, so ErrorOf() cannot catch it.
	// EXPECT_EXIT runs the call in a child process and matches the pattern against its standard
	// error.
	EXPECT_EXIT(never.SC_NextString(), testing::ExitedWithCode(255), "SC_ call before SC_Open\\(\\)\\.");
	FScriptScanner shut;
	Open(shut, "a");
	shut.SC_Shut();
	// Closing keeps the source name.
	EXPECT_STREQ(shut.SourceName.GetChars(), "t");
	EXPECT_EXIT(shut.SC_GetNumber(), testing::ExitedWithCode(255), "SC_ call before SC_Open\\(\\)\\.");
	EXPECT_EXIT(shut.SC_Bookmark(), testing::ExitedWithCode(255), "SC_ call before SC_Open\\(\\)\\.");
}

class ScannerLumpTest : public FLumpDirTest
{
};

TEST_F(ScannerLumpTest, OpensLumpsByNumberAndName)
{
	const std::string wad = Dir.Write("t.wad", FWadWriter().Lump("SCRIPT", "A B").Lump("OTHER", "c\n").Build());
	Load({wad});

	FScriptScanner sc(Lump("SCRIPT"), "SCRIPT");
	EXPECT_EQ(ReadStrings(sc), (std::vector<std::string>{"A", "B"}));
	EXPECT_EQ(sc.LineNumber, 1);

	// Opening again replaces the script already read. The lump is found without regard to case,
	// and SourceName keeps the spelling asked for.
	sc.SC_OpenByName("other");
	EXPECT_STREQ(sc.SourceName.GetChars(), "other");
	EXPECT_EQ(ReadStrings(sc), (std::vector<std::string>{"c"}));
	EXPECT_NE(ErrorOf([&] { sc.SC_OpenByName("NOPE"); }), "");
}
