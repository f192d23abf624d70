// The print path: every message of the program goes through here with a print
// level, to the log file, standard output, the console and the notify lines.
#pragma once

#include <cstdarg>
#include <cstdio>

enum EPrintLevel
{
	PL_PICKUP = 0,
	PL_OBITUARY = 1,
	PL_GENERAL = 2,
	PL_CHAT = 3,
	PL_TEAMCHAT = 4,
	PL_ECHO = 127,
	PL_TOGGLE = 128,
	PL_WARNING = 200,
};

// Returns the length of the text when it was printed, 0 when it was dropped.
int C_PrintText(int level, const char *text);
int C_FormatPrint(int level, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
int C_Print(const char *format, ...) __attribute__((format(printf, 1, 2)));
int C_PrintAtLevel(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Prints at the general level only while developer is on.
int C_DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Centre-screen messages: echoed to the console between two bars, to the log,
// and shown as a timed HUD message on the current status bar. A null text
// removes the current one.
void C_ShowCenterMessage(const char *text);
void C_ShowCenterMessageBold(const char *text);

// The log file of the logfile command, or null when none is open.
FILE *C_GetLogFile();
// Makes an already opened file the log file (null: none); the caller keeps
// ownership of the file.
void C_SetLogFile(FILE *file);

// The text colours of the print levels, mirrored from msg0color..msg4color,
// msgmidcolor and msgmidcolor2 (a value outside 0..20 reads as 0).
constexpr int NUM_PRINT_COLORS = 7;
constexpr int PRINTCOLOR_MID = 5;
constexpr int PRINTCOLOR_MID2 = 6;
extern int PrintColors[NUM_PRINT_COLORS];

// The end of the colour selector that follows an escape byte: one character,
// or a bracketed colour name through its closing bracket.
const char *C_SkipColorSelector(const char *selector);

// The colour letter the console puts after the escape byte in front of a print
// of that level (0 and up).
char C_ConsoleColorLetter(int level);
// The text colour of a notify line of that level.
int C_NotifyColor(int level);
