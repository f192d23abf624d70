// What monsters notice of the world: sounds made by a target spread through
// the sectors from an emitter and wake the monsters that hear them.
#pragma once

class AActor;

// Spreads a sound the target made from the emitter's sector; with splash set,
// monsters that ignore splashes stay asleep.
void P_AlertMonstersBySound(AActor *target, AActor *emitter, bool splash);

// Looks for a player (or the hated actors, or a friendly monster's enemies)
// to take as the monster's target; with allAround, also behind it. True when
// a target was set.
bool P_SeekPlayerTarget(AActor *actor, bool allAround);
