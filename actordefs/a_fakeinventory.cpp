// The fake inventory item of old-style pickups: its pickup is its line
// special. A special that did nothing (a door already open, a tag that
// matches nothing) leaves the item where it lies, so the player can try
// again, and no message, sound or item count follows.
#include "actordefs/a_fakeinventory.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/objectclass.h"
#include "play/actors/actor.h"
#include "play/world/p_lnspec.h"

DEFINE_OBJECT_CLASS(AFakeInventory)

namespace
{
// Touching is what picks it up; nothing else of the item's flag word stays.
void SetFakeInventoryDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_PICKUPITEM));
}

FActorClassInfo FakeInventoryInfo = {&AFakeInventory::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any,
                                     0, -1, nullptr, nullptr, nullptr, SetFakeInventoryDefaults};
FNativeActorClassInfo FakeInventoryInfoEntry(&FakeInventoryInfo);
}  // namespace

void AFakeInventory::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeByte(Respawns);
}

bool AFakeInventory::CanRespawn()
{
	return Respawns != 0 && Super::CanRespawn();
}

bool AFakeInventory::PickUpBy(AActor *toucher)
{
	const int32_t acted =
	    P_ExecuteLineSpecial(Special, nullptr, toucher, false, args[0], args[1], args[2], args[3], args[4]);
	if (acted == 0)
		return false;
	VanishAfterPickup();
	return true;
}

void AFakeInventory::RunPickupSpecial(AActor *)
{
}
