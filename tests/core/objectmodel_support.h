// Helpers shared by the object-model tests of this directory: the one
// registration of the classes, and running a console command for its printed
// output.
#pragma once

#include <string>

#include "console/c_dispatch.h"
#include "core/objectclass.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"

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
