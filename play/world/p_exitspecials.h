// The line specials that leave the level: the normal and secret exits, the
// map change, the end of the game, and the two that only ask the game flow
// for something (the skill of the next level, an automatic save). Every exit
// first asks P_CheckExit whether the activator may go.
#pragma once

#include <cstdint>

#include "play/world/p_lnspec.h"

class AActor;
struct FLevelDef;

// Whether the activator (may be null) may leave the level towards target
// (null when no level is named). Under the no-exit rule the activator dies
// instead; a dead single player cannot leave for another level of the same
// hub; a deathmatch tells everyone who left.
bool P_CheckExit(AActor *activator, const FLevelDef *target);

QUORL_LINE_SPECIAL(LS_ExitNormal);         // 243
QUORL_LINE_SPECIAL(LS_ExitSecret);         // 244
QUORL_LINE_SPECIAL(LS_TeleportNewMap);     // 74
QUORL_LINE_SPECIAL(LS_TeleportEndGame);    // 75
QUORL_LINE_SPECIAL(LS_ChangeSkill);        // 179
QUORL_LINE_SPECIAL(LS_CheckAutosave);      // 15
