// The class registry's hooks for actor information: a class derived at run
// time from an actor class gets a record of its own, and at shutdown the
// records give back what they own.
#include "actordefs/info.h"

#include "core/objectclass.h"

namespace
{
FActorClassInfo *NewDerivedInfo(FObjectClass *derived)
{
	FActorClassInfo *info = new FActorClassInfo{};
	info->Class = derived;
	info->EditorNumber = -1;
	return info;
}

// Frees what a run-time class owns besides its descriptor.
void ReleaseRuntimeActorInfo(FActorClassInfo *info)
{
	info->ReleaseOwnedData();
	delete info;
}

void ReleaseInfo(FObjectClass *type)
{
	FActorClassInfo *info = type->ActorInfo;
	if (info->StateLabels != nullptr)
	{
		DestroyStateLabels(info->StateLabels);
		info->StateLabels = nullptr;
	}
	if (type->IsRuntimeClass)
		ReleaseRuntimeActorInfo(info);
}

[[maybe_unused]] const bool Registered =
	(FObjectClass::SetActorInfoHooks(FActorInfoHooks{NewDerivedInfo, ReleaseInfo}), true);
}  // namespace
