// The console command "kill": the player's own death, or with "monsters"
// the kill-all cheat. Both go out as net commands so that every node and
// every demo applies them in the same tic.
#include <strings.h>

#include "console/c_cmds.h"
#include "console/c_console.h"
#include "console/c_dispatch.h"
#include "core/m_print.h"
#include "game/d_netcmd.h"
#include "game/g_cheats.h"

CONSOLE_COMMAND(kill)
{
	if (args.ArgCount() < 2)
	{
		D_WriteNetCmdByte(NCMD_SUICIDE);
		C_HideConsoleNow();
		return;
	}
	const char *what = args.Arg(1);
	if (strcasecmp(what, "monsters") != 0)
	{
		C_Print("cannot kill '%s'\n", what);
		return;
	}
	if (C_CheatsForbidden())
		return;
	D_WriteNetCmdByte(NCMD_CHEAT);
	D_WriteNetCmdByte(CHT_KillMonsters);
	C_HideConsoleNow();
}
