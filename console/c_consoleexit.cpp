// The console's end: the commands the atexit command keeps for the program's
// exit, and the clean-up that runs them and then lets go of the history, the
// run-time variables, the aliases and the completion names.
//
// The clean-up is an exit function registered early in start-up, so it runs
// after the configuration has been saved: what the exit commands change is not
// written to the file.
#include <cstring>

#include "console/c_alias.h"
#include "console/c_completion.h"
#include "console/c_console.h"
#include "console/c_consolescreen.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/refstring.h"
#include "core/tarray.h"

namespace
{
struct FExitCommand
{
	FExitCommand *Next;
	FRefString Text;
};
// Newest first.
FExitCommand *ExitCommands;

void RunExitCommands()
{
	while (ExitCommands != nullptr)
	{
		FExitCommand *command = ExitCommands;
		ExitCommands = command->Next;
		// The text is split in place while it runs, so it runs from a copy.
		TArray<char> text;
		text.Resize(unsigned(command->Text.Len() + 1));
		memcpy(text.Data(), command->Text.GetChars(), command->Text.Len() + 1);
		delete command;
		C_RunCommandText(text.Data(), 0);
	}
}

void DeleteRemovableVariables()
{
	TArray<FBaseCVar *> removable;
	C_SortCVarsByName(CVF_Removable, removable);
	for (unsigned int i = 0; i < removable.Size(); ++i)
		C_DeleteCVar(removable[i]);
}

void DeleteAliases()
{
	// Collected first: deleting one changes the table being walked.
	TArray<FConsoleAlias *> aliases;
	for (FConsoleCommand *command = C_NextCommand(nullptr); command != nullptr; command = C_NextCommand(command))
	{
		if (command->IsAlias())
			aliases.Push(static_cast<FConsoleAlias *>(command));
	}
	for (unsigned int i = 0; i < aliases.Size(); ++i)
		aliases[i]->SafeDelete();
}
}  // namespace

void C_DeinitConsole()
{
	RunExitCommands();
	C_ClearHistory();
	DeleteRemovableVariables();
	DeleteAliases();
	C_ClearCompletionNames();
}

CONSOLE_COMMAND(atexit)
{
	if (args.ArgCount() < 2)
	{
		C_Print("Registered atexit commands:\n");
		for (const FExitCommand *command = ExitCommands; command != nullptr; command = command->Next)
			C_Print("%s\n", command->Text.GetChars());
		return;
	}
	for (int i = 1; i < args.ArgCount(); ++i)
		ExitCommands = new FExitCommand{ExitCommands, FRefString(args.Arg(i))};
}
