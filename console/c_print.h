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

int C_PrintText(int level, const char *text);
int C_FormatPrint(int level, const char *format, va_list args) __attribute__((format(printf, 2, 0)));
int C_Print(const char *format, ...) __attribute__((format(printf, 1, 2)));
int C_PrintAtLevel(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));
int C_DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The log file of the logfile command, or null when none is open.
FILE *C_GetLogFile();
// Makes an already opened file the log file (null: none); the caller keeps
// ownership of the file.
void C_SetLogFile(FILE *file);
