// The baron and the knight: a claw in reach, else a green ball. They strike
// the way they already face: the attack states turn them beforehand.
#include "games/tesk/a_teskactions.h"

#include "core/m_random.h"
#include "games/tesk/a_teskmonsterattacks.h"

FRandomStream BruisAttackRandom("BruisAttack");

void A_BruisAttack(AActor *actor)
{
	static const FTeskMeleeAttack Claw{&BruisAttackRandom, 8, 10, TESKMELEE_Named, "baron/melee", "BaronBall",
	                                   false};
	TESK_MeleeOrMissile(actor, Claw);
}
