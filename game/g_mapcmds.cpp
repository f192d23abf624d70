// The console commands that start a single-player game on a map: `map` by
// lump name or warp number, `open` on a map file of the local file system.
// Both check that the map exists before asking for the new game, so that a
// typing error only prints.
#include <cstdio>
#include <cstring>

#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/w_wad.h"
#include "game/d_net.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "maps/p_setup.h"

CONSOLE_COMMAND(map)
{
	if (Game.NetworkGame)
	{
		C_Print("Use \034+changemap\034- instead. \034+Map\034- is for single-player only.\n");
		return;
	}
	if (args.ArgCount() < 2)
	{
		C_Print("Usage: map <map name>\n");
		return;
	}
	const char *typed = args.Arg(1);
	char name[9] = {};
	memcpy(name, typed, strnlen(typed, 8));
	G_ResolveWarpName(name, true);
	// Map files are opened by `open` alone.
	if (W_CompareNoCaseN(typed, "file:", 5) == 0 || !G_MapExists(name))
	{
		C_Print("No map %s\n", typed);
		return;
	}
	G_DeferNewGame(name, -1);
}

CONSOLE_COMMAND(open)
{
	if (Game.NetworkGame)
	{
		C_Print("You cannot use open in multiplayer games.\n");
		return;
	}
	if (args.ArgCount() < 2)
	{
		C_Print("Usage: open <map file>\n");
		return;
	}
	// The local user's own file: map loading may open it from now on.
	P_RegisterMapFile(args.Arg(1));
	char name[LevelMapNameSize];
	const int length = snprintf(name, sizeof(name), "file:%s", args.Arg(1));
	if (length < 0 || size_t(length) >= sizeof(name) || !G_MapExists(name))
	{
		C_Print("No map file:%s\n", args.Arg(1));
		return;
	}
	G_DeferNewGame(name, -1);
}
