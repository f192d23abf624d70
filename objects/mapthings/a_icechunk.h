// The pieces a frozen corpse shatters into: plain ice chunks, which live a
// few states and melt away, and the head of a shattered player, which keeps
// carrying the player's view until the player respawns.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/actors/actor.h"

class AIceChunk : public AActor
{
	DECLARE_OBJECT_CLASS(AIceChunk, AActor)
};

class AIceChunkHead : public APlayerChunk
{
	DECLARE_OBJECT_CLASS(AIceChunkHead, APlayerChunk)
};

// A chunk's lifetime in each state: this many tics plus a draw of 0..63,
// shortened on burning floors and lengthened on icy ones.
constexpr int32_t IceChunkBaseTics = 70;
constexpr int32_t IceChunkTicsMask = 63;
// A new chunk starts in one of its first this many states.
constexpr int32_t IceChunkStartStates = 3;

// Sets the chunk's remaining tics for its current state.
void A_IceChunkTics(AActor *actor);
// Removes the head once no player looks through it any more.
void A_IceChunkHeadCheck(AActor *actor);
