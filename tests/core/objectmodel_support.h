// Helpers shared by the object-model tests of this directory: one registration
// of the classes per test program, and running a console command for its
// printed output.
#pragma once

#include <string>

#include "console/c_dispatch.h"
#include "core/objectclass.h"
#include "tests/support/capture.h"

// Registration happens once per program (a second one would find every class
// taken), so every test asks for it through here.
inline void RegisterClassesOnce()
{
	static const bool registered = (FObjectClass::RegisterAllClasses(), true);
	(void)registered;
}

// Runs one command line directly, whatever the game state, and returns what
// it printed.
inline std::string RunConsoleCommand(const char *line)
{
	FOutputCapture capture(1);
	FCommandArgs args(line);
	FConsoleCommand *command = C_FindCommand(args.Arg(0));
	if (command != nullptr)
		command->Run(args, nullptr, 0);
	return capture.Finish();
}
