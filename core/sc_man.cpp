// The script scanner: opening texts, push-back and bookmarks, the typed reads
// built on the lexer, number conversion and the script error.
//
// Numbers come out as the device computes them: its long is 32 bits and its
// strtol saturates there, so every strtol result is clamped to the int32 range
// here, where long is 64 bits.
#include "core/sc_man.h"

#include <strings.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/m_error.h"
#include "core/m_files.h"
#include "core/m_misc.h"
#include "core/w_lump.h"
#include "core/w_wad.h"

namespace
{
// Truncation toward zero; a plain cast of an out-of-range value would be
// undefined.
int32_t TruncateToInt32(double value)
{
	// Every comparison with NaN is false, so without this test a NaN would pass both range checks
	// and reach the cast.
	if (std::isnan(value))
		return 0;
	if (value >= 2147483648.0)
		return INT32_MAX;
	// The lower bound is one further out than INT32_MIN because the fraction is dropped:
	// -2147483648.5 truncates to -2147483648, which still fits, while -2147483649.0 does not.
	if (value <= -2147483649.0)
		return INT32_MIN;
	return int32_t(value);
}

// Rounds to the nearest single-precision value but keeps the double type; 16777217 comes back as
// 16777216.
double NarrowToSingle(double value)
{
	return double(float(value));
}
}  // namespace

FScriptScanner::FScriptScanner()
{
	// Neither the buffer nor TokenText has a default initialiser, so the other constructors
	// delegate here to start from a valid empty token.
	ShortBuffer[0] = '\0';
	TokenText = ShortBuffer;
}

FScriptScanner::FScriptScanner(int lump, const char *name) : FScriptScanner()
{
	SC_OpenFromLump(lump, name);
}

FScriptScanner::FScriptScanner(const FScriptScanner &other) : FScriptScanner()
{
	CopyFrom(other);
}

FScriptScanner &FScriptScanner::operator=(const FScriptScanner &other)
{
	// Copying onto itself would hand memcpy overlapping buffers, and a closed scanner would wipe
	// its own source name.
	if (this != &other)
		CopyFrom(other);
	return *this;
}

// Makes this scanner an independent reader at the same place in the same text. Pointers into the
// shared text are copied as they are, but TokenText has to be set again because it may point into
// the other scanner's own ShortBuffer.
void FScriptScanner::CopyFrom(const FScriptScanner &other)
{
	// A closed source has no text or position to share, so the target is put back to the state of
	// a newly constructed scanner, with modes and push-back included.
	if (!other.IsOpen)
	{
		CloseText();
		SourceName = FRefString();
		TokenKind = IntValue = LineNumber = 0;
		FloatValue = 0;
		NameValue = FNameRef();
		AtEnd = CrossedLine = PushedBack = PrevWasCToken = false;
		PushedBackLine = 0;
		PrevLine = 1;
		CTokenStrings = false;
		QuoteEscapes = true;
		return;
	}
	const bool tokenIsShort = other.TokenText == other.ShortBuffer;
	TokenLength = other.TokenLength;
	TokenKind = other.TokenKind;
	IntValue = other.IntValue;
	FloatValue = other.FloatValue;
	NameValue = other.NameValue;
	LineNumber = other.LineNumber;
	AtEnd = other.AtEnd;
	CrossedLine = other.CrossedLine;
	IsOpen = true;
	SourceName = other.SourceName;
	// The text is shared and never written after opening, so the other
	// scanner's positions are valid in the copy.
	Text = other.Text;
	Cursor = other.Cursor;
	TextEnd = other.TextEnd;
	memcpy(ShortBuffer, other.ShortBuffer, sizeof(ShortBuffer));
	LongBuffer = other.LongBuffer;
	// Must follow the copies of both buffers, since it points into whichever one now holds the
	// token.
	TokenText = tokenIsShort ? ShortBuffer : LongBuffer.GetChars();
	// Only the finished token is carried over, not the progress of one being collected.
	BuildLength = 0;
	PushedBack = other.PushedBack;
	PushedBackLine = other.PushedBackLine;
	PrevWasCToken = other.PrevWasCToken;
	PrevStart = other.PrevStart;
	PrevLine = other.PrevLine;
	CTokenStrings = other.CTokenStrings;
	QuoteEscapes = other.QuoteEscapes;
}

// ---------------------------------------------------------------------------
// Opening and closing

void FScriptScanner::ClearToken()
{
	ShortBuffer[0] = '\0';
	TokenText = ShortBuffer;
	TokenLength = 0;
}

// Cursor, TextEnd and PrevStart point into Text, and TokenText may point into LongBuffer, so all
// of them are reset together with the strings they depend on. SourceName is left alone.
void FScriptScanner::CloseText()
{
	IsOpen = false;
	Text = FRefString();
	LongBuffer = FRefString();
	Cursor = TextEnd = PrevStart = nullptr;
	ClearToken();
}

void FScriptScanner::PrepareScript()
{
	// The lexer relies on every script ending with a newline.
	const size_t length = Text.Len();
	// An empty text has no last character to read, so the index is taken only when the length is
	// above zero.
	const char last = length > 0 ? Text.GetChars()[length - 1] : '\n';
	// "abc" grows to "abc\n", "abc\0" has its final null overwritten at the same length, and
	// "abc\n" stays as it is.
	if (length == 0 || (last != '\n' && last != '\0'))
	{
		Text += '\n';
	}
	else if (last == '\0')
	{
		char *chars = Text.PinBuffer();
		chars[length - 1] = '\n';
		Text.UnpinBuffer();
	}

	// The positions are taken only now because the edits above may move the text to another
	// buffer.
	Cursor = Text.GetChars();
	TextEnd = Cursor + Text.Len();
	LineNumber = 1;
	AtEnd = false;
	IsOpen = true;
	PushedBack = false;
	PrevWasCToken = false;
	PrevStart = nullptr;
	PrevLine = 1;
	// Every open resets both modes, so SC_UseCTokens and SC_UseEscapes have to be called after
	// opening.
	CTokenStrings = false;
	QuoteEscapes = true;
	LongBuffer = FRefString();
	ClearToken();
}

void FScriptScanner::SC_OpenFromLump(int lump, const char *name)
{
	CloseText();
	Text = W_LoadWholeLump(lump).GetString();
	SourceName = name;
	PrepareScript();
}

void FScriptScanner::SC_OpenFromFile(const char *fileName)
{
	CloseText();
	uint8_t *contents = nullptr;
	const int length = M_ReadWholeFile(fileName, &contents);
	Text = FRefString(reinterpret_cast<const char *>(contents), size_t(length));
	free(contents);
	SourceName = fileName;
	PrepareScript();
}

void FScriptScanner::SC_OpenFromMemory(const char *name, const char *text, size_t length)
{
	CloseText();
	Text = FRefString(text, length);
	SourceName = name;
	PrepareScript();
}

void FScriptScanner::SC_OpenByName(const char *name)
{
	int lump = W_FindFullName(name);
	if (lump < 0)
		lump = W_GetNumForName(name, NSP_GLOBAL);
	SC_OpenFromLump(lump, name);
}

void FScriptScanner::SC_Shut()
{
	CloseText();
}

void FScriptScanner::SC_EnsureOpen() const
{
	if (!IsOpen)
		I_DieWithError("SC_ call before SC_Open().");
}

// ---------------------------------------------------------------------------
// Position

FScriptBookmark FScriptScanner::SC_Bookmark() const
{
	SC_EnsureOpen();
	// The position is a bare pointer into the text, so a bookmark is good only while that text
	// stays open. A pushed-back token is not recorded: the cursor is already past it.
	return {AtEnd ? nullptr : Cursor, LineNumber};
}

void FScriptScanner::SC_RewindTo(const FScriptBookmark &bookmark)
{
	if (bookmark.Position != nullptr)
	{
		Cursor = bookmark.Position;
		AtEnd = false;
		LineNumber = bookmark.Line;
	}
	else
	{
		AtEnd = true;
	}
	CrossedLine = false;
	// A token put back before the rewind belongs to the old position, and the next read would
	// return it instead of scanning from the bookmark.
	PushedBack = false;
	PrevWasCToken = false;
}

// ---------------------------------------------------------------------------
// Token buffers, filled by the lexer

void FScriptScanner::BeginToken()
{
	BuildLength = 0;
	BuildInLong = false;
}

void FScriptScanner::AppendToken(const char *text, size_t count)
{
	// The strict comparison leaves room for the terminating null. With 120 characters collected, 7
	// more make 127 and stay short; 8 more make 128, so the 120 move to LongBuffer and the 8 are
	// appended there.
	const size_t total = BuildLength + count;
	if (!BuildInLong && total < ShortBufferSize)
	{
		memcpy(ShortBuffer + BuildLength, text, count);
		BuildLength = total;
		return;
	}
	if (!BuildInLong)
	{
		// A fresh string, so a copy of this scanner that shares the last long
		// token keeps it.
		LongBuffer = FRefString(ShortBuffer, BuildLength);
		BuildInLong = true;
	}
	LongBuffer.AppendChars(text, count);
	BuildLength = total;
}

void FScriptScanner::DropLastTokenChar()
{
	if (BuildLength == 0)
		return;
	BuildLength--;
	if (BuildInLong)
		LongBuffer.Truncate(int(BuildLength));
}

char FScriptScanner::LastTokenChar() const
{
	if (BuildLength == 0)
		return '\0';
	return BuildInLong ? LongBuffer.GetChars()[BuildLength - 1] : ShortBuffer[BuildLength - 1];
}

void FScriptScanner::FinishToken()
{
	TokenLength = int32_t(BuildLength);
	// The final length decides, not BuildInLong, so a token that grew to 128 characters and lost
	// one ends up in ShortBuffer.
	if (BuildLength >= ShortBufferSize)
	{
		// The pointer is fetched after the last append, as growing the string may have moved its
		// characters.
		TokenText = LongBuffer.GetChars();
		return;
	}
	// A long text cut back below the limit (a dropped backslash) moves back.
	if (BuildInLong)
		memcpy(ShortBuffer, LongBuffer.GetChars(), BuildLength);
	ShortBuffer[BuildLength] = '\0';
	TokenText = ShortBuffer;
}

// ---------------------------------------------------------------------------
// Reading

bool FScriptScanner::SC_Lex(bool cToken)
{
	bool fresh;
	return Lex(cToken, &fresh);
}

// The path of every read: hand back a pushed-back token, or report the end, or let the lexer scan
// from Cursor. The start is recorded before each scan so that the token can be read again in the
// other mode.
bool FScriptScanner::Lex(bool cToken, bool *fresh)
{
	SC_EnsureOpen();
	*fresh = true;
	if (PushedBack)
	{
		PushedBack = false;
		// A string read accepts whatever was put back, even a C-like token. A C-like read accepts
		// only a C-like token, because a string token has no kind.
		if (!cToken || PrevWasCToken)
		{
			*fresh = false;
			return true;
		}
		// A string read was put back and a C-like token is wanted: the same
		// text may split differently, so it is scanned again.
		if (PrevStart != nullptr)
		{
			Cursor = PrevStart;
			// The line goes back with the cursor; otherwise line breaks ahead of the token would
			// be counted twice.
			LineNumber = PrevLine;
		}
	}

	CrossedLine = false;
	if (AtEnd || Cursor >= TextEnd)
	{
		AtEnd = true;
		return false;
	}
	PrevLine = LineNumber;
	// This lies before any blanks and comments that the lexer skips, so it pairs with the line
	// number saved above.
	PrevStart = Cursor;
	if (!FScriptLexer::ScanToken(*this, cToken))
	{
		AtEnd = true;
		return false;
	}
	PrevWasCToken = cToken;
	return true;
}

bool FScriptScanner::SC_NextString()
{
	return SC_Lex(false);
}

bool FScriptScanner::SC_NextToken()
{
	bool fresh;
	if (!Lex(true, &fresh))
		return false;
	// A token handed back again was converted when it was first read; its
	// escapes must not be decoded twice.
	if (fresh)
		ConvertToken();
	return true;
}

// Turns the text of a freshly scanned C-like token into its value, according to TokenKind. Kinds
// without a value leave the value fields as the previous token set them.
void FScriptScanner::ConvertToken()
{
	switch (TokenKind)
	{
	case TK_StringConst:
		if (TokenText == ShortBuffer)
		{
			TokenLength = int32_t(DecodeCEscapes(ShortBuffer));
			return;
		}
		{
			// The long buffer may be shared with a copy of this scanner.
			char *chars = LongBuffer.PinBuffer();
			const size_t length = DecodeCEscapes(chars);
			LongBuffer.ResizeBuffer(length);
			LongBuffer.UnpinBuffer();
			// Pinning or resizing may have given LongBuffer other storage, so the old TokenText
			// can no longer be relied on.
			TokenText = LongBuffer.GetChars();
			TokenLength = int32_t(length);
		}
		return;
	case TK_NameConst:
		NameValue = FNameRef(TokenText, size_t(TokenLength));
		return;
	case TK_IntConst:
		// Base 0 follows C notation: 0x1F is 31 and 010 is 8. A value such as 4294967295 is held
		// at 2147483647.
		IntValue = ClampToInt32(strtol(TokenText, nullptr, 0));
		FloatValue = IntValue;
		return;
	case TK_FloatConst:
		FloatValue = strtod(TokenText, nullptr);
		return;
	default:
		return;
	}
}

// Nothing is rescanned or moved: the token stays in its buffers and a flag makes the next read
// return it. Only one token can be put back.
void FScriptScanner::SC_PushBack()
{
	PushedBackLine = PrevLine;
	PushedBack = true;
}

// False means either another kind, which is put back for the next read, or the end of the script,
// where there is nothing to put back.
bool FScriptScanner::SC_TryToken(int kind)
{
	if (!SC_NextToken())
		return false;
	if (TokenKind == kind)
		return true;
	SC_PushBack();
	return false;
}

void FScriptScanner::SC_RequireAnyToken()
{
	if (!SC_NextToken())
		SC_RaiseScriptError("Missing token (unexpected end of file).");
}

void FScriptScanner::SC_RequireToken(int kind)
{
	SC_RequireAnyToken();
	SC_DemandTokenKind(kind);
}

// Checks the current token without reading, so a token must have been read with SC_NextToken
// first.
void FScriptScanner::SC_DemandTokenKind(int kind)
{
	if (TokenKind == kind)
		return;
	SC_RaiseScriptError("Expected %s but got %s instead.", SC_TokenKindName(kind).GetChars(),
	                    SC_TokenKindName(TokenKind, TokenText).GetChars());
}

void FScriptScanner::SC_RequireString()
{
	if (!SC_NextString())
		SC_RaiseScriptError("Missing string (unexpected end of file).");
}

void FScriptScanner::SC_ExpectString(const char *text)
{
	SC_RequireString();
	if (!SC_TokenIs(text))
		SC_RaiseScriptError("Expected '%s', got '%s'.", text, TokenText);
}

bool FScriptScanner::SC_TryString(const char *text)
{
	if (!SC_NextString())
		return false;
	if (SC_TokenIs(text))
		return true;
	SC_PushBack();
	return false;
}

bool FScriptScanner::SC_TokenIs(const char *text) const
{
	return strcasecmp(TokenText, text) == 0;
}

int FScriptScanner::SC_MatchAny(const char *const *list) const
{
	for (int i = 0; list[i] != nullptr; ++i)
	{
		if (strcasecmp(TokenText, list[i]) == 0)
			return i;
	}
	return -1;
}

int FScriptScanner::SC_RequireMatch(const char *const *list)
{
	const int index = SC_MatchAny(list);
	if (index < 0)
		SC_RaiseScriptError(nullptr);
	return index;
}

// ---------------------------------------------------------------------------
// Numbers

bool FScriptScanner::ConvertNumberToken()
{
	// Unlike the words compared through SC_TokenIs, this one is case-sensitive.
	if (strcmp(TokenText, "MAXINT") == 0)
	{
		IntValue = INT32_MAX;
		return true;
	}
	char *stop;
	IntValue = ClampToInt32(strtol(TokenText, &stop, 0));
	// "12abc" stops after the 2 and fails. An empty token stops where it starts, at length 0, and
	// so counts as fully read with the value 0.
	return stop == TokenText + TokenLength;
}

bool FScriptScanner::SC_GetNumber()
{
	SC_EnsureOpen();
	if (!SC_NextString())
		return false;
	if (!ConvertNumberToken())
		SC_RaiseScriptError("SC_GetNumber: Bad numeric constant \"%s\".", TokenText);
	// IntValue stays exact while FloatValue is rounded to single precision, so the two can differ
	// above 16777216.
	FloatValue = NarrowToSingle(IntValue);
	return true;
}

void FScriptScanner::SC_RequireNumber()
{
	if (!SC_GetNumber())
		SC_RaiseScriptError("Missing integer (unexpected end of file).");
}

bool FScriptScanner::SC_TryNumber()
{
	if (!SC_NextString())
		return false;
	// An empty token (a quoted "") is no number here, though SC_GetNumber
	// reads it as 0.
	const bool isNumber = ConvertNumberToken() && TokenLength != 0;
	if (!isNumber)
	{
		// The token can be read again, but IntValue has already been overwritten by the attempt:
		// "12abc" leaves 12 there.
		SC_PushBack();
		return false;
	}
	FloatValue = NarrowToSingle(IntValue);
	return true;
}

void FScriptScanner::ConvertFloatToken()
{
	char *stop;
	FloatValue = NarrowToSingle(strtod(TokenText, &stop));
	if (stop != TokenText + TokenLength)
	{
		I_RaiseError("SC_GetFloat: Bad numeric constant \"%s\".\nScript %s, Line %d\n", TokenText,
		             SourceName.GetChars(), int(LineNumber));
	}
	// Uses the narrowed value, so IntValue agrees with FloatValue and not with the digits in the
	// script.
	IntValue = TruncateToInt32(FloatValue);
}

bool FScriptScanner::SC_GetFloat()
{
	SC_EnsureOpen();
	if (!SC_NextString())
		return false;
	ConvertFloatToken();
	return true;
}

void FScriptScanner::SC_RequireFloat()
{
	SC_EnsureOpen();
	if (!SC_NextString())
		SC_RaiseScriptError("Missing floating-point number (unexpected end of file).");
	ConvertFloatToken();
}

bool FScriptScanner::SC_TryFloat()
{
	if (!SC_NextString())
		return false;
	char *stop;
	const double value = strtod(TokenText, &stop);
	// The length test is needed because an empty token also stops exactly at its end.
	if (TokenLength == 0 || stop != TokenText + TokenLength)
	{
		SC_PushBack();
		return false;
	}
	FloatValue = value;
	return true;
}

// ---------------------------------------------------------------------------
// Errors

void FScriptScanner::SC_RaiseScriptError(const char *format, ...) const
{
	FRefString message;
	if (format == nullptr)
	{
		message = "Bad syntax.";
	}
	else
	{
		va_list args;
		va_start(args, format);
		message.PrintfV(format, args);
		va_end(args);
	}
	// After a push-back LineNumber may already be past the place at fault, so the line where that
	// token's scan began is reported instead.
	const int line = PushedBack ? PushedBackLine : LineNumber;
	I_RaiseError("Script error, \"%s\" line %d:\n%s\n", SourceName.GetChars(), line, message.GetChars());
}
