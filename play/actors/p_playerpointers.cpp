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
	ReplaceIfSame(body, old, replacement);
	ReplaceIfSame(viewTarget, old, replacement);
	ReplaceIfSame(activeWeapon, old, replacement);
	ReplaceIfSame(nextWeapon, old, replacement);
}
