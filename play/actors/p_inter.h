// Damage, health, killing and team tests between actors.
#pragma once

#include <cstdint>

class AActor;

// True when both are players' bodies on the same side: always outside
// deathmatch, else on one team under team play.
bool P_IsTeammate(AActor *a, AActor *b);
// Both friendly and, in deathmatch, fighting for the same player (0 for
// any).
bool P_AreAllies(AActor *a, AActor *b);
// Exactly one friendly, or in deathmatch both fighting for different
// players.
bool P_AreEnemies(AActor *a, AActor *b);
// Whether the actor is what the player watches: the player's view target,
// or the player's body while it watches through a non-player non-monster.
bool P_IsPlayerViewActor(const AActor *actor, int player);
// A thing that takes items touched the item.
void P_TryTouchItem(AActor *item, AActor *toucher);

void P_InflictDamage(AActor *target, AActor *inflictor, AActor *source, int32_t damage,
                     const char *damageType, uint32_t flags);

// A positive amount adds up to the maximum; a negative one raises health to
// that percentage of the maximum. False when the actor was already there.
bool P_AddHealth(AActor *actor, int32_t amount);

// Whether the actor behaves as a fast monster: ALWAYSFAST, or the skill's
// fast monsters unless NEVERFAST.
bool P_IsFastActor(const AActor *actor);

// Adds poison to a player: the poisoner's, on behalf of the source (or null).
struct FPlayer;
void P_PoisonPlayer(FPlayer *player, AActor *poisoner, AActor *source, int32_t amount);
// One step of poison damage to the player's body from the source (or null);
// with allowPain the body may flinch.
void P_PoisonDamage(FPlayer *player, AActor *source, int32_t damage, bool allowPain);

// Kills every monster that is not dormant; returns how many died.
int32_t P_KillAllMonsters();
