// The morph projectile: the missile that turns what it hits into another
// creature. It names one body for players and one for monsters.
#pragma once

#include "core/name.h"
#include "play/actors/actor.h"

class AMorphProjectile : public AActor
{
	DECLARE_OBJECT_CLASS(AMorphProjectile, AActor)
public:
	FNameRef PlayerClass;   // the player-pawn class a hit player becomes
	FNameRef MonsterClass;  // the morphed-monster class a hit monster becomes

	void Serialize(FArchive &arc) override;
	// Morphs the target instead of hurting it: always -1, no damage.
	int32_t ApplySpecialDamage(AActor *target, int32_t damage) override;
};
