// Runs the engine program the way every program test does: in a fresh
// temporary directory, with its own configuration file there, SDL's dummy
// drivers and no standard input. A run that waits for some output watches the
// program's output as it comes and interrupts the program the moment that
// output is there; the time limit is only a safety net against a hang.
//
//     FProgramRun run;
//     run.Args = {"-warp", "1"};
//     run.StopWhen = OutputHas("\034+MAP01");
//     const FProgramResult result = RunInstalledQuorl(dir, run);
//     EXPECT_TRUE(result.Stopped);
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

// True once the output so far (standard output, standard error) holds what a
// run waits for.
using FOutputWait = std::function<bool(const std::string &out, const std::string &err)>;

struct FProgramResult
{
	int ExitStatus = -1;   // the process's exit status, or -1 when a signal ended it
	int Signal = 0;        // the signal that ended it, if any
	bool TimedOut = false; // the time limit passed and the program was killed
	// What the run waited for appeared and the program was still running
	// (RunOnSeconds later), so the runner sent it StopSignal.
	bool Stopped = false;
	double CpuSeconds = 0; // user and system time the program used
	std::string Out;
	std::string Err;
};

struct FProgramRun
{
	std::vector<std::string> Args;             // after the program name and -config
	std::vector<std::string> Environment;      // extra NAME=value entries
	double TimeLimitSeconds = 30;              // the program is killed past it
	bool PassConfig = true;                    // add -config <dir>/quorl.ini
	// When set, the program is sent StopSignal as soon as this holds. The
	// signal is an interrupt by default, which the program takes as a request
	// to quit through its exit functions; the rest of its output and its exit
	// status are collected as it ends.
	FOutputWait StopWhen;
	// How long the program must go on running after StopWhen first holds,
	// for runs that check that it keeps running.
	double RunOnSeconds = 0;
	int StopSignal = SIGINT;
};

// The RunOnSeconds of a run that checks that the program keeps running after
// the output it waited for: a level entered, a demo ended, an error shown.
// Long enough for the next tics' output (a second entry, a fatal error) to
// show up.
constexpr double KeepsRunningSeconds = 1;

// Waits for standard output to hold the piece.
FOutputWait OutputHas(std::string piece);
// Waits for standard output or standard error to hold the piece.
FOutputWait AnyOutputHas(std::string piece);
// Waits for standard output to hold each piece.
FOutputWait OutputHasAll(std::vector<std::string> pieces);
// Waits for standard output to hold these whole lines in this order.
FOutputWait OutputHasLinesInOrder(std::vector<std::string> lines);
// Waits for every one of the waits to hold.
FOutputWait AllOf(std::vector<FOutputWait> waits);

// The path of build/quorl.
const char *QuorlProgramPath();

// Runs the program in dir; its working directory is dir. Unless the test names
// one, "-frontend /nonexistent/menu" is added so that no menu program starts.
FProgramResult RunQuorl(const FTempDir &dir, const FProgramRun &run);
// The same for another program of the build (a test harness): the path names
// it instead of build/quorl.
FProgramResult RunProgram(const char *path, const FTempDir &dir, const FProgramRun &run);

// What a test installs beside the program file.
enum class EInstall
{
	ProgramOnly,
	WithPackage,               // quorl.pk3
	WithPackageAndGameData,    // quorl.pk3 and tesk2.wad
};

// Installs build/quorl into dir as a user does, with the build's package and
// game data as asked, so that the program finds them in its own directory.
// Returns the path of the installed program.
std::string InstallQuorl(const FTempDir &dir, EInstall what = EInstall::WithPackageAndGameData);
// Runs the copy that InstallQuorl put into dir, guarded like RunQuorl.
FProgramResult RunInstalledQuorl(const FTempDir &dir, const FProgramRun &run);
