// The crash catcher: on a fatal signal, a report of the program's state is
// written to a log file.
#pragma once

// Writes the program's own part of a crash report to the file descriptor.
using FCrashReportWriter = void (*)(int fd);

void I_InstallCrashCatcher(const char *logPath, FCrashReportWriter writer);
void I_WriteCrashReport(int fd);
