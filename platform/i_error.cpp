// The platform's end of a fatal error.
//
// Ending the process runs the exit-function list from the C library's exit
// handlers; a fatal error raised by one of those functions must not call
// exit() again (that is undefined), so it unwinds back to the list, which goes
// on with the next function.
#include "platform/i_error.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/i_exit.h"

namespace
{
void EndAfterFatalError()
{
	if (I_TermFunctionsRunning())
		throw FTermFunctionUnwind();
	if (I_IsProgramExiting())
	{
		// Already inside the exit path: exit() may not be called again.
		fflush(nullptr);
		_exit(FatalExitStatus);
	}
	exit(FatalExitStatus);
}

[[maybe_unused]] const bool FatalEndRegistered = (I_SetFatalEnd(EndAfterFatalError), true);
}  // namespace

void I_MemoryExhausted()
{
	I_DieWithError("Failed to allocate memory from system heap");
}
