// What the player body offers besides its class: its maximum health and the
// action functions of player states.
#pragma once

#include <cstdint>
#include <functional>

class AActor;
class FObjectClass;

// The most health the body can be healed to.
int32_t P_MaxHealthOf(const AActor *body);

class APlayerPawn;
class AWeapon;
// Drops the dying body's weapon, or its ammunition when the weapon cannot be
// shown in the world.
void P_DropWeaponOnDeath(APlayerPawn *body, AWeapon *weapon);

// The death scream a body gives: a player sound by name on a channel, or
// (Sound null) the body's own death sound. Channel 4 is the last word: it
// silences the body's other sounds but those of channels 1 and 2.
struct FDeathScream
{
	const char *Sound;
	int Channel;
	int SoundId;
};
// Whether the body's class or skin has that player sound.
using FSoundFinder = std::function<bool(AActor *body, const char *name)>;
FDeathScream P_ChooseDeathScream(AActor *body, const FSoundFinder &found);

// Makes the head of the class (a player chunk; null or another class gives
// the standard "BloodySkull") leave the body and take over its player,
// inventory, health and angle. The head, or null when there is none.
AActor *P_DetachHead(AActor *actor, const FObjectClass *headClass);

// The player death scream, the head that comes off, and the removal of a body
// no player drives any more.
void A_PlayerScream(AActor *actor);
void A_SkullPop(AActor *actor);
void A_CheckPlayerDone(AActor *actor);
