// The console's text: the scroll-back that the print path fills, the four
// notify lines over the game view, the prints held back while the console
// draws itself, the set-up for a screen size with its re-wrapping of the kept
// text, and the console's display variables.
//
// The scroll-back never allocates per line: every line lives in one fixed
// 16 KB buffer used circularly, addressed by a ring of 256 slots, and the
// buffers that compose a print are grown once and kept.
#include "console/c_console.h"

#include <cstring>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/basictypes.h"
#include "core/m_alloc.h"
#include "core/m_misc.h"
#include "core/tarray.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "ui/menus/m_menu.h"
#include "video/v_font.h"
#include "video/v_text.h"
#include "video/v_video.h"

EConsoleState ConsoleState = CST_Hidden;
int ChatMode;
int ConsoleScrollOffset;
FNotifyLine NotifyLines[NUM_NOTIFY_LINES];
int NotifyTop;
int NotifyTopGoal;

CVAR(Float, con_notifytime, 3.0f, CVF_Saved)
CVAR(Bool, con_centernotify, false, CVF_Saved)

CUSTOM_CVAR(Int, con_scaletext, 0, CVF_Saved)
{
	if (self < 0)
		self = 0;
	else if (self > 2)
		self = 2;
}

CUSTOM_CVAR(Float, con_alpha, 0.75f, CVF_Saved)
{
	if (self < 0.0f)
		self = 0.0f;
	else if (self > 1.0f)
		self = 1.0f;
}

namespace
{
// How the last text ended, which decides what the next one does to its line.
enum ETextContinuation
{
	TC_Ended = 0,     // with a newline: the next text starts a new line
	TC_Open = 1,      // with neither: the next text continues the line
	TC_Replaced = 2,  // with a carriage return: the next text replaces the line
};

ETextContinuation ContinuationAfter(const char *text)
{
	const size_t length = strlen(text);
	if (length == 0)
		return TC_Open;
	if (text[length - 1] == '\n')
		return TC_Ended;
	if (text[length - 1] == '\r')
		return TC_Replaced;
	return TC_Open;
}

bool ConsoleInGame;
int ConsoleColumns;
int ConsoleRows;

struct FLineSlot
{
	char *Text;  // into ScrollText, or null
	bool Continued;
};

char ScrollText[CONSOLE_TEXT_SIZE];
FLineSlot LineSlots[CONSOLE_LINE_SLOTS];
int OldestLine;
int NextLine;
int WritePos;
ETextContinuation TextContinuation;
ETextContinuation NotifyContinuation;

// Grown as needed and kept: the composed print, and one wrapped line with the
// colour escape that carries over to it.
char *ComposeBuffer;
size_t ComposeSize;
char *PieceBuffer;
size_t PieceSize;

char *ReserveBuffer(char *&buffer, size_t &size, size_t needed)
{
	if (needed > size)
	{
		buffer = static_cast<char *>(M_ReallocChecked(buffer, needed));
		size = needed;
	}
	return buffer;
}

bool Drawing;

struct FDeferredPrint
{
	bool Notify;
	int Level;
	char *Text;  // owned, new[]
};
TArray<FDeferredPrint> DeferredPrints;

void Defer(bool notify, int level, const char *text)
{
	DeferredPrints.Push({notify, level, CopyString(text)});
}

int NextSlot(int slot) { return (slot + 1) % CONSOLE_LINE_SLOTS; }
int PreviousSlot(int slot) { return (slot + CONSOLE_LINE_SLOTS - 1) % CONSOLE_LINE_SLOTS; }
bool RingEmpty() { return OldestLine == NextLine; }

void DropOldestLine()
{
	LineSlots[OldestLine].Text = nullptr;
	OldestLine = NextSlot(OldestLine);
}

int LineStart(int slot) { return int(LineSlots[slot].Text - ScrollText); }
int LineEnd(int slot) { return LineStart(slot) + int(strlen(LineSlots[slot].Text)) + 1; }

void ClearScrollBack()
{
	for (FLineSlot &slot : LineSlots)
		slot = {nullptr, false};
	OldestLine = 0;
	NextLine = 0;
	WritePos = 0;
	ConsoleScrollOffset = 0;
	TextContinuation = TC_Ended;
}

// A colour selector as the text holds it, without its escape byte.
struct FSelector
{
	const char *Chars = nullptr;
	size_t Length = 0;
};

void AddPiece(const FSelector &carry, const char *start, const char *end, bool continued)
{
	const size_t length = size_t(end - start);
	if (carry.Length == 0)
	{
		C_AddConsoleLine(start, continued, int(length));
		return;
	}
	const size_t total = 1 + carry.Length + length;
	char *piece = ReserveBuffer(PieceBuffer, PieceSize, total);
	piece[0] = TextColorEscapeByte;
	memcpy(piece + 1, carry.Chars, carry.Length);
	memcpy(piece + 1 + carry.Length, start, length);
	C_AddConsoleLine(piece, continued, int(total));
}

// Breaks a composed text into scroll-back lines: at newlines, and with a
// console font and a screen where the next glyph would pass the console's
// width. A line that follows a break starts with the colour in effect there.
void BreakIntoLines(const char *text, FSelector selector)
{
	const bool measure = ConsoleFont != nullptr && ScreenFrameBuffer != nullptr;
	const int maxWidth = measure ? ScreenFrameBuffer->Width - 16 : 0;

	FSelector carry;
	const char *lineStart = text;
	int width = 0;
	const char *c = text;
	while (*c != '\0')
	{
		if (*c == TextColorEscapeByte)
		{
			const char *next = C_SkipColorSelector(c + 1);
			if (next > c + 1)
				selector = {c + 1, size_t(next - (c + 1))};
			c = next;
			continue;
		}
		if (*c == '\n')
		{
			AddPiece(carry, lineStart, c, false);
			lineStart = ++c;
			width = 0;
			carry = *c != '\0' ? selector : FSelector{};
			continue;
		}
		if (measure)
		{
			const int glyph = ConsoleFont->GlyphWidth(uint8_t(*c));
			// A line keeps at least one glyph, however narrow the console.
			if (width > 0 && width + glyph > maxWidth)
			{
				AddPiece(carry, lineStart, c, true);
				lineStart = c;
				carry = selector;
				width = 0;
			}
			width += glyph;
		}
		++c;
	}
	if (c > lineStart)
		AddPiece(carry, lineStart, c, true);
}

// Joins the kept lines back into the texts they were printed as and prints
// them again, so they wrap for a new width.
void ReflowScrollBack()
{
	if (RingEmpty())
		return;

	constexpr int MaxLogicalLines = 1024;
	char *scratch = static_cast<char *>(M_AllocChecked(CONSOLE_TEXT_SIZE));
	int *starts = static_cast<int *>(M_AllocChecked(MaxLogicalLines * sizeof(int)));
	int used = 0;
	int count = 0;
	bool open = false;
	for (int slot = OldestLine; slot != NextLine; slot = NextSlot(slot))
	{
		const char *piece = LineSlots[slot].Text;
		const int length = int(strlen(piece));
		const bool ends = !LineSlots[slot].Continued;
		// Room for the piece, its newline and the logical line's NUL.
		if (used + length + (ends ? 1 : 0) + 1 > CONSOLE_TEXT_SIZE)
			break;
		if (!open)
		{
			if (count == MaxLogicalLines)
				break;
			starts[count++] = used;
			open = true;
		}
		memcpy(scratch + used, piece, size_t(length));
		used += length;
		if (ends)
		{
			scratch[used++] = '\n';
			scratch[used++] = '\0';
			open = false;
		}
	}
	if (open)
		scratch[used++] = '\0';

	ClearScrollBack();
	for (int i = 0; i < count; ++i)
		C_AddConsoleText(-1, scratch + starts[i]);
	free(starts);
	free(scratch);
}
}  // namespace

void C_SetupConsole(int width, int height, bool inGame)
{
	ConsoleInGame = inGame;

	// A missing font, or one without the glyph, gives 8 x 8 cells.
	int cellWidth = 8;
	int cellHeight = 8;
	if (ConsoleFont != nullptr)
	{
		if (const int glyph = ConsoleFont->GlyphWidth('M'); glyph > 0)
			cellWidth = glyph;
		if (const int fontHeight = ConsoleFont->GetHeight(); fontHeight > 0)
			cellHeight = fontHeight;
	}
	ConsoleColumns = (width - 16) / cellWidth;
	ConsoleRows = height / cellHeight;

	ReflowScrollBack();
}

bool C_IsConsoleInGame() { return ConsoleInGame; }
int C_ConsoleColumns() { return ConsoleColumns; }
int C_ConsoleRows() { return ConsoleRows; }

void C_AddConsoleLine(const char *text, bool continued, int length)
{
	if (length < 0)
		length = 0;
	// A line keeps its last characters; with its NUL it then fills the buffer.
	if (length > CONSOLE_TEXT_SIZE - 1)
	{
		text += length - (CONSOLE_TEXT_SIZE - 1);
		length = CONSOLE_TEXT_SIZE - 1;
	}

	if (WritePos + length + 1 > CONSOLE_TEXT_SIZE)
	{
		// The lines behind the write position are the oldest; the buffer's
		// start is about to be reused ahead of them.
		while (!RingEmpty() && LineEnd(OldestLine) > WritePos)
			DropOldestLine();
		WritePos = 0;
	}
	const int end = WritePos + length + 1;
	while (!RingEmpty() && LineStart(OldestLine) < end && LineEnd(OldestLine) > WritePos)
		DropOldestLine();

	// memmove: the text may be a line of the scroll-back itself.
	memmove(ScrollText + WritePos, text, size_t(length));
	ScrollText[WritePos + length] = '\0';
	LineSlots[NextLine] = {ScrollText + WritePos, continued};
	WritePos = end;
	NextLine = NextSlot(NextLine);
	if (NextLine == OldestLine)
		DropOldestLine();
}

void C_AddConsoleText(int level, const char *text)
{
	if (text == nullptr || text[0] == '\0')
		return;
	if (Drawing)
	{
		Defer(false, level, text);
		return;
	}

	const char *oldLine = nullptr;
	if (TextContinuation != TC_Ended)
	{
		const int previous = PreviousSlot(NextLine);
		if (RingEmpty() || LineSlots[previous].Text == nullptr)
		{
			TextContinuation = TC_Ended;
		}
		else
		{
			// That line is written again, with the new text after or instead
			// of it.
			oldLine = LineSlots[previous].Text;
			LineSlots[previous].Text = nullptr;
			NextLine = previous;
			WritePos = int(oldLine - ScrollText);
		}
	}

	const char letter[1] = {level >= 0 ? C_ConsoleColorLetter(level) : '\0'};
	FSelector selector;
	if (level >= 0)
		selector = {letter, 1};

	const size_t textLength = strlen(text);
	const size_t oldLength = TextContinuation == TC_Open ? strlen(oldLine) : 0;
	const size_t prefixLength = TextContinuation != TC_Open && level >= 0 ? 2 : 0;
	char *composed = ReserveBuffer(ComposeBuffer, ComposeSize, oldLength + prefixLength + textLength + 1);
	char *out = composed;
	if (oldLength > 0)
	{
		memcpy(out, oldLine, oldLength);
		out += oldLength;
	}
	if (prefixLength > 0)
	{
		*out++ = TextColorEscapeByte;
		*out++ = letter[0];
	}
	memcpy(out, text, textLength + 1);

	BreakIntoLines(composed, selector);
	TextContinuation = ContinuationAfter(text);
}

int C_ConsoleLineCount()
{
	return (NextLine - OldestLine + CONSOLE_LINE_SLOTS) % CONSOLE_LINE_SLOTS;
}

const char *C_ConsoleLineText(int index)
{
	if (index < 0 || index >= C_ConsoleLineCount())
		return nullptr;
	return LineSlots[(OldestLine + index) % CONSOLE_LINE_SLOTS].Text;
}

bool C_ConsoleLineContinued(int index)
{
	if (index < 0 || index >= C_ConsoleLineCount())
		return false;
	return LineSlots[(OldestLine + index) % CONSOLE_LINE_SLOTS].Continued;
}

void C_AddNotifyLine(int level, const char *text)
{
	if (level != PL_TOGGLE && !*show_messages)
		return;
	if (text == nullptr || text[0] == '\0' || Game.GameState == GS_TitlePages || Game.GameState == GS_FullConsole)
		return;
	if (Drawing)
	{
		Defer(true, level, text);
		return;
	}
	if (ScreenFrameBuffer == nullptr)
		return;

	int width = ScreenFrameBuffer->Width;
	if (*con_scaletext == 1 && CleanXfac > 0)
		width /= CleanXfac;
	else if (*con_scaletext == 2)
		width /= 2;

	FNotifyLine &newest = NotifyLines[NUM_NOTIFY_LINES - 1];
	FRefString toBreak(text);
	if (NotifyContinuation == TC_Open && level == newest.PrintLevel)
		toBreak = newest.Text + toBreak;
	else if (NotifyContinuation == TC_Open)
		NotifyContinuation = TC_Ended;

	if (FSplitLine *lines = V_SplitLines(ScreenFrameBuffer->Font, width, toBreak.GetChars()); lines != nullptr)
	{
		for (FSplitLine *line = lines; line->Width >= 0; ++line)
		{
			if (NotifyContinuation == TC_Ended)
			{
				for (int i = 0; i < NUM_NOTIFY_LINES - 1; ++i)
					NotifyLines[i] = NotifyLines[i + 1];
			}
			newest.Text = line->Text;
			newest.PrintLevel = level;
			newest.ExpiryTic = Net.GameTicCount + int(TICRATE * *con_notifytime);
			NotifyContinuation = TC_Ended;
		}
		V_FreeSplitLines(lines);
	}

	NotifyContinuation = ContinuationAfter(text);
	NotifyTopGoal = 0;
}

void C_ClearNotifyLines()
{
	for (FNotifyLine &line : NotifyLines)
		line = {0, 0, FRefString()};
	NotifyContinuation = TC_Ended;
}

void C_BeginConsoleDrawing() { Drawing = true; }
bool C_IsConsoleDrawing() { return Drawing; }

void C_EndConsoleDrawing()
{
	Drawing = false;
	// Index by index: nothing below defers again now that the flag is clear.
	for (unsigned int i = 0; i < DeferredPrints.Size(); ++i)
	{
		const FDeferredPrint &print = DeferredPrints[i];
		if (print.Notify)
			C_AddNotifyLine(print.Level, print.Text);
		else
			C_AddConsoleText(print.Level, print.Text);
		delete[] print.Text;
	}
	DeferredPrints.Clear();
}

CONSOLE_COMMAND(clear)
{
	ClearScrollBack();
	C_ClearNotifyLines();
}
