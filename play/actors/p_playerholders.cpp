// The player records as a pointer holder of the object clean-up. A
// substitution reaches only the players in the game; a deletion reaches every
// record, in the game or not, since nothing may keep a deleted object.
#include "play/actors/p_player.h"

#include "core/dobject.h"

namespace
{
void WalkPlayers(const FReferenceTargets &targets, DObject *replacement, EReferenceScope scope)
{
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (scope == EReferenceScope::InGame && !G_PlayerInGame[p])
			continue;
		for (unsigned int i = 0; i < targets.Size(); ++i)
		{
			if (targets[i] != nullptr)
				G_Players[p].FixPointers(targets[i], replacement);
		}
	}
}

[[maybe_unused]] const bool Registered = (DObject::AddPointerHolder(WalkPlayers), true);
}  // namespace
