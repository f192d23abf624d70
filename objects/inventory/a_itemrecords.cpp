// The records of the item classes whose own behaviour is not built yet:
// puzzle items and weapon pieces. Each is a registered actor class with its
// fields, so that definitions may derive from it and set those fields through
// its properties; until its operations land it acts as a plain item.
#include "objects/inventory/a_inventory.h"

#include "actordefs/info.h"
#include "core/objectclass.h"

DEFINE_OBJECT_CLASS(APuzzleItem)
DEFINE_OBJECT_CLASS(AWeaponPiece, FullWeapon)

namespace
{
// No states, no editor number and the parent's defaults: the class only
// has to exist as an actor class.
constexpr FActorClassInfo FieldOnlyRecord(FObjectClass &type)
{
	return {&type, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, nullptr};
}

FActorClassInfo PuzzleItemInfo = FieldOnlyRecord(APuzzleItem::StaticClass);
FActorClassInfo WeaponPieceInfo = FieldOnlyRecord(AWeaponPiece::StaticClass);

FNativeActorClassInfo PuzzleItemInfoEntry(&PuzzleItemInfo);
FNativeActorClassInfo WeaponPieceInfoEntry(&WeaponPieceInfo);
}  // namespace
