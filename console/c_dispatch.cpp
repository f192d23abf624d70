// The command table and the dispatch of command text: splitting a line into
// arguments, running one line, splitting a text at its semicolons and waits,
// command files and the program's "+" arguments, and the game-data origin.
//
// The table is zero-initialised plain data, so the static command objects of
// any file may register before main, in any order; each chain is kept in an
// order that lets a lookup stop early.
#include "console/c_dispatch.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "console/c_alias.h"
#include "console/c_buttons.h"
#include "console/c_completion.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "console/c_waits.h"
#include "core/m_alloc.h"
#include "core/m_argv.h"
#include "core/m_misc.h"
#include "core/namehash.h"
#include "core/refstring.h"
#include "game/d_files.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "play/actors/p_player.h"

namespace
{
constexpr unsigned int CommandBuckets = 251;

FConsoleCommand *Commands[CommandBuckets];
bool ButtonNamesListed;

ECommandFileState CommandFileState = CFS_None;
const char *CommandFilePath = "";
int ConfigFileDepth;

int GameDataOriginDepth;

bool IsBlank(unsigned char c)
{
	return c >= 1 && c <= 32;
}

// The only words game data may run from a KEYCONF lump.
const char *const KeyConfWords[] = {
	"clearplayerclasses", "addplayerclass", "setslot", "weaponsection", "addslotdefault",
	"addmenukey", "addkeysection", "defaultbind", "alias",
};

// Words that run at once even during start-up: they set up what the rest of
// start-up reads (variables, bindings, files, aliases that later lines use).
const char *const ImmediateWords[] = {
	"set", "logfile", "unbindall", "bind", "exec", "doublebind", "pullin", "alias",
};

template <size_t N>
bool IsWordIn(const char *const (&words)[N], const char *word, size_t length)
{
	for (const char *candidate : words)
	{
		if (strlen(candidate) == length && strncasecmp(candidate, word, length) == 0)
			return true;
	}
	return false;
}

// The player's body is an AActor; the actor classes are not visible here, and
// AActor is the first and only base of every body class.
AActor *ConsolePlayerBody()
{
	return reinterpret_cast<AActor *>(G_Players[Game.ConsolePlayerNumber].body);
}

// Restores the command-file state when a command file ends, however it ends.
struct FCommandFileScope
{
	ECommandFileState SavedState = CommandFileState;
	const char *SavedPath = CommandFilePath;

	FCommandFileScope(ECommandFileState state, const char *path)
	{
		CommandFileState = state;
		CommandFilePath = path;
		++ConfigFileDepth;
	}
	~FCommandFileScope()
	{
		CommandFileState = SavedState;
		CommandFilePath = SavedPath;
		--ConfigFileDepth;
	}
};

// One line of a command file at a time, read whole however long it is: a
// line cut at a buffer's end would run its tail as a command of its own.
struct FCommandFileLine
{
	char *Text = nullptr;
	size_t Capacity = 0;

	FCommandFileLine() = default;
	FCommandFileLine(const FCommandFileLine &) = delete;
	FCommandFileLine &operator=(const FCommandFileLine &) = delete;
	~FCommandFileLine() { free(Text); }

	// The next line without its newline; false at the end or on an error.
	bool ReadFrom(FILE *file)
	{
		const ssize_t length = getline(&Text, &Capacity, file);
		if (length < 0)
			return false;
		if (length > 0 && Text[length - 1] == '\n')
			Text[length - 1] = '\0';
		return true;
	}
};

// Cuts a command-file line at "//" outside double quotes.
void CutLineComment(char *line)
{
	bool quoted = false;
	for (char *p = line; *p != '\0'; ++p)
	{
		if (*p == '"')
			quoted = !quoted;
		else if (!quoted && p[0] == '/' && p[1] == '/')
		{
			*p = '\0';
			return;
		}
	}
}
}  // namespace

// ---- Arguments ---------------------------------------------------------------

namespace
{
// One pass over a command line. Without out, it only counts arguments and text
// bytes; with out, it also writes the texts there and their addresses to args.
// Both passes must see the same values, so they run back to back.
struct FArgSplitter
{
	char **Args = nullptr;
	char *Out = nullptr;
	int Count = 0;
	size_t Bytes = 0;

	void Begin()
	{
		if (Args != nullptr)
			Args[Count] = Out + Bytes;
	}
	void Put(char c)
	{
		if (Out != nullptr)
			Out[Bytes] = c;
		++Bytes;
	}
	void End()
	{
		Put('\0');
		++Count;
	}

	void Split(const char *text)
	{
		const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
		for (;;)
		{
			while (IsBlank(*p))
				++p;
			if (*p == '\0')
				return;
			Begin();
			if (*p == '"')
				p = Quoted(p + 1);
			else
				p = Plain(p);
			End();
		}
	}

	const unsigned char *Quoted(const unsigned char *p)
	{
		while (*p != '\0' && *p != '"')
		{
			if (p[0] == '\\' && (p[1] == '"' || p[1] == '\\'))
			{
				Put(char(p[1]));
				p += 2;
				continue;
			}
			if (p[0] == '\\' && p[1] == 'c')
			{
				Put('\x1c');
				p += 2;
				continue;
			}
			Put(char(*p++));
		}
		return *p == '"' ? p + 1 : p;
	}

	const unsigned char *Plain(const unsigned char *p)
	{
		const unsigned char *start = p;
		while (*p != '\0' && !IsBlank(*p) && *p != '"')
			++p;
		const size_t length = size_t(p - start);
		const char *word = reinterpret_cast<const char *>(start);
		FBaseCVar *var = nullptr;
		if (word[0] == '$')
			var = C_LookupCVarSpan(word + 1, length - 1);
		if (var != nullptr)
		{
			for (const char *value = var->GetText(); *value != '\0'; ++value)
				Put(*value);
			return p;
		}
		for (size_t i = 0; i < length; ++i)
			Put(word[i]);
		return p;
	}
};
}  // namespace

FCommandArgs::FCommandArgs(const char *text) : Text(text)
{
}

FCommandArgs::~FCommandArgs()
{
	free(Block);
}

void FCommandArgs::Count()
{
	FArgSplitter counter;
	counter.Split(Text);
	NumArgs = counter.Count;
	TextBytes = counter.Bytes;
}

void FCommandArgs::Fill()
{
	const size_t pointerBytes = size_t(NumArgs) * sizeof(char *);
	const size_t textArea = (TextBytes + 3) & ~size_t(3);
	Block = static_cast<char **>(M_AllocChecked(pointerBytes + textArea));
	FArgSplitter filler;
	filler.Args = Block;
	filler.Out = reinterpret_cast<char *>(Block) + pointerBytes;
	filler.Split(Text);
}

int FCommandArgs::ArgCount()
{
	// The texts are made at once after counting: a handler may change a
	// variable between asking the count and the first argument, and the block
	// must hold what the count measured.
	if (NumArgs < 0)
	{
		Count();
		Fill();
	}
	return NumArgs;
}

const char *FCommandArgs::Arg(int n)
{
	ArgCount();
	return Block[n];
}

// ---- The table -----------------------------------------------------------------

FConsoleCommand::FConsoleCommand(const char *name, FCommandHandler handler)
	: Name(CopyString(name)), Handler(handler)
{
	if (!ButtonNamesListed)
	{
		ButtonNamesListed = true;
		const FButtonEntry *buttons = C_ButtonTable();
		char buttonWord[sizeof(buttons[0].Name) + 1];
		for (int i = 0; i < NumActionButtons; ++i)
		{
			snprintf(buttonWord, sizeof(buttonWord), "+%s", buttons[i].Name);
			C_AddCompletionName(buttonWord);
			buttonWord[0] = '-';
			C_AddCompletionName(buttonWord);
		}
	}

	const size_t length = strlen(Name);
	FConsoleCommand **link = &Commands[MakeNameHash(Name) % CommandBuckets];
	for (; *link != nullptr; link = &(*link)->Next)
	{
		const int order = strncasecmp((*link)->Name, Name, length);
		if (order > 0)
			break;
		if (order == 0 && (*link)->Name[length] == '\0')
		{
			C_Print("FConsoleCommand c'tor: %s exists\n", Name);
			return;
		}
	}
	Next = *link;
	PrevLink = link;
	if (Next != nullptr)
		Next->PrevLink = &Next;
	*link = this;
	C_AddCompletionName(Name);
}

FConsoleCommand::~FConsoleCommand()
{
	// A duplicate never added its name, so it must not take away the name of
	// the command that holds it.
	if (PrevLink != nullptr)
	{
		*PrevLink = Next;
		if (Next != nullptr)
			Next->PrevLink = PrevLink;
		C_RemoveCompletionName(Name);
	}
	delete[] Name;
}

bool FConsoleCommand::IsAlias() const
{
	return false;
}

void FConsoleCommand::Run(FCommandArgs &args, AActor *actor, int key)
{
	if (Handler != nullptr)
		Handler(args, actor, key);
}

FConsoleCommand *C_NextCommand(FConsoleCommand *after)
{
	unsigned int bucket = 0;
	if (after != nullptr)
	{
		if (after->Next != nullptr)
			return after->Next;
		bucket = MakeNameHash(after->Name) % CommandBuckets + 1;
	}
	for (; bucket < CommandBuckets; ++bucket)
	{
		if (Commands[bucket] != nullptr)
			return Commands[bucket];
	}
	return nullptr;
}

FConsoleCommand *C_FindCommandSpan(const char *text, size_t length)
{
	if (text == nullptr)
		return nullptr;
	FConsoleCommand *command = Commands[MakeNameHashLen(text, length) % CommandBuckets];
	for (; command != nullptr; command = command->Next)
	{
		const int order = strncasecmp(command->GetName(), text, length);
		if (order > 0)
			return nullptr;
		if (order == 0 && command->GetName()[length] == '\0')
			return command;
	}
	return nullptr;
}

FConsoleCommand *C_FindCommand(const char *name)
{
	return name == nullptr ? nullptr : C_FindCommandSpan(name, strlen(name));
}

int C_ListCommands(bool aliases, const char *pattern)
{
	int count = 0;
	for (FConsoleCommand *command = C_NextCommand(nullptr); command != nullptr;
		 command = C_NextCommand(command))
	{
		if (command->IsAlias() != aliases || !WildcardMatch(pattern, command->GetName()))
			continue;
		if (aliases)
			static_cast<FConsoleAlias *>(command)->PrintAlias();
		else
			C_Print("%s\n", command->GetName());
		++count;
	}
	return count;
}

// ---- Running command lines ----------------------------------------------------------

void C_RunCommand(const char *line, int key)
{
	while (IsBlank(static_cast<unsigned char>(*line)))
		++line;
	const char *word = line;
	size_t length;
	if (*line == '"')
	{
		++word;
		length = strcspn(word, "\"");
	}
	else
	{
		length = 0;
		while (word[length] != '\0' && !IsBlank(static_cast<unsigned char>(word[length])))
			++length;
	}

	if (KeyConfMode && !IsWordIn(KeyConfWords, word, length))
	{
		C_Print("Invalid command for KEYCONF: %s\n", word);
		return;
	}

	if (C_DoButtonWord(word, length, key))
		return;

	if (FConsoleCommand *command = C_FindCommandSpan(word, length))
	{
		if (Game.GameState == GS_Startup && !KeyConfMode && !IsWordIn(ImmediateWords, word, length))
		{
			C_QueueStoredCommand(command, line);
			return;
		}
		FCommandArgs args(line);
		command->Run(args, ConsolePlayerBody(), key);
		return;
	}

	if (FBaseCVar *var = C_LookupCVarSpan(word, length))
	{
		FCommandArgs args(line);
		if (args.ArgCount() < 2)
			C_Print("\"%s\" is \"%s\"\n", var->GetName(), var->GetText());
		else
			C_SetCVarFromCommand(var, args.Arg(1));
		return;
	}

	C_Print("Unknown command \"%.*s\"\n", int(length < 63 ? length : 63), word);
}

namespace
{
// "wait" in lower case, alone or followed by a space.
bool IsWaitPiece(const char *piece)
{
	return strncmp(piece, "wait", 4) == 0 && (piece[4] == '\0' || piece[4] == ' ');
}

// The tics a waiting command is given: the wait's count plus two (three for a
// bare word), kept within int range.
int WaitPieceTics(const char *piece)
{
	if (piece[4] == '\0')
		return 3;
	long count = strtol(piece + 5, nullptr, 0);
	if (count <= 0)
		return 0;
	if (count > INT_MAX - 2)
		return INT_MAX;
	return int(count) + 2;
}
}  // namespace

void C_RunCommandText(char *text, int key)
{
	if (text == nullptr)
		return;
	char *piece = text;
	while (*piece != '\0')
	{
		char *end = piece;
		bool quoted = false;
		for (; *end != '\0'; ++end)
		{
			if (*end == '"')
			{
				if (!quoted)
					quoted = true;
				else if (end[-1] != '\\')
					quoted = false;
			}
			else if (*end == ';' && !quoted)
				break;
		}
		const char separator = *end;
		*end = '\0';

		char *start = piece;
		while (IsBlank(static_cast<unsigned char>(*start)))
			++start;
		if (*start != '\0')
		{
			if (!KeyConfMode && IsWaitPiece(start))
			{
				const int tics = WaitPieceTics(start);
				if (tics > 0)
				{
					*end = separator;
					if (separator != '\0')
						C_QueueWaitingCommand(end, tics);
					return;
				}
			}
			else
				C_RunCommand(start, key);
		}

		*end = separator;
		if (separator == '\0')
			return;
		piece = end + 1;
	}
}

// ---- Command files --------------------------------------------------------------

ECommandFileState C_GetCommandFileState()
{
	return CommandFileState;
}

const char *C_GetCommandFilePath()
{
	return CommandFilePath;
}

int C_RunConfigFile(const char *path, bool atStartup)
{
	// A file that executes itself, directly or through others, would otherwise
	// recurse until the stack runs out.
	if (ConfigFileDepth >= MaxConfigFileNesting)
		return CONFIGFILE_Stopped;

	std::unique_ptr<FILE, int (*)(FILE *)> file(fopen(path, "r"), fclose);
	if (file == nullptr)
		return CONFIGFILE_CannotOpen;

	FCommandFileScope scope(atStartup ? CFS_Startup : CFS_Later, path);
	FCommandFileLine line;
	while (line.ReadFrom(file.get()))
	{
		CutLineComment(line.Text);
		if (line.Text[0] == '\0')
			continue;
		C_RunCommandText(line.Text, 0);
	}
	return feof(file.get()) ? CONFIGFILE_Done : CONFIGFILE_Stopped;
}

// ---- "+" arguments -------------------------------------------------------------------

void C_RunPlusArguments()
{
	const int count = ProgramArgs.ArgCount();
	int i = 1;
	while (i < count)
	{
		const char *first = ProgramArgs.ArgAt(i);
		if (first[0] != '+')
		{
			++i;
			continue;
		}
		int end = i + 1;
		while (end < count && ProgramArgs.ArgAt(end)[0] != '-' && ProgramArgs.ArgAt(end)[0] != '+')
			++end;

		FRefString line;
		if (end - i == 1)
			line = first;
		for (int j = i; end - i > 1 && j < end; ++j)
		{
			const char *arg = ProgramArgs.ArgAt(j);
			if (strchr(arg, ' ') != nullptr)
				line.AppendPrintf("\"%s\" ", arg);
			else
				line.AppendPrintf("%s ", arg);
		}
		if (line.Len() > 1)
			C_RunCommand(line.GetChars() + 1, 0);
		i = end;
	}
}

// ---- Game-data origin ------------------------------------------------------------------

bool C_IsGameDataOrigin()
{
	return GameDataOriginDepth > 0;
}

FGameDataOriginScope::FGameDataOriginScope(bool on) : On(on)
{
	if (On)
		++GameDataOriginDepth;
}

FGameDataOriginScope::~FGameDataOriginScope()
{
	if (On)
		--GameDataOriginDepth;
}

bool C_GameDataMayUsePath(const char *command, const char *path)
{
	if (!C_IsGameDataOrigin() || path == nullptr)
		return true;
	bool refused = path[0] == '/' || path[0] == '\\';
	// A ".." part between separators (either kind: backslashes become slashes
	// before some of these paths are used).
	for (const char *part = path; !refused && *part != '\0';)
	{
		const size_t length = strcspn(part, "/\\");
		refused = length == 2 && part[0] == '.' && part[1] == '.';
		part += length;
		if (*part != '\0')
			++part;
	}
	if (refused)
		C_Print("%s: refused \"%s\": game data may not name absolute paths or \"..\"\n", command, path);
	return !refused;
}

// ---- Commands of the table ---------------------------------------------------------------

CONSOLE_COMMAND(cmdlist)
{
	const char *pattern = args.ArgCount() > 1 ? args.Arg(1) : nullptr;
	int count = 0;
	const FButtonEntry *buttons = C_ButtonTable();
	char buttonWord[sizeof(buttons[0].Name) + 1];
	for (int i = 0; i < NumActionButtons; ++i)
	{
		for (char sign : {'+', '-'})
		{
			snprintf(buttonWord, sizeof(buttonWord), "%c%s", sign, buttons[i].Name);
			if (!WildcardMatch(pattern, buttonWord))
				continue;
			C_Print("%s\n", buttonWord);
			++count;
		}
	}
	count += C_ListCommands(false, pattern);
	C_Print("%d commands\n", count);
}

CONSOLE_COMMAND(key)
{
	for (int i = 1; i < args.ArgCount(); ++i)
		C_Print(" 0x%08x\n", MakeNameHash(args.Arg(i)));
}
