// Program entry and the exit-function list.
//
// Subsystems register their clean-up here instead of with the C library, so it
// runs in one known order (last registered first) when the program quits.
#pragma once

#include <climits>
#include <cstddef>

constexpr int MAX_TERMS = 64;

using FTermFunction = void (*)();
using FStartupFunction = void (*)();

// The process entry's work, with the start-up to hand over to once the
// arguments and the program directory are known; the program passes its
// console set-up and start-up driver (game/program/main.cpp), tests their
// own. Returns 0 when the start-up returns and -1 when SDL cannot be started.
int I_Main(int argc, char **argv, FStartupFunction startup);

void I_AddTermFunction(FTermFunction function, const char *name);
void I_PopTermFunction();
void I_CallTermFunctions();
// Called last by the exit handler, after the exit functions ran: once a fatal
// error has happened the process ends here with status 255, whatever exit()
// was asked for.
void I_EndIfFatalError();

// Registers a function under its own name.
#define I_AtTerm(function) I_AddTermFunction(function, #function)

// The directory of the executable with a trailing '/', or "./".
extern char ProgramDirectory[PATH_MAX];

// Finds the running executable's own path; false when it cannot be found.
using FSelfPathFunction = bool (*)(char *out, size_t size);

// Computes the program directory from argv[0] into out. A name without '/' was
// found through PATH, so the executable's own path is asked for; "./" is the
// last resort.
void I_ComputeProgramDirectory(char *out, size_t size, const char *argv0, FSelfPathFunction selfPath);
bool I_ReadSelfPath(char *out, size_t size);
