// The general console commands: console control, map changes, information
// listings, the version, errors on request, scripts, field of view and the
// renderer's settings. Whatever changes the game travels as a net command.
#include "console/c_cmds.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/c_console.h"
#include "console/c_dispatch.h"
#include "console/c_print.h"
#include "core/dthinker.h"
#include "core/stringtable.h"
#include "core/version.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "objects/inventory/a_inventory.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_map.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "video/v_texture.h"

namespace
{
// Runs the general console commands, most of which check their guards and arguments first and
// return before anything is changed or sent. Commands that go through the net stream write an id
// byte and then their arguments in a fixed order, while the listings only print. CallerPlayer
// turns the actor a command runs for into a player number by its record's place in G_Players, and
// falls back to the console player when there is no such record. The map change and field of view
// commands compare that number with the arbitrator's.
int CallerPlayer(AActor *actor)
{
	if (actor == nullptr || actor->playerrecord == nullptr)
		return Game.ConsolePlayerNumber;
	return int(actor->playerrecord - G_Players);
}

// Announces the map and starts a new game on it.
void StartGameOnMap(const char *mapName)
{
	C_Print("%s\n", LANG_Lookup("STSTR_CLEV"));
	G_DeferNewGame(mapName, -1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void PrintActorLine(AActor *actor)
{
	// The shift drops the fraction of a fixed-point coordinate, so 100.5 units prints as 100.
	C_Print("%s at (%d,%d,%d)\n", actor->FetchClass()->TypeName.GetText(), actor->X >> FRACBITS,
		actor->Y >> FRACBITS, actor->Z >> FRACBITS);
}
}  // namespace

CONSOLE_COMMAND(toggleconsole) { C_ToggleConsoleState(); }

CONSOLE_COMMAND(brenlo)
{
	// Silent in a network game: a new game there is the arbitrator's business.
	if (Game.NetworkGame || C_CheatsForbidden())
		return;
	if (args.ArgCount() < 2)
		return;
	const char *digits = args.Arg(1);
	if (strlen(digits) != 2 || !IsDigit(digits[0]) || !IsDigit(digits[1]))
		return;
	const int first = digits[0] - '0';
	const int second = digits[1] - '0';
	// With numbered maps "24" asks for map 24, passed as (1, 24); otherwise the digits are passed
	// apart, as (2, 4).
	const FRefString name = (GameProfile.Flags & GPF_NumberedMaps) != 0 ? G_BuildMapName(1, first * 10 + second)
	                                                                    : G_BuildMapName(first, second);
	if (!G_MapExists(name.GetChars()))
		return;
	StartGameOnMap(name.GetChars());
	// Written directly and not through the net stream. The check at the top keeps network games
	// from getting here, so no other node's copy of the player can come to differ.
	G_Players[0].health = 0;
}

CONSOLE_COMMAND(tvcromb)
{
	if (C_CheatsForbidden() || args.ArgCount() < 2)
		return;
	const char *code = args.Arg(1);
	if (strlen(code) != 2)
		return;
	char name[16];
	// The two characters go behind a fixed prefix, so "03" becomes "&wt@03". The same buffer is
	// passed to the resolve call first and to the map check and the start after it, so keep this
	// order.
	snprintf(name, sizeof(name), "&wt@%c%c", code[0], code[1]);
	if (!G_ResolveWarpName(name, false) || !G_MapExists(name))
	{
		C_Print("No such map found\n");
		return;
	}
	StartGameOnMap(name);
}

CONSOLE_COMMAND(changemap)
{
	if (actor == nullptr || actor->playerrecord == nullptr)
	{
		C_Print("Use the map command when not in a game.\n");
		return;
	}
	if (Game.MultiplayerGame && CallerPlayer(actor) != Net.ArbitratorPlayer)
	{
		// Players count from 0 in the code and from 1 in messages: arbitrator 0 is shown as player
		// 1.
		C_Print("Only player %d can change the map.\n", Net.ArbitratorPlayer + 1);
		return;
	}
	if (args.ArgCount() < 2)
	{
		C_Print("Usage: changemap <map name> [position]\n");
		return;
	}
	const char *map = args.Arg(1);
	// Tested before the first byte is written, so an unknown map leaves nothing half-finished in
	// the stream.
	if (!G_MapExists(map))
	{
		C_Print("No map %s\n", map);
		return;
	}
	if (args.ArgCount() > 2)
	{
		// This form carries a position byte between the id and the map name, and the plain one
		// does not. The separate id is what tells a reader which layout follows.
		D_WriteNetCmdByte(NCMD_CHANGEMAPAT);
		D_WriteNetCmdByte(uint8_t(atoi(args.Arg(2))));
	}
	else
	{
		D_WriteNetCmdByte(NCMD_CHANGEMAP);
	}
	D_WriteNetCmdString(map);
}

CONSOLE_COMMAND(print)
{
	if (args.ArgCount() != 2)
	{
		C_Print("print <name>: Print a string from the string table\n");
		return;
	}
	const char *text = LANG_Check(args.Arg(1));
	if (text == nullptr)
	{
		C_Print("%s unknown\n", args.Arg(1));
		return;
	}
	// Passed as an argument and not as the format, so a percent sign in the string is printed as
	// it is.
	C_Print("%s\n", text);
}

CONSOLE_COMMAND(gameversion)
{
	C_Print("%s : %s\n", QUORL_VERSION_TEXT " (r" QUORL_REVISION_TEXT ")", QUORL_BUILD_DATE_TEXT);
}

// The typed text is the message, never a format.
CONSOLE_COMMAND(error)
{
	if (args.ArgCount() < 2)
	{
		C_Print("Usage: error <error text>\n");
		return;
	}
	I_RaiseError("%s", args.Arg(1));
}

CONSOLE_COMMAND(error_fatal)
{
	if (args.ArgCount() < 2)
	{
		C_Print("Usage: error_fatal <error text>\n");
		return;
	}
	// As with the error command, the typed text is only an argument, so percent signs in it have
	// no effect.
	I_DieWithError("%s", args.Arg(1));
}

CONSOLE_COMMAND(puke)
{
	const int argCount = args.ArgCount();
	if (argCount < 2 || argCount > 5)
	{
		C_Print(" puke <script> [arg1] [arg2] [arg3]\n");
		return;
	}
	// Text that is no number gives 0, which is ignored below. The 64-bit type lets even the lowest
	// int be negated without overflow.
	const int64_t script = atoi(args.Arg(1));
	if (script == 0)
		return;
	// The sign picks the command and is then dropped. "puke -5 1 2" writes the always id, the word
	// 5, the count 2 and the longs 1 and 2.
	D_WriteNetCmdByte(script > 0 ? NCMD_RUNSCRIPT : NCMD_RUNSCRIPTALWAYS);
	D_WriteNetCmdWord(int16_t(script > 0 ? script : -script));
	D_WriteNetCmdByte(uint8_t(argCount - 2));
	for (int i = 2; i < argCount; ++i)
		D_WriteNetCmdLong(int32_t(atoi(args.Arg(i))));
}

CONSOLE_COMMAND(fov)
{
	const int player = CallerPlayer(actor);
	if (args.ArgCount() < 2)
	{
		C_Print("fov is %g\n", double(G_Players[player].wantedFov));
		return;
	}
	// The clamp keeps the angle within a byte: 200 becomes 179, and text that is no number reads
	// as 0 and becomes 5.
	const uint8_t angle = uint8_t(std::clamp(atoi(args.Arg(1)), 5, 179));
	// With this setting on, only the arbitrator gets through, and the angle goes out under the id
	// for all players. Both branches write just the id; the angle byte after them is shared.
	if (sv_nofov)
	{
		if (player != Net.ArbitratorPlayer)
		{
			C_Print("The arbitrator has disabled FOV changes.\n");
			return;
		}
		D_WriteNetCmdByte(NCMD_FOVALL);
	}
	else
	{
		D_WriteNetCmdByte(NCMD_FOV);
	}
	D_WriteNetCmdByte(angle);
}

CONSOLE_COMMAND(r_visibility)
{
	if (args.ArgCount() < 2)
	{
		C_Print("Visibility is %g\n", double(R_GetLightVisibility()));
		return;
	}
	// The change below is made on this machine alone and not sent, so net games refuse it. Reading
	// the value comes earlier and works there too.
	if (Game.NetworkGame)
	{
		C_Print("Visibility cannot be changed in net games.\n");
		return;
	}
	R_SetLightVisibility(float(atof(args.Arg(1))));
}

CONSOLE_COMMAND(changesky)
{
	if (Game.NetworkGame || args.ArgCount() < 2)
		return;
	// Keeps at most eight characters. The name must be stored first, because the texture lookup
	// reads it from the level state, and the sky is prepared only after the new texture is set.
	snprintf(LevelState.Sky1, sizeof(LevelState.Sky1), "%.8s", args.Arg(1));
	LevelSky1Texture = R_LookupTextureWarn(LevelState.Sky1, USE_Wall);
	R_PrepareSky();
}

CONSOLE_COMMAND(items)
{
	if (C_CheatsForbidden())
		return;
	FThinkerWalker walker(&AInventory::StaticClass, 128);
	while (DThinker *thinker = walker.Next())
	{
		AActor *item = static_cast<AActor *>(thinker);
		if ((item->flagword1 & AActor::MF_PICKUPITEM) != 0)
			PrintActorLine(item);
	}
}

// The living enemies of the level: a corpse or a friend is no monster to hunt.
CONSOLE_COMMAND(monster)
{
	if (C_CheatsForbidden())
		return;
	FThinkerWalker walker(&AActor::StaticClass, 128);
	while (DThinker *thinker = walker.Next())
	{
		// Hides the command's own actor, the caller, inside the loop.
		AActor *actor = static_cast<AActor *>(thinker);
		const bool monster = (actor->flagword3 & AActor::MF3_ISMONSTER) != 0;
		if (monster && (actor->flagword1 & (AActor::MF_CORPSE | AActor::MF_FRIENDLY)) == 0)
			PrintActorLine(actor);
	}
}

CONSOLE_COMMAND(linetarget)
{
	if (C_CheatsForbidden())
		return;
	AActor *body = G_Players[Game.ConsolePlayerNumber].body;
	if (body == nullptr)
		return;
	// The result is picked up from the global AimTarget, so it must be read before anything else
	// aims.
	P_FindAimTarget(body, body->Angle, 2048 * FRACUNIT, 0, false);
	AActor *target = AimTarget;
	if (target == nullptr)
	{
		C_Print("No target found\n");
		return;
	}
	const FObjectClass *type = target->FetchClass();
	int32_t spawnHealth = 0;
	// The defaults are read as an actor only when the class has them and is at least as large as
	// AActor. Otherwise the spawn health prints as 0.
	if (type->Defaults != nullptr && type->Size >= sizeof(AActor))
		spawnHealth = reinterpret_cast<const AActor *>(type->Defaults)->health;
	C_Print("Target=%s, Health=%d, Spawnhealth=%d\n", type->TypeName.GetText(), target->health, spawnHealth);
}
