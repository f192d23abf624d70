// The level's sectors as a pointer holder of the object clean-up: the sound
// target and the sky boxes of a sector are objects that may go away.
#include "core/dobject.h"

#include "maps/p_setup.h"
#include "maps/p_level.h"

namespace
{
void WalkSectors(const FReferenceTargets &targets, DObject *replacement, EReferenceScope)
{
	for (int32_t s = 0; s < Level.Sectors.Size(); ++s)
	{
		FSector &sector = Level.Sectors[s];
		RedirectReference(sector.SoundTarget, targets, replacement);
		RedirectReference(sector.FloorSkyBox, targets, replacement);
		RedirectReference(sector.CeilingSkyBox, targets, replacement);
	}
}

[[maybe_unused]] const bool Registered = (DObject::AddPointerHolder(WalkSectors), true);
}  // namespace
