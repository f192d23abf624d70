// Core's way onto the program's exit-function list. The list itself is the
// platform's (it runs the functions in a known order when the program quits);
// the platform registers the adder during static initialisation.
#pragma once

using FExitFunction = void (*)();
using FExitListAdder = void (*)(FExitFunction function, const char *name);

void M_SetExitListAdder(FExitListAdder adder);
// Adds the function under that name; without an adder it never runs.
void M_AddExitFunction(FExitFunction function, const char *name);
