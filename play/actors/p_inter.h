// Damage, health, killing and team tests between actors.
#pragma once

#include <cstdint>

#include "core/name.h"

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

// Damage flags of P_InflictDamage.
enum EDamageFlags : uint32_t
{
	DMG_NoArmor = 0x1,             // armour and protection items are not consulted
	DMG_ThrustFromSource = 0x2,    // the push-back comes from the source, not the inflictor
};
// Every loss of hit points: the target hurt, what delivered the hit (or
// null), who is held responsible (or null), the amount, its damage type and
// EDamageFlags bits.
void P_InflictDamage(AActor *target, AActor *inflictor, AActor *source, int32_t damage, FNameRef damageType,
                     uint32_t flags);
// The last hit that got past the first protections, for the obituary.
extern FNameRef LastHitDamageType;
extern bool LastHitWasTeamHit;
// Damage from this amount on gets past INVULNERABLE and SPECTRAL and is not
// scaled for team hits.
constexpr int32_t KillAllDamageAmount = 1000000;
// Damage from this amount on gets past god mode and a body's invulnerability.
constexpr int32_t GodModeDamageLimit = 1000;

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
// Uses the player's carried healing items of the second and third games to
// cover the health a blow would take beyond the last point.
void P_ConsumeHealingItems(FPlayer *player, int32_t needed);

// Kills every monster that is not dormant; returns how many died.
int32_t P_KillAllMonsters();
