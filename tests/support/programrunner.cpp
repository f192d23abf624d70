// The program runner for tests that start build/quorl.
#include "tests/support/programrunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#ifndef QUORL_PROGRAM_PATH
#define QUORL_PROGRAM_PATH "build/quorl"
#endif

const char *QuorlProgramPath() { return QUORL_PROGRAM_PATH; }

namespace
{
double NowSeconds()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec + now.tv_nsec / 1e9;
}

[[noreturn]] void ExecProgram(const char *path, const FTempDir &dir, const FProgramRun &run,
	const std::string &outPath, const std::string &errPath)
{
	if (chdir(dir.Path().c_str()) != 0)
		_exit(127);
	const int in = open("/dev/null", O_RDONLY);
	const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (in < 0 || out < 0 || err < 0)
		_exit(127);
	dup2(in, 0);
	dup2(out, 1);
	dup2(err, 2);

	setenv("SDL_VIDEODRIVER", "dummy", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	for (const std::string &entry : run.Environment)
		putenv(const_cast<char *>(entry.c_str()));

	std::vector<std::string> args{path};
	if (run.PassConfig)
	{
		args.push_back("-config");
		args.push_back(dir.File("quorl.ini"));
	}
	args.insert(args.end(), run.Args.begin(), run.Args.end());
	std::vector<char *> argv;
	for (std::string &arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	execv(argv[0], argv.data());
	_exit(127);
}
}  // namespace

FProgramResult RunQuorl(const FTempDir &dir, const FProgramRun &run)
{
	// The program hands the device to its menu program when it quits; a test
	// never lets it start one.
	FProgramRun guarded = run;
	if (std::find(run.Args.begin(), run.Args.end(), "-frontend") == run.Args.end())
	{
		guarded.Args.push_back("-frontend");
		guarded.Args.push_back("/nonexistent/menu");
	}
	return RunProgram(QuorlProgramPath(), dir, guarded);
}

FProgramResult RunProgram(const char *path, const FTempDir &dir, const FProgramRun &run)
{
	FProgramResult result;
	const std::string outPath = dir.File(".quorl-stdout");
	const std::string errPath = dir.File(".quorl-stderr");

	const pid_t child = fork();
	if (child == 0)
		ExecProgram(path, dir, run, outPath, errPath);
	if (child < 0)
		return result;

	const double deadline = NowSeconds() + run.TimeLimitSeconds;
	int status = 0;
	for (;;)
	{
		const pid_t done = waitpid(child, &status, WNOHANG);
		if (done == child)
			break;
		if (NowSeconds() > deadline)
		{
			result.TimedOut = true;
			kill(child, SIGKILL);
			waitpid(child, &status, 0);
			break;
		}
		usleep(10000);
	}

	if (WIFEXITED(status))
		result.ExitStatus = WEXITSTATUS(status);
	if (WIFSIGNALED(status))
		result.Signal = WTERMSIG(status);
	result.Out = ReadFileText(outPath);
	result.Err = ReadFileText(errPath);
	unlink(outPath.c_str());
	unlink(errPath.c_str());
	return result;
}
