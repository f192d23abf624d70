// What the player think's files share: the small tests of a player's state,
// the fine-table trigonometry and the saturating narrowing of 64-bit sums.
// Internal to play/actors.
#pragma once

#include <cstdint>

#include "play/actors/actor.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "actordefs/defaults.h"
#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/objectclass.h"
#include "render/r_main.h"

namespace PlayerThinkShared
{
inline bool IsPredicting(const FPlayer *player) { return (player->stateFlags & PLF_PREDICTING) != 0; }
inline bool IsMorphed(const FPlayer *player) { return player->morphTimeLeft != 0; }
inline int PlayerNumber(const FPlayer *player) { return int(player - G_Players); }

inline fixed_t FineSine(angle_t angle) { return FineSineTable[angle >> AngleToFineShift]; }
inline fixed_t FineCosine(angle_t angle) { return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4]; }

// The height of the body's class, before crouching.
DEFAULTS_ACCESS inline fixed_t ClassHeight(AActor *body)
{
	const FObjectClass *type = body->FetchClass();
	return type->Defaults != nullptr ? reinterpret_cast<const AActor *>(type->Defaults)->height : body->height;
}

// The pawn's eye height above its feet.
inline fixed_t PawnViewHeight(const APlayerPawn *body) { return body->viewheight; }
}  // namespace PlayerThinkShared

// The counters and hazards of a living player that prediction skips: hazard
// exposure, poison, regeneration, degeneration and drowning.
void P_RunPlayerHazards(FPlayer *player);
