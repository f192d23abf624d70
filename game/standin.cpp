// Stand-ins for the game module until it is built: no demo or network game
// ever starts (each performer of such a game action only clears it).
#include <cstdio>
#include <cstring>

#include "console/c_console.h"
#include "console/c_cvars.h"
#include "core/dobject.h"
#include "core/refstring.h"
#include "core/tarray.h"
#include "game/d_bytestream.h"
#include "game/d_event.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_netgame.h"
#include "game/d_title.h"
#include "game/d_userinfotext.h"
#include "game/g_cheats.h"
#include "game/g_demo.h"
#include "game/g_endseq.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_playercmds.h"
#include "game/g_save.h"
#include "game/g_skill.h"
#include "game/g_snapshots.h"
#include "game/g_ticbuild.h"
#include "game/teaminfo.h"
#include "platform/i_error.h"
#include "platform/i_system.h"
#include "play/actors/p_player.h"
#include "ui/menus/m_menu.h"

namespace
{
// The first byte of a server-info payload holds the name's length in the low
// six bits and the value type in the top two. A longer name cannot be sent at
// all: its length would spill into the type bits.
bool FitsServerInfo(const FBaseCVar *var)
{
	const size_t length = strlen(var->GetName());
	return length > 0 && length <= 63;
}

void WriteServerInfoName(const FBaseCVar *var, int valueType)
{
	const size_t length = strlen(var->GetName());
	D_WriteNetCmdByte(uint8_t(length | unsigned(valueType) << 6));
	D_WriteNetCmdBytes(reinterpret_cast<const uint8_t *>(var->GetName()), int(length));
}
}  // namespace

void FBaseCVar::SendServerInfoChange(const FBaseCVar *var, UCVarValue value, ECVarType type)  // STANDIN
{
	if (!FitsServerInfo(var))
		return;
	// Colours travel as ints, flags as bools and GUIDs as their text.
	if (type == CVAR_Color)
		type = CVAR_Int;
	else if (type == CVAR_Flag)
		type = CVAR_Bool;
	else if (type == CVAR_GUID)
	{
		value = C_ConvertCVarValue(value, CVAR_GUID, CVAR_String);
		type = CVAR_String;
	}

	D_WriteNetCmdByte(NCMD_SERVERINFO);
	WriteServerInfoName(var, type);
	switch (type)
	{
	case CVAR_Bool:
		D_WriteNetCmdByte(value.Bool ? 1 : 0);
		break;
	case CVAR_Int:
		D_WriteNetCmdLong(value.Int);
		break;
	case CVAR_Float:
		D_WriteNetCmdFloat(value.Float);
		break;
	default:
		D_WriteNetCmdString(value.String);
		break;
	}
}

void FBaseCVar::SendServerInfoBit(const FBaseCVar *owner, int bitNumber, bool bitValue)  // STANDIN
{
	if (!FitsServerInfo(owner))
		return;
	D_WriteNetCmdByte(NCMD_SERVERINFOBIT);
	WriteServerInfoName(owner, CVAR_Bool);
	D_WriteNetCmdByte(uint8_t((bitNumber & 0x1F) | (bitValue ? 0x20 : 0)));
}

// ---- Tic commands, the network layer and the game tic ----------------------



// ---- Demos, the title cycle and the game responder -------------------------



