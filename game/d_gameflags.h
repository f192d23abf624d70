// The game-wide flags: the rules of a game as bits of dmflags, dmflags2 and
// compatflags, a flag variable for each bit, and the few settings beside them
// (frag and time limits, the game-data choice, the wipe kind).
//
// The flags are server settings: they travel to every node and into demos, so
// outside start-up a change is sent as a net command rather than stored.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"

EXTERN_CVAR(Int, fraglimit)
EXTERN_CVAR(Float, timelimit)  // minutes
EXTERN_CVAR(Bool, queryiwad)
EXTERN_CVAR(String, defaultiwad)
EXTERN_CVAR(Int, wipetype)
EXTERN_CVAR(Int, dmflags)
EXTERN_CVAR(Int, dmflags2)
EXTERN_CVAR(Int, compatflags)

// dmflags
EXTERN_CVAR(Flag, sv_nohealth)
EXTERN_CVAR(Flag, sv_noitems)
EXTERN_CVAR(Flag, sv_weaponstay)
EXTERN_CVAR(Flag, sv_oldfalldamage)
EXTERN_CVAR(Flag, sv_falldamage)
EXTERN_CVAR(Flag, sv_samelevel)
EXTERN_CVAR(Flag, sv_spawnfarthest)
EXTERN_CVAR(Flag, sv_forcerespawn)
EXTERN_CVAR(Flag, sv_noarmor)
EXTERN_CVAR(Flag, sv_noexit)
EXTERN_CVAR(Flag, sv_infiniteammo)
EXTERN_CVAR(Flag, sv_nomonsters)
EXTERN_CVAR(Flag, sv_monsterrespawn)
EXTERN_CVAR(Flag, sv_itemrespawn)
EXTERN_CVAR(Flag, sv_fastmonsters)
EXTERN_CVAR(Flag, sv_nojump)
EXTERN_CVAR(Flag, sv_nofreelook)
EXTERN_CVAR(Flag, sv_respawnsuper)
EXTERN_CVAR(Flag, sv_nofov)
EXTERN_CVAR(Flag, sv_noweaponspawn)
EXTERN_CVAR(Flag, sv_nocrouch)

// dmflags2
EXTERN_CVAR(Flag, sv_weapondrop)
EXTERN_CVAR(Flag, sv_noteamswitch)
EXTERN_CVAR(Flag, sv_doubleammo)
EXTERN_CVAR(Flag, sv_degeneration)
EXTERN_CVAR(Flag, sv_nobfgaim)
EXTERN_CVAR(Flag, sv_barrelrespawn)
EXTERN_CVAR(Flag, sv_keepfrags)
EXTERN_CVAR(Flag, sv_norespawn)
EXTERN_CVAR(Flag, sv_losefrag)
EXTERN_CVAR(Flag, sv_respawnprotect)
EXTERN_CVAR(Flag, sv_samespawnspot)
EXTERN_CVAR(Flag, sv_infiniteinventory)

// compatflags
EXTERN_CVAR(Flag, compat_shortTex)
EXTERN_CVAR(Flag, compat_stairs)
EXTERN_CVAR(Flag, compat_limitpain)
EXTERN_CVAR(Flag, compat_silentpickup)
EXTERN_CVAR(Flag, compat_nopassover)
EXTERN_CVAR(Flag, compat_soundslots)
EXTERN_CVAR(Flag, compat_wallrun)
EXTERN_CVAR(Flag, compat_notossdrops)
EXTERN_CVAR(Flag, compat_useblocking)
EXTERN_CVAR(Flag, compat_nodoorlight)
EXTERN_CVAR(Flag, compat_mirelscroll)
EXTERN_CVAR(Flag, compat_soundtarget)
EXTERN_CVAR(Flag, compat_dehhealth)
EXTERN_CVAR(Flag, compat_trace)
EXTERN_CVAR(Flag, compat_dropoff)
EXTERN_CVAR(Flag, compat_vaskscroll)
EXTERN_CVAR(Flag, compat_invisibility)

// The compatibility bits game code tests: compatflags with the bits the
// current level decides replaced by the level's own.
extern uint32_t EffectiveCompatFlags;

// (compatflags AND NOT mask) OR (levelFlags AND mask).
constexpr uint32_t D_CombineCompatFlags(uint32_t compat, uint32_t levelMask, uint32_t levelFlags)
{
	return (compat & ~levelMask) | (levelFlags & levelMask);
}

// Recomputes EffectiveCompatFlags from compatflags and the level state; the
// level flow calls it when a level is entered.
void D_UpdateCompatFlags();
