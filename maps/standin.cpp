// Stand-in for the level archive's part that waits on the actors: of the
// thinkers and decals only the thinkers are written and read.
#include "core/dthinker.h"
#include "maps/p_saveg.h"

// The thinkers travel; decals do not exist yet.
void P_SerializeThinkersAndDecals(FArchive &arc, bool returning)  // STANDIN
{
	DThinker::ArchiveAllThinkers(arc, returning);
}
