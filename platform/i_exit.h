// What the fatal-error path needs to know about the exit-function list. Kept
// apart from i_main.h because nothing outside the platform layer may catch the
// unwind type or ask whether the list is running.
#pragma once

// Thrown by a fatal error raised inside an exit function; caught only by
// I_CallTermFunctions, which then goes on with the next function.
struct FTermFunctionUnwind
{
};

// True while I_CallTermFunctions is calling exit functions.
bool I_TermFunctionsRunning();
