// The game-wide flags and the settings beside them.
//
// The variables register in the order they are defined here, and that order
// shows (newest first) in cvarlist: keep new definitions at the end.
#include "game/d_gameflags.h"

#include "console/c_print.h"
#include "core/basictypes.h"
#include "core/stringtable.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_userinfotext.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"

// Defines the console variables that hold a game's rules and reacts when some of them change.
// Three integers hold the rule bits, and the flag variables below each name one bit of an owner.
// Callbacks on the integers carry a change onward: a frag limit can end the level, dmflags
// prepares the sky and queues net commands, and compatflags is merged with the level's own bits
// into EffectiveCompatFlags. That merged word is zero until D_UpdateCompatFlags first runs, and it
// goes stale if the level state changes without another call.
uint32_t EffectiveCompatFlags;

namespace
{
// These two masks must stay equal to the bits given to sv_nofreelook and sv_nofov below, because
// the dmflags callback tests the raw word.
constexpr uint32_t NoFreelookBit = 0x20000;
constexpr uint32_t NoFovBit = 0x80000;
constexpr uint8_t DefaultFieldOfView = 90;

// The sky's stretching depends on free look; it is set up only in a level.
bool LevelSkyIsSetUp()
{
	return Game.GameState == GS_Level || Game.GameState == GS_TitleLevel;
}

// The console player's field of view as one byte of a net command.
uint8_t FieldOfViewByte()
{
	const float fov = G_Players[Game.ConsolePlayerNumber].wantedFov;
	// Out-of-range values have no unsigned form; they count as none.
	const uint32_t whole = fov >= 0.0f && fov < 4294967296.0f ? uint32_t(fov) : 0;
	// Keeps only the low byte, so 300 is sent as 44. A low byte of zero, as from 256, 0.5 or NaN,
	// becomes 90 instead.
	const uint8_t low = uint8_t(whole);
	return low != 0 ? low : DefaultFieldOfView;
}
}  // namespace

CUSTOM_CVAR(Int, fraglimit, 0, CVF_ServerInfo)
{
	if (deathmatch == 0 || self <= 0)
		return;
	for (int player = 0; player < MAXPLAYERS; ++player)
	{
		// Reaching the limit is enough: with a limit of 20, a score of 20 ends the level. Lowering
		// the limit to a score already reached therefore ends it at once.
		if (!G_PlayerInGame[player] || D_FragsForLimit(player) < self)
			continue;
		C_Print("%s\n", LANG_Lookup("TXT_FRAGLIMIT"));
		G_LeaveLevel(0, false);
		// Stops at the first player found, so several players over the limit cause one message and
		// one exit.
		return;
	}
}

CVAR(Float, timelimit, 0.0f, CVF_ServerInfo)
CVAR(Bool, queryiwad, true, CVF_Saved | CVF_Global)
CVAR(String, defaultiwad, "", CVF_Saved | CVF_Global)
CVAR(Int, wipetype, 1, CVF_Saved)

CUSTOM_CVAR(Int, dmflags, 0, CVF_ServerInfo)
{
	const uint32_t flags = uint32_t(*self);
	if (LevelSkyIsSetUp())
		R_PrepareSky();
	// Tests the value and not what changed, so altering another bit while this one is set queues
	// the command again.
	if (flags & NoFreelookBit)
		D_WriteNetCmdByte(NCMD_CENTERVIEW);
	// Only the arbitrator sends this, so the command carries one player's field of view and is not
	// repeated by every node.
	if ((flags & NoFovBit) && Game.ConsolePlayerNumber == Net.ArbitratorPlayer)
	{
		// The command byte must come directly before its argument byte.
		D_WriteNetCmdByte(NCMD_FOVALL);
		D_WriteNetCmdByte(FieldOfViewByte());
	}
}

// The console name is made from the C++ identifier, so renaming a variable also renames what users
// type.
#define FLAG_CVAR(name, owner, bit) FFlagCVar name(#name, owner, bit);

FLAG_CVAR(sv_nohealth, dmflags, 0x1)
FLAG_CVAR(sv_noitems, dmflags, 0x2)
FLAG_CVAR(sv_weaponstay, dmflags, 0x4)
FLAG_CVAR(sv_oldfalldamage, dmflags, 0x8)
FLAG_CVAR(sv_falldamage, dmflags, 0x10)
FLAG_CVAR(sv_samelevel, dmflags, 0x40)
FLAG_CVAR(sv_spawnfarthest, dmflags, 0x80)
FLAG_CVAR(sv_forcerespawn, dmflags, 0x100)
FLAG_CVAR(sv_noarmor, dmflags, 0x200)
FLAG_CVAR(sv_noexit, dmflags, 0x400)
FLAG_CVAR(sv_infiniteammo, dmflags, 0x800)
FLAG_CVAR(sv_nomonsters, dmflags, 0x1000)
FLAG_CVAR(sv_monsterrespawn, dmflags, 0x2000)
FLAG_CVAR(sv_itemrespawn, dmflags, 0x4000)
FLAG_CVAR(sv_fastmonsters, dmflags, 0x8000)
FLAG_CVAR(sv_nojump, dmflags, 0x10000)
FLAG_CVAR(sv_nofreelook, dmflags, 0x20000)
FLAG_CVAR(sv_respawnsuper, dmflags, 0x40000)
FLAG_CVAR(sv_nofov, dmflags, 0x80000)
FLAG_CVAR(sv_noweaponspawn, dmflags, 0x100000)
FLAG_CVAR(sv_nocrouch, dmflags, 0x200000)

CVAR(Int, dmflags2, 0, CVF_ServerInfo)

FLAG_CVAR(sv_weapondrop, dmflags2, 0x2)
FLAG_CVAR(sv_noteamswitch, dmflags2, 0x10)
FLAG_CVAR(sv_doubleammo, dmflags2, 0x40)
FLAG_CVAR(sv_degeneration, dmflags2, 0x80)
FLAG_CVAR(sv_nobfgaim, dmflags2, 0x100)
FLAG_CVAR(sv_barrelrespawn, dmflags2, 0x200)
FLAG_CVAR(sv_keepfrags, dmflags2, 0x2000)
FLAG_CVAR(sv_norespawn, dmflags2, 0x4000)
FLAG_CVAR(sv_losefrag, dmflags2, 0x8000)
FLAG_CVAR(sv_respawnprotect, dmflags2, 0x400)
FLAG_CVAR(sv_samespawnspot, dmflags2, 0x1000)
FLAG_CVAR(sv_infiniteinventory, dmflags2, 0x10000)

CUSTOM_CVAR(Int, compatflags, 0, CVF_Saved | CVF_ServerInfo)
{
	D_UpdateCompatFlags();
}

FLAG_CVAR(compat_shortTex, compatflags, 0x1)
FLAG_CVAR(compat_stairs, compatflags, 0x2)
FLAG_CVAR(compat_limitpain, compatflags, 0x4)
FLAG_CVAR(compat_silentpickup, compatflags, 0x8)
FLAG_CVAR(compat_nopassover, compatflags, 0x10)
FLAG_CVAR(compat_soundslots, compatflags, 0x20)
FLAG_CVAR(compat_wallrun, compatflags, 0x40)
FLAG_CVAR(compat_notossdrops, compatflags, 0x80)
FLAG_CVAR(compat_useblocking, compatflags, 0x100)
FLAG_CVAR(compat_nodoorlight, compatflags, 0x200)
FLAG_CVAR(compat_mirelscroll, compatflags, 0x400)
FLAG_CVAR(compat_soundtarget, compatflags, 0x800)
FLAG_CVAR(compat_dehhealth, compatflags, 0x1000)
FLAG_CVAR(compat_trace, compatflags, 0x2000)
FLAG_CVAR(compat_dropoff, compatflags, 0x4000)
FLAG_CVAR(compat_vaskscroll, compatflags, 0x8000)
FLAG_CVAR(compat_invisibility, compatflags, 0x10000)

#undef FLAG_CVAR

void D_UpdateCompatFlags()
{
	// Level bits outside the mask are dropped. With compatflags 0x5, mask 0x6 and level flags 0x2,
	// 0x1 survives and 0x2 is added, giving 0x3; compatflags itself keeps 0x5.
	EffectiveCompatFlags = D_CombineCompatFlags(uint32_t(*compatflags), LevelState.CompatMask, LevelState.CompatFlags);
}
