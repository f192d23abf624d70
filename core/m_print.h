// The print front: every message of the program is formatted here with a
// print level and handed to one sink. The console registers the sink that
// sends it to the log file, standard output, the scroll-back and the notify
// lines; core only formats, so the lowest modules can print without knowing
// where their text goes.
#pragma once

#include <cstdarg>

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

// Where formatted text goes. Print returns the length of the text when it was
// printed, 0 when it was dropped; DebugEnabled says whether developer
// messages are wanted.
struct FPrintSink
{
	int (*Print)(int level, const char *text) = nullptr;
	bool (*DebugEnabled)() = nullptr;
};

// Replaces the sink. With none set, text is dropped.
void C_SetPrintSink(const FPrintSink &sink);
const FPrintSink &C_CurrentPrintSink();

// Returns the length of the text when it was printed, 0 when it was dropped.
int C_PrintText(int level, const char *text);
int C_FormatPrint(int level, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
int C_Print(const char *format, ...) __attribute__((format(printf, 1, 2)));
int C_PrintAtLevel(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Prints at the general level only while developer messages are wanted.
int C_DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
