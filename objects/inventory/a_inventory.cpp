// The inventory chain as items see it: an item leaves its owner's chain when
// it is destroyed, and new items are handed to actors through their pick-up.
#include "objects/inventory/a_inventory.h"

#include "play/actors/p_mobj.h"

void AInventory::Destroy()
{
	if (Owner != nullptr)
		Owner->RemoveInventory(this);
	Super::Destroy();
}

// An item whose destruction leaves it in the chain (a faulty class) is taken
// out here, or the loop would never end. Its next link is read first: at
// shutdown a destruction frees the item at once.
void P_DestroyAllInventory(AActor *owner)
{
	while (AInventory *item = owner->invchain)
	{
		AInventory *next = item->invchain;
		item->Destroy();
		if (owner->invchain == item)
			owner->invchain = next;
	}
}

namespace
{
// A new item of the class at the map's origin: its pick-up decides where it
// ends up. Null for a class that makes no item.
AInventory *CreateItem(const FObjectClass *itemClass)
{
	if (itemClass == nullptr || itemClass->ActorInfo == nullptr ||
	    !itemClass->IsDescendantOf(&AInventory::StaticClass))
		return nullptr;
	return static_cast<AInventory *>(P_CreateActor(itemClass, 0, 0, 0, false));
}

bool OfferItem(AActor *actor, AInventory *item)
{
	if (item->PickUpBy(actor))
		return true;
	item->Destroy();
	return false;
}
}  // namespace

AInventory *P_GiveNewItem(AActor *actor, const FObjectClass *itemClass)
{
	AInventory *item = CreateItem(itemClass);
	if (item == nullptr)
		return nullptr;
	return OfferItem(actor, item) ? item : nullptr;
}

bool P_GiveNewItemAmount(AActor *actor, const FObjectClass *itemClass, int32_t amount)
{
	AInventory *item = CreateItem(itemClass);
	if (item == nullptr)
		return false;
	item->Amount = amount;
	item->flagword1 |= AActor::MF_DROPPED;
	return OfferItem(actor, item);
}
