// Recoverable and fatal errors, without the process exit.
//
// A recoverable error is an exception the main loop catches. A fatal error
// prints once and hands over to the end hook of the platform, which knows how
// the process may end at that moment. Nothing on the fatal path allocates: it
// also serves the out-of-memory handler.
#include "core/m_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
constinit bool FatalErrorInProgress = false;
constinit bool PrintSuppressed = false;
constinit bool ProgramExiting = false;
constinit FFatalLogWriter FatalLogWriter = nullptr;
constinit FFatalEnd FatalEnd = nullptr;

[[noreturn]] void EndAfterFatalError()
{
	if (FatalEnd != nullptr)
		FatalEnd();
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

void I_SetFatalLogWriter(FFatalLogWriter writer) { FatalLogWriter = writer; }
void I_SetFatalEnd(FFatalEnd end) { FatalEnd = end; }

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

	if (FatalLogWriter != nullptr)
		FatalLogWriter(message);
	fprintf(stderr, "%s\n", message);
	fflush(stderr);
	EndAfterFatalError();
}
