// The item classes: each is an actor class of the registry under its
// definition-language name, below the parent that the definitions' class
// checks expect, and big enough for its fields.
#include <gtest/gtest.h>

#include "actordefs/info.h"
#include "core/objectclass.h"
#include "objects/inventory/a_inventory.h"
#include "tests/support/objectclasses.h"

namespace
{
struct FItemRecordCase
{
	const char *Name;
	const char *Parent;
	const FObjectClass *Type;
	uint32_t Size;
};

const FItemRecordCase ItemRecordCases[] = {
	{"Ammo", "Inventory", &AAmmo::StaticClass, sizeof(AAmmo)},
	{"Health", "Inventory", &AHealth::StaticClass, sizeof(AHealth)},
	{"Armor", "Inventory", &AArmor::StaticClass, sizeof(AArmor)},
	{"BasicArmorPickup", "Armor", &ABasicArmorPickup::StaticClass, sizeof(ABasicArmorPickup)},
	{"BasicArmorBonus", "Armor", &ABasicArmorBonus::StaticClass, sizeof(ABasicArmorBonus)},
	{"PowerupGiver", "Inventory", &APowerupGiver::StaticClass, sizeof(APowerupGiver)},
	{"PuzzleItem", "Inventory", &APuzzleItem::StaticClass, sizeof(APuzzleItem)},
	{"WeaponPiece", "Inventory", &AWeaponPiece::StaticClass, sizeof(AWeaponPiece)},
	{"WeaponHolder", "Inventory", &AWeaponHolder::StaticClass, sizeof(AWeaponHolder)},
};

TEST(ItemRecords, EachIsAnActorClassBelowItsParent)
{
	RegisterClassesOnce();
	for (const FItemRecordCase &c : ItemRecordCases)
	{
		SCOPED_TRACE(c.Name);
		FObjectClass *type = FObjectClass::FindClassByName(FNameRef(c.Name));
		ASSERT_EQ(type, c.Type);
		ASSERT_NE(type->ParentClass, nullptr);
		EXPECT_STREQ(type->ParentClass->TypeName.GetText(), c.Parent);
		ASSERT_NE(type->ActorInfo, nullptr);
		EXPECT_EQ(type->ActorInfo->Class, type);
		EXPECT_EQ(type->Size, c.Size);
	}
}

// The full weapon is an object pointer: the clean-up must clear it when
// the weapon goes, so the piece has one pointer more than the item.
uint32_t PointerCount(FObjectClass &type)
{
	uint32_t count = 0;
	for (const uint32_t *pointer = type.GetFullPointers(); *pointer != ObjectPointerListEnd; ++pointer)
		++count;
	return count;
}

TEST(ItemRecords, WeaponPieceDeclaresItsFullWeapon)
{
	RegisterClassesOnce();
	EXPECT_EQ(PointerCount(AWeaponPiece::StaticClass), PointerCount(AInventory::StaticClass) + 1);
}
}  // namespace
