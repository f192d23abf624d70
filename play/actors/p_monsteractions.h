// What many monsters share beyond the chase: the attack decisions game
// actors with their own attack logic ask for, the generic explosion, the
// native death actions of the later games, the boss-death gate and the
// drop style. The action functions every definition may name are in
// p_actionfunctions.h; P_DropItem is in p_mobj.h beside actor creation.
#pragma once

#include <cstdint>

#include "console/c_cvars.h"
#include "core/basictypes.h"

class AActor;

// How dropped items are raised and tossed: by the running game, always the
// common way, or always the fourth game's way.
enum EDropStyle : int32_t
{
	DROPSTYLE_ByGame = 0,
	DROPSTYLE_Common = 1,
	DROPSTYLE_Vendil = 2,
};
EXTERN_CVAR(Int, sv_dropstyle)
// Exploding missiles leave their decal on the wall they hit.
EXTERN_CVAR(Bool, cl_missiledecals)
// The first game's explosions are drawn additively rather than translucent.
EXTERN_CVAR(Bool, addrocketexplosion)

// The explosions' common steps: the amount as damage (or, without doDamage,
// only as thrust) around the actor on behalf of its target, then a floor
// splash when the blast reaches down to the floor.
void P_ExplodeAround(AActor *actor, int32_t amount, int32_t distance, bool hurtSource, bool doDamage);

// Whether the drops of this game follow the fourth game's style.
bool P_UsesVendilDropStyle();

// Whether the monster should start a missile attack now: it sees its
// target, and was just hit or is ready and the distance suggests it.
bool P_CanFireMissile(AActor *actor);
// Whether the target stands at charging distance: past its own radius and
// a small margin, under 128 units, at an overlapping height and in sight.
bool P_InChargeRange(AActor *actor);
// Whether a friendly monster's shot toward its target would hit an ally
// first.
bool P_FriendlyAimBlocked(AActor *actor);

// The radius of the generic explosion and its damage unless the actor's
// GetExplodeParms says otherwise.
constexpr int32_t DefaultExplosionDamage = 128;
constexpr int32_t DefaultExplosionDistance = 128;
// The generic explosion of game actors: the actor's PreExplode hook, then
// damage and thrust around it on behalf of its target and a floor splash
// when it is low enough. Also an action of native state tables.
void P_DoExplosion(AActor *actor);

// Whether a boss's death may set off the level's boss actions: a player is
// alive and no other actor of exactly its class is alive or frozen.
bool P_CheckBossDeath(AActor *actor);

// Native actions of the later games' state tables.
// A mechanical monster's death: its death sound when it does not bleed,
// else the gib sound.
void A_NoBloodScream(AActor *actor);
// The generic explosion; when it was set off by a player, the monsters
// around hear it.
void A_ExplodeAlerting(AActor *actor);
// A boss of a cooperative game gets five times its health, once.
void A_BoostCoopHealth(AActor *actor);
