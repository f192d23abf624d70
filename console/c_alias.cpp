// Aliases: defining, listing, removing and running them, and putting the
// invoking line's arguments into their text.
//
// While an alias runs its active text is held aside (and the stored one is
// empty), so that a redefinition made by its own text is seen and kept, and a
// removal made by its own text waits until the text has finished.
#include "console/c_alias.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "console/c_print.h"
#include "console/configfile.h"
#include "game/d_files.h"

namespace
{
// The bounds of the alias run in progress. Depth 0 means no alias runs, and
// the next alias run starts a fresh budget.
struct FAliasRunBounds
{
	int Depth = 0;
	int Runs = 0;
	bool Reported = false;
};
FAliasRunBounds AliasBounds;

// Counts one alias run against the bounds; false (with one message naming
// the alias per outermost run) when it may not run.
bool MayRunAlias(const char *name)
{
	const bool tooDeep = AliasBounds.Depth >= MaxAliasNesting;
	const bool spent = AliasBounds.Runs >= MaxAliasRunsPerCommand;
	if (!tooDeep && !spent)
	{
		++AliasBounds.Runs;
		return true;
	}
	if (AliasBounds.Reported)
		return false;
	AliasBounds.Reported = true;
	if (tooDeep)
		C_Print("Alias %s not run: aliases nested more than %d deep.\n", name, MaxAliasNesting);
	else
		C_Print("Alias %s not run: one command expanded more than %d aliases.\n", name, MaxAliasRunsPerCommand);
	return false;
}

// Holds one level of alias nesting; leaving the outermost level ends the
// line's budget.
struct FAliasNestingScope
{
	FAliasNestingScope() { ++AliasBounds.Depth; }
	~FAliasNestingScope()
	{
		if (--AliasBounds.Depth == 0)
			AliasBounds = FAliasRunBounds();
	}
};
}  // namespace

FConsoleAlias::FConsoleAlias(const char *name, const char *text, bool fromGameData)
	: FConsoleCommand(name, nullptr)
{
	Texts[fromGameData ? GameDataText : UserText] = text;
	Expands = strchr(text, '%') != nullptr;
}

bool FConsoleAlias::IsAlias() const
{
	return true;
}

void FConsoleAlias::SetText(int which, const char *text)
{
	Texts[which] = text;
	Expands = strchr(text, '%') != nullptr;
	RemovalPending = 0;
}

void FConsoleAlias::SafeDelete()
{
	if (Running)
	{
		RemovalPending = 1;
		return;
	}
	delete this;
}

void FConsoleAlias::PrintAlias() const
{
	C_Print("\x1cK%s : %s\n", GetName(), Texts[UserText].GetChars());
	C_Print("\x1cI%s : %s\n", GetName(), Texts[GameDataText].GetChars());
}

void FConsoleAlias::Run(FCommandArgs &args, AActor *, int key)
{
	if (Running)
	{
		C_Print("Alias %s tried to recurse.\n", GetName());
		return;
	}
	if (!MayRunAlias(GetName()))
		return;
	FAliasNestingScope nesting;
	const int active = Texts[GameDataText].IsEmpty() ? UserText : GameDataText;
	{
		// Ends the run however the text ends (an error may leave through it):
		// the alias is idle again and, unless its text redefined it, gets its
		// text back.
		struct FRunScope
		{
			FConsoleAlias &Alias;
			FRefString &Slot;
			const FRefString Kept;
			FRunScope(FConsoleAlias &alias, FRefString &slot) : Alias(alias), Slot(slot), Kept(slot)
			{
				Slot = FRefString();
				Alias.Running = 1;
			}
			~FRunScope()
			{
				Alias.Running = 0;
				if (Slot.IsEmpty())
					Slot = Kept;
			}
		} scope(*this, Texts[active]);

		FRefString command = Expands ? C_ExpandAliasText(scope.Kept.GetChars(), args) : scope.Kept;
		FGameDataOriginScope origin(active == GameDataText);
		if (!command.IsEmpty())
		{
			// Running writes into the text; a pinned buffer is this string's own.
			C_RunCommandText(command.PinBuffer(), key);
			command.UnpinBuffer();
		}
	}
	if (RemovalPending)
		delete this;
}

FRefString C_ExpandAliasText(const char *text, FCommandArgs &args)
{
	FRefString result;
	const char *p = text;
	while (*p != '\0')
	{
		if (*p == '"')
		{
			// Copied up to and including the quote that ends the stretch.
			const char *start = p++;
			while (*p != '\0' && !(*p == '"' && p[-1] != '\\'))
				++p;
			if (*p == '"')
				++p;
			result.AppendChars(start, size_t(p - start));
			continue;
		}
		if (p[0] != '%')
		{
			result += *p++;
			continue;
		}
		if (p[1] == '%')
		{
			result += '%';
			p += 2;
			continue;
		}
		const bool braced = p[1] == '{';
		const char *digits = p + (braced ? 2 : 1);
		if (!isdigit(static_cast<unsigned char>(*digits)))
		{
			// '%' before anything else stays as it is.
			result += *p++;
			continue;
		}
		char *after;
		const long n = strtol(digits, &after, 10);
		p = after;
		if (braced)
		{
			if (*p != '}')
				continue;  // an unclosed brace drops the reference
			++p;
		}
		if (n >= 0 && n < args.ArgCount())
			result += args.Arg(int(n));
	}
	return result;
}

void C_CreateAlias(const char *name, const char *text)
{
	if (FConsoleCommand *existing = C_FindCommand(name))
	{
		if (!existing->IsAlias())
			return;
		FConsoleAlias *alias = static_cast<FConsoleAlias *>(existing);
		if (alias->IsRunning())
		{
			// Deleting it would pull it from under its own run; it takes the
			// saved text instead, as a fresh alias would have it.
			alias->SetText(FConsoleAlias::GameDataText, "");
			alias->SetText(FConsoleAlias::UserText, text);
			return;
		}
		delete alias;
	}
	new FConsoleAlias(name, text, false);
}

void C_WriteAliasesToConfig(FConfigFile *config)
{
	for (FConsoleCommand *command = C_NextCommand(nullptr); command != nullptr; command = C_NextCommand(command))
	{
		if (!command->IsAlias())
			continue;
		const FConsoleAlias *alias = static_cast<const FConsoleAlias *>(command);
		const FRefString &text = alias->GetText(FConsoleAlias::UserText);
		if (text.IsEmpty())
			continue;
		config->SetEntryValue("Name", alias->GetName(), true);
		config->SetEntryValue("Command", text.GetChars(), true);
	}
}

CONSOLE_COMMAND(alias)
{
	const int count = args.ArgCount();
	if (count == 1)
	{
		C_Print("Current alias commands:\n");
		C_ListCommands(true, nullptr);
		return;
	}
	FConsoleCommand *existing = C_FindCommand(args.Arg(1));
	if (existing != nullptr && !existing->IsAlias())
	{
		C_Print("%s is a normal command\n", args.Arg(1));
		return;
	}
	FConsoleAlias *alias = static_cast<FConsoleAlias *>(existing);
	if (count == 2)
	{
		if (alias != nullptr)
			alias->SafeDelete();
		return;
	}
	// Game data defines into its own text, and so does whatever game data ran:
	// an alias made under the game-data origin must run under it too.
	const bool gameData = KeyConfMode || C_IsGameDataOrigin();
	if (alias == nullptr)
	{
		new FConsoleAlias(args.Arg(1), args.Arg(2), gameData);
		return;
	}
	const bool toGameText = gameData || !alias->GetText(FConsoleAlias::GameDataText).IsEmpty();
	alias->SetText(toGameText ? FConsoleAlias::GameDataText : FConsoleAlias::UserText, args.Arg(2));
}
