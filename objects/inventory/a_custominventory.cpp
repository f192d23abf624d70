// Items whose behaviour a definition writes as state chains (Pickup, Use,
// Drop), run at once when the item is touched, used or thrown, and the map
// revealer.
#include "objects/inventory/a_inventory.h"

#include "actordefs/d_actions.h"
#include "actordefs/info.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"

DEFINE_OBJECT_CLASS(ACustomInventory)
DEFINE_OBJECT_CLASS(AMapRevealer)

namespace
{
FActorClassInfo CustomInventoryInfo = {&ACustomInventory::StaticClass, nullptr, nullptr, nullptr, 0,
                                       GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};
FActorClassInfo MapRevealerInfo = {&AMapRevealer::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                   -1, nullptr, nullptr, nullptr, nullptr};
FNativeActorClassInfo CustomInventoryInfoEntry(&CustomInventoryInfo);
FNativeActorClassInfo MapRevealerInfoEntry(&MapRevealerInfo);
}  // namespace

// An ALWAYSPICKUP item whose chain failed still leaves the map, but answers
// false: no message, sound or special follows.
bool ACustomInventory::PickUpBy(AActor *toucher)
{
	FActorState *pickup = FindState(NAME_Pickup);
	const bool ok = DEF_CallStateChain(this, toucher, pickup);
	if ((ok || pickup == nullptr) && FindState(NAME_Use) != nullptr)
		return Super::PickUpBy(toucher);
	if (!ok && (ItemFlags & ALWAYSPICKUP) == 0)
		return false;
	INV_GiveQuestItem(FetchClass(), toucher);
	VanishAfterPickup();
	return ok;
}

bool ACustomInventory::RunDropAction(AActor *dropper)
{
	return DEF_CallStateChain(this, dropper, FindState(NAME_Drop));
}

bool ACustomInventory::UseItem(bool)
{
	return DEF_CallStateChain(this, Owner, FindState(NAME_Use));
}

bool AMapRevealer::PickUpBy(AActor *toucher)
{
	LevelState.Flags2 |= LEVEL2_MapRevealed;
	INV_GiveQuestItem(FetchClass(), toucher);
	VanishAfterPickup();
	return true;
}
