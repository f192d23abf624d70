// The records of the item classes whose own behaviour is not built yet:
// armour pickups and bonuses and powerup givers. Each is a registered
// actor class with its fields, so that definitions may derive from it and
// set those fields through its properties; until its operations land it
// acts as a plain item.
#include "objects/inventory/a_inventory.h"

#include "actordefs/info.h"
#include "core/objectclass.h"

DEFINE_OBJECT_CLASS(AArmor)
DEFINE_OBJECT_CLASS(ABasicArmorPickup)
DEFINE_OBJECT_CLASS(ABasicArmorBonus)
DEFINE_OBJECT_CLASS(APowerupGiver)

namespace
{
// No states, no editor number and the parent's defaults: the class only
// has to exist as an actor class.
constexpr FActorClassInfo FieldOnlyRecord(FObjectClass &type)
{
	return {&type, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};
}

FActorClassInfo ArmorInfo = FieldOnlyRecord(AArmor::StaticClass);
FActorClassInfo BasicArmorPickupInfo = FieldOnlyRecord(ABasicArmorPickup::StaticClass);
FActorClassInfo BasicArmorBonusInfo = FieldOnlyRecord(ABasicArmorBonus::StaticClass);
FActorClassInfo PowerupGiverInfo = FieldOnlyRecord(APowerupGiver::StaticClass);

FNativeActorClassInfo ArmorInfoEntry(&ArmorInfo);
FNativeActorClassInfo BasicArmorPickupInfoEntry(&BasicArmorPickupInfo);
FNativeActorClassInfo BasicArmorBonusInfoEntry(&BasicArmorBonusInfo);
FNativeActorClassInfo PowerupGiverInfoEntry(&PowerupGiverInfo);
}  // namespace
