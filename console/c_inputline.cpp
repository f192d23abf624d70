// The console's input line: its editing keys, scrolling of the scroll-back,
// the history of the last 50 commands, Tab completion over the names of
// commands, variables and aliases, and running the line.
//
// The line holds at most 255 characters in a fixed buffer; its cursor and
// first shown character are byte-sized, so every position is worked out in
// plain integers and only then stored.
#include <cctype>
#include <cstring>
#include <strings.h>

#include "console/c_completion.h"
#include "console/c_console.h"
#include "console/c_consolescreen.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/refstring.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "platform/i_system.h"
#include "ui/menus/m_menu.h"
#include "video/v_font.h"
#include "video/v_video.h"

// Turns text-entry events into edits of one shared line buffer. C_HandleConsoleEvent accepts
// events only while the console is down or opening and no menu is open, then hands characters to
// TypeCharacter and keys to HandleKey. These work on Line through helpers that keep its length,
// cursor and terminator in step. History browsing and completion both overwrite the line, so they
// keep their place in HistoryPosition and Completion. Enter leads to RunLine, which empties the
// line before the command runs.
CVAR(Bool, con_notablist, false, CVF_Saved)
CVAR(String, con_ctrl_d, "", CVF_Saved | CVF_Global)

namespace
{
// Text-entry sub-kinds of the mouse wheel.
constexpr uint8_t WheelDown = 15;
constexpr uint8_t WheelUp = 16;

constexpr int KeyBackspace = 8;
constexpr int KeyTab = 9;
constexpr int KeyEnter = 13;
constexpr int KeyBackquote = '`';
constexpr int HistoryLimit = 50;
constexpr int FurthestScroll = 256;

// Cursor is at most Length, and Text has one byte more than the limit for the terminator. A byte
// holds 255 but 255 + 1 wraps to 0, so a sum has to be limited before it is stored here.
struct FInputLine
{
	uint8_t Length;
	uint8_t Cursor;
	uint8_t VisibleStart;
	char Text[INPUT_LINE_MAX + 1];
};
FInputLine Line;

struct FHistoryEntry
{
	FHistoryEntry *Older;
	FHistoryEntry *Newer;
	FRefString Text;
};
FHistoryEntry *NewestEntry;
FHistoryEntry *OldestEntry;
int HistoryCount;
// The entry last brought into the line, or null while none is browsed. It points into the list, so
// deleting its entry has to reset it.
FHistoryEntry *HistoryPosition;

// Cycling means that Tab steps on from Position; Listed means that the matches were already
// printed. Word keeps what was typed, because during a cycle the line shows a candidate while
// matches are still compared with the typed text.
struct FCompletionState
{
	bool Cycling;
	bool Listed;
	int WordStart;
	int WordLength;
	int Position;
	char Word[INPUT_LINE_MAX + 1];  // the typed word, as typed
};
FCompletionState Completion;

// Keeps the cursor in the shown part. With 80 columns, start 0 and cursor 100, the distance
// reaches 78, so start becomes 100 - 80 + 2 = 22. A line that shrinks to start is placed anew:
// with length, cursor and start all 22 the sum is -56, which the clamp makes 0.
void AdjustVisibleStart()
{
	const int columns = C_ConsoleColumns();
	int start = Line.VisibleStart;
	const int cursor = Line.Cursor;
	if (cursor < start)
		start = cursor;
	else if (cursor - start >= columns - 2 || Line.Length <= start)
		start = cursor - columns + 2;
	if (start < 0)
		start = 0;
	if (start > INPUT_LINE_MAX)
		start = INPUT_LINE_MAX;
	Line.VisibleStart = uint8_t(start);
}

// Makes the line the text (cut at 255 characters) with the cursor at its end.
void SetLine(const char *text, size_t length)
{
	if (length > INPUT_LINE_MAX)
		length = INPUT_LINE_MAX;
	memmove(Line.Text, text, length);
	Line.Text[length] = '\0';
	Line.Length = uint8_t(length);
	Line.Cursor = uint8_t(length);
	AdjustVisibleStart();
}

void ClearLine()
{
	Line.Length = 0;
	Line.Cursor = 0;
	Line.VisibleStart = 0;
	Line.Text[0] = '\0';
}

// Inserts as much of text as still fits: at length 250, ten characters are cut to the first five.
// The text must not lie in the line itself, since the tail moves before the copy.
void InsertText(const char *text, size_t length)
{
	const size_t room = INPUT_LINE_MAX - Line.Length;
	if (length > room)
		length = room;
	if (length == 0)
		return;
	memmove(Line.Text + Line.Cursor + length, Line.Text + Line.Cursor, size_t(Line.Length - Line.Cursor) + 1);
	memcpy(Line.Text + Line.Cursor, text, length);
	Line.Length = uint8_t(Line.Length + length);
	Line.Cursor = uint8_t(Line.Cursor + length);
	AdjustVisibleStart();
}

// Needs at below Length. Deleting at 1 in "abc" moves two bytes, the 'c' and the terminator.
// Cursor and view are left to the caller.
void DeleteAt(int at)
{
	memmove(Line.Text + at, Line.Text + at + 1, size_t(Line.Length - at));
	--Line.Length;
}

// ---- History --------------------------------------------------------------------

void AddToHistory(const char *text)
{
	// Only the newest entry is compared, ignoring case, so an older command can enter the list a
	// second time.
	if (NewestEntry != nullptr && strcasecmp(NewestEntry->Text.GetChars(), text) == 0)
		return;
	FHistoryEntry *entry = new FHistoryEntry{NewestEntry, nullptr, FRefString(text)};
	if (NewestEntry != nullptr)
		NewestEntry->Newer = entry;
	else
		OldestEntry = entry;
	NewestEntry = entry;
	if (++HistoryCount <= HistoryLimit)
		return;
	// The 51st entry pushes out the oldest. The list is longer than one entry here, so
	// oldest->Newer is not null.
	FHistoryEntry *oldest = OldestEntry;
	OldestEntry = oldest->Newer;
	OldestEntry->Older = nullptr;
	if (HistoryPosition == oldest)
		HistoryPosition = nullptr;
	delete oldest;
	--HistoryCount;
}

void HistoryOlder()
{
	if (NewestEntry == nullptr)
		return;
	if (HistoryPosition == nullptr)
		HistoryPosition = NewestEntry;
	else if (HistoryPosition->Older != nullptr)
		HistoryPosition = HistoryPosition->Older;
	SetLine(HistoryPosition->Text.GetChars(), HistoryPosition->Text.Len());
}

// Stepping past the newest entry empties the line. The same happens when no entry is being
// browsed, whatever was typed.
void HistoryNewer()
{
	if (HistoryPosition == nullptr || HistoryPosition->Newer == nullptr)
	{
		HistoryPosition = nullptr;
		ClearLine();
		return;
	}
	HistoryPosition = HistoryPosition->Newer;
	SetLine(HistoryPosition->Text.GetChars(), HistoryPosition->Text.Len());
}

// ---- Running the line -------------------------------------------------------------

void RunLine()
{
	Line.Text[Line.Length] = '\0';
	bool blank = true;
	// isspace needs unsigned char values, hence the cast. An empty line counts as blank: it is
	// echoed and run, but not remembered.
	for (int i = 0; i < Line.Length; ++i)
		blank = blank && isspace(uint8_t(Line.Text[i]));
	if (!blank)
		AddToHistory(Line.Text);

	HistoryPosition = nullptr;
	C_PrintAtLevel(PL_ECHO, "\x1cJ]%s\n", Line.Text);
	// The command gets its own copy: it may edit the line while it runs.
	char command[INPUT_LINE_MAX + 1];
	memcpy(command, Line.Text, size_t(Line.Length) + 1);
	ClearLine();
	C_RunCommandText(command, 0);
	C_ResetCompletion();
}

// ---- Tab completion -------------------------------------------------------------

bool BeginsWith(const char *name, const char *word, size_t length)
{
	return strncasecmp(name, word, length) == 0;
}

// Binary search for the first name not below word, or the count if there is none. It relies on the
// names being sorted as strcasecmp orders them, which also puts all matches side by side from this
// index on.
int FirstNotBelow(const char *word)
{
	unsigned int low = 0;
	unsigned int high = C_CompletionCount();
	while (low < high)
	{
		const unsigned int mid = low + (high - low) / 2;
		if (strcasecmp(C_CompletionName(mid), word) < 0)
			low = mid + 1;
		else
			high = mid;
	}
	return int(low);
}

// Matches from first on that begin with the word.
int CountMatches(int first, const char *word, size_t length)
{
	int count = 0;
	while (first + count < int(C_CompletionCount()) && BeginsWith(C_CompletionName(first + count), word, length))
		++count;
	return count;
}

size_t CommonPrefixLength(const char *a, const char *b)
{
	size_t length = 0;
	while (a[length] != '\0' && tolower(uint8_t(a[length])) == tolower(uint8_t(b[length])))
		++length;
	return length;
}

// Replaces the word being completed with text and puts the cursor at the end.
void ReplaceWord(const char *text, size_t length)
{
	// Everything from WordStart to the end of the line is replaced, so WordStart must still lie
	// within the present line.
	char replaced[INPUT_LINE_MAX + 1];
	size_t used = size_t(Completion.WordStart);
	memcpy(replaced, Line.Text, used);
	if (length > INPUT_LINE_MAX - used)
		length = INPUT_LINE_MAX - used;
	memcpy(replaced + used, text, length);
	SetLine(replaced, used + length);
}

// Prints the matches in columns; true when the word grew to their common
// prefix.
bool ListMatches(int first, int count)
{
	const char *word = Line.Text + Completion.WordStart;
	size_t longest = 0;
	size_t prefix = strlen(C_CompletionName(first));
	for (int i = 0; i < count; ++i)
	{
		const char *name = C_CompletionName(first + i);
		longest = strlen(name) > longest ? strlen(name) : longest;
		if (i > 0)
		{
			// In a sorted list the prefix common to all matches is the shortest one shared by
			// neighbours. For mapa, mapb and max the neighbours share 3 and 2 characters, so the
			// prefix is 2.
			const size_t common = CommonPrefixLength(C_CompletionName(first + i - 1), name);
			prefix = common < prefix ? common : prefix;
		}
	}
	if (count < 2)
		return false;

	C_Print("\x1cHCompletions for %s:\n", Line.Text);
	// With a longest name of 12, columns are 15 wide. On 80 columns five of them end at 75 and a
	// sixth would need 90, so the row breaks.
	const int columnWidth = int(longest) + 3;
	int column = 0;
	for (int i = 0; i < count; ++i)
	{
		if (column > 0 && column + columnWidth > C_ConsoleColumns())
		{
			C_Print("\n");
			column = 0;
		}
		C_Print("%-*s", columnWidth, C_CompletionName(first + i));
		column += columnWidth;
	}
	if (column > 0)
		C_Print("\n");

	if (prefix <= strlen(word))
		return false;
	ReplaceWord(C_CompletionName(first), prefix);
	return true;
}

// Sets up a cycle; false when there is nothing to complete.
bool StartCompletion(bool forwards)
{
	Line.Text[Line.Length] = '\0';
	int start = 0;
	while (start < Line.Length && Line.Text[start] == ' ')
		++start;
	if (start == Line.Length)
		return false;
	// The word is the whole rest of the line, inner spaces included, wherever the cursor stands.
	Completion.WordStart = start;
	const char *word = Line.Text + start;
	const int first = FirstNotBelow(word);
	if (first >= int(C_CompletionCount()) || !BeginsWith(C_CompletionName(first), word, strlen(word)))
		return false;

	// If listing made the word longer, this Tab ends here. Listed stays set, so the next one
	// starts the cycle without printing again.
	if (!Completion.Listed && !*con_notablist)
	{
		const int count = CountMatches(first, word, strlen(word));
		Completion.Listed = true;
		if (ListMatches(first, count))
			return false;
	}
	Completion.WordLength = Line.Length - start;
	memcpy(Completion.Word, Line.Text + start, size_t(Completion.WordLength) + 1);
	const int count = CountMatches(first, Completion.Word, size_t(Completion.WordLength));
	// CompleteWord steps before it looks, so the start lies just outside the matches. With first
	// 10 and count 3, forwards goes from 9 to 10, backwards from 13 to 12.
	Completion.Position = forwards ? first - 1 : first + count;
	Completion.Cycling = true;
	return true;
}

// Stepping off either end of the matches brings back the typed word and ends the cycle; a further
// Tab begins a new one.
void CompleteWord(bool forwards)
{
	if (!Completion.Cycling && !StartCompletion(forwards))
		return;

	Completion.Position += forwards ? 1 : -1;
	const char *word = Completion.Word;
	// The range is tested first: Position can be -1, which as an unsigned index would be huge.
	if (Completion.Position < 0 || Completion.Position >= int(C_CompletionCount()) ||
	    !BeginsWith(C_CompletionName(unsigned(Completion.Position)), word, size_t(Completion.WordLength)))
	{
		ReplaceWord(word, size_t(Completion.WordLength));
		Completion.Cycling = false;
		return;
	}
	FRefString completed(C_CompletionName(unsigned(Completion.Position)));
	completed += ' ';
	ReplaceWord(completed.GetChars(), completed.Len());
}

// ---- Keys -------------------------------------------------------------------------

int PageLines()
{
	// With 480 screen lines and a font height of 8, start-up and the full console get 476 / 8 - 3
	// = 56 lines. Elsewhere the height counts double, giving 476 / 16 - 3 = 26.
	int height = ConsoleFont != nullptr && ConsoleFont->GetHeight() > 0 ? ConsoleFont->GetHeight() : 8;
	if (Game.GameState != GS_Startup && Game.GameState != GS_FullConsole)
		height *= 2;
	const int screenHeight = ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->Height : 0;
	return (screenHeight - 4) / height - 3;
}

void ScrollBack(int lines)
{
	if (ConsoleScrollOffset >= FurthestScroll)
		return;
	ConsoleScrollOffset += lines;
	if (ConsoleScrollOffset > FurthestScroll)
		ConsoleScrollOffset = FurthestScroll;
}

void ScrollForward(int lines)
{
	ConsoleScrollOffset -= lines;
	if (ConsoleScrollOffset < 0)
		ConsoleScrollOffset = 0;
}

void PasteClipboard()
{
	const char *text = I_PasteFromClipboard();
	if (text == nullptr)
		return;
	// Stops at the first line break or backspace, so only the first line of a longer text is
	// pasted.
	InsertText(text, strcspn(text, "\r\n\b"));
	HistoryPosition = nullptr;
}

// Runs one key; false only for the keys the console leaves to others.
bool HandleKey(int code, int modifiers, bool wheel)
{
	const bool shift = modifiers & TEM_Shift;
	const bool ctrl = modifiers & TEM_Ctrl;
	// Shift pages only for the keys: with the wheel, C_HandleConsoleEvent has already turned it
	// into Up or Down, which walk through the history.
	const int lines = wheel ? 3 : 1;
	switch (code)
	{
	case TEK_PageUp:
		ScrollBack(shift || ctrl ? PageLines() : lines);
		return true;
	case TEK_PageDown:
		ScrollForward(shift || ctrl ? PageLines() : lines);
		return true;
	case TEK_Home:
		if (ctrl)
			ConsoleScrollOffset = FurthestScroll;
		else
			Line.Cursor = Line.VisibleStart = 0;
		return true;
	case TEK_End:
		if (ctrl)
			ConsoleScrollOffset = 0;
		else
		{
			Line.Cursor = Line.Length;
			AdjustVisibleStart();
		}
		return true;
	case TEK_Left:
		if (Line.Cursor > 0)
			--Line.Cursor;
		AdjustVisibleStart();
		return true;
	case TEK_Right:
		if (Line.Cursor < Line.Length)
			++Line.Cursor;
		AdjustVisibleStart();
		return true;
	case KeyBackspace:
		if (Line.Cursor > 0)
		{
			DeleteAt(--Line.Cursor);
			// The view moves back with the cursor, which keeps the cursor in its column while text
			// is hidden on the left.
			if (Line.VisibleStart > 0)
				--Line.VisibleStart;
		}
		C_ResetCompletion();
		return true;
	case TEK_Delete:
		if (Line.Cursor < Line.Length)
		{
			DeleteAt(Line.Cursor);
			AdjustVisibleStart();
		}
		C_ResetCompletion();
		return true;
	case KeyTab:
		CompleteWord(!shift);
		return true;
	case TEK_Up:
		HistoryOlder();
		C_ResetCompletion();
		return true;
	case TEK_Down:
		HistoryNewer();
		C_ResetCompletion();
		return true;
	case KeyEnter:
		RunLine();
		return true;
	case TEK_Escape:
	case KeyBackquote:
		// During start-up the key is left to others. On the full console it runs menu_main instead
		// of toggling the console.
		if (Game.GameState == GS_Startup)
			return false;
		if (Game.GameState == GS_FullConsole)
		{
			char command[] = "menu_main";
			C_RunCommandText(command, 0);
			return true;
		}
		ClearLine();
		C_ToggleConsoleState();
		return true;
	case 'C':
		if (ctrl && Line.Length > 0)
		{
			Line.Text[Line.Length] = '\0';
			I_CopyToClipboard(Line.Text);
		}
		C_ResetCompletion();
		return true;
	case 'V':
		if (ctrl)
			PasteClipboard();
		C_ResetCompletion();
		return true;
	case 'D':
		// Needs an empty line, so typed text is not lost. The variable's text then runs as if
		// typed: it is echoed and enters the history.
		if (ctrl && Line.Length == 0 && (*con_ctrl_d)[0] != '\0')
		{
			SetLine(*con_ctrl_d, strlen(*con_ctrl_d));
			RunLine();
		}
		return true;
	case 'X':
		if (ctrl)
		{
			ClearLine();
			C_ResetCompletion();
		}
		return true;
	default:
		return true;
	}
}

void TypeCharacter(int character)
{
	// InsertText would stop at the limit too, but returning here leaves the history position and
	// the completion as they were.
	if (Line.Length >= INPUT_LINE_MAX)
		return;
	const char c = char(character);
	InsertText(&c, 1);
	HistoryPosition = nullptr;
	C_ResetCompletion();
}
}  // namespace

const char *C_InputLineText()
{
	Line.Text[Line.Length] = '\0';
	return Line.Text;
}

int C_InputLineLength() { return Line.Length; }
int C_InputLineCursor() { return Line.Cursor; }
int C_InputLineVisibleStart() { return Line.VisibleStart; }
void C_ResetHistoryPosition() { HistoryPosition = nullptr; }

// Makes the next Tab read the line afresh and list its matches again.
void C_ResetCompletion()
{
	Completion.Cycling = false;
	Completion.Listed = false;
}

// The text in the input line stays, even if it came from an entry freed here.
void C_ClearHistory()
{
	while (OldestEntry != nullptr)
	{
		FHistoryEntry *entry = OldestEntry;
		OldestEntry = entry->Newer;
		delete entry;
	}
	NewestEntry = nullptr;
	HistoryPosition = nullptr;
	HistoryCount = 0;
}

bool C_HandleConsoleEvent(const FInputEvent *event)
{
	if (event == nullptr || event->Kind != IEV_TextEntry)
		return false;
	if ((ConsoleState != CST_Down && ConsoleState != CST_Opening) || M_MenuOpen != 0)
		return false;

	int code = event->Code;
	bool wheel = false;
	switch (event->SubKind)
	{
	case IEVS_Char:
		TypeCharacter(code);
		C_RestartCursorBlink();
		return true;
	case IEVS_KeyDown:
	case IEVS_KeyRepeat:
		break;
	case WheelDown:
		code = event->Modifiers & TEM_Shift ? TEK_Down : TEK_PageDown;
		wheel = true;
		break;
	case WheelUp:
		code = event->Modifiers & TEM_Shift ? TEK_Up : TEK_PageUp;
		wheel = true;
		break;
	default:
		return false;
	}
	if (!HandleKey(code, event->Modifiers, wheel))
		return false;
	C_RestartCursorBlink();
	return true;
}

CONSOLE_COMMAND(history)
{
	for (const FHistoryEntry *entry = OldestEntry; entry != nullptr; entry = entry->Newer)
		C_Print("   %s\n", entry->Text.GetChars());
}
