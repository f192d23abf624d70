// Action functions any actor's states may call: switches of single flags,
// the step that turns a dying actor into a non-blocking corpse and drops its
// items, the two-step ice death and the corpse queue's two actions. Bodies
// in objects/mapthings.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;

// The ice death's sounds play on this channel.
constexpr int IceDeathSoundChannel = 4;
// A frozen corpse stands this many tics plus two draws of 0..255.
constexpr int32_t FrozenCorpseBaseTics = 75;
// A frozen corpse that still slides tries to shatter again this much later.
constexpr int32_t ShatterRetryTics = 105;
// A shattering makes at least one more than this many chunks...
constexpr int32_t MinIceChunkCount = 24;
// ...and never more than this many, however large the corpse.
constexpr int32_t MaxIceChunks = 1024;
// The gravity factor of A_LowGravity and of ice chunks.
constexpr fixed_t LowGravityFactor = FRACUNIT / 8;

// Shatters a frozen corpse into ice chunks once it has stopped moving.
void A_FreezeDeathChunks(AActor *actor);
// The generic ice death: makes the actor a frozen corpse that stands for a
// while and can be pushed around.
void A_FreezeDeath(AActor *actor);

// The corpse queue (objects/mapthings/a_corpsequeue.h).
void A_QueueCorpse(AActor *actor);
void A_DeQueueCorpse(AActor *actor);
// Makes a dying actor non-blocking and drops its items; the definition
// language also calls it A_Fall.
void A_NoBlocking(AActor *actor);

// Actions that flip a single flag or property of the actor.
void A_SetFloorClip(AActor *actor);
void A_UnSetFloorClip(AActor *actor);
void A_HideThing(AActor *actor);
void A_UnHideThing(AActor *actor);
void A_SetInvulnerable(AActor *actor);
void A_UnSetInvulnerable(AActor *actor);
void A_SetReflective(AActor *actor);
void A_UnSetReflective(AActor *actor);
void A_SetReflectiveInvulnerable(AActor *actor);
void A_UnSetReflectiveInvulnerable(AActor *actor);
void A_SetShootable(AActor *actor);
void A_UnSetShootable(AActor *actor);
void A_NoGravity(AActor *actor);
void A_Gravity(AActor *actor);
void A_LowGravity(AActor *actor);
