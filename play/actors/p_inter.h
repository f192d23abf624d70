// Damage, health, killing and team tests between actors.
#pragma once

#include <cstdint>

class AActor;

// True when both are players on the same side.
bool P_IsTeammate(AActor *a, AActor *b);
// Both fight on the same side.
bool P_AreAllies(AActor *a, AActor *b);
// One fights against the other.
bool P_AreEnemies(AActor *a, AActor *b);
// A thing that takes items touched the item.
void P_TryTouchItem(AActor *item, AActor *toucher);

void P_InflictDamage(AActor *target, AActor *inflictor, AActor *source, int32_t damage,
                     const char *damageType, uint32_t flags);

// A positive amount adds up to the maximum; a negative one raises health to
// that percentage of the maximum.
void P_AddHealth(AActor *actor, int32_t amount);

// Whether the actor behaves as a fast monster: ALWAYSFAST, or the skill's
// fast monsters unless NEVERFAST.
bool P_IsFastActor(const AActor *actor);

// Adds poison to a player: the poisoner's, on behalf of the source (or null).
struct FPlayer;
void P_PoisonPlayer(FPlayer *player, AActor *poisoner, AActor *source, int32_t amount);

// Kills every monster that is not dormant; returns how many died.
int32_t P_KillAllMonsters();
