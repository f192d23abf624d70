// Damage, health, killing and team tests between actors.
#pragma once

#include <cstdint>

class AActor;

// True when both are players on the same side.
bool P_IsTeammate(AActor *a, AActor *b);

void P_InflictDamage(AActor *target, AActor *inflictor, AActor *source, int32_t damage,
                     const char *damageType, uint32_t flags);

// A positive amount adds up to the maximum; a negative one raises health to
// that percentage of the maximum.
void P_AddHealth(AActor *actor, int32_t amount);

// Kills every monster that is not dormant; returns how many died.
int32_t P_KillAllMonsters();
