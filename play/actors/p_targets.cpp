// Whom a monster takes as its target: here the test by which a hurt monster
// decides whether to turn on the one that hurt it.
#include "play/actors/actor.h"

#include "core/m_random.h"
#include "core/objectclass.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_sight.h"

namespace
{
FRandomStream SwitchTargetRandom("SwitchTarget");

// A monster keeps a hated target it can see when the draw is at most this.
constexpr int KeepHatedTargetDraw = 127;

bool SameClass(AActor *a, AActor *b)
{
	return a != nullptr && b != nullptr && a->FetchClass() == b->FetchClass();
}

// The other is what the monster was told to hate.
bool IsHatedByTID(const AActor *monster, const AActor *other)
{
	return monster->TIDtoHate != 0 && other->TID == monster->TIDtoHate;
}
}  // namespace

bool AActor::IsHostileTarget(AActor *other)
{
	if (other == this || (other->flagword1 & MF_SHOOTABLE) == 0)
		return false;
	if ((flagword4 & MF4_NOTARGETSWITCH) != 0 && target != nullptr)
		return false;
	// Things of one summoner's kind stay together unless told otherwise.
	if ((SameClass(summoner, other) || SameClass(other->summoner, this)) && !P_AreEnemies(this, other) &&
	    other->TIDtoHate == TIDtoHate && !IsHatedByTID(this, other))
		return false;
	if ((other->flagword3 & MF3_NOTARGET) != 0 && !IsHatedByTID(this, other) && !P_AreEnemies(this, other))
		return false;
	if (targetlock != 0 && (flagword4 & MF4_QUICKTORETALIATE) == 0)
		return false;
	if (P_AreAllies(this, other))
		return false;
	if (P_InfightingLevel() < 0 && other->playerrecord == nullptr && !P_AreEnemies(this, other))
		return false;
	if (TIDtoHate != 0 && TIDtoHate == other->TIDtoHate)
		return false;
	if (other->playerrecord != nullptr && (flagword4 & MF4_NOHATEPLAYERS) != 0)
		return false;
	if (target != nullptr && target->health > 0 && IsHatedByTID(this, target) &&
	    SwitchTargetRandom.NextByte() <= KeepHatedTargetDraw)
		return !P_HasLineOfSight(this, target, 0);
	return true;
}
