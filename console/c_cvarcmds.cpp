// The console commands that act on variables: set, unset, get, toggle, the two
// listings and archivecvar, and the notice a command line gets when it names a
// variable directly.
#include <cstring>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/m_misc.h"

namespace
{

// Tells the player why a change did not show at once.
void PrintSetNotice(const FBaseCVar *var)
{
	// Tested first because SetValue turns away a locked variable before it would queue a next-game
	// change, so one with both flags gets only this notice.
	if (var->GetFlags() & CVF_Locked)
	{
		C_Print("%s is write protected.\n", var->GetName());
		return;
	}
	if (var->GetFlags() & CVF_NextGame)
		C_Print("%s will be changed for next game.\n", var->GetName());
}

char SavedMarker(uint32_t flags) { return (flags & CVF_Saved) ? 'A' : ' '; }

// The first match wins: a variable made by set that also carries CVF_UserInfo shows U, not C.
char KindMarker(uint32_t flags)
{
	if (flags & CVF_UserInfo)
		return 'U';
	if (flags & CVF_ServerInfo)
		return 'S';
	if (flags & CVF_Created)
		return 'C';
	return ' ';
}

char ChangeMarker(uint32_t flags)
{
	if (flags & CVF_Locked)
		return '-';
	if (flags & CVF_NextGame)
		return 'L';
	if (flags & CVF_Removable)
		return '*';
	return ' ';
}

}  // namespace

void C_SetCVarFromCommand(FBaseCVar *var, const char *text)
{
	// The text goes in as a string and the variable's own class converts it: a bool takes "true",
	// "false" or a number, so "2" turns it on.
	var->SetValue(UCVarValue::FromString(text), CVAR_String);
	PrintSetNotice(var);
}

CONSOLE_COMMAND(set)
{
	if (args.ArgCount() != 3)
	{
		C_Print("usage: set <variable> <value>\n");
		return;
	}
	FBaseCVar *var = C_LookupCVar(args.Arg(1));
	// Cannot return null here: creation fails only for a null name or one already in use, and the
	// lookup has just ruled that out.
	if (var == nullptr)
		var = C_CreateCVar(args.Arg(1));
	C_SetCVarFromCommand(var, args.Arg(2));
}

CONSOLE_COMMAND(unset)
{
	if (args.ArgCount() != 2)
	{
		C_Print("usage: unset <variable>\n");
		return;
	}
	FBaseCVar *var = C_LookupCVar(args.Arg(1));
	if (var == nullptr)
		return;
	// C_DeleteCVar tests only CVF_Created, so the removable rule has to be enforced here.
	if (!(var->GetFlags() & CVF_Removable))
	{
		C_Print("Cannot unset %s\n", args.Arg(1));
		return;
	}
	C_DeleteCVar(var);
}

CONSOLE_COMMAND(get)
{
	if (args.ArgCount() < 2)
	{
		C_Print("get: need variable name\n");
		return;
	}
	const FBaseCVar *var = C_LookupCVar(args.Arg(1));
	if (var == nullptr)
	{
		C_Print("\"%s\" is unset\n", args.Arg(1));
		return;
	}
	C_Print("\"%s\" is \"%s\"\n", var->GetName(), var->GetText());
}

CONSOLE_COMMAND(toggle)
{
	if (args.ArgCount() < 2)
		return;
	FBaseCVar *var = C_LookupCVar(args.Arg(1));
	if (var == nullptr)
		return;
	// The notice shows the value asked for, even when the change was refused
	// or queued for the next game.
	const bool value = !var->GetValueAs(CVAR_Bool).Bool;
	// The old number is not kept: an int holding 5 reads as true and becomes 0, and the next
	// toggle makes it 1.
	var->SetValue(UCVarValue::FromBool(value), CVAR_Bool);
	C_Print("\"%s\" is \"%s\"\n", var->GetName(), value ? "true" : "false");
}

CONSOLE_COMMAND(cvarlist)
{
	const char *pattern = args.ArgCount() > 1 ? args.Arg(1) : nullptr;
	int count = 0;
	for (const FBaseCVar *var = FBaseCVar::GetFirst(); var != nullptr; var = var->GetNext())
	{
		if (!WildcardMatch(pattern, var->GetName()))
			continue;
		const uint32_t flags = var->GetFlags();
		// A variable fresh from set shows " C*", and "AC*" once archivecvar has marked it.
		C_Print("%c%c%c %s : :%s\n", SavedMarker(flags), KindMarker(flags), ChangeMarker(flags),
			var->GetName(), var->GetText());
		++count;
	}
	C_Print("%d cvars\n", count);
}

CONSOLE_COMMAND(cvarlistplain)
{
	int count = 0;
	for (const FBaseCVar *var = FBaseCVar::GetFirst(); var != nullptr; var = var->GetNext())
	{
		// Skipped before the count, so the total can be lower than the one cvarlist prints.
		if (var->GetFlags() & CVF_Removable)
			continue;
		C_Print("%s : %s\n", var->GetName(), var->GetText());
		++count;
	}
	C_Print("%d cvars\n", count);
}

CONSOLE_COMMAND(archivecvar)
{
	if (args.ArgCount() == 1)
	{
		C_Print("Usage: archivecvar <cvar>\n");
		return;
	}
	FBaseCVar *var = C_LookupCVar(args.Arg(1));
	// Other variables are left alone without a message. The new flag also brings the variable
	// under C_ResetArchivedCVars, which sets it back to its default.
	if (var != nullptr && (var->GetFlags() & CVF_Created))
		var->SetFlags(var->GetFlags() | CVF_Saved);
}
