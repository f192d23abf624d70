// The recorders behind recorders.cmake's wrapped calls.
#include "tests/objects/mapthings/action_recorders.h"

#include "core/basictypes.h"

class AInventory;

namespace
{
// Null while nothing is recorded. There is one slot, so recordings must not overlap: a second
// would take it over, and the end of either would stop the logging for both.
FActionRecording *Recording = nullptr;
}  // namespace

FActionRecording::FActionRecording()
{
	Recording = this;
}

FActionRecording::~FActionRecording()
{
	Recording = nullptr;
}

extern "C" {
// The linker's wrap option sends calls of a symbol to its __wrap_ name and keeps the engine's
// function reachable as __real_. The names are mangled, so a changed parameter type needs new
// names here.
AInventory *__real__Z10P_DropItemP6AActorPK12FObjectClassii(AActor *source, const FObjectClass *type,
                                                            int32_t amount, int32_t chance);
void __real__Z11A_BossDeathP6AActor(AActor *actor);
void __real__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int flags, const char *name, float volume,
                                          int attenuation);

AInventory *__wrap__Z10P_DropItemP6AActorPK12FObjectClassii(AActor *source, const FObjectClass *type,
                                                            int32_t amount, int32_t chance)
{
	if (Recording == nullptr)
		return __real__Z10P_DropItemP6AActorPK12FObjectClassii(source, type, amount, chance);
	// Logged before the engine runs; with PassOn clear the caller gets null.
	Recording->Calls.Drops.push_back({source, type, amount, chance});
	return Recording->PassOn ? __real__Z10P_DropItemP6AActorPK12FObjectClassii(source, type, amount, chance)
	                         : nullptr;
}

void __wrap__Z11A_BossDeathP6AActor(AActor *actor)
{
	if (Recording != nullptr)
		Recording->Calls.BossDeaths.push_back(actor);
	if (Recording == nullptr || Recording->PassOn)
		__real__Z11A_BossDeathP6AActor(actor);
}

void __wrap__Z11S_PlayNamedP6AActoriPKcfi(AActor *actor, int flags, const char *name, float volume, int attenuation)
{
	// A null name is logged as empty, since std::string can't be built from null.
	if (Recording != nullptr)
		Recording->Calls.Sounds.push_back({actor, flags, name != nullptr ? name : "", volume, attenuation});
	// Sounds go on to the engine even with PassOn clear.
	__real__Z11S_PlayNamedP6AActoriPKcfi(actor, flags, name, volume, attenuation);
}
}
