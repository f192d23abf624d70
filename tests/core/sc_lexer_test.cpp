// The lexer's token rules, one table per mode: each case is a text and the
// tokens it must give, written as "line|text" (string mode) or
// "line|kind|text[|value]" (C-like mode), plus the texts it must refuse and
// the display names of token kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/sc_man.h"
#include "platform/i_error.h"

namespace
{
// A default value means plain string mode with escapes on, which is what the {} in the StringMode
// table selects.
struct FMode
{
	bool CTokens = false;       // SC_NextToken instead of SC_NextString
	// Passed to SC_UseCTokens. SC_NextString then splits text by C-like rules: ';' becomes a token
	// instead of starting a comment, and "&&" stays in one piece.
	bool CTokenStrings = false;
	bool Escapes = true;
};

std::string Describe(const FScriptScanner &sc, bool cTokens)
{
	std::string line = std::to_string(sc.LineNumber) + "|";
	if (cTokens)
		line += std::string(FScriptScanner::SC_TokenKindName(sc.TokenKind).GetChars()) + "|";
	// The text is taken by its stored length, so an empty string token still shows up as "1|".
	line += std::string(sc.TokenText, size_t(sc.TokenLength));
	if (cTokens && sc.TokenKind == TK_IntConst)
		line += "|" + std::to_string(sc.IntValue);
	if (cTokens && sc.TokenKind == TK_FloatConst)
	{
		char value[64];
		// %g keeps six significant digits and drops trailing zeros, so 1.5e3f is listed as 1500
		// and 1e+5 as 100000.
		snprintf(value, sizeof(value), "|%g", sc.FloatValue);
		line += value;
	}
	return line;
}

// Runs a fresh scanner over the text until the next-token call returns false. A script error
// leaves as an exception and the tokens gathered so far are lost, which is why refused texts go
// through LexError.
std::vector<std::string> LexAll(const std::string &text, FMode mode)
{
	FScriptScanner sc;
	// The name "t" is part of the error messages that RefusedTexts compares, so the two must
	// change together.
	sc.SC_OpenFromMemory("t", text.data(), text.size());
	sc.SC_UseCTokens(mode.CTokenStrings);
	sc.SC_UseEscapes(mode.Escapes);
	std::vector<std::string> tokens;
	while (mode.CTokens ? sc.SC_NextToken() : sc.SC_NextString())
		tokens.push_back(Describe(sc, mode.CTokens));
	return tokens;
}

// The script error a text raises, or "" when it lexes cleanly.
std::string LexError(const std::string &text, FMode mode)
{
	try
	{
		LexAll(text, mode);
	}
	catch (const CRecoverableError &error)
	{
		// The message becomes the returned std::string before the exception object is destroyed.
		return error.GetMessage();
	}
	// The rows in RefusedTexts all expect a message, so a text that lexes without error fails
	// there.
	return "";
}

struct FLexCase
{
	std::string Text;
	std::vector<std::string> Tokens;
};

// EXPECT_EQ lets the later rows run after a mismatch. A script error is not caught here, so it
// ends the whole table.
void ExpectTable(const std::vector<FLexCase> &cases, FMode mode)
{
	for (const FLexCase &c : cases)
		EXPECT_EQ(LexAll(c.Text, mode), c.Tokens) << "text: " << c.Text;
}

// The lengths 127 and 128 sit on either side of the 128-character limit and 300 is well past it.
// Tokens of all three sizes must come back whole.
const std::string Long127(127, 'a');
const std::string Long128(128, 'b');
const std::string Long300(300, 'c');
}  // namespace

TEST(LexerTable, StringMode)
{
	// A ';' starts a comment, and a '/' stays inside a word such as "sprites/foo" but stands alone
	// before a blank or ';'. In quoted text only \" is unescaped, "\r\n" becomes "\n", and a
	// string left open runs to the end of the text with a newline added. The literal is split
	// before "d" because \x01d would be read as one hex escape.
	ExpectTable(
		{
			{"a=b;comment\n", {"1|a", "1|=", "1|b"}},
			{"A B", {"1|A", "1|B"}},
			{"// c\nx /* a\nb */ y\n", {"2|x", "3|y"}},
			{"a/*c*/b a//c\nd", {"1|a", "1|b", "1|a", "2|d"}},
			{"x /* never closed\n\n", {"1|x"}},
			{"/*", {}},
			{"{a|b}c=d", {"1|{", "1|a", "1||", "1|b", "1|}", "1|c", "1|=", "1|d"}},
			{"sprites/foo bar/ x/;y\n/ z/\"q\"", {"1|sprites/foo", "1|bar", "1|/", "1|x", "1|/", "2|/", "2|z", "2|/", "2|q"}},
			{"a\r\nb\tc\x01" "d", {"1|a", "2|b", "2|c", "2|d"}},
			{"\"hello world\" x", {"1|hello world", "1|x"}},
			{"\"a\nb\"c", {"2|a\nb", "2|c"}},
			{"\"a\r\nb\"", {"2|a\nb"}},
			{"\"a\rb\"", {"1|a\rb"}},
			{"\"\"", {"1|"}},
			{"\"runs to the end", {"2|runs to the end\n"}},
			{"\"say \\\"hi\\\"\"", {"1|say \"hi\""}},
			{"\"a\\nb\\ c\"", {"1|a\\nb\\ c"}},
			{"\xc3\xa9t\xc3\xa9 \x7f", {"1|\xc3\xa9t\xc3\xa9", "1|\x7f"}},
			{Long127 + " " + Long128 + " \"" + Long300 + "\"", {"1|" + Long127, "1|" + Long128, "1|" + Long300}},
		},
		{});
}

TEST(LexerTable, StringModeWithoutEscapes)
{
	// With escapes off the backslash is ordinary text, so the quote after it closes the string.
	// The first row then gives "say \", the bare word "hi\" and an empty string from the last two
	// quotes.
	ExpectTable(
		{
			{"\"say \\\"hi\\\"\"", {"1|say \\", "1|hi\\", "1|"}},
			{"\"a\\\nb\"", {"2|a\\\nb"}},
		},
		{.Escapes = false});
}

TEST(LexerTable, StringModeWithCTokenStrings)
{
	// A minus directly before digits belongs to the number, so "x-1" gives "x" and "-1", and
	// "1.2.3" splits into "1.2" and ".3". In quoted text a backslash before a line end leaves one
	// "\n", even when the source has "\r\n".
	ExpectTable(
		{
			{"a=b;comment\n", {"1|a", "1|=", "1|b", "1|;", "1|comment"}},
			{"a // c\nb /* x\n */ c", {"1|a", "2|b", "3|c"}},
			{"3dfx -5 -.5 .5 1.25 x-1 1.2.3 - 7_a 9'",
			 {"1|3dfx", "1|-5", "1|-.5", "1|.5", "1|1.25", "1|x", "1|-1", "1|1.2", "1|.3", "1|-", "1|7_a", "1|9'"}},
			{"a&&b::c<<d==e>>f||g&h:i", {"1|a", "1|&&", "1|b", "1|::", "1|c", "1|<<", "1|d", "1|==", "1|e", "1|>>",
			                             "1|f", "1|||", "1|g", "1|&", "1|h", "1|:", "1|i"}},
			{"it's_ok2 \xc3\xa9t\xc3\xa9 $", {"1|it's_ok2", "1|\xc3\xa9t\xc3\xa9", "1|$"}},
			{"\"a\\\nb\" \"c\\\r\nd\" e", {"2|a\nb", "3|c\nd", "3|e"}},
			{"\"say \\\"hi\\\"\"", {"1|say \"hi\""}},
			{"[enu]", {"1|[", "1|enu", "1|]"}},
			{Long128 + "+" + Long300, {"1|" + Long128, "1|+", "1|" + Long300}},
			// A backslash continuation across the 128-character limit.
			{"\"" + Long127 + "\\\n\"", {"2|" + Long127 + "\n"}},
		},
		{.CTokenStrings = true});
}

TEST(LexerTable, CTokens)
{
	// The longest operator wins, so "+++" is "++" then "+". A number stops where its form breaks:
	// "0x" gives 0 and the identifier "x", and "1...2" gives "1.", "." and ".2". Values above
	// 2147483647 are clamped to it. Keywords ignore case and need a whole word, but "#Includes"
	// still splits into the directive and "s". Unlike string mode, a backslash before a line end
	// joins the lines: "d\\\ne" becomes "de".
	ExpectTable(
		{
			{"a>>>=b x...y", {"1|identifier|a", "1|'>>>='|>>>=", "1|identifier|b", "1|identifier|x", "1|'...'|...",
			                  "1|identifier|y"}},
			{">>>= >>= >>> >> >= <<= << <= <",
			 {"1|'>>>='|>>>=", "1|'>>='|>>=", "1|'>>>'|>>>", "1|'>>'|>>", "1|'>='|>=", "1|'<<='|<<=", "1|'<<'|<<",
			  "1|'<='|<=", "1|'<'|<"}},
			{"== = != ! += ++ + -= -- - *= * /= / %= % && &= & || |= | ^= ^",
			 {"1|'=='|==", "1|'='|=", "1|'!='|!=", "1|'!'|!", "1|'+='|+=", "1|'++'|++", "1|'+'|+", "1|'-='|-=",
			  "1|'--'|--", "1|'-'|-", "1|'*='|*=", "1|'*'|*", "1|'/='|/=", "1|'/'|/", "1|'%='|%=", "1|'%'|%",
			  "1|'&&'|&&", "1|'&='|&=", "1|'&'|&", "1|'||'|||", "1|'|='||=", "1|'|'||", "1|'^='|^=", "1|'^'|^"}},
			{"a+++b..c~?:;,()[]{}", {"1|identifier|a", "1|'++'|++", "1|'+'|+", "1|identifier|b", "1|'.'|.", "1|'.'|.",
			                         "1|identifier|c", "1|'~'|~", "1|'?'|?", "1|':'|:", "1|';'|;", "1|','|,",
			                         "1|'('|(", "1|')'|)", "1|'['|[", "1|']'|]", "1|'{'|{", "1|'}'|}"}},
			{"1.5e3f .5 5. 0x1Fu 010 7u 7L 2E-1L 1e+5 1.5F 0XaBl",
			 {"1|float constant|1.5e3f|1500", "1|float constant|.5|0.5", "1|float constant|5.|5",
			  "1|integer constant|0x1Fu|31", "1|integer constant|010|8", "1|integer constant|7u|7",
			  "1|integer constant|7L|7", "1|float constant|2E-1L|0.2", "1|float constant|1e+5|100000",
			  "1|float constant|1.5F|1.5", "1|integer constant|0XaBl|171"}},
			{"12abc 0x 0xg 1e 1e+ 5uu",
			 {"1|integer constant|12|12", "1|identifier|abc", "1|integer constant|0|0", "1|identifier|x",
			  "1|integer constant|0|0", "1|identifier|xg", "1|integer constant|1|1", "1|identifier|e",
			  "1|integer constant|1|1", "1|identifier|e", "1|'+'|+", "1|integer constant|5u|5", "1|identifier|u"}},
			{"4294967296 0xFFFFFFFF 1...2",
			 {"1|integer constant|4294967296|2147483647", "1|integer constant|0xFFFFFFFF|2147483647",
			  "1|float constant|1.|1", "1|'.'|.", "1|float constant|.2|0.2"}},
			{"While WHILE while whiles States state _x1 bool projectile Projectiles",
			 {"1|'while'|While", "1|'while'|WHILE", "1|'while'|while", "1|identifier|whiles", "1|identifier|States",
			  "1|'state'|state", "1|identifier|_x1", "1|'bool'|bool", "1|'projectile'|projectile",
			  "1|identifier|Projectiles"}},
			{"#include #INCLUDE #Includes", {"1|'#include'|#include", "1|'#include'|#INCLUDE",
			                                 "1|'#include'|#Include", "1|identifier|s"}},
			{"'TNT1' '' 'a b'", {"1|name constant|TNT1", "1|name constant|", "1|name constant|a b"}},
			{"\"a\\\"b\" \"x\\ty\" \"\\\\n\"", {"1|string constant|a\"b", "1|string constant|x\ty",
			                                    "1|string constant|\\n"}},
			{"\"a\nb\" c \"d\\\ne\" f", {"2|string constant|a\nb", "2|identifier|c", "3|string constant|de",
			                             "3|identifier|f"}},
			{"a // x\n/* y\n*/ b\t\v\f\r\nc", {"1|identifier|a", "3|identifier|b", "4|identifier|c"}},
			{"/* never closed", {}},
			{"a>>>=", {"1|identifier|a", "1|'>>>='|>>>="}},
			{"0x", {"1|integer constant|0|0", "1|identifier|x"}},
			{Long300 + " \"" + Long300 + "\\n\"",
			 {"1|identifier|" + Long300, "1|string constant|" + Long300 + "\n"}},
		},
		{.CTokens = true});
}

TEST(LexerTable, KindNumbers)
{
	// Fixes the numeric kinds, so adding or moving one in the middle of the sequence shows up
	// here. Single-character tokens such as '{' use their own character code.
	const struct
	{
		const char *Text;
		int Kind;
	} cases[] = {
		{"x", 257},        {"\"s\"", 258},  {"'n'", 259},   {"1", 260},     {"1.0", 261},   {"...", 262},
		{">>=", 263},      {">>>=", 264},   {"<<=", 265},   {"|=", 273},    {">>", 274},    {">>>", 275},
		{"<<", 276},       {"||", 280},     {"!=", 284},    {"action", 285}, {"while", 298}, {"bool", 299},
		{"class", 313},    {"true", 324},   {"none", 326},  {"projectile", 365}, {"#include", 366}, {"{", '{'},
	};
	for (const auto &c : cases)
	{
		FScriptScanner sc;
		sc.SC_OpenFromMemory("t", c.Text, strlen(c.Text));
		// The assertion stops the test here because TokenKind says nothing useful when no token
		// was read.
		ASSERT_TRUE(sc.SC_NextToken()) << c.Text;
		EXPECT_EQ(sc.TokenKind, c.Kind) << c.Text;
	}
}

TEST(LexerTable, RefusedTexts)
{
	// The unsigned parameter makes bytes above 127 print as positive numbers: \xc3 appears as 195,
	// where a signed char would give -61.
	auto unexpected = [](int line, unsigned char c) {
		return "Script error, \"t\" line " + std::to_string(line) + ":\nUnexpected character: " +
			std::string(1, char(c)) + " (ASCII " + std::to_string(c) + ")\n\n";
	};
	const FMode cTokens{.CTokens = true};
	const struct
	{
		std::string Text;
		FMode Mode;
		// The whole message is compared, including the line number. A name constant may not cross
		// a line end, so its opening quote is reported as the unexpected character. With
		// CTokenStrings a bare line end also breaks a quoted string, and a backslash carries it
		// over only while escapes are on.
		std::string Error;
	} cases[] = {
		{"ok\n$\n", cTokens, unexpected(2, '$')},
		{"@", cTokens, unexpected(1, '@')},
		{"\\", cTokens, unexpected(1, '\\')},
		{"`", cTokens, unexpected(1, '`')},
		{"\x01", cTokens, unexpected(1, 1)},
		{"\x0e", cTokens, unexpected(1, 14)},
		{"\x1f", cTokens, unexpected(1, 31)},
		{"\x7f", cTokens, unexpected(1, 127)},
		{"\n\xc3\xa9", cTokens, unexpected(2, 195)},
		{"#inc", cTokens, unexpected(1, '#')},
		{"x 'TNT1\n'", cTokens, unexpected(1, '\'')},
		{"'", cTokens, unexpected(1, '\'')},
		// Unterminated strings are reported where the quote opened.
		{"\"never closed", cTokens, "Script error, \"t\" line 1:\nUnterminated string constant\n"},
		{"x\n\"a\nb\nc", cTokens, "Script error, \"t\" line 2:\nUnterminated string constant\n"},
		{"x\n\"a\\\nb\nc\"", {.CTokenStrings = true}, "Script error, \"t\" line 2:\nUnterminated string constant\n"},
		{"\"a\nb\"", {.CTokenStrings = true}, "Script error, \"t\" line 1:\nUnterminated string constant\n"},
		{"\"a\\\nb\"", {.CTokenStrings = true, .Escapes = false},
		 "Script error, \"t\" line 1:\nUnterminated string constant\n"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(LexError(c.Text, c.Mode), c.Error) << "text: " << c.Text;
}

TEST(LexerKindName, DisplayTexts)
{
	const struct
	{
		int Kind;
		// The token text is shown only for identifiers and constants. For 298 it is ignored, so
		// "While" still prints as 'while', and with a null text kind 260 prints its name alone.
		const char *Text;
		// String constants are wrapped in double quotes, the others in single quotes. A printable
		// character code stands for itself, while 32, 256, 400 and -1 fall outside the named
		// ranges and print as Unknown with the number.
		const char *Name;
	} cases[] = {
		{283, nullptr, "'=='"},
		{264, nullptr, "'>>>='"},
		{65, nullptr, "'A'"},
		{33, nullptr, "'!'"},
		{298, "While", "'while'"},
		{366, nullptr, "'#include'"},
		{365, nullptr, "'projectile'"},
		{258, "abc", "string constant \"abc\""},
		{257, "foo", "identifier 'foo'"},
		{261, "1.5", "float constant '1.5'"},
		{260, nullptr, "integer constant"},
		{400, nullptr, "Unknown(400)"},
		{256, nullptr, "Unknown(256)"},
		{32, nullptr, "Unknown(32)"},
		{-1, nullptr, "Unknown(-1)"},
	};
	for (const auto &c : cases)
		EXPECT_STREQ(FScriptScanner::SC_TokenKindName(c.Kind, c.Text).GetChars(), c.Name) << c.Kind;
}
