// The cacodemon: a bite in reach (with its attack sound), else a ball of
// lightning.
#include "games/tesk/a_teskactions.h"

#include "core/m_random.h"
#include "games/tesk/a_teskmonsterattacks.h"

FRandomStream HeadAttackRandom("HeadAttack");

void A_HeadAttack(AActor *actor)
{
	static const FTeskMeleeAttack Bite{&HeadAttackRandom, 6, 10, TESKMELEE_AttackSound, nullptr, "CacodemonBall",
	                                   true};
	TESK_MeleeOrMissile(actor, Bite);
}
