// The return to the device's menu program: when the program quits, its clean-up
// runs and the process is replaced by the menu (or the program "-frontend"
// names), as the device expects of every game it starts.
#pragma once

#include "core/refstring.h"

// The program to run at exit and the directory to start it in.
struct FFrontendChoice
{
	FRefString Program;
	FRefString Directory;
};

// The choice for a "-frontend" value (null when none) given the working
// directory the value is relative to ("" when unknown). A relative value is
// made absolute against it; the directory is the program's own.
FFrontendChoice GP2X_ChooseFrontend(const char *frontend, const char *workingDirectory);

// True when the path may be run at exit: absolute, a regular file, executable.
bool GP2X_CanRunFrontend(const char *path);

// Replaces the process; returns only when that failed. The default changes to
// the directory and executes the program with its path as its only argument.
using FFrontendExec = void (*)(const char *program, const char *directory);
void GP2X_SetFrontendExec(FFrontendExec exec);

// Takes the "-frontend" choice while the working directory is still the one
// the value was given in, and registers GP2X_Exit with the C library's exit
// handlers. Once only.
void GP2X_InstallExitHandler();

// The exit handler: the exit functions, the quit bookkeeping, sound and SDL
// shut down, then the announced hand-over to the front end.
void GP2X_Exit();
