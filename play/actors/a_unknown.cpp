// The class a map thing becomes when its editor number names no class or its
// class has nothing to show: a bright marker that stays where the thing was,
// so a broken map shows where it is broken.
#include "play/actors/a_unknown.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"

DEFINE_OBJECT_CLASS(AUnknown)

namespace
{
FActorState UnknownStates[] = {
	NativeState("UNKN", 'A', -1, nullptr, nullptr, true),
};

void SetUnknownDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOBLOCKMAP | AActor::MF_NOGRAVITY));
}

FActorClassInfo UnknownInfo = {&AUnknown::StaticClass, UnknownStates, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1,
                               nullptr, nullptr, nullptr, SetUnknownDefaults};
FNativeActorClassInfo UnknownInfoEntry(&UnknownInfo);
}  // namespace
