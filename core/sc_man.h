// FScriptScanner: the one tokenizer behind every text definition lump and text
// file. It holds one script text, a read position and a line counter, hands out
// one token at a time (a string token or a C-like token with a kind), turns
// tokens into numbers, keeps one token of look-back and reports syntax errors
// in one format that names the script and the line.
//
// A scanner is self-contained: parsers save and restore positions with
// bookmarks and copy whole scanners for nested reads. Copies share the script
// text by reference count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/name.h"
#include "core/refstring.h"
#include "core/sc_lexer.h"

// A position to come back to: null Position stands for "at the end".
struct FScriptBookmark
{
	const char *Position;
	int32_t Line;
};

class FScriptScanner
{
public:
	FScriptScanner();
	FScriptScanner(int lump, const char *name);
	FScriptScanner(const FScriptScanner &other);
	FScriptScanner &operator=(const FScriptScanner &other);
	~FScriptScanner() = default;

	// Opening. Every open closes the previous script first.
	void SC_OpenFromLump(int lump, const char *name);
	// An unreadable file raises "Couldn't read file %s".
	void SC_OpenFromFile(const char *fileName);
	void SC_OpenFromMemory(const char *name, const char *text, size_t length);
	// By full name, else by short name in the global namespace; a missing
	// lump is a recoverable error.
	void SC_OpenByName(const char *name);
	// Drops the text; the script's name stays for messages.
	void SC_Shut();
	// Ends the program when no script is open.
	void SC_EnsureOpen() const;

	// Position and modes.
	FScriptBookmark SC_Bookmark() const;
	void SC_RewindTo(const FScriptBookmark &bookmark);
	void SC_UseCTokens(bool on) { CTokenStrings = on; }
	void SC_UseEscapes(bool on) { QuoteEscapes = on; }

	// Reading. Every read returns false at the end of the script.
	bool SC_Lex(bool cToken);
	bool SC_NextString();
	bool SC_NextToken();
	void SC_PushBack();
	bool SC_TryToken(int kind);
	void SC_RequireAnyToken();
	void SC_RequireToken(int kind);
	void SC_DemandTokenKind(int kind);
	void SC_RequireString();
	void SC_ExpectString(const char *text);
	bool SC_TryString(const char *text);
	bool SC_TokenIs(const char *text) const;
	// Index of the first entry of a null-terminated list equal to the token,
	// or -1; SC_RequireMatch raises "Bad syntax." instead of -1.
	int SC_MatchAny(const char *const *list) const;
	int SC_RequireMatch(const char *const *list);
	bool SC_GetNumber();
	void SC_RequireNumber();
	bool SC_TryNumber();
	bool SC_GetFloat();
	void SC_RequireFloat();
	bool SC_TryFloat();

	// The display text of a token kind, followed by the token's text when one
	// is given ("identifier 'foo'", "'>>='").
	static FRefString SC_TokenKindName(int kind, const char *text = nullptr);

	// "Script error, "<name>" line <n>:\n<message>\n" as a recoverable error;
	// a null format stands for "Bad syntax.".
	[[noreturn]] void SC_RaiseScriptError(const char *format, ...) const __attribute__((format(printf, 2, 3)));

	// The current token and the values read from it.
	const char *TokenText;
	int32_t TokenLength = 0;
	int32_t TokenKind = 0;
	int32_t IntValue = 0;
	double FloatValue = 0;
	FNameRef NameValue;
	int32_t LineNumber = 0;
	bool AtEnd = false;
	bool CrossedLine = false;  // a line break came before the current token
	bool IsOpen = false;
	FRefString SourceName;

private:
	friend class FScriptLexer;

	static constexpr size_t ShortBufferSize = 128;

	void CloseText();
	void PrepareScript();
	void ClearToken();
	void CopyFrom(const FScriptScanner &other);
	// SC_Lex; *fresh is false when a pushed-back token is handed out again.
	bool Lex(bool cToken, bool *fresh);
	void ConvertToken();
	void ConvertFloatToken();
	// Sets IntValue from the token (MAXINT, or an integer in C notation) and
	// says whether the whole token was read as one.
	bool ConvertNumberToken();

	// Token building for the lexer: texts of up to 127 characters stay in
	// ShortBuffer, longer ones move to LongBuffer.
	void BeginToken();
	void AppendToken(const char *text, size_t count);
	void AppendTokenChar(char c) { AppendToken(&c, 1); }
	// Drops the last collected character (a line-continuing backslash).
	void DropLastTokenChar();
	char LastTokenChar() const;
	void FinishToken();

	FRefString Text;           // always ends with a newline while open
	const char *Cursor = nullptr;
	const char *TextEnd = nullptr;
	char ShortBuffer[ShortBufferSize];
	FRefString LongBuffer;
	size_t BuildLength = 0;    // characters collected for the token being scanned
	bool BuildInLong = false;  // ... and they are in LongBuffer
	bool PushedBack = false;
	int32_t PushedBackLine = 0;
	bool PrevWasCToken = false;
	const char *PrevStart = nullptr;
	int32_t PrevLine = 1;
	bool CTokenStrings = false;
	bool QuoteEscapes = true;
};
