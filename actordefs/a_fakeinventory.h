// The base of the pickups old-style decoration blocks define: an item that
// never enters an inventory. Touching it runs its own line special with the
// toucher as activator; the item goes only when the special acted.
#pragma once

#include <cstdint>

#include "objects/inventory/a_inventory.h"

class AFakeInventory : public AInventory
{
	DECLARE_OBJECT_CLASS(AFakeInventory, AInventory)
public:
	void Serialize(FArchive &arc) override;
	bool CanRespawn() override;
	bool PickUpBy(AActor *toucher) override;
	// The special already ran as the pickup itself.
	void RunPickupSpecial(AActor *toucher) override;

	uint8_t Respawns;  // 0 or 1: a taken item may come back
};
