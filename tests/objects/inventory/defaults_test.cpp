// The numbered default properties of items: they write the item's fields,
// and a class outside the item family that uses them gets no write at all.
#include <gtest/gtest.h>

#include <cstring>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "game/d_gameprofile.h"
#include "sound/s_soundtable.h"
#include "tests/objects/inventory/inventory_support.h"

class ATestCharmItem : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestCharmItem, AInventory)
};
// Two actor classes outside the item family, one of them using item numbers.
class ATestStatue : public AActor
{
	DECLARE_OBJECT_CLASS(ATestStatue, AActor)
};
class ATestMisusedStatue : public AActor
{
	DECLARE_OBJECT_CLASS(ATestMisusedStatue, AActor)
};
DEFINE_OBJECT_CLASS(ATestCharmItem)
DEFINE_OBJECT_CLASS(ATestStatue)
DEFINE_OBJECT_CLASS(ATestMisusedStatue)

namespace
{
void CharmDefaults()
{
	SetDefaultString(DP_ItemPickupSound, "charm/get");
	SetDefaultInt(DP_ItemAmount, 3);
	// Zero asks for the game's default maximum and does not mean a maximum of zero; with
	// GAME_Morvane set, the test below expects 16.
	SetDefaultInt(DP_ItemDefMaxAmount, 0);
	SetDefaultInt(DP_ItemRespawnTics, 700);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::INVBAR | AInventory::QUIET | AInventory::BIGPOWERUP));
	// QUIET was set on the line before and goes again here, so the expected flags INVBAR |
	// BIGPOWERUP show that a clear takes away its own bits and leaves the others.
	SetDefaultInt(DP_ItemFlagsClear, int32_t(AInventory::QUIET));
	SetDefaultString(DP_ItemPickupMessage, "A charm");
}

void ItemNumbersOnAStatue()
{
	// A nonzero pattern in all four bytes, so a write that reached the statue would show in the
	// byte comparison with ATestStatue.
	for (int32_t number : {int32_t(DP_ItemAmount), int32_t(DP_ItemMaxAmount), int32_t(DP_ItemRespawnTics),
	                       int32_t(DP_ItemFlagsSet), int32_t(DP_ItemAmountAlt)})
		SetDefaultInt(number, 0x5A5A5A5A);
	// Minus one has every bit set, so as a clear mask it would wipe a whole word of flags if it
	// were applied.
	SetDefaultInt(DP_ItemFlagsClear, -1);
	SetDefaultInt(DP_ItemDefMaxAmount, 0);
}

FActorClassInfo CharmInfo = TestClassInfo(ATestCharmItem::StaticClass, CharmDefaults);
FActorClassInfo StatueInfo = TestClassInfo(ATestStatue::StaticClass, nullptr);
FActorClassInfo MisusedStatueInfo = TestClassInfo(ATestMisusedStatue::StaticClass, ItemNumbersOnAStatue);

using InventoryDefaults = InventoryWorld;

// The item fields of a class's default block, which is raw memory.
struct FItemFields
{
	uint16_t PickupSound;
	int32_t Amount, MaxAmount, RespawnTics;
	uint32_t ItemFlags;
};
// Copies the fields out by a cast, so the class must be AInventory or derive from it, and its
// default block must already have been built by UseClass.
DEFAULTS_ACCESS FItemFields ItemFieldsOf(const FObjectClass &type)
{
	const auto *item = reinterpret_cast<const AInventory *>(type.Defaults);
	return {item->PickupSound, item->Amount, item->MaxAmount, item->RespawnTics, item->ItemFlags};
}
}  // namespace

TEST_F(InventoryDefaults, ItemNumbersWriteTheItemsFields)
{
	World.State.OnExit([] { S_ClearSoundData(); });
	S_ClearSoundData();
	S_AddSoundRecord("", -1);
	const uint32_t sound = S_AddSoundRecord("charm/get", -1);
	// CharmDefaults names its sound by text, so the hash has to know charm/get before UseClass
	// runs the defaults. The game type below is set ahead of UseClass for the same reason: the
	// default maximum depends on it.
	S_RebuildSoundHash();
	GameProfile.GameType = GAME_Morvane;
	World.UseClass(CharmInfo);

	const FItemFields charm = ItemFieldsOf(ATestCharmItem::StaticClass);
	EXPECT_EQ(charm.PickupSound, sound);
	EXPECT_EQ(charm.Amount, 3);
	EXPECT_EQ(charm.MaxAmount, 16) << "the second game's default maximum";
	EXPECT_EQ(charm.RespawnTics, 700);
	EXPECT_EQ(charm.ItemFlags, AInventory::INVBAR | AInventory::BIGPOWERUP);
	EXPECT_STREQ(ATestCharmItem::StaticClass.Meta.GetString(AIMETA_PickupMessage), "A charm");

	// The base class's own defaults.
	const FItemFields base = ItemFieldsOf(AInventory::StaticClass);
	EXPECT_EQ(base.Amount, 1);
	EXPECT_EQ(base.MaxAmount, 1);
	EXPECT_EQ(base.ItemFlags, 0u);
}

TEST_F(InventoryDefaults, AClassOutsideTheFamilyGetsNoWrite)
{
	World.UseClass(StatueInfo);
	World.UseClass(MisusedStatueInfo);
	// The comparison below reads Size bytes from both blocks, so a difference in size has to stop
	// the test first. With equal sizes, the item numbers are the one thing in which the two
	// classes' defaults could differ.
	ASSERT_EQ(ATestStatue::StaticClass.Size, ATestMisusedStatue::StaticClass.Size);
	EXPECT_EQ(memcmp(ATestStatue::StaticClass.Defaults, ATestMisusedStatue::StaticClass.Defaults,
	                 ATestStatue::StaticClass.Size),
	          0);
}
