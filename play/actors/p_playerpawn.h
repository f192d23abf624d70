// What the player body offers besides its class: its maximum health and the
// action functions of player states.
#pragma once

#include <cstdint>

class AActor;

// The most health the body can be healed to.
int32_t P_MaxHealthOf(const AActor *body);

// The player death scream, the head that comes off, and the removal of a body
// no player drives any more.
void A_PlayerScream(AActor *actor);
void A_SkullPop(AActor *actor);
void A_CheckPlayerDone(AActor *actor);
