// Action functions shared by many classes.
#pragma once

class AActor;

// Shatters a frozen corpse into ice chunks once it has stopped moving.
void A_FreezeDeathChunks(AActor *actor);
// The generic ice death: stops the actor, makes it a frozen corpse and
// lets it fall.
void A_FreezeDeath(AActor *actor);
