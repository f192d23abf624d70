// The crash catcher: on a fatal signal (bad memory access, illegal
// instruction, arithmetic fault, bus error) a child process writes a crash log
// with the reason, the system and the program's own report, while the
// crashed process waits for it.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

// Bounded text building without the C library's formatter, for code that runs
// in the forked child of a crashed process: no allocation, no locks. Text that
// does not fit before End is dropped.
struct FCrashTextSink
{
	char *Pos;
	char *End;  // one past the last byte that may hold text; a NUL always fits after

	void Add(const char *text);
	// At most count characters, fewer at a NUL.
	void AddN(const char *text, size_t count);
	void AddSigned(int64_t value);
	void AddHex(uint64_t value);  // lower case, no prefix
};

// Fills the buffer from start up to end with the program's report; returns the
// length written, or 0 or less for none. Runs in the forked child of a crashed
// process: it may neither allocate nor take locks.
using FCrashReportWriter = int (*)(char *start, char *end);

// Stores the log path (not copied) and the writer, and catches each listed
// signal that is SIGSEGV, SIGILL, SIGFPE or SIGBUS. Any other entry, or one
// whose handler cannot be set, becomes 0 and makes the result -1; else 0.
int I_InstallCrashCatcher(int count, int *signals, const char *logPath, FCrashReportWriter writer);

// The handler itself, installed with signal information.
void I_CrashSignalHandler(int signal, siginfo_t *info, void *context);

// The program's report: version, command line and loaded files, then the
// lines of the engine above (the game's map and view).
int I_WriteCrashReport(char *start, char *end);

// Adds the engine's own lines to the report; registered by the game at
// start-up, null for none. Runs in the crashed process's child, with the same
// limits as a report writer.
using FCrashReportLines = void (*)(FCrashTextSink &text);
void I_SetCrashReportLines(FCrashReportLines lines);

// The reason text of a signal and its code (without information, code 0
// and hasInfo false), or null when the signal was not a real fault.
const char *I_CrashReason(int signal, int code, bool hasInfo);
