// The sounds the item code starts, recorded instead of played while a test's
// world exists (the linker routes the calls here, tests/CMakeLists.txt).
#include "tests/objects/inventory/inventory_support.h"

extern "C" {
void __real__Z8S_PlayIdP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation);
void __real__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int flags, const char *name, float volume, int attenuation);

void __wrap__Z8S_PlayIdP6AActoriifi(AActor *actor, int flags, int id, float volume, int attenuation)
{
	if (!RecordSounds)
		return __real__Z8S_PlayIdP6AActoriifi(actor, flags, id, volume, attenuation);
	PlayedSounds.push_back({flags, id, "", attenuation});
}

void __wrap__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int flags, const char *name, float volume, int attenuation)
{
	if (!RecordSounds)
		return __real__Z11S_PlayNamedP6AActoriPKcfi(actor, flags, name, volume, attenuation);
	PlayedSounds.push_back({flags, 0, name != nullptr ? name : "", attenuation});
}
}
