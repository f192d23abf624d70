// The print path: every message of the program goes through here with a print
// level, to the log file, standard output, the console and the notify lines.
// The formatting front (C_Print and its kin, the print levels) is core's
// (core/m_print.h); this file registers the console's sink behind it.
#pragma once

#include <cstdio>

#include "core/m_print.h"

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
