// The monster attack actions' shared limits and the body of the basic
// attacks, which the combo, melee and missile actions share.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/actors/p_missiles.h"

class AActor;

// How far a monster's hitscans reach and its aim looks.
constexpr fixed_t MonsterMissileRange = 2048 * FRACUNIT;
// Bullets of one call: a damage property or expression can ask for up to
// 2^30, which would hold the game for minutes; content fires fewer than 100.
constexpr int32_t MaxBulletsPerAttack = 1024;
// Target links a missile follows to find who fired the first one: scripts
// can make them a cycle.
constexpr int32_t MaxOwnerLinks = 256;
// What the explosion and thrust actions use for a damage, force or distance
// left at 0.
constexpr int32_t DefaultBlastAmount = 128;

// The melee blow or the missile of the basic attacks, from the call's
// arguments or else the class's metadata.
void DEF_MonsterBasicAttack(AActor *actor, bool meleeAllowed, bool missileAllowed);
