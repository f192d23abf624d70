// The steps the first game's monster families share: finding a class named
// by an action at each call, firing a missile at the target, the
// melee-or-missile attack, the refire test and the sound channels the
// attacks and footsteps play on. Internal to games/tesk.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
class FObjectClass;
class FRandomStream;

// Attack and melee sounds go on the weapon channel at normal attenuation,
// walking sounds on the body channel at idle attenuation.
constexpr int TeskAttackSoundChannel = 1;
constexpr int TeskWalkSoundChannel = 4;

// The actor class of that name, or null when the loaded definitions have
// none: looked up without adding the name, so a missing class costs nothing
// and never ends the game.
const FObjectClass *TESK_ActorClassNamed(const char *name);

// Fires a missile of the named class from the actor at its target; nothing
// when the class is missing or the actor has no target.
void TESK_FireMissileAtTarget(AActor *actor, const char *className);

// Where the melee sound of an attack comes from.
enum ETeskMeleeSound : int32_t
{
	TESKMELEE_Silent = 0,
	TESKMELEE_Named = 1,        // the attack's own sound name
	TESKMELEE_AttackSound = 2,  // the actor's attack sound
};

// One melee-or-missile attack: in melee range one byte of the stream gives
// (byte mod sides + 1) x multiplier damage; out of range the missile class
// (null: none) is fired.
struct FTeskMeleeAttack
{
	FRandomStream *Stream;
	int32_t Sides;
	int32_t Multiplier;
	ETeskMeleeSound Sound;
	const char *SoundName;
	const char *Missile;
	bool FacesTarget;
};
void TESK_MeleeOrMissile(AActor *actor, const FTeskMeleeAttack &attack);

// The refire test of the chaingunner and the spider: a byte of the stream
// below the threshold keeps the attack going; otherwise it goes on only
// while the target lives, can be seen and no friend stands in the way, and
// the actor falls back to its See state when not (staying where it is when
// its class has none).
void TESK_RefireTest(AActor *actor, FRandomStream &stream, int32_t threshold);
