// Pointer substitution for a player record. When an object is destroyed or
// replaced, the object system asks every present player to drop or redirect
// its references, so no record is left pointing at freed memory.
#include "play/actors/p_player.h"

namespace {

// The replacement is an object of the field's class (or null), so the cast
// only restores the type the object system erased.
template <class T>
void ReplaceIfSame(T *&field, const void *old, void *replacement)
{
	if (field != old)
		return;
	field = static_cast<T *>(replacement);
}

}  // namespace

void FPlayer::FixPointers(const void *old, void *replacement)
{
	// Null is no object: replacing it would hand an object to every empty
	// field.
	if (old == nullptr)
		return;
	ReplaceIfSame(body, old, replacement);
	ReplaceIfSame(poisonSource, old, replacement);
	ReplaceIfSame(lastAttacker, old, replacement);
	ReplaceIfSame(viewTarget, old, replacement);
	ReplaceIfSame(botGoal, old, replacement);
	ReplaceIfSame(botPrevGoal, old, replacement);
	ReplaceIfSame(botEnemy, old, replacement);
	ReplaceIfSame(botThreat, old, replacement);
	ReplaceIfSame(botAlly, old, replacement);
	ReplaceIfSame(botLastAlly, old, replacement);
	ReplaceIfSame(activeWeapon, old, replacement);
	// The no-change marker is never an object, so it never equals old.
	ReplaceIfSame(nextWeapon, old, replacement);
	// A weapon destroyed while its owner is morphed must not come back when
	// the morph ends.
	ReplaceIfSame(weaponBeforeMorph, old, replacement);
}
