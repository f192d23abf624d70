// Program entry and the exit-function list.
//
// I_Main prepares the process (banner, crash catcher, privileges, allocation
// failure handler, locale, SDL, caption, arguments, program directory) and
// hands over to the start-up function the program gives it, which normally
// never returns.
#include "platform/i_main.h"

#include <SDL.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

#include "core/m_argv.h"
#include "core/version.h"
#include "platform/i_crash.h"
#include "platform/i_error.h"
#include "platform/i_exit.h"
#include "platform/i_privileges.h"

char ProgramDirectory[PATH_MAX];

namespace
{
struct FTermFunctionList
{
	int Count;
	FTermFunction Functions[MAX_TERMS];
	const char *Names[MAX_TERMS];
};

FTermFunctionList TermFunctions;
bool TermFunctionsRunning;
}  // namespace

bool I_TermFunctionsRunning() { return TermFunctionsRunning; }

void I_AddTermFunction(FTermFunction function, const char *name)
{
	for (int i = 0; i < TermFunctions.Count; ++i)
	{
		if (TermFunctions.Functions[i] == function)
			return;
	}
	if (TermFunctions.Count >= MAX_TERMS)
		I_DieWithError("Too many exit functions registered.\nIncrease MAX_TERMS in i_main");
	TermFunctions.Functions[TermFunctions.Count] = function;
	TermFunctions.Names[TermFunctions.Count] = name;
	TermFunctions.Count++;
}

void I_PopTermFunction()
{
	if (TermFunctions.Count > 0)
		TermFunctions.Count--;
}

void I_CallTermFunctions()
{
	// Lower the count before the call: each function runs at most once, and one
	// registered during the run is the next to run.
	const bool outermost = !TermFunctionsRunning;
	TermFunctionsRunning = true;
	while (TermFunctions.Count > 0)
	{
		FTermFunction function = TermFunctions.Functions[--TermFunctions.Count];
		try
		{
			function();
		}
		catch (const FTermFunctionUnwind &)
		{
			// A fatal error inside this function; clean-up goes on.
		}
	}
	if (outermost)
		TermFunctionsRunning = false;
}

void I_EndIfFatalError()
{
	// The status of a run that died is 255, whatever exit() was asked for.
	if (!I_IsFatalErrorInProgress())
		return;
	fflush(nullptr);
	_exit(255);
}

bool I_ReadSelfPath(char *out, size_t size)
{
	if (size == 0)
		return false;
	ssize_t length = readlink("/proc/self/exe", out, size - 1);
	if (length <= 0)
		return false;
	out[length] = '\0';
	return true;
}

void I_ComputeProgramDirectory(char *out, size_t size, const char *argv0, FSelfPathFunction selfPath)
{
	if (size == 0)
		return;
	char path[PATH_MAX];
	const char *source = argv0 != nullptr ? argv0 : "";

	if (strchr(source, '/') == nullptr)
	{
		if (selfPath == nullptr || !selfPath(path, sizeof(path)))
		{
			snprintf(out, size, "./");
			return;
		}
		source = path;
	}
	else if (realpath(source, path) != nullptr)
	{
		source = path;
	}

	const char *slash = strrchr(source, '/');
	if (slash == nullptr)
	{
		snprintf(out, size, "./");
		return;
	}
	snprintf(out, size, "%.*s", static_cast<int>(slash - source + 1), source);
}

int I_Main(int argc, char **argv, FStartupFunction startup)
{
	printf("Quorl v%s - SVN revision %s - SDL version\nCompiled on %s\n\n",
		QUORL_VERSION_TEXT, QUORL_REVISION_TEXT, QUORL_BUILD_DATE_TEXT);

	static int crashSignals[] = {SIGSEGV, SIGILL, SIGFPE, SIGBUS};
	I_InstallCrashCatcher(4, crashSignals, "quorl-crash.log", I_WriteCrashReport);
	I_DropPrivileges();
	std::set_new_handler(I_MemoryExhausted);
	setlocale(LC_ALL, "C");

	Uint32 mask = 0;
	if (!SDL_WasInit(SDL_INIT_AUDIO))
		mask |= SDL_INIT_AUDIO;
	if (!SDL_WasInit(SDL_INIT_TIMER))
		mask |= SDL_INIT_TIMER;
	if (!SDL_WasInit(SDL_INIT_VIDEO))
		mask |= SDL_INIT_VIDEO;
	if (SDL_Init(mask) < 0)
	{
		fprintf(stderr, "Could not initialize SDL:\n%s\n", SDL_GetError());
		return -1;
	}
	SDL_ShowCursor(0);
	SDL_WM_SetCaption(QUORL_CAPTION_TEXT, nullptr);

	try
	{
		ProgramArgs.SetFromArgv(argc, argv);
		I_ComputeProgramDirectory(ProgramDirectory, sizeof(ProgramDirectory),
			argc > 0 ? argv[0] : nullptr, I_ReadSelfPath);
		startup();
	}
	catch (const CTeskError &error)
	{
		if (error.GetMessage()[0] != '\0')
			fprintf(stderr, "%s\n", error.GetMessage());
		exit(-1);
	}
	catch (...)
	{
		I_CallTermFunctions();
		throw;
	}
	return 0;
}
