// The cheat guard and the cheat console commands. The commands never change
// the game themselves: they send a net command, so every node of a network
// game and every demo applies the cheat in the same tic.
#include <algorithm>
#include <cstdlib>

#include "console/c_cheatguard.h"
#include "console/c_cmds.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_cheats.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/g_skill.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"

bool C_CheatGuardHolds()
{
	if (sv_cheats)
		return false;
	return G_GetSkillValue(SKILLP_DisableCheats) != 0 || Game.NetworkGame || deathmatch != 0;
}

bool C_CheatsForbidden()
{
	if (!C_CheatGuardHolds())
		return false;
	C_Print("sv_cheats must be true to enable this command.\n");
	return true;
}

namespace
{

void SendCheat(ECheat cheat)
{
	D_WriteNetCmdByte(NCMD_CHEAT);
	D_WriteNetCmdByte(cheat);
}

void SendGuardedCheat(ECheat cheat)
{
	if (C_CheatsForbidden())
		return;
	SendCheat(cheat);
}

// Give and take: 0 when no amount is given, else 1..32767.
void SendItemCommand(ENetCommand id, FCommandArgs &args)
{
	if (C_CheatsForbidden() || args.ArgCount() < 2)
		return;
	int amount = 0;
	if (args.ArgCount() > 2)
		amount = int(std::clamp(strtol(args.Arg(2), nullptr, 10), 1L, 32767L));
	D_WriteNetCmdByte(id);
	D_WriteNetCmdString(args.Arg(1));
	D_WriteNetCmdWord(int16_t(amount));
}
}  // namespace

CONSOLE_COMMAND(god) { SendGuardedCheat(CHT_God); }
CONSOLE_COMMAND(oskav) { SendGuardedCheat(CHT_GodAndHealth); }
CONSOLE_COMMAND(notarget) { SendGuardedCheat(CHT_NoTarget); }
CONSOLE_COMMAND(fly) { SendGuardedCheat(CHT_Fly); }
CONSOLE_COMMAND(noclip) { SendGuardedCheat(CHT_NoClip); }
CONSOLE_COMMAND(powerup) { SendGuardedCheat(CHT_WeaponLevel2); }
CONSOLE_COMMAND(anubis) { SendGuardedCheat(CHT_OgreArmor); }
CONSOLE_COMMAND(resurrect) { SendGuardedCheat(CHT_Resurrect); }
CONSOLE_COMMAND(thaw) { SendGuardedCheat(CHT_Thaw); }
CONSOLE_COMMAND(mdk) { SendGuardedCheat(CHT_Mdk); }

CONSOLE_COMMAND(morphme)
{
	if (C_CheatsForbidden())
		return;
	if (args.ArgCount() < 2)
	{
		SendCheat(CHT_Morph);
		return;
	}
	D_WriteNetCmdByte(NCMD_MORPH);
	D_WriteNetCmdString(args.Arg(1));
}

CONSOLE_COMMAND(chase)
{
	if (Game.DemoPlayback)
	{
		chasedemo = !chasedemo;
		for (FPlayer &player : G_Players)
		{
			if (chasedemo)
				player.stateFlags |= PLF_CHASECAM;
			else
				player.stateFlags &= ~uint32_t(PLF_CHASECAM);
		}
		R_ResetViewInterpolation();
		return;
	}
	// A chase camera shows nothing of the level that the player could not
	// see anyway, except in deathmatch.
	if (deathmatch != 0 && Game.GameState == GS_Level && C_CheatsForbidden())
		return;
	SendCheat(CHT_ChaseCam);
}

CONSOLE_COMMAND(give) { SendItemCommand(NCMD_GIVE, args); }
CONSOLE_COMMAND(take) { SendItemCommand(NCMD_TAKE, args); }

CONSOLE_COMMAND(warp)
{
	if (C_CheatsForbidden())
		return;
	if (Game.GameState != GS_Level)
	{
		C_Print("You can only warp inside a level.\n");
		return;
	}
	if (args.ArgCount() != 3)
	{
		C_Print("Usage: warp <x> <y>\n");
		return;
	}
	D_WriteNetCmdByte(NCMD_WARP);
	D_WriteNetCmdWord(int16_t(atoi(args.Arg(1))));
	D_WriteNetCmdWord(int16_t(atoi(args.Arg(2))));
}
