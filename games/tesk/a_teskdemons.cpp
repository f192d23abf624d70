// The demon and the spectre: a bite in reach and nothing beyond it.
#include "games/tesk/a_teskactions.h"

#include "core/m_random.h"
#include "games/tesk/a_teskmonsterattacks.h"

FRandomStream SargAttackRandom("SargAttack");

void A_SargAttack(AActor *actor)
{
	static const FTeskMeleeAttack Bite{&SargAttackRandom, 10, 4, TESKMELEE_Silent, nullptr, nullptr, true};
	TESK_MeleeOrMissile(actor, Bite);
}
