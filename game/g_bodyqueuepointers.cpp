// The body queue as a pointer holder of the object clean-up: a queued body
// that is destroyed or replaced leaves no dangling slot.
#include "game/g_bodyqueue.h"

#include "core/dobject.h"
#include "play/actors/actor.h"

namespace
{
void WalkBodyQueue(const FReferenceTargets &targets, DObject *replacement, EReferenceScope)
{
	for (AActor *&body : BodyQueue)
		RedirectReference(body, targets, replacement);
}

[[maybe_unused]] const bool Registered = (DObject::AddPointerHolder(WalkBodyQueue), true);
}  // namespace
