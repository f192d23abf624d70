// The script lexer: the rules that turn a scanner's text into tokens, in the
// two modes the text formats need (words and quoted strings for the classic
// line formats, C-like tokens with kinds for the C-like ones), and the kind
// numbers of C-like tokens.
//
// Kind numbers are part of every parser's vocabulary, so their order is fixed:
// a one-character token is its own character code, the rest start at 257.
#pragma once

#include <cstddef>
#include <cstdint>

// Keywords of C-like mode in kind order, with the text each stands for.
#define QUORL_SCRIPT_KEYWORDS(KEYWORD) \
	KEYWORD(Action, "action") KEYWORD(Break, "break") KEYWORD(Case, "case") KEYWORD(Const, "const") \
	KEYWORD(Continue, "continue") KEYWORD(Default, "default") KEYWORD(Do, "do") KEYWORD(Else, "else") \
	KEYWORD(For, "for") KEYWORD(If, "if") KEYWORD(Return, "return") KEYWORD(Switch, "switch") \
	KEYWORD(Until, "until") KEYWORD(While, "while") KEYWORD(Bool, "bool") KEYWORD(Float, "float") \
	KEYWORD(Double, "double") KEYWORD(Char, "char") KEYWORD(Byte, "byte") KEYWORD(SByte, "sbyte") \
	KEYWORD(Short, "short") KEYWORD(UShort, "ushort") KEYWORD(Int, "int") KEYWORD(UInt, "uint") \
	KEYWORD(Long, "long") KEYWORD(ULong, "ulong") KEYWORD(Void, "void") KEYWORD(Struct, "struct") \
	KEYWORD(Class, "class") KEYWORD(Mode, "mode") KEYWORD(Enum, "enum") KEYWORD(Name, "name") \
	KEYWORD(String, "string") KEYWORD(Sound, "sound") KEYWORD(State, "state") KEYWORD(Color, "color") \
	KEYWORD(Goto, "goto") KEYWORD(Abstract, "abstract") KEYWORD(ForEach, "foreach") KEYWORD(True, "true") \
	KEYWORD(False, "false") KEYWORD(None, "none") KEYWORD(New, "new") KEYWORD(InstanceOf, "instanceof") \
	KEYWORD(Auto, "auto") KEYWORD(Exec, "exec") KEYWORD(DefaultProperties, "defaultproperties") \
	KEYWORD(Native, "native") KEYWORD(Out, "out") KEYWORD(Ref, "ref") KEYWORD(Event, "event") \
	KEYWORD(Static, "static") KEYWORD(Transient, "transient") KEYWORD(Volatile, "volatile") \
	KEYWORD(Final, "final") KEYWORD(Throws, "throws") KEYWORD(Extends, "extends") KEYWORD(Public, "public") \
	KEYWORD(Protected, "protected") KEYWORD(Private, "private") KEYWORD(Dot, "dot") KEYWORD(Cross, "cross") \
	KEYWORD(Ignores, "ignores") KEYWORD(Localized, "localized") KEYWORD(Latent, "latent") \
	KEYWORD(Singular, "singular") KEYWORD(Config, "config") KEYWORD(Coerce, "coerce") \
	KEYWORD(Iterator, "iterator") KEYWORD(Optional, "optional") KEYWORD(Export, "export") \
	KEYWORD(Virtual, "virtual") KEYWORD(Super, "super") KEYWORD(Global, "global") KEYWORD(Self, "self") \
	KEYWORD(Stop, "stop") KEYWORD(Eval, "eval") KEYWORD(EvalNot, "evalnot") KEYWORD(Pickup, "pickup") \
	KEYWORD(Breakable, "breakable") KEYWORD(Projectile, "projectile")

enum ETokenKind : int32_t
{
	TK_Identifier = 257,
	TK_StringConst,
	TK_NameConst,
	TK_IntConst,
	TK_FloatConst,
	TK_Ellipsis,    // ...
	TK_RShiftEq,    // >>=
	TK_URShiftEq,   // >>>=
	TK_LShiftEq,    // <<=
	TK_AddEq,       // +=
	TK_SubEq,       // -=
	TK_MulEq,       // *=
	TK_DivEq,       // /=
	TK_ModEq,       // %=
	TK_AndEq,       // &=
	TK_XorEq,       // ^=
	TK_OrEq,        // |=
	TK_RShift,      // >>
	TK_URShift,     // >>>
	TK_LShift,      // <<
	TK_Incr,        // ++
	TK_Decr,        // --
	TK_AndAnd,      // &&
	TK_OrOr,        // ||
	TK_Leq,         // <=
	TK_Geq,         // >=
	TK_Eq,          // ==
	TK_Neq,         // !=
#define QUORL_KEYWORD_ENUM(name, text) TK_##name,
	QUORL_SCRIPT_KEYWORDS(QUORL_KEYWORD_ENUM)
#undef QUORL_KEYWORD_ENUM
	TK_Include,     // #include
	TK_LastToken = TK_Include,
};

class FScriptScanner;

// The lexer reads the scanner's text from its cursor; it is the scanner's
// friend so that the scanner's state stays out of every parser's reach.
class FScriptLexer
{
public:
	// Scans one token in string mode (cTokens false) or C-like mode, leaving
	// its text in the scanner's token buffers, its kind in TokenKind (C-like
	// mode) and the cursor past it. False when only space and comments were
	// left; script errors are raised through the scanner.
	static bool ScanToken(FScriptScanner &sc, bool cTokens);

private:
	explicit FScriptLexer(FScriptScanner &sc);

	bool ScanWordToken();
	bool ScanCStringToken();
	bool ScanCToken();

	// Skips blanks, line breaks and comments; false at the end of the text.
	// Blanks are 0-32 in string mode; C-like mode skips only its own blanks
	// and leaves other control characters to be refused.
	bool SkipSpace(bool semicolonComments, bool cMode);
	void SkipLineComment();
	void SkipBlockComment();

	void ScanQuotedString();
	void ScanCNumber();
	void ScanCStringConstant();
	void ScanNameConstant();
	[[noreturn]] void RefuseCharacter(unsigned char c);

	// The byte `offset` places ahead, or -1 past the end of the text.
	int Peek(size_t offset) const { return P + offset < End ? P[offset] : -1; }
	void CountLine();
	[[noreturn]] void RaiseUnterminatedString(int openingLine);
	// The token is the text from `start` up to the cursor.
	void TakeSpan(const unsigned char *start);
	void Deliver();

	FScriptScanner &Sc;
	const unsigned char *P;
	const unsigned char *End;
};
