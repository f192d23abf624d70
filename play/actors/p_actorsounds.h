// The see, active and howl sounds of actors, as monster logic plays them.
#pragma once

class AActor;

// The actor's see sound: on the actor itself, or, for a SPAWNSOUNDSOURCE
// actor, on the source when one is given and else at the actor's position
// (silent in a sector that mutes its sound origins).
void P_PlaySeeSoundAt(AActor *actor, AActor *source);
// The actor's active sound, unless its voice channel is busy.
void P_PlayActiveSound(AActor *actor);
// The class's howl sound, unless it is already howling.
void P_PlayHowlSound(AActor *actor);
