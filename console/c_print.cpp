// The print path: every message of the program, whatever its origin, passes
// C_PrintText, which filters it by level and hands it in a fixed order to the
// log file, standard output, the console's scroll-back and the notify lines.
// Also here: the centre-screen messages, the log file with its logfile command,
// echo, and the msg variables that choose what is shown and in which colour.
//
// Text reaching the terminal or the log may come from peers (chat) and from
// game data (demos, scripts), so control bytes are dropped there; the console
// itself draws every byte as a glyph and gets the text unchanged.
#include "console/c_print.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/m_misc.h"
#include "core/refstring.h"
#include "game/g_gamevars.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "platform/i_system.h"
#include "ui/statusbar/hudmessages.h"
#include "ui/statusbar/sbar.h"
#include "video/v_font.h"
#include "video/v_video.h"

// Mirrors the defaults until the variable callbacks first run.
int PrintColors[NUM_PRINT_COLORS] = {6, 5, 2, 3, 3, 5, 4};

namespace
{
constexpr int NumTextColors = 21;

void SetPrintColor(int index, int value)
{
	PrintColors[index] = value >= 0 && value < NumTextColors ? value : 0;
}
}  // namespace

CVAR(Int, msg, 0, CVF_Saved)
CUSTOM_CVAR(Int, msg0color, 6, CVF_Saved) { SetPrintColor(0, self); }
CUSTOM_CVAR(Int, msg1color, 5, CVF_Saved) { SetPrintColor(1, self); }
CUSTOM_CVAR(Int, msg2color, 2, CVF_Saved) { SetPrintColor(2, self); }
CUSTOM_CVAR(Int, msg3color, 3, CVF_Saved) { SetPrintColor(3, self); }
CUSTOM_CVAR(Int, msg4color, 3, CVF_Saved) { SetPrintColor(4, self); }
CUSTOM_CVAR(Int, msgmidcolor, 5, CVF_Saved) { SetPrintColor(PRINTCOLOR_MID, self); }
CUSTOM_CVAR(Int, msgmidcolor2, 4, CVF_Saved) { SetPrintColor(PRINTCOLOR_MID2, self); }
CVAR(Float, con_midtime, 3.0f, CVF_Saved)

namespace
{

// The log: the file written to, and whether logfile opened it (a file handed
// in by C_SetLogFile belongs to its caller). The log is written to its own
// name and flushed after every write, so a crash or a kill keeps everything
// printed before it and the file can be followed while the game runs.
FILE *LogFile;
FRefString LogPath;
bool LogOwned;
bool LogWriteFailed;
bool LogCloseRegistered;

enum class ETerminal
{
	Stdout,  // keeps colour escapes: the terminal shows what the console shows
	Log,     // drops colour escapes with their selectors
};

// Control bytes that would move the cursor, recolour or reset a terminal.
// The console's separator-bar glyphs (0x1D-0x1F) do none of that, and the
// terminal shows the same bytes the console draws as a bar.
bool IsDroppedControl(uint8_t byte, ETerminal terminal)
{
	if (byte == '\t' || byte == '\n' || byte == '\r')
		return false;
	if (terminal == ETerminal::Stdout && (byte == uint8_t(TextColorEscapeByte) || (byte >= 0x1D && byte <= 0x1F)))
		return false;
	return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
}

// The text as the terminal or the log may show it.
FRefString FilterText(const char *text, ETerminal terminal)
{
	FRefString out;
	const char *run = text;
	const char *c = text;
	while (*c != '\0')
	{
		const bool escape = *c == TextColorEscapeByte && terminal == ETerminal::Log;
		if (!escape && !IsDroppedControl(uint8_t(*c), terminal))
		{
			++c;
			continue;
		}
		out.AppendChars(run, size_t(c - run));
		c = escape ? C_SkipColorSelector(c + 1) : c + 1;
		run = c;
	}
	out.AppendChars(run, size_t(c - run));
	return out;
}

// A log that stops taking text (a full card) keeps what it holds; the failure
// is said once, and nothing more is written to that file.
void NoteLogWrite(bool written)
{
	if (written || LogWriteFailed)
		return;
	LogWriteFailed = true;
	C_Print("Could not write log %s: %s\n", LogPath.IsEmpty() ? "file" : LogPath.GetChars(), strerror(errno));
}

void WriteLogBytes(const char *bytes, size_t length)
{
	if (LogFile == nullptr || LogWriteFailed)
		return;
	const bool written = fwrite(bytes, 1, length, LogFile) == length && fflush(LogFile) == 0;
	NoteLogWrite(written);
}

void WriteToLog(const char *text)
{
	if (LogFile == nullptr || LogWriteFailed)
		return;
	const FRefString clean = FilterText(text, ETerminal::Log);
	WriteLogBytes(clean.GetChars(), clean.Len());
}

// Closes a log that logfile opened.
void FinishLog()
{
	FILE *file = LogFile;
	const bool owned = LogOwned;
	const bool failed = LogWriteFailed;
	LogFile = nullptr;
	LogOwned = false;
	LogWriteFailed = false;
	if (file == nullptr || !owned)
		return;
	if (fclose(file) != 0 && !failed)
		C_Print("Could not write log %s: %s\n", LogPath.GetChars(), strerror(errno));
	LogPath = "";
}

bool StartLog(const char *path)
{
	FILE *file = fopen(path, "w");
	if (file == nullptr)
		return false;
	LogFile = file;
	LogOwned = true;
	LogWriteFailed = false;
	LogPath = path;
	if (!LogCloseRegistered)
	{
		LogCloseRegistered = true;
		I_AtTerm(FinishLog);
	}
	return true;
}

// The console's end of the print front: the filtered text to the log and
// standard output, the text unchanged to the scroll-back and the notify lines.
int PrintToConsole(int level, const char *text)
{
	if (I_IsPrintSuppressed() || text == nullptr || text[0] == '\0' || level < *msg)
		return 0;

	WriteToLog(text);
	I_PrintToStdout(FilterText(text, ETerminal::Stdout).GetChars());

	C_AddConsoleText(level, text);

	if (C_IsConsoleInGame() && ScreenFrameBuffer != nullptr && ScreenFrameBuffer->Font != nullptr)
	{
		C_AddNotifyLine(level, text);
		C_RedrawDuringStartup(false, false);
	}
	return int(strlen(text));
}

bool DeveloperMessagesWanted() { return *developer; }

// A fatal error ends the log with its message, so the log says why it stops.
void WriteFatalErrorToLog(const char *message)
{
	if (LogFile == nullptr || LogWriteFailed)
		return;
	fprintf(LogFile, "\n**** DIED WITH FATAL ERROR:\n%s\n", message);
	fflush(LogFile);
}

// Static registration: the sink is in place before main() runs, so start-up
// output takes the same path as all later output.
[[maybe_unused]] const bool PrintSinkRegistered =
	(C_SetPrintSink(FPrintSink{PrintToConsole, DeveloperMessagesWanted}), I_SetFatalLogWriter(WriteFatalErrorToLog),
	 true);

constexpr uint32_t CenterMessageId = MakeHUDMessageId('C', 'N', 'T', 'R');

// A bar drawn with the console font's bar glyphs, in colour G.
void AppendCenterBar(FRefString &text)
{
	text += "\x1CG\n\x1D";
	for (int i = 0; i < 31; ++i)
		text += '\x1E';
	text += '\x1F';
}

void ShowCenterMessage(const char *text, bool bold)
{
	if (text == nullptr)
	{
		if (StatusBar != nullptr)
			delete StatusBar->DetachMessageById(CenterMessageId);
		return;
	}

	// One text, so the colour chosen after the opening bar reaches the message.
	FRefString framed;
	AppendCenterBar(framed);
	framed += bold ? "\x1C" "D\n" : "\x1C" "B\n";
	framed += text;
	AppendCenterBar(framed);
	framed += "\x1C-\n";
	C_AddConsoleText(-1, framed.GetChars());

	if (LogFile != nullptr)
	{
		static const char separator[] = "\n<------------------------------->\n";
		FRefString logged(separator);
		logged += FilterText(text, ETerminal::Log);
		logged += separator;
		WriteLogBytes(logged.GetChars(), logged.Len());
	}

	if (StatusBar == nullptr)
		return;
	const int color = PrintColors[bold ? PRINTCOLOR_MID2 : PRINTCOLOR_MID];
	StatusBar->AddMessage(new DHUDMessage(text, 1.5f, 0.375f, 0, 0, color, *con_midtime),
		CenterMessageId);
}
}  // namespace

const char *C_SkipColorSelector(const char *selector)
{
	if (*selector == '\0')
		return selector;
	if (*selector != '[')
		return selector + 1;
	const char *close = strchr(selector, ']');
	return close != nullptr ? close + 1 : selector + strlen(selector);
}

char C_ConsoleColorLetter(int level)
{
	// General messages keep the console's own text colour whatever msg2color
	// says; that variable colours their notify lines only.
	if (level == PL_GENERAL)
		return 'A' + 1;
	if (level == PL_WARNING)
		return 'A' + 3;
	if (level >= 0 && level <= PL_TEAMCHAT)
		return char('A' + PrintColors[level]);
	return 'A' + 1;
}

int C_NotifyColor(int level)
{
	if (level >= 0 && level <= PL_TEAMCHAT)
		return PrintColors[level];
	return 11;
}

void C_ShowCenterMessageBold(const char *text) { ShowCenterMessage(text, true); }

void C_ShowCenterMessage(const char *text)
{
	if (StatusBar == nullptr)
		return;
	ShowCenterMessage(text, false);
}

FILE *C_GetLogFile() { return LogFile; }

void C_SetLogFile(FILE *file)
{
	FinishLog();
	LogFile = file;
}

CONSOLE_COMMAND(echo)
{
	const int last = args.ArgCount() - 1;
	for (int i = 1; i <= last; ++i)
	{
		FRefString text(args.Arg(i));
		const size_t length = DecodeCEscapes(text.PinBuffer());
		text.UnpinBuffer();
		text.Truncate(int(length));
		C_Print("%s%s", text.GetChars(), i < last ? " " : "\n");
	}
}

CONSOLE_COMMAND(logfile)
{
	if (args.ArgCount() > 1 && !C_GameDataMayUsePath("logfile", args.Arg(1)))
		return;

	const char *now = CurrentTimeString();
	if (LogFile != nullptr)
	{
		C_Print("Log stopped: %s\n", now);
		FinishLog();
	}
	if (args.ArgCount() < 2)
		return;
	if (!StartLog(args.Arg(1)))
	{
		C_Print("Could not start log\n");
		return;
	}
	C_Print("Log started: %s\n", now);
}
