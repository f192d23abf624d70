// Error reporting: the recoverable error that abandons the current operation,
// the fatal error that ends the program, and the flags the print path and the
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
[[noreturn]] void I_DieWithError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The allocator's out-of-memory handler (installed by the program entry).
[[noreturn]] void I_MemoryExhausted();

// Set once a fatal error has begun; never cleared.
bool I_IsFatalErrorInProgress();
// Once set, the print path prints nothing; never cleared.
bool I_IsPrintSuppressed();
// Set when the program quits or a second fatal error arrives.
bool I_IsProgramExiting();
void I_SetProgramExiting();

// The main loop's recovery after a caught recoverable error: undoes a screen
// lock, ends bots, network game and demo, and drops to the full-screen console.
void D_RecoverFromError();
