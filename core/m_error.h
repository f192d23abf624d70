// Errors: the recoverable error that abandons the current operation, the
// fatal error that ends the program, and the flags the print path and the
// quit path share with them.
//
// Every format passed here is a literal; outside text only ever travels as a
// "%s" argument.
#pragma once

#include <cstddef>

// The base error. Carries its message inline (no allocation), so it can be
// thrown while memory is short.
class CTeskError
{
public:
	static constexpr size_t MessageCapacity = 1024;  // 1023 characters and the NUL

	CTeskError() { Message[0] = '\0'; }
	explicit CTeskError(const char *message);

	const char *GetMessage() const { return Message; }

protected:
	char Message[MessageCapacity];
};

// The only error the program throws: it ends the running game or operation and
// returns to the console.
class CRecoverableError : public CTeskError
{
public:
	using CTeskError::CTeskError;
};

[[noreturn]] void I_RaiseError(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Prints the message once (to the fatal log and standard error) and ends the
// program through the fatal-end hook. Nothing on this path allocates.
[[noreturn]] void I_DieWithError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Set once a fatal error has begun; never cleared.
bool I_IsFatalErrorInProgress();
// Once set, the print path prints nothing; never cleared.
bool I_IsPrintSuppressed();
// Set when the program quits or a second fatal error arrives.
bool I_IsProgramExiting();
void I_SetProgramExiting();

// The hooks of the fatal path, registered by their owners during static
// initialisation. The log writer gets the formatted message before standard
// error does; the end hook must not return. Without an end hook the process
// exits with FatalExitStatus.
constexpr int FatalExitStatus = 255;
using FFatalLogWriter = void (*)(const char *message);
using FFatalEnd = void (*)();
void I_SetFatalLogWriter(FFatalLogWriter writer);
void I_SetFatalEnd(FFatalEnd end);
