// Death messages: the obituary printed when a player's body dies and the
// expansion of the name and pronoun escapes that kill messages share with
// the deathmatch announcer.
#pragma once

#include <cstddef>

#include "console/c_cvars.h"

class AActor;

// Room for one printed obituary and for one score message, terminator
// included; longer expansions are cut.
constexpr size_t ObituaryBufferSize = 1024;
constexpr size_t ScoreMessageBufferSize = 256;

// Prints the death message of a player's body: the victim, what delivered
// the last hit (or null) and who is held responsible (or null).
void P_ShowObituary(AActor *victim, AActor *inflictor, AActor *attacker);

// Copies message into out (outSize bytes, always terminated), replacing %g,
// %h, %p by the gender's pronouns and %k, %o by the killer's and victim's
// names. Any other escape, a name that is missing and a final "%" stay as
// written. A gender outside 0..2 counts as 2.
void P_ExpandKillMessage(const char *message, char *out, size_t outSize, int gender, const char *victimName,
                         const char *killerName);

EXTERN_CVAR(Bool, cl_showsprees)
EXTERN_CVAR(Bool, cl_showmultikills)
EXTERN_CVAR(Bool, show_obituaries)
