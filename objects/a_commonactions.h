// Action functions shared by many classes.
#pragma once

class AActor;

// Shatters a frozen corpse into ice chunks once it has stopped moving.
void A_FreezeDeathChunks(AActor *actor);
