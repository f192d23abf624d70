// Action functions shared by many classes.
#pragma once

class AActor;

// Shatters a frozen corpse into ice chunks once it has stopped moving.
void A_FreezeDeathChunks(AActor *actor);
// The generic ice death: stops the actor, makes it a frozen corpse and
// lets it fall.
void A_FreezeDeath(AActor *actor);

// Actions that flip a single flag or property of the actor, and the corpse
// queue's two actions.
void A_QueueCorpse(AActor *actor);
void A_DeQueueCorpse(AActor *actor);
void A_NoBlocking(AActor *actor);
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
