// The morph projectile's record. It is a registered actor class with its
// two names so that definitions may derive from it and name the bodies;
// until the impact lands it flies and hits as a plain missile.
#include "objects/mapthings/a_morphprojectile.h"

#include "actordefs/info.h"
#include "core/objectclass.h"

DEFINE_OBJECT_CLASS(AMorphProjectile)

namespace
{
FActorClassInfo MorphProjectileInfo = {&AMorphProjectile::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                       -1, nullptr, nullptr, nullptr, nullptr};
FNativeActorClassInfo MorphProjectileInfoEntry(&MorphProjectileInfo);
}  // namespace
