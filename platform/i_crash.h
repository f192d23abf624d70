// The crash catcher: on a fatal signal (bad memory access, illegal
// instruction, arithmetic fault, bus error) a child process writes a crash log
// with the reason, the system and the program's own report, while the
// crashed process waits for it.
#pragma once

#include <csignal>
#include <cstddef>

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

// The program's report: version, command line, loaded files, map and view.
int I_WriteCrashReport(char *start, char *end);

// The reason text of a signal and its code (without information, code 0
// and hasInfo false), or null when the signal was not a real fault.
const char *I_CrashReason(int signal, int code, bool hasInfo);
