// Recoverable and fatal errors.
//
// A recoverable error is an exception the main loop catches. A fatal error
// prints once and ends the process with status 255. Ending the process runs the
// exit-function list from the C library's exit handlers; a fatal error raised by
// one of those functions must not call exit() again (that is undefined), so it
// unwinds back to the list, which goes on with the next function. Nothing on the
// fatal path allocates: it also serves the out-of-memory handler.
#include "platform/i_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "console/c_print.h"
#include "platform/i_exit.h"

namespace
{
bool FatalErrorInProgress;
bool PrintSuppressed;
bool ProgramExiting;

constexpr int FatalExitStatus = 255;

[[noreturn]] void EndAfterFatalError()
{
	if (I_TermFunctionsRunning())
		throw FTermFunctionUnwind();
	if (ProgramExiting)
	{
		// Already inside the exit path: exit() may not be called again.
		fflush(nullptr);
		_exit(FatalExitStatus);
	}
	exit(FatalExitStatus);
}
}  // namespace

CTeskError::CTeskError(const char *message)
{
	snprintf(Message, sizeof(Message), "%s", message != nullptr ? message : "");
}

bool I_IsFatalErrorInProgress() { return FatalErrorInProgress; }
bool I_IsPrintSuppressed() { return PrintSuppressed; }
bool I_IsProgramExiting() { return ProgramExiting; }
void I_SetProgramExiting() { ProgramExiting = true; }

void I_RaiseError(const char *format, ...)
{
	char message[CTeskError::MessageCapacity];
	va_list args;
	va_start(args, format);
	vsnprintf(message, sizeof(message), format, args);
	va_end(args);
	throw CRecoverableError(message);
}

void I_DieWithError(const char *format, ...)
{
	PrintSuppressed = true;

	if (FatalErrorInProgress)
	{
		// A second fatal error while the first one is ending the program
		// prints nothing.
		ProgramExiting = true;
		EndAfterFatalError();
	}
	FatalErrorInProgress = true;

	char message[CTeskError::MessageCapacity];
	va_list args;
	va_start(args, format);
	vsnprintf(message, sizeof(message), format, args);
	va_end(args);

	if (FILE *log = C_GetLogFile(); log != nullptr)
	{
		fprintf(log, "\n**** DIED WITH FATAL ERROR:\n%s\n", message);
		fflush(log);
	}
	fprintf(stderr, "%s\n", message);
	fflush(stderr);
	EndAfterFatalError();
}

void I_MemoryExhausted()
{
	I_DieWithError("Failed to allocate memory from system heap");
}
