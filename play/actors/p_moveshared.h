// Small tests the movement files share (try-move, slides, teleport moves and
// the actor tic): flag words, the destroyed bit, the player behind a body and
// whether that body is being predicted. Internal to play/actors.
#pragma once

#include <cstdint>

#include "core/dobject.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"

namespace MoveShared
{
inline bool Has1(const AActor *thing, uint32_t flags) { return (thing->flagword1 & flags) != 0; }
inline bool Has2(const AActor *thing, uint32_t flags) { return (thing->flagword2 & flags) != 0; }
inline bool Has3(const AActor *thing, uint32_t flags) { return (thing->flagword3 & flags) != 0; }
inline bool Has4(const AActor *thing, uint32_t flags) { return (thing->flagword4 & flags) != 0; }
inline bool Has5(const AActor *thing, uint32_t flags) { return (thing->flagword5 & flags) != 0; }

inline bool IsDestroyed(const AActor *thing)
{
	return (thing->ObjectFlags & OF_PendingDestroy) != 0;
}

// The player whose body this is, or null (a voodoo doll is not the body).
inline FPlayer *BodyPlayer(const AActor *thing)
{
	FPlayer *player = thing->playerrecord;
	return player != nullptr && player->body == thing ? player : nullptr;
}

// Client-side prediction runs a player's body ahead; it must not set off
// anything in the world.
inline bool IsPredicted(const AActor *thing)
{
	return thing->playerrecord != nullptr && (thing->playerrecord->stateFlags & PLF_PREDICTING) != 0;
}

inline fixed_t WrapAdd(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(a) + uint32_t(b));
}
inline fixed_t WrapSub(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(a) - uint32_t(b));
}
}  // namespace MoveShared
