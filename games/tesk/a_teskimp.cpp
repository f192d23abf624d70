// The imp: a claw in reach, else a fireball.
#include "games/tesk/a_teskactions.h"

#include "core/m_random.h"
#include "games/tesk/a_teskmonsterattacks.h"

FRandomStream TroopAttackRandom("TroopAttack");

void A_TroopAttack(AActor *actor)
{
	static const FTeskMeleeAttack Claw{&TroopAttackRandom, 8, 3, TESKMELEE_Named, "imp/melee", "TeskImpBall", true};
	TESK_MeleeOrMissile(actor, Claw);
}
