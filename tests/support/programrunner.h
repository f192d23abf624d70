// Runs the engine program the way every program test does: in a fresh
// temporary directory, with its own configuration file there, SDL's dummy
// drivers, no standard input and a time limit.
#pragma once

#include <string>
#include <vector>

#include "tests/support/tempdir.h"

struct FProgramResult
{
	int ExitStatus = -1;   // the process's exit status, or -1 when killed by a signal
	int Signal = 0;        // the signal that ended it, if any
	bool TimedOut = false;
	std::string Out;
	std::string Err;
};

struct FProgramRun
{
	std::vector<std::string> Args;             // after the program name and -config
	std::vector<std::string> Environment;      // extra NAME=value entries
	double TimeLimitSeconds = 30;
	bool PassConfig = true;                    // add -config <dir>/quorl.ini
};

// The path of build/quorl.
const char *QuorlProgramPath();

// Runs the program in dir; its working directory is dir. Unless the test names
// one, "-frontend /nonexistent/menu" is added so that no menu program starts.
FProgramResult RunQuorl(const FTempDir &dir, const FProgramRun &run);
// The same for another program of the build (a test harness): the path names
// it instead of build/quorl.
FProgramResult RunProgram(const char *path, const FTempDir &dir, const FProgramRun &run);
