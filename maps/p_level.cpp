// The current level, owned by map loading from level load to level release.
// Its storage is never destroyed: thinkers and sound sequences that point
// into the level may still be torn down by static destructors at exit, in an
// order C++ leaves open across files, and must find the arrays in place.
#include "maps/p_level.h"

#include "core/neverdestroyed.h"

namespace
{
constinit TNeverDestroyed<FLevel> LevelStorage;
}  // namespace

FLevel &Level = LevelStorage.Value;
