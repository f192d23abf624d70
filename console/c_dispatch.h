// Console commands and the dispatch of command text.
//
// Every command is a static object of the module that owns it, registered by
// name in one hashed table before main runs; aliases join the same table at run
// time. Text reaches the commands from the input line, bindings, aliases,
// command files, the program's "+" arguments and KEYCONF lumps, and all of it
// goes through C_RunCommandText / C_RunCommand below.
#pragma once

#include <cstddef>
#include <cstdint>

class AActor;
class FRefString;

// The arguments of one command line. Argument 0 is the command word. Splitting
// happens on first use: quotes group, \" \\ and \c are decoded inside quotes,
// and a plain "$name" of a console variable becomes the variable's value.
class FCommandArgs
{
public:
	// The text is not copied; it must outlive the object.
	explicit FCommandArgs(const char *text);
	~FCommandArgs();

	FCommandArgs(const FCommandArgs &) = delete;
	FCommandArgs &operator=(const FCommandArgs &) = delete;

	int ArgCount();
	// Only for n below ArgCount(); handlers check the count first.
	const char *Arg(int n);

private:
	void Count();
	void Fill();

	const char *Text;
	int NumArgs = -1;
	char **Block = nullptr;  // NumArgs pointers, then the argument texts
	size_t TextBytes = 0;
};

// key: 0 when typed, read from a file or run by the program; the key number
// (0-409) when a binding ran it, plus CommandKeyDoubleClick for a double-click
// binding.
constexpr int CommandKeyDoubleClick = 0x8000;

using FCommandHandler = void (*)(FCommandArgs &args, AActor *actor, int key);

class FConsoleCommand
{
public:
	// Registers the command. A name already in the table prints a message and
	// leaves the new object out of the table.
	FConsoleCommand(const char *name, FCommandHandler handler);
	virtual ~FConsoleCommand();

	FConsoleCommand(const FConsoleCommand &) = delete;
	FConsoleCommand &operator=(const FConsoleCommand &) = delete;

	virtual bool IsAlias() const;
	virtual void Run(FCommandArgs &args, AActor *actor, int key);

	const char *GetName() const { return Name; }
	bool IsRegistered() const { return PrevLink != nullptr; }

private:
	friend FConsoleCommand *C_NextCommand(FConsoleCommand *after);
	friend FConsoleCommand *C_FindCommandSpan(const char *text, size_t length);

	FConsoleCommand *Next = nullptr;
	FConsoleCommand **PrevLink = nullptr;  // the pointer that points at this command
	char *Name;
	FCommandHandler Handler;
};

// Declares a console command; the body follows the macro:
//   CONSOLE_COMMAND(echo) { for (int i = 1; i < args.ArgCount(); ++i) ... }
// The body sees args, actor (the console player's body, may be null) and key.
#define CONSOLE_COMMAND(name)                                                          \
	static void ConsoleCommand_##name(FCommandArgs &args, AActor *actor, int key);     \
	static FConsoleCommand ConsoleCommandObject_##name(#name, ConsoleCommand_##name); \
	static void ConsoleCommand_##name([[maybe_unused]] FCommandArgs &args,             \
		[[maybe_unused]] AActor *actor, [[maybe_unused]] int key)

// Lookups in the command table (aliases included); null when absent.
FConsoleCommand *C_FindCommand(const char *name);
FConsoleCommand *C_FindCommandSpan(const char *text, size_t length);
// Walks the table in its order (buckets, then chains): null starts, null ends.
FConsoleCommand *C_NextCommand(FConsoleCommand *after);
// Prints the aliases (aliases true) or the plain commands whose names match the
// wildcard pattern (null matches all); returns how many were printed.
int C_ListCommands(bool aliases, const char *pattern);

// Runs one command line: a button press or release, a command, or a variable.
void C_RunCommand(const char *line, int key);
// Runs a text of command lines separated by semicolons outside quotes, with
// "wait" splitting off the rest. The text is written to while it runs and
// restored before the call returns, so it must be a writable private copy:
// never a literal, a shared string buffer or a binding-table entry.
void C_RunCommandText(char *text, int key);

// Results of C_RunConfigFile.
enum
{
	CONFIGFILE_Done = 0,       // the whole file was read
	CONFIGFILE_CannotOpen = 1,
	CONFIGFILE_Stopped = 2,    // reading stopped before the end (or nested too deep)
};
// Runs a command file line by line; atStartup tells pullin whether it may load.
int C_RunConfigFile(const char *path, bool atStartup);
// Command files run inside command files at most this deep.
constexpr int MaxConfigFileNesting = 16;

// Whether a command file is running, and when it started.
enum ECommandFileState
{
	CFS_None,
	CFS_Startup,
	CFS_Later,
};
ECommandFileState C_GetCommandFileState();
// The running command file's path ("" when none runs).
const char *C_GetCommandFilePath();

// The file pullin loads for name from the command file at commandFilePath:
// name beside that file when such a file exists, else name as it is.
FRefString C_PullinFilePath(const char *commandFilePath, const char *name);

// Runs the program's "+" arguments, each group as one command line.
void C_RunPlusArguments();

// Game-data origin: on while text that game data defined runs (a KEYCONF alias,
// and what it leaves behind: aliases it defines, waits and stored commands it
// queues). Commands that name files ask C_GameDataMayUsePath first.
bool C_IsGameDataOrigin();

// Turns the origin on for its lifetime when on is true; nests.
class FGameDataOriginScope
{
public:
	explicit FGameDataOriginScope(bool on);
	~FGameDataOriginScope();

	FGameDataOriginScope(const FGameDataOriginScope &) = delete;
	FGameDataOriginScope &operator=(const FGameDataOriginScope &) = delete;

private:
	bool On;
};

// True when the path may be used now. Under the game-data origin an absolute
// path or one with a ".." part is refused with a message naming the command.
bool C_GameDataMayUsePath(const char *command, const char *path);
