// The exit handler that hands the device back to its menu program.
//
// It runs inside the C library's exit processing, where calling exit() again
// is undefined and an exception that escapes aborts the process. So it marks
// the program as exiting first (a fatal error then ends with _exit), keeps
// every clean-up step from letting an exception out, and only ever executes an
// absolute path of an executable file: "-frontend" comes from the command
// line, and a relative value would name another file once the working
// directory has changed.
#include "game/gp2x_exit.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "core/m_argv.h"
#include "game/d_recover.h"
#include "platform/i_error.h"
#include "platform/i_main.h"
#include "platform/i_system.h"
#include "sound/i_sound.h"

namespace
{
const char *const DefaultFrontend = "/usr/gp2x/gp2xmenu";
const char *const DefaultFrontendDirectory = "/usr/gp2x";

void ExecFrontend(const char *program, const char *directory)
{
	// Started from another directory the menu still beats no menu.
	[[maybe_unused]] const int changed = chdir(directory);
	execl(program, program, static_cast<char *>(nullptr));
}

FFrontendExec FrontendExec = ExecFrontend;
FFrontendChoice Choice;
bool ChoiceTaken;
bool Installed;

FFrontendChoice ChoiceFromCommandLine()
{
	char workingDirectory[PATH_MAX];
	if (getcwd(workingDirectory, sizeof(workingDirectory)) == nullptr)
		workingDirectory[0] = '\0';
	return GP2X_ChooseFrontend(ProgramArgs.SwitchValue("-frontend"), workingDirectory);
}

// Whoever reads the program's output sees it end here. The descriptors are
// pointed at the null device rather than closed, so that anything written
// later (static destructors run after this) goes nowhere instead of into a
// file that happens to reuse the number, or through a closed stream.
void CloseStandardOutputs()
{
	fflush(stdout);
	fflush(stderr);
	const int null = open("/dev/null", O_WRONLY);
	if (null < 0)
	{
		close(STDOUT_FILENO);
		close(STDERR_FILENO);
		return;
	}
	dup2(null, STDOUT_FILENO);
	dup2(null, STDERR_FILENO);
	if (null != STDOUT_FILENO && null != STDERR_FILENO)
		close(null);
}

template <typename FStep>
void RunCleanupStep(FStep step)
{
	try
	{
		step();
	}
	catch (const CTeskError &error)
	{
		if (error.GetMessage()[0] != '\0')
			fprintf(stderr, "%s\n", error.GetMessage());
	}
	catch (const std::exception &error)
	{
		fprintf(stderr, "%s\n", error.what());
	}
	catch (...)
	{
		// Nothing to print: a fatal error has printed its message already.
	}
}
}  // namespace

FFrontendChoice GP2X_ChooseFrontend(const char *frontend, const char *workingDirectory)
{
	if (frontend == nullptr)
		return {DefaultFrontend, DefaultFrontendDirectory};

	FFrontendChoice choice;
	if (frontend[0] == '/' || workingDirectory == nullptr || workingDirectory[0] == '\0')
	{
		choice.Program = frontend;
	}
	else
	{
		choice.Program = workingDirectory;
		if (choice.Program.GetChars()[choice.Program.Len() - 1] != '/')
			choice.Program += '/';
		choice.Program += frontend;
	}

	// Without a known working directory a bare name has no directory: it is
	// never run, and certainly never taken for a directory itself.
	const char *program = choice.Program.GetChars();
	const char *slash = strrchr(program, '/');
	if (slash == nullptr)
		return choice;
	if (slash == program)
		choice.Directory = "/";
	else
		choice.Directory = FRefString(program, size_t(slash - program));
	return choice;
}

bool GP2X_CanRunFrontend(const char *path)
{
	if (path == nullptr || path[0] != '/')
		return false;
	struct stat info;
	return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

void GP2X_SetFrontendExec(FFrontendExec exec)
{
	FrontendExec = exec != nullptr ? exec : ExecFrontend;
}

void GP2X_InstallExitHandler()
{
	if (Installed)
		return;
	Installed = true;
	Choice = ChoiceFromCommandLine();
	ChoiceTaken = true;
	atexit(GP2X_Exit);
}

void GP2X_Exit()
{
	I_SetProgramExiting();

	// A function that throws would end the list early: the ones registered
	// before it still run.
	for (bool finished = false; !finished;)
		RunCleanupStep([&finished] {
			I_CallTermFunctions();
			finished = true;
		});
	RunCleanupStep(D_QuitGame);
	RunCleanupStep(I_DeleteSoundRenderer);
	RunCleanupStep(SDL_Quit);

	if (!ChoiceTaken)
	{
		Choice = ChoiceFromCommandLine();
		ChoiceTaken = true;
	}
	const char *program = Choice.Program.GetChars();
	const char *directory = Choice.Directory.GetChars();
	printf("GP2X_Exit, exec: %s, chdir: %s\n", program, directory);
	CloseStandardOutputs();
	sync();
	if (GP2X_CanRunFrontend(program))
		FrontendExec(program, directory);
	// Only reached when the menu did not start.
	I_EndIfFatalError();
}
