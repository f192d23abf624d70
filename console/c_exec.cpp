// The commands that run command files: exec, from the console and from other
// command files, and pullin, which a command file read at start-up uses to add
// resource files beside itself to the load list.
#include <cstring>

#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/m_misc.h"
#include "core/refstring.h"
#include "game/d_files.h"
#include "game/g_game.h"

CONSOLE_COMMAND(exec)
{
	for (int i = 1; i < args.ArgCount(); ++i)
	{
		const char *path = args.Arg(i);
		if (!C_GameDataMayUsePath("exec", path))
			continue;
		switch (C_RunConfigFile(path, Game.GameState == GS_Startup))
		{
		case CONFIGFILE_CannotOpen:
			C_Print("Could not open \"%s\"\n", path);
			break;
		case CONFIGFILE_Stopped:
			C_Print("Error parsing \"%s\"\n", path);
			break;
		default:
			break;
		}
	}
}

FRefString C_PullinFilePath(const char *commandFilePath, const char *name)
{
	const char *slash = strrchr(commandFilePath, '/');
	if (slash == nullptr)
		return FRefString(name);
	FRefString candidate(commandFilePath, size_t(slash - commandFilePath) + 1);
	candidate += name;
	if (!FileExists(candidate.GetChars()))
		return FRefString(name);
	FixPathSeparators(candidate.PinBuffer());
	candidate.UnpinBuffer();
	return candidate;
}

CONSOLE_COMMAND(pullin)
{
	const ECommandFileState state = C_GetCommandFileState();
	if (state == CFS_None)
	{
		C_Print("This command is only valid from .cfg\nfiles and only when used at startup.\n");
		return;
	}
	const int count = args.ArgCount();
	if (count < 2)
		return;
	if (state == CFS_Later)
	{
		C_Print("Not loading:");
		for (int i = 1; i < count; ++i)
			C_Print(" %s", args.Arg(i));
		C_Print("\n");
		return;
	}
	for (int i = 1; i < count; ++i)
	{
		if (!C_GameDataMayUsePath("pullin", args.Arg(i)))
			continue;
		const FRefString path = C_PullinFilePath(C_GetCommandFilePath(), args.Arg(i));
		D_AddResourceFile(path.GetChars());
	}
}
