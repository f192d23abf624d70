// Starting console_run, the harness that runs "+" arguments, thinker tics and
// the exit functions like the program's start-up, for the program tests of the
// console and of its configuration files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programrunner.h"

#ifndef QUORL_CONSOLE_RUN_PATH
#define QUORL_CONSOLE_RUN_PATH "build/tests/console/console_run"
#endif

// Runs the harness in dir with just these arguments; a run that hangs or
// fails fails the test, with what it wrote to standard error.
inline FProgramResult RunConsole(const FTempDir &dir, std::vector<std::string> args)
{
	FProgramRun run;
	run.Args = std::move(args);
	run.PassConfig = false;
	run.TimeLimitSeconds = 20;
	const FProgramResult result = RunProgram(QUORL_CONSOLE_RUN_PATH, dir, run);
	EXPECT_FALSE(result.TimedOut);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	return result;
}
