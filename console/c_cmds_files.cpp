// The console commands that name files: savegames, the directory of a loaded
// resource file and the listing of a local directory. Text that game data
// defined may not reach outside the working tree through them.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/m_misc.h"
#include "core/refstring.h"
#include "core/w_wad.h"
#include "game/d_net.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_save.h"
#include "platform/i_system.h"
#include "play/actors/p_player.h"

namespace
{
// Handlers that check their arguments and the game's state, then act on a file name: save and load
// turn the name into a request to the game code, wdir filters the loaded lumps by the file they
// came from, and dir lists a local directory. Listing works by changing the process's working
// directory and matching there, so dir first takes a keeper that goes back on return. save, load
// and dir put their path through C_GameDataMayUsePath before using it.
constexpr size_t MaxDirectoryLength = 256;

// Enters the saved working directory again when it goes out of scope, so that
// no path out of the listing leaves the program somewhere else.
class FWorkingDirectoryKeeper
{
public:
	// False when the current directory cannot be saved.
	bool Save() { return getcwd(Saved, sizeof(Saved)) != nullptr; }
	~FWorkingDirectoryKeeper()
	{
		// Saved starts out empty, so a keeper whose Save never ran changes nothing.
		if (Saved[0] != '\0' && chdir(Saved) != 0)
			C_Print("Could not return to %s\n", Saved);
	}

private:
	char Saved[MaxDirectoryLength] = {};
};

bool IsDirectory(const char *path)
{
	// stat follows symbolic links, so a link to a directory counts as one; a path that cannot be
	// examined gives false.
	struct stat info;
	return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void ListMatches(const char *pattern)
{
	// The extra byte leaves room for the slash appended below: getcwd gets 256 bytes, so at most
	// 255 characters, a slash and the NUL fill all 257.
	char directory[MaxDirectoryLength + 1];
	if (getcwd(directory, sizeof(directory) - 1) == nullptr)
		snprintf(directory, sizeof(directory), ".");
	const size_t length = strlen(directory);
	if (length == 0 || directory[length - 1] != '/')
		strcat(directory, "/");

	FFileSearch search;
	const intptr_t handle = I_FileSearchFirst(pattern, &search);
	if (handle == -1)
	{
		C_Print("Nothing matching %s%s\n", directory, pattern);
		return;
	}
	C_Print("Listing of %s%s:\n", directory, pattern);
	// The first search already holds a match, so it is printed before the next is asked for.
	do
	{
		const char *name = I_FileSearchName(&search);
		if ((I_FileSearchAttributes(&search) & FA_DIREC) != 0)
			C_PrintAtLevel(PL_WARNING, "%s <dir>\n", name);
		else
			C_Print("%s\n", name);
	} while (I_FileSearchNext(handle, &search) == 0);
	I_FileSearchClose(handle, &search);
}
}  // namespace

CONSOLE_COMMAND(save)
{
	const int argCount = args.ArgCount();
	if (argCount < 2 || argCount > 3)
	{
		C_Print("usage: save <filename> [description]\n");
		return;
	}
	if (!C_GameDataMayUsePath("save", args.Arg(1)))
		return;
	if (!Game.GameInProgress)
	{
		C_Print("not in a saveable game\n");
		return;
	}
	if (Game.GameState != GS_Level)
	{
		C_Print("not in a level\n");
		return;
	}
	if (!Game.MultiplayerGame && G_Players[Game.ConsolePlayerNumber].health <= 0)
	{
		C_Print("player is dead in a single-player game\n");
		return;
	}
	FRefString fileName(args.Arg(1));
	DefaultExtensionString(fileName, ".qls");
	// Without a description the name as typed serves as one, before the default extension is
	// applied: save foo is described as foo.
	G_RequestSaveGame(fileName.GetChars(), argCount > 2 ? args.Arg(2) : args.Arg(1));
}

CONSOLE_COMMAND(load)
{
	if (args.ArgCount() != 2)
	{
		C_Print("usage: load <filename>\n");
		return;
	}
	if (Game.NetworkGame)
	{
		C_Print("cannot load during a network game\n");
		return;
	}
	if (!C_GameDataMayUsePath("load", args.Arg(1)))
		return;
	FRefString fileName(args.Arg(1));
	DefaultExtensionString(fileName, ".qls");
	G_RequestLoadGame(fileName.GetChars());
}

CONSOLE_COMMAND(wdir)
{
	if (args.ArgCount() != 2)
	{
		C_Print("usage: wdir <wadfile>\n");
		return;
	}
	const int file = W_FindFile(args.Arg(1));
	if (file < 0)
	{
		C_Print("%s must be loaded to view its directory.\n", args.Arg(1));
		return;
	}
	for (int lump = 0; lump < W_LumpCount(); ++lump)
	{
		if (W_LumpFile(lump) == file)
			C_Print("%s\n", W_LumpFullName(lump));
	}
}

CONSOLE_COMMAND(dir)
{
	const char *path = args.ArgCount() > 1 ? args.Arg(1) : nullptr;
	if (path != nullptr && !C_GameDataMayUsePath("dir", path))
		return;
	// Must be saved before any chdir below; its destructor then covers each return.
	FWorkingDirectoryKeeper keeper;
	if (!keeper.Save())
	{
		C_Print("Current path too long\n");
		return;
	}
	if (path == nullptr)
	{
		ListMatches("*");
		return;
	}
	if (IsDirectory(path))
	{
		if (chdir(path) != 0)
		{
			C_Print("%s not found\n", path);
			return;
		}
		ListMatches("*");
		return;
	}
	const char *slash = strrchr(path, '/');
	const FRefString directory = slash != nullptr ? FRefString(path, size_t(slash - path + 1)) : FRefString("./");
	const char *pattern = slash != nullptr ? slash + 1 : path;
	// Reached by an empty argument, which lists the whole current directory.
	if (pattern[0] == '\0')
		pattern = "*";
	if (chdir(directory.GetChars()) != 0)
	{
		C_Print("%s not found\n", directory.GetChars());
		return;
	}
	ListMatches(pattern);
}
