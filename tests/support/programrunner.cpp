// The program runner for tests that start build/quorl or a harness of the
// build. The program writes to files in its directory (as it would to a
// terminal's redirect); the runner reads them as they grow, so that a run can
// end as soon as the output it waits for is there.
#include "tests/support/programrunner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "tests/support/outputtext.h"

extern char **environ;

#ifndef QUORL_PROGRAM_PATH
#define QUORL_PROGRAM_PATH "build/quorl"
#endif
#ifndef QUORL_PACKAGE_PATH
#define QUORL_PACKAGE_PATH "build/quorl.pk3"
#endif
#ifndef QUORL_GAMEDATA_PATH
#define QUORL_GAMEDATA_PATH "build/tesk2.wad"
#endif

const char *QuorlProgramPath() { return QUORL_PROGRAM_PATH; }

namespace
{
// How long a program has to end after the stop signal before it is killed.
constexpr double StopGraceSeconds = 10;
// How often the output is looked at while the program runs.
constexpr useconds_t PollMicroseconds = 10000;

double Seconds(const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

double NowSeconds()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One of the program's output files, read as it grows through a descriptor
// of the runner's own, so that the program's write position is not moved.
class FGrowingFile
{
public:
	explicit FGrowingFile(const std::string &path)
	    : Path(path),
	      WriteFd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
	      ReadFd(open(path.c_str(), O_RDONLY | O_CLOEXEC))
	{
	}
	~FGrowingFile()
	{
		CloseWriter();
		if (ReadFd >= 0)
			close(ReadFd);
		unlink(Path.c_str());
	}
	FGrowingFile(const FGrowingFile &) = delete;
	FGrowingFile &operator=(const FGrowingFile &) = delete;

	bool IsOpen() const { return WriteFd >= 0 && ReadFd >= 0; }
	int Writer() const { return WriteFd; }
	void CloseWriter()
	{
		if (WriteFd >= 0)
			close(WriteFd);
		WriteFd = -1;
	}
	// Appends what the program wrote since the last call.
	void CatchUp()
	{
		char buffer[4096];
		for (ssize_t got; (got = read(ReadFd, buffer, sizeof(buffer))) > 0;)
			Text.append(buffer, size_t(got));
	}
	const std::string &Contents() const { return Text; }

private:
	std::string Path;
	int WriteFd;
	int ReadFd;
	std::string Text;
};

// NAME=value entries: the test's own environment with the dummy drivers and
// the run's entries in place of any of the same name.
std::vector<std::string> ProgramEnvironment(const FProgramRun &run)
{
	std::vector<std::string> entries;
	for (char **entry = environ; *entry != nullptr; ++entry)
		entries.emplace_back(*entry);
	auto set = [&entries](const std::string &entry) {
		const std::string name = entry.substr(0, entry.find('=') + 1);
		const auto same = std::find_if(entries.begin(), entries.end(),
			[&name](const std::string &old) { return old.compare(0, name.size(), name) == 0; });
		if (same != entries.end())
			*same = entry;
		else
			entries.push_back(entry);
	};
	set("SDL_VIDEODRIVER=dummy");
	set("SDL_AUDIODRIVER=dummy");
	for (const std::string &entry : run.Environment)
		set(entry);
	return entries;
}

std::vector<std::string> ProgramArguments(const char *path, const FTempDir &dir, const FProgramRun &run)
{
	std::vector<std::string> args{path};
	if (run.PassConfig)
	{
		args.push_back("-config");
		args.push_back(dir.File("quorl.ini"));
	}
	args.insert(args.end(), run.Args.begin(), run.Args.end());
	return args;
}

std::vector<char *> Pointers(std::vector<std::string> &strings)
{
	std::vector<char *> pointers;
	for (std::string &text : strings)
		pointers.push_back(text.data());
	pointers.push_back(nullptr);
	return pointers;
}

// Everything the child needs is made before the fork: a test may run programs
// from several threads, and the child must not allocate.
[[noreturn]] void ExecProgram(const std::string &workDir, int in, int out, int err, char *const *argv,
	char *const *envp)
{
	if (chdir(workDir.c_str()) != 0)
		_exit(127);
	dup2(in, 0);
	dup2(out, 1);
	dup2(err, 2);
	execve(argv[0], argv, envp);
	_exit(127);
}

FProgramRun Guarded(const FProgramRun &run)
{
	// The program hands the device to its menu program when it quits; a test
	// never lets it start one.
	FProgramRun guarded = run;
	if (std::find(run.Args.begin(), run.Args.end(), "-frontend") == run.Args.end())
	{
		guarded.Args.push_back("-frontend");
		guarded.Args.push_back("/nonexistent/menu");
	}
	return guarded;
}
}  // namespace

FOutputWait OutputHas(std::string piece)
{
	return [piece = std::move(piece)](const std::string &out, const std::string &) {
		return out.find(piece) != std::string::npos;
	};
}

FOutputWait AnyOutputHas(std::string piece)
{
	return [piece = std::move(piece)](const std::string &out, const std::string &err) {
		return out.find(piece) != std::string::npos || err.find(piece) != std::string::npos;
	};
}

FOutputWait OutputHasAll(std::vector<std::string> pieces)
{
	return [pieces = std::move(pieces)](const std::string &out, const std::string &) {
		return std::all_of(pieces.begin(), pieces.end(),
			[&out](const std::string &piece) { return out.find(piece) != std::string::npos; });
	};
}

FOutputWait OutputHasLinesInOrder(std::vector<std::string> lines)
{
	return [lines = std::move(lines)](const std::string &out, const std::string &) {
		return HoldsInOrder(SplitLines(out), lines);
	};
}

FOutputWait AllOf(std::vector<FOutputWait> waits)
{
	return [waits = std::move(waits)](const std::string &out, const std::string &err) {
		return std::all_of(waits.begin(), waits.end(), [&](const FOutputWait &wait) { return wait(out, err); });
	};
}

FProgramResult RunQuorl(const FTempDir &dir, const FProgramRun &run)
{
	return RunProgram(QuorlProgramPath(), dir, Guarded(run));
}

FProgramResult RunProgram(const char *path, const FTempDir &dir, const FProgramRun &run)
{
	FProgramResult result;
	std::vector<std::string> args = ProgramArguments(path, dir, run);
	std::vector<std::string> environment = ProgramEnvironment(run);
	const std::vector<char *> argv = Pointers(args);
	const std::vector<char *> envp = Pointers(environment);
	FGrowingFile out(dir.File(".quorl-stdout"));
	FGrowingFile err(dir.File(".quorl-stderr"));
	const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
	if (!out.IsOpen() || !err.IsOpen() || in < 0)
	{
		if (in >= 0)
			close(in);
		return result;
	}

	const pid_t child = fork();
	if (child == 0)
		ExecProgram(dir.Path(), in, out.Writer(), err.Writer(), argv.data(), envp.data());
	close(in);
	out.CloseWriter();
	err.CloseWriter();
	if (child < 0)
		return result;

	double deadline = NowSeconds() + run.TimeLimitSeconds;
	bool waitHeld = false;
	double stopAt = 0;
	int status = 0;
	rusage usage = {};
	for (;;)
	{
		const pid_t done = wait4(child, &status, WNOHANG, &usage);
		if (done == child)
			break;
		out.CatchUp();
		err.CatchUp();
		const double now = NowSeconds();
		if (run.StopWhen && !result.Stopped)
		{
			if (!waitHeld && run.StopWhen(out.Contents(), err.Contents()))
			{
				waitHeld = true;
				stopAt = now + run.RunOnSeconds;
			}
			if (waitHeld && now >= stopAt)
			{
				kill(child, run.StopSignal);
				result.Stopped = true;
				deadline = now + StopGraceSeconds;
			}
		}
		if (now > deadline)
		{
			result.TimedOut = true;
			kill(child, SIGKILL);
			wait4(child, &status, 0, &usage);
			break;
		}
		usleep(PollMicroseconds);
	}

	if (WIFEXITED(status))
		result.ExitStatus = WEXITSTATUS(status);
	if (WIFSIGNALED(status))
		result.Signal = WTERMSIG(status);
	result.CpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
	out.CatchUp();
	err.CatchUp();
	result.Out = out.Contents();
	result.Err = err.Contents();
	return result;
}

std::string InstallQuorl(const FTempDir &dir, EInstall what)
{
	const std::string program = dir.File("quorl");
	std::filesystem::copy_file(QuorlProgramPath(), program);
	if (what != EInstall::ProgramOnly)
		std::filesystem::copy_file(QUORL_PACKAGE_PATH, dir.File("quorl.pk3"));
	if (what == EInstall::WithPackageAndGameData)
		std::filesystem::copy_file(QUORL_GAMEDATA_PATH, dir.File("tesk2.wad"));
	return program;
}

FProgramResult RunInstalledQuorl(const FTempDir &dir, const FProgramRun &run)
{
	return RunProgram(dir.File("quorl").c_str(), dir, Guarded(run));
}
