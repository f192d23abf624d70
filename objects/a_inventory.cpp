// The inventory chain: items hang off their owner through invchain.
#include "objects/a_inventory.h"

void P_DestroyInventoryItem(AActor *owner, AInventory *item)
{
	for (AInventory **link = &owner->invchain; *link != nullptr; link = &(*link)->invchain)
	{
		if (*link == item)
		{
			*link = item->invchain;
			break;
		}
	}
	item->invchain = nullptr;
	item->Owner = nullptr;
	item->Destroy();
}
