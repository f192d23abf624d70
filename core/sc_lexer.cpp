// The script lexer: string mode (words, quoted strings, a few one-character
// tokens; optionally with C-like words), C-like token mode (identifiers,
// keywords, numbers, string and name constants, operators) and the display
// names of token kinds.
//
// The text is read as unsigned bytes: plain char is unsigned on the device and
// signed here, and the rules for bytes 127-255 and the codes in messages must
// come out the same on both. No rule reads at or past the end of the text.
#include "core/sc_lexer.h"

#include <strings.h>

#include <cstring>

#include "core/m_misc.h"
#include "core/sc_man.h"

namespace
{
using uchar = unsigned char;

struct FKeyword
{
	const char *Text;
	size_t Length;
};

constexpr FKeyword Keywords[] = {
#define QUORL_KEYWORD_ENTRY(name, text) {text, sizeof(text) - 1},
	QUORL_SCRIPT_KEYWORDS(QUORL_KEYWORD_ENTRY)
#undef QUORL_KEYWORD_ENTRY
};
static_assert(TK_Action == 285 && TK_While == 298 && TK_Bool == 299 && TK_Projectile == 365 && TK_Include == 366);
static_assert(sizeof(Keywords) / sizeof(Keywords[0]) == TK_Include - TK_Action);

struct FOperator
{
	const char *Text;
	size_t Length;
	int32_t Kind;
};

// Longest first wherever one operator begins another.
constexpr FOperator Operators[] = {
	{"...", 3, TK_Ellipsis}, {">>>=", 4, TK_URShiftEq}, {">>=", 3, TK_RShiftEq}, {">>>", 3, TK_URShift},
	{">>", 2, TK_RShift},    {">=", 2, TK_Geq},         {"<<=", 3, TK_LShiftEq}, {"<<", 2, TK_LShift},
	{"<=", 2, TK_Leq},       {"==", 2, TK_Eq},          {"!=", 2, TK_Neq},       {"+=", 2, TK_AddEq},
	{"++", 2, TK_Incr},      {"-=", 2, TK_SubEq},       {"--", 2, TK_Decr},      {"*=", 2, TK_MulEq},
	{"/=", 2, TK_DivEq},     {"%=", 2, TK_ModEq},       {"&&", 2, TK_AndAnd},    {"&=", 2, TK_AndEq},
	{"||", 2, TK_OrOr},      {"|=", 2, TK_OrEq},        {"^=", 2, TK_XorEq},
};

// Display texts of the kinds from TK_Ellipsis up to the first keyword.
constexpr const char *OperatorNames[] = {
	"...", ">>=", ">>>=", "<<=", "+=", "-=", "*=", "/=", "%=", "&=", "^=", "|=",
	">>",  ">>>", "<<",   "++",  "--", "&&", "||", "<=", ">=", "==", "!=",
};
static_assert(sizeof(OperatorNames) / sizeof(OperatorNames[0]) == TK_Action - TK_Ellipsis);

constexpr const char *ConstantNames[] = {
	"identifier", "string constant", "name constant", "integer constant", "float constant",
};

constexpr const char CSingleCharTokens[] = "!%&()*+,-./:;<=>?[]^{|}~";

bool IsLetter(int c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(int c)
{
	return c >= '0' && c <= '9';
}

// The lexer's characters are bytes (or -1 past the end); no byte outside the
// digits and letters is a digit after the narrowing either.
bool IsHexDigit(int c)
{
	return HexDigit(char(c)) >= 0;
}

bool IsIdentifierChar(int c)
{
	return IsLetter(c) || IsDigit(c) || c == '_';
}

// Words of string mode with C-like rules.
bool IsWordStart(int c)
{
	return IsLetter(c) || c == '_' || c == '\'' || c >= 127;
}

bool IsWordChar(int c)
{
	return IsWordStart(c) || IsDigit(c);
}

bool IsOneOf(int c, const char *set)
{
	return c > 0 && strchr(set, c) != nullptr;
}

// What ends a word of string mode; the end of the text counts as a blank.
bool IsWordBreak(int c)
{
	return c <= 32 || IsOneOf(c, "\";={|}");
}

// A '/' followed by one of these ends a word of string mode.
bool BreaksBeforeSlash(int c)
{
	return c <= 32 || IsOneOf(c, "\"*/;={|}");
}

int32_t KeywordKind(const uchar *text, size_t length)
{
	for (size_t i = 0; i < sizeof(Keywords) / sizeof(Keywords[0]); ++i)
	{
		const FKeyword &keyword = Keywords[i];
		if (keyword.Length == length && strncasecmp(keyword.Text, reinterpret_cast<const char *>(text), length) == 0)
			return int32_t(TK_Action + i);
	}
	return TK_Identifier;
}
}  // namespace

FScriptLexer::FScriptLexer(FScriptScanner &sc)
	: Sc(sc),
	  P(reinterpret_cast<const uchar *>(sc.Cursor)),
	  End(reinterpret_cast<const uchar *>(sc.TextEnd))
{
}

bool FScriptLexer::ScanToken(FScriptScanner &sc, bool cTokens)
{
	FScriptLexer lexer(sc);
	sc.BeginToken();
	bool got;
	if (cTokens)
		got = lexer.ScanCToken();
	else if (sc.CTokenStrings)
		got = lexer.ScanCStringToken();
	else
		got = lexer.ScanWordToken();
	sc.Cursor = reinterpret_cast<const char *>(lexer.P);
	return got;
}

void FScriptLexer::CountLine()
{
	Sc.LineNumber++;
	Sc.CrossedLine = true;
}

// The author looks for the quote that never closed, so the error names the
// line it opened on, not the line the scan gave up at.
void FScriptLexer::RaiseUnterminatedString(int openingLine)
{
	Sc.LineNumber = openingLine;
	Sc.SC_RaiseScriptError("Unterminated string constant");
}

void FScriptLexer::TakeSpan(const uchar *start)
{
	Sc.AppendToken(reinterpret_cast<const char *>(start), size_t(P - start));
	Deliver();
}

void FScriptLexer::Deliver()
{
	Sc.FinishToken();
}

void FScriptLexer::RefuseCharacter(uchar c)
{
	Sc.SC_RaiseScriptError("Unexpected character: %c (ASCII %d)\n", c, int(c));
}

// ---------------------------------------------------------------------------
// Space and comments

void FScriptLexer::SkipLineComment()
{
	// The line break itself is counted by the caller's loop.
	while (P < End && *P != '\n')
		P++;
}

void FScriptLexer::SkipBlockComment()
{
	P += 2;
	while (P < End)
	{
		if (*P == '*' && Peek(1) == '/')
		{
			P += 2;
			return;
		}
		if (*P == '\n' && P + 1 < End)
			CountLine();
		P++;
	}
}

bool FScriptLexer::SkipSpace(bool semicolonComments, bool cMode)
{
	while (P < End)
	{
		const uchar c = *P;
		if (c == '\n')
		{
			// The newline that ends every script is no line of its own: at the
			// end the line is still the last one that held text.
			if (P + 1 < End)
				CountLine();
			P++;
			continue;
		}
		const bool blank = cMode ? (c == 9 || c == 11 || c == 12 || c == 13 || c == 32) : c <= 32;
		if (blank)
		{
			P++;
			continue;
		}
		if ((c == ';' && semicolonComments) || (c == '/' && Peek(1) == '/'))
		{
			SkipLineComment();
			continue;
		}
		if (c == '/' && Peek(1) == '*')
		{
			SkipBlockComment();
			continue;
		}
		return true;
	}
	return false;
}

// ---------------------------------------------------------------------------
// String mode

void FScriptLexer::ScanQuotedString()
{
	P++;
	const int openingLine = Sc.LineNumber;
	const uchar *run = P;
	auto flushRun = [&] {
		Sc.AppendToken(reinterpret_cast<const char *>(run), size_t(P - run));
	};
	while (P < End)
	{
		const uchar c = *P;
		if (c == '"')
		{
			flushRun();
			P++;
			Deliver();
			return;
		}
		if (c == '\\' && Sc.QuoteEscapes && Peek(1) == '"')
		{
			flushRun();
			Sc.AppendTokenChar('"');
			P += 2;
			run = P;
			continue;
		}
		const bool crlf = c == '\r' && Peek(1) == '\n';
		if (c != '\n' && !crlf)
		{
			P++;
			continue;
		}
		// A line break; of CR LF only the LF goes into the text.
		flushRun();
		if (crlf)
			P++;
		if (Sc.CTokenStrings)
		{
			if (!Sc.QuoteEscapes || Sc.LastTokenChar() != '\\')
				RaiseUnterminatedString(openingLine);
			Sc.DropLastTokenChar();
		}
		Sc.AppendTokenChar('\n');
		CountLine();
		P++;
		run = P;
	}
	// Without a closing quote the string runs to the end of the script.
	flushRun();
	Deliver();
}

bool FScriptLexer::ScanWordToken()
{
	if (!SkipSpace(true, false))
		return false;
	const uchar *start = P;
	const uchar c = *P;
	if (c == '"')
	{
		ScanQuotedString();
		return true;
	}
	if (IsOneOf(c, "{|}=") || (c == '/' && BreaksBeforeSlash(Peek(1))))
	{
		P++;
		TakeSpan(start);
		return true;
	}
	P++;
	while (P < End && !IsWordBreak(*P) && !(*P == '/' && BreaksBeforeSlash(Peek(1))))
		P++;
	TakeSpan(start);
	return true;
}

bool FScriptLexer::ScanCStringToken()
{
	if (!SkipSpace(false, false))
		return false;
	const uchar *start = P;
	const uchar c = *P;
	if (c == '"')
	{
		ScanQuotedString();
		return true;
	}
	if (IsWordStart(c))
	{
		while (P < End && IsWordChar(*P))
			P++;
		TakeSpan(start);
		return true;
	}

	const bool number = IsDigit(c) || (c == '.' && IsDigit(Peek(1))) ||
	                    (c == '-' && (IsDigit(Peek(1)) || (Peek(1) == '.' && IsDigit(Peek(2)))));
	if (number)
	{
		if (c == '-')
			P++;
		while (P < End && IsDigit(*P))
			P++;
		if (P < End && *P == '.')
		{
			P++;
			while (P < End && IsDigit(*P))
				P++;
		}
		// Digits running into letters make a word, as in 3dfx.
		if (P < End && (IsLetter(*P) || *P == '_' || *P == '\''))
		{
			while (P < End && IsWordChar(*P))
				P++;
		}
		TakeSpan(start);
		return true;
	}

	static constexpr const char *Pairs[] = {"&&", "::", "<<", "==", ">>", "||"};
	P++;
	for (const char *pair : Pairs)
	{
		if (c == uchar(pair[0]) && P < End && *P == uchar(pair[1]))
		{
			P++;
			break;
		}
	}
	TakeSpan(start);
	return true;
}

// ---------------------------------------------------------------------------
// C-like token mode

void FScriptLexer::ScanCNumber()
{
	const uchar *start = P;
	Sc.TokenKind = TK_IntConst;
	if (*P == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && IsHexDigit(Peek(2)))
	{
		P += 2;
		while (P < End && IsHexDigit(*P))
			P++;
		if (P < End && IsOneOf(*P, "uUlL"))
			P++;
		TakeSpan(start);
		return;
	}

	while (P < End && IsDigit(*P))
		P++;
	bool isFloat = false;
	if (P < End && *P == '.')
	{
		isFloat = true;
		P++;
		while (P < End && IsDigit(*P))
			P++;
	}
	// An exponent needs at least one digit; "1e" is 1 and the identifier e.
	if (P < End && (*P == 'e' || *P == 'E'))
	{
		const size_t sign = (Peek(1) == '+' || Peek(1) == '-') ? 1 : 0;
		if (IsDigit(Peek(1 + sign)))
		{
			isFloat = true;
			P += 1 + sign;
			while (P < End && IsDigit(*P))
				P++;
		}
	}
	if (isFloat)
	{
		Sc.TokenKind = TK_FloatConst;
		if (P < End && IsOneOf(*P, "fFlL"))
			P++;
	}
	else if (P < End && IsOneOf(*P, "uUlL"))
	{
		P++;
	}
	TakeSpan(start);
}

void FScriptLexer::ScanCStringConstant()
{
	Sc.TokenKind = TK_StringConst;
	const int openingLine = Sc.LineNumber;
	const uchar *start = ++P;
	while (P < End && *P != '"')
	{
		// An escaped character is taken whatever it is; its decoding waits
		// for the scanner.
		if (*P == '\\' && P + 1 < End)
			P++;
		if (*P == '\n')
			CountLine();
		P++;
	}
	if (P >= End)
		RaiseUnterminatedString(openingLine);
	TakeSpan(start);
	P++;
}

void FScriptLexer::ScanNameConstant()
{
	Sc.TokenKind = TK_NameConst;
	const uchar *start = ++P;
	while (P < End && *P != '\'')
	{
		if (*P == '\n')
			RefuseCharacter('\'');
		P++;
	}
	if (P >= End)
		RefuseCharacter('\'');
	TakeSpan(start);
	P++;
}

bool FScriptLexer::ScanCToken()
{
	if (!SkipSpace(false, true))
		return false;
	const uchar *start = P;
	const uchar c = *P;

	if (IsLetter(c) || c == '_')
	{
		while (P < End && IsIdentifierChar(*P))
			P++;
		Sc.TokenKind = KeywordKind(start, size_t(P - start));
		TakeSpan(start);
		return true;
	}
	if (c == '#')
	{
		if (size_t(End - P) > 7 && strncasecmp(reinterpret_cast<const char *>(P + 1), "include", 7) == 0)
		{
			P += 8;
			Sc.TokenKind = TK_Include;
			TakeSpan(start);
			return true;
		}
		RefuseCharacter(c);
	}
	if (IsDigit(c) || (c == '.' && IsDigit(Peek(1))))
	{
		ScanCNumber();
		return true;
	}
	if (c == '"')
	{
		ScanCStringConstant();
		return true;
	}
	if (c == '\'')
	{
		ScanNameConstant();
		return true;
	}
	for (const FOperator &op : Operators)
	{
		if (size_t(End - P) >= op.Length && memcmp(P, op.Text, op.Length) == 0)
		{
			P += op.Length;
			Sc.TokenKind = op.Kind;
			TakeSpan(start);
			return true;
		}
	}
	if (IsOneOf(c, CSingleCharTokens))
	{
		P++;
		Sc.TokenKind = c;
		TakeSpan(start);
		return true;
	}
	RefuseCharacter(c);
}

// ---------------------------------------------------------------------------
// Display names

FRefString FScriptScanner::SC_TokenKindName(int kind, const char *text)
{
	FRefString name;
	if (kind >= 33 && kind <= 255)
	{
		name = "'";
		name += char(kind);
		name += '\'';
		return name;
	}
	if (kind >= TK_Identifier && kind <= TK_FloatConst)
	{
		name = ConstantNames[kind - TK_Identifier];
		if (text == nullptr)
			return name;
		const char quote = kind == TK_StringConst ? '"' : '\'';
		name += ' ';
		name += quote;
		name += text;
		name += quote;
		return name;
	}
	if (kind >= TK_Ellipsis && kind < TK_Action)
	{
		name.Printf("'%s'", OperatorNames[kind - TK_Ellipsis]);
		return name;
	}
	if (kind >= TK_Action && kind < TK_Include)
	{
		name.Printf("'%s'", Keywords[kind - TK_Action].Text);
		return name;
	}
	if (kind == TK_Include)
		return "'#include'";
	name.Printf("Unknown(%d)", kind);
	return name;
}
