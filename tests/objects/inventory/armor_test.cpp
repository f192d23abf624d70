// Armour: what each kind takes off a hit and what remains of it, wearing
// pickups and adding bonuses, the slot rule of the third game's pieces, the
// worn armour's icon per game, the start armour of a player body, the
// bonus's numbered defaults and the archive forms.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "tests/core/archive_support.h"
#include "tests/objects/inventory/inventory_support.h"
#include "tests/support/testtexture.h"
#include "video/v_picture.h"
#include "video/v_texture.h"

// Sees every hit that reaches it after the armour, and passes nothing on.
class AArmorTestWard : public AInventory
{
	DECLARE_OBJECT_CLASS(AArmorTestWard, AInventory)
public:
	// One hit as the ward received it: the damage handed down the chain, its type, and the running
	// result at that moment.
	struct FSeen
	{
		int32_t Damage;
		FNameRef Type;
		int32_t NewDamage;
	};
	// Static, so a test can read the hits without holding the ward. It outlives each ward and has
	// to be cleared between cases.
	static inline std::vector<FSeen> Seen;
	void ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage) override
	{
		Seen.push_back({damage, damageType, newDamage});
	}
};

// A bonus whose numbered defaults set its fields, and a pickup that is
// given the bonus's numbers (which must not write its own fields).
class AArmorTestBonus : public ABasicArmorBonus
{
	DECLARE_OBJECT_CLASS(AArmorTestBonus, ABasicArmorBonus)
};
class AArmorTestPickup : public ABasicArmorPickup
{
	DECLARE_OBJECT_CLASS(AArmorTestPickup, ABasicArmorPickup)
};
class AArmorTestPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(AArmorTestPawn, APlayerPawn)
};

DEFINE_OBJECT_CLASS(AArmorTestWard)
DEFINE_OBJECT_CLASS(AArmorTestBonus)
DEFINE_OBJECT_CLASS(AArmorTestPickup)
DEFINE_OBJECT_CLASS(AArmorTestPawn)

namespace
{
// Turns a decimal number into fixed point, with FRACUNIT as 1.0: F(0.25) is a quarter of FRACUNIT.
// The cast cuts off what is left below one unit, so F suits values that are exact in binary, such
// as quarters and whole numbers.
constexpr fixed_t F(double value)
{
	return fixed_t(value * FRACUNIT);
}

void ItemShape()
{
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 16 * FRACUNIT);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_PICKUPITEM));
}

// Shared by the bonus and the pickup of this test, so both classes are given the same three
// numbers and differ just in whether they take them up.
void BonusNumbers()
{
	SetDefaultInt(DP_ArmorBonusSavePercent, F(0.25));
	SetDefaultInt(DP_ArmorBonusSaveAmount, 7);
	SetDefaultInt(DP_ArmorBonusMaxSaveAmount, 70);
}

void TestBonusDefaults()
{
	ItemShape();
	BonusNumbers();
}

void TestPickupDefaults()
{
	ItemShape();
	BonusNumbers();
}

void TestPawnDefaults()
{
	SetDefaultInt(DP_Health, 100);
}

FActorClassInfo WardInfo = TestClassInfo(AArmorTestWard::StaticClass, nullptr);
FActorClassInfo TestBonusInfo = TestClassInfo(AArmorTestBonus::StaticClass, TestBonusDefaults);
FActorClassInfo TestPickupInfo = TestClassInfo(AArmorTestPickup::StaticClass, TestPickupDefaults);
FActorClassInfo TestPawnInfo = TestClassInfo(AArmorTestPawn::StaticClass, TestPawnDefaults);

// Finds the record by the address of its class and answers null when no native record belongs to
// it.
FActorClassInfo *NativeRecordOf(const FObjectClass &type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
	{
		if (info->Class == &type)
			return info;
	}
	return nullptr;
}

class ArmorWorld : public InventoryWorld
{
protected:
	// Puts the real armour classes and the four test classes to use before any test body runs. A
	// missing record is reported with EXPECT, since ASSERT cannot be used in a constructor, and is
	// then skipped instead of dereferenced.
	ArmorWorld()
	{
		World.State.Hold(AArmorTestWard::Seen);
		for (FObjectClass *type : {&AArmor::StaticClass, &ABasicArmor::StaticClass, &ABasicArmorPickup::StaticClass,
		                           &ABasicArmorBonus::StaticClass, &ATalvoArmor::StaticClass})
		{
			FActorClassInfo *info = NativeRecordOf(*type);
			EXPECT_NE(info, nullptr) << type->TypeName.GetText();
			if (info != nullptr)
				World.UseClass(*info);
		}
		for (FActorClassInfo *info : {&WardInfo, &TestBonusInfo, &TestPickupInfo, &TestPawnInfo})
			World.UseClass(*info);
	}

	// Points are the item's Amount. MaxAmount is not touched, so a test that depends on it has to
	// set it afterwards.
	ABasicArmor *Wear(int32_t points, fixed_t fraction, int32_t capacity = 0)
	{
		auto *armor = Carry<ABasicArmor>(Body, points);
		armor->SaveFraction = fraction;
		armor->BonusCapacity = capacity;
		return armor;
	}
	// The array references fix the sizes at five slots and four increments at compile time. All
	// nine values are written after the item has been put on, so nothing that its arrival set
	// remains.
	ATalvoArmor *WearSlots(const fixed_t (&slots)[5], const fixed_t (&increments)[4])
	{
		auto *armor = Carry<ATalvoArmor>(Body, 1);
		std::copy(std::begin(slots), std::end(slots), armor->SlotValues);
		std::copy(std::begin(increments), std::end(increments), armor->Increments);
		return armor;
	}
	// Null when the body wears no such armour, so callers check it before use unless they put
	// armour on themselves.
	ABasicArmor *Worn() const { return static_cast<ABasicArmor *>(Body->FindInventory(&ABasicArmor::StaticClass)); }
	// The hit as the damage code passes it down the chain: the new damage.
	int32_t Hit(int32_t damage, FNameRef type = NAME_None)
	{
		// The result starts as the full damage and each item lowers it. The call goes to the head
		// of the chain alone, which passes the hit on, so the body must carry at least one item.
		int32_t newDamage = damage;
		Body->invchain->ReduceDamage(damage, type, newDamage);
		return newDamage;
	}
	static bool Gone(const AActor *actor) { return (actor->ObjectFlags & OF_PendingDestroy) != 0; }
	// A map item that stays where it was: not removed, still touchable.
	static bool StillOnTheMap(const AInventory *item)
	{
		// No owner is not enough to tell a refused item from a taken one: a taken item may leave a
		// copy on the body and stay behind itself. So the pickup flag must still be set and the
		// item must not have entered S_Vanish.
		return !Gone(item) && item->Owner == nullptr && (item->flagword1 & AActor::MF_PICKUPITEM) != 0 &&
		       item->curstate != InventoryState(AInventory::S_Vanish);
	}
};

enum EArmorKind
{
	KIND_Percent,
	KIND_Slots,
};

// One hit on one kind of armour. Kind decides which half of the fields counts: points and fraction
// for percentage armour, slots and increments for slot armour. The expected values for the other
// kind are not compared.
struct FAbsorbCase
{
	const char *Name;
	EArmorKind Kind;
	int32_t Points;          // percentage armour: points and save fraction
	fixed_t Fraction;
	fixed_t Slots[5];        // slot armour: slots and increments
	fixed_t Increments[4];
	int32_t Damage;
	EPredefinedName Type;
	int32_t ExpectDamage;
	int32_t ExpectPoints;
	fixed_t ExpectFraction;
	fixed_t ExpectSlots[5];
};

// Third is 21845, a little under a third of 65536. A hit of 30 therefore saves 9.99, cut to 9, so
// 21 gets through and 100 points fall to 91.
constexpr fixed_t Third = 0x5555, Half = 0x8000;
constexpr fixed_t Inc20[4] = {F(20), F(20), F(20), F(20)};

// Slot armour adds up its five slots as a percentage. Slots of 10.0 and 15.0 make 25, and 25
// percent of 30 is 7.5, cut to 7, so 23 gets through. The piece then wears by 30 x 20.0 / 300 =
// 2.0, from 10.0 to 8.0, while slot 4 does not wear. The save is also held to twice the total:
// with 55.0 in the slots a hit of 10000 loses 110 and not 5500.
const FAbsorbCase AbsorbCases[] = {
	{"a third, rounded down", KIND_Percent, 100, Third, {}, {}, 30, NAME_None, 21, 91, Third, {}},
	{"a half", KIND_Percent, 100, Half, {}, {}, 30, NAME_None, 15, 85, Half, {}},
	{"no more than the points; spent armour loses its fraction", KIND_Percent, 5, Half, {}, {}, 30, NAME_None, 25, 0,
	 0, {}},
	{"drowning passes", KIND_Percent, 100, Half, {}, {}, 30, NAME_Drowning, 30, 100, Half, {}},
	{"the product in 64 bits", KIND_Percent, INT32_MAX, FRACUNIT, {}, {}, INT32_MAX, NAME_None, 0, 0, 0, {}},
	{"a negative fraction saves nothing", KIND_Percent, 100, -Half, {}, {}, 30, NAME_None, 30, 100, -Half, {}},
	{"a piece wears by damage x increment / 300", KIND_Slots, 0, 0, {F(10), 0, 0, 0, F(15)}, {F(20), F(20), F(20), F(20)},
	 30, NAME_None, 23, 0, 0, {F(8), 0, 0, 0, F(15)}},
	{"a piece worn below 2.0 is gone", KIND_Slots, 0, 0, {F(3), 0, 0, 0, F(15)}, {F(20), F(20), F(20), F(20)}, 30,
	 NAME_None, 25, 0, 0, {0, 0, 0, 0, F(15)}},
	{"damage 10000 clears the pieces, not slot 4; twice the points at most", KIND_Slots, 0, 0,
	 {F(10), F(10), F(10), F(10), F(15)}, {F(20), F(20), F(20), F(20)}, 10000, NAME_None, 10000 - 110, 0, 0,
	 {0, 0, 0, 0, F(15)}},
	{"the total counts up to 100.0", KIND_Slots, 0, 0, {F(50), F(50), F(50), F(50), F(50)},
	 {F(30), F(30), F(30), F(30)}, 50, NAME_None, 0, 0, 0, {F(45), F(45), F(45), F(45), F(50)}},
	{"a small total saves twice its points", KIND_Slots, 0, 0, {0, 0, 0, 0, F(1)}, {F(20), F(20), F(20), F(20)}, 1000,
	 NAME_None, 998, 0, 0, {0, 0, 0, 0, F(1)}},
	{"the wear in 64 bits", KIND_Slots, 0, 0, {F(100), 0, 0, 0, 0}, {F(100), 0, 0, 0}, 9999, NAME_None, 9999 - 200, 0,
	 0, {0, 0, 0, 0, 0}},
	{"the save in 64 bits", KIND_Slots, 0, 0, {0, 0, 0, 0, F(100)}, {F(20), F(20), F(20), F(20)}, 100000, NAME_None,
	 100000 - 200, 0, 0, {0, 0, 0, 0, F(100)}},
	{"drowning passes the slots", KIND_Slots, 0, 0, {F(10), 0, 0, 0, F(15)}, {F(20), F(20), F(20), F(20)}, 30,
	 NAME_Drowning, 30, 0, 0, {F(10), 0, 0, 0, F(15)}},
	{"a negative total saves nothing", KIND_Slots, 0, 0, {F(5), 0, 0, 0, F(-20)}, {F(20), F(20), F(20), F(20)}, 30,
	 NAME_None, 30, 0, 0, {F(5), 0, 0, 0, F(-20)}},
};

TEST_F(ArmorWorld, EachKindTakesItsShareAndPassesTheRestOn)
{
	for (const FAbsorbCase &c : AbsorbCases)
	{
		SCOPED_TRACE(c.Name);
		P_DestroyAllInventory(Body);
		AArmorTestWard::Seen.clear();
		// The ward is carried first, because newer items go in front of older ones. The armour put
		// on next then gets the hit before the ward does.
		Carry<AArmorTestWard>(Body, 1);
		ABasicArmor *percent = nullptr;
		ATalvoArmor *slots = nullptr;
		if (c.Kind == KIND_Percent)
			percent = Wear(c.Points, c.Fraction);
		else
			slots = WearSlots(c.Slots, c.Increments);

		EXPECT_EQ(Hit(c.Damage, c.Type), c.ExpectDamage);
		// Exactly one entry shows that the hit was passed on once. It also guards the reads of
		// entry 0 below.
		ASSERT_EQ(AArmorTestWard::Seen.size(), 1u);
		// Both numbers matter: Hit returns the running result, while this is the damage argument
		// that the armour hands to the next item.
		EXPECT_EQ(AArmorTestWard::Seen[0].Damage, c.ExpectDamage) << "the next item sees the lowered damage";
		EXPECT_EQ(AArmorTestWard::Seen[0].Type, FNameRef(c.Type));
		if (percent != nullptr)
		{
			EXPECT_EQ(percent->Amount, c.ExpectPoints);
			EXPECT_EQ(percent->SaveFraction, c.ExpectFraction);
		}
		// The test for null is part of the loop condition, so the loop does not run at all for
		// percentage armour.
		for (int i = 0; slots != nullptr && i < ATalvoArmor::NumSlots; ++i)
			EXPECT_EQ(slots->SlotValues[i], c.ExpectSlots[i]) << "slot " << i;
	}
}

// The spent armour puts on the carried pickup with the best fraction (the
// first of two equal ones); the used pickup was the next link of the chain
// and is destroyed, and the hit still reaches the item after it.
TEST_F(ArmorWorld, SpentArmourPutsOnTheBestKeptPickup)
{
	// Items are put on in reverse of the order in which the hit meets them. The chain becomes
	// armour, best, laterEqual, weak, ward.
	Carry<AArmorTestWard>(Body, 1);
	auto keep = [this](fixed_t fraction, int32_t points) {
		auto *pickup = Carry<ABasicArmorPickup>(Body, 1);
		// A MaxAmount above 0 makes this an item that is kept in the inventory instead of being
		// put on as it arrives.
		pickup->MaxAmount = 2;
		pickup->SavePercent = fraction;
		pickup->SaveAmount = points;
		return pickup;
	};
	ABasicArmorPickup *weak = keep(Third, 50);
	ABasicArmorPickup *laterEqual = keep(Half, 70);
	// Carried after laterEqual, so it stands before it in the chain and wins the tie at one half.
	ABasicArmorPickup *best = keep(Half, 100);
	// Zero points with a fraction left over: the hit finds nothing to spend, and this is what
	// makes the armour look for a replacement.
	ABasicArmor *armor = Wear(0, Half);

	EXPECT_EQ(Hit(10), 10) << "no points: nothing saved by this hit";
	EXPECT_TRUE(Gone(best));
	EXPECT_FALSE(Gone(weak));
	EXPECT_FALSE(Gone(laterEqual));
	EXPECT_EQ(armor->Amount, 100);
	EXPECT_EQ(armor->SaveFraction, Half);
	EXPECT_EQ(armor->MaxAmount, 100);
	// Checked before the second hit, which would add another entry.
	ASSERT_EQ(AArmorTestWard::Seen.size(), 1u);
	EXPECT_EQ(Hit(10), 5) << "the next hit is taken by the new armour";
}

struct FPickupCase
{
	const char *Name;
	int32_t WornPoints;  // -1: no armour worn
	int32_t Capacity;
	int32_t SaveAmount;
	int32_t MaxAmount;   // above 0: an armour item kept in the inventory
	bool Taken;
	bool Carried;        // the taken item is kept in the inventory
	int32_t ExpectPoints;
	fixed_t ExpectFraction;
};

// A pickup is worth its save amount plus the worn armour's bonus capacity, and it is put on when
// that is more than the points worn. With capacity 50 a pickup of 100 becomes 150 and replaces 100
// points; without it, 100 against 100 is refused. A kept item is put on at once when no points are
// worn and otherwise goes to the inventory. The last case would overflow 32 bits and stops at
// INT32_MAX.
const FPickupCase PickupCases[] = {
	{"no armour worn", -1, 0, 100, 0, true, false, 100, Half},
	{"better armour", 50, 0, 200, 0, true, false, 200, Half},
	{"as many points worn: refused, left on the map", 100, 0, 100, 0, false, false, 100, Third},
	{"the bonus capacity adds to the pickup", 100, 50, 100, 0, true, false, 150, Half},
	{"a kept item is not put on over worn armour", 10, 0, 100, 5, true, true, 10, Third},
	{"a kept item is put on when no points are worn", 0, 0, 100, 5, true, false, 100, Half},
	{"the sum clamped", 10, INT32_MAX, INT32_MAX, 0, true, false, INT32_MAX, Half},
};

TEST_F(ArmorWorld, PickupsReplaceTheWornArmour)
{
	for (const FPickupCase &c : PickupCases)
	{
		SCOPED_TRACE(c.Name);
		P_DestroyAllInventory(Body);
		// Zero still puts on an armour item, one without points; below zero none is worn at all.
		if (c.WornPoints >= 0)
			Wear(c.WornPoints, Third, c.Capacity);
		auto *pickup = Place<ABasicArmorPickup>();
		pickup->flagword1 |= AActor::MF_PICKUPITEM;
		pickup->SavePercent = Half;
		pickup->SaveAmount = c.SaveAmount;
		pickup->MaxAmount = c.MaxAmount;
		pickup->Icon = 42;

		EXPECT_EQ(pickup->PickUpBy(Body), c.Taken);
		ABasicArmor *armor = Worn();
		ASSERT_NE(armor, nullptr);
		EXPECT_EQ(armor->Amount, c.ExpectPoints);
		EXPECT_EQ(armor->SaveFraction, c.ExpectFraction);
		// Worn armour starts with a third and the pickup brings a half, so a half shows that the
		// pickup was put on.
		if (c.ExpectFraction == Half)
		{
			// The maximum is the pickup's own save amount without the capacity: 100 in the case
			// that ends with 150 points.
			EXPECT_EQ(armor->MaxAmount, c.SaveAmount);
			EXPECT_EQ(armor->Icon, 42);
		}
		EXPECT_EQ(StillOnTheMap(pickup), !c.Taken);
		AInventory *kept = Body->FindInventory(&ABasicArmorPickup::StaticClass);
		// Being found is not enough: the item must also be alive and have something left.
		EXPECT_EQ(kept != nullptr && !Gone(kept) && kept->Amount > 0, c.Carried);
	}
}

struct FBonusCase
{
	const char *Name;
	int32_t WornPoints;  // -1: no armour worn
	int32_t Capacity;
	int32_t SaveAmount, MaxSaveAmount, MaxBonus, MaxBonusMax;
	bool Answer;
	int32_t ExpectPoints;
	fixed_t ExpectFraction;
	int32_t ExpectCapacity;
	int32_t ExpectMax;
};

// The capacity rises first, by MaxBonus and up to MaxBonusMax, and then the points rise, up to
// MaxSaveAmount plus the capacity. With 200 points, a limit of 200 and MaxBonus 5, the limit
// becomes 205 and one point fits, giving 201. From capacity 8 the same bonus reaches 10 and not
// 13. The bonus answers false when neither number can move, except that one with no points and no
// max bonus is used up all the same.
const FBonusCase BonusCases[] = {
	{"save amount 1 on no armour", -1, 0, 1, 200, 0, 0, true, 1, Third, 0, 200},
	{"added to worn points, fraction kept", 50, 0, 1, 200, 0, 0, true, 51, Half, 0, 200},
	{"full at max save amount", 200, 0, 1, 200, 0, 0, false, 200, Half, 0, 200},
	{"a max bonus raises the capacity first", 200, 0, 1, 200, 5, 10, true, 201, Half, 5, 200},
	{"the capacity stops at max bonus max", 200, 8, 1, 200, 5, 10, true, 201, Half, 10, 200},
	{"no points and no max bonus: taken", 50, 0, 0, 200, 0, 0, true, 50, Half, 0, 200},
	{"no points, a capacity already at its most", 50, 10, 0, 200, 5, 10, false, 50, Half, 10, 200},
	{"the sums clamped", INT32_MAX - 1, 10, INT32_MAX, INT32_MAX, 0, 0, true, INT32_MAX, Half, 10, INT32_MAX},
};

TEST_F(ArmorWorld, BonusesAddToTheWornArmour)
{
	for (const FBonusCase &c : BonusCases)
	{
		SCOPED_TRACE(c.Name);
		P_DestroyAllInventory(Body);
		if (c.WornPoints >= 0)
		{
			// Worn armour gets a half, unlike the third that a bonus brings, so the expected
			// fraction tells whether worn armour kept its own.
			ABasicArmor *armor = Wear(c.WornPoints, Half, c.Capacity);
			armor->MaxAmount = c.MaxSaveAmount;
		}
		auto *bonus = Carry<ABasicArmorBonus>(Body, 1);
		bonus->SaveAmount = c.SaveAmount;
		bonus->MaxSaveAmount = c.MaxSaveAmount;
		bonus->MaxBonus = c.MaxBonus;
		bonus->MaxBonusMax = c.MaxBonusMax;
		bonus->Icon = 17;

		// Called directly and not through a pickup, because PickUpBy answers true even when the
		// bonus has nothing to add.
		EXPECT_EQ(bonus->UseItem(true), c.Answer);
		ABasicArmor *armor = Worn();
		ASSERT_NE(armor, nullptr);
		EXPECT_EQ(armor->Amount, c.ExpectPoints);
		EXPECT_EQ(armor->SaveFraction, c.ExpectFraction);
		EXPECT_EQ(armor->BonusCapacity, c.ExpectCapacity);
		EXPECT_EQ(armor->MaxAmount, c.ExpectMax);
		if (c.WornPoints < 0)
		{
			EXPECT_EQ(armor->Icon, 17) << "armour from nothing takes the bonus's icon";
		}
	}
}

// A map bonus with nothing to add is taken all the same.
TEST_F(ArmorWorld, AFullBonusIsStillPickedUp)
{
	// At 200 of 200 points the bonus below cannot add its one point, the same numbers for which
	// UseItem answers false in the table above.
	Wear(200, Half)->MaxAmount = 200;
	auto *bonus = Place<ABasicArmorBonus>();
	bonus->flagword1 |= AActor::MF_PICKUPITEM;
	bonus->SaveAmount = 1;
	bonus->MaxSaveAmount = 200;
	EXPECT_TRUE(bonus->PickUpBy(Body));
	EXPECT_FALSE(StillOnTheMap(bonus));
	EXPECT_EQ(Worn()->Amount, 200);
}

struct FSlotCase
{
	const char *Name;
	fixed_t Slots[5];
	int32_t PieceSlot;
	int32_t PieceAmount;
	bool Taken;
	fixed_t ExpectSlots[5];
};

// Amount 0 stands for a full piece, which lifts its slot to the increment and is refused when the
// slot is already there. Other amounts are units of 5.0, so two units take 1.0 to 11.0. Their
// limit is the sum of the increments, slot 4 and 20.0: 80 + 15 + 20 = 115. It is compared before
// adding, so a total of 115 is refused while 114 is accepted and ends at 119.
const FSlotCase SlotCases[] = {
	{"a slot number above 3", {}, 4, 0, false, {}},
	{"a negative slot number", {}, -1, 1, false, {}},
	{"a full piece raises its slot to the increment", {F(3), 0, 0, 0, F(15)}, 0, 0, true, {F(20), 0, 0, 0, F(15)}},
	{"a full piece for a slot at its increment", {0, F(20), 0, 0, F(15)}, 1, 0, false, {0, F(20), 0, 0, F(15)}},
	{"units add 5.0 each", {0, 0, F(1), 0, F(15)}, 2, 2, true, {0, 0, F(11), 0, F(15)}},
	{"units refused at increments + slot 4 + 20.0",
	 {F(40), F(40), F(20), 0, F(15)}, 3, 1, false, {F(40), F(40), F(20), 0, F(15)}},
	{"units below that limit", {F(40), F(40), F(19), 0, F(15)}, 3, 1, true, {F(40), F(40), F(19), F(5), F(15)}},
	{"units clamped", {0, 0, 0, 0, F(15)}, 0, INT32_MAX, true, {INT32_MAX, 0, 0, 0, F(15)}},
};

TEST_F(ArmorWorld, PiecesFollowTheSlotRule)
{
	for (const FSlotCase &c : SlotCases)
	{
		SCOPED_TRACE(c.Name);
		P_DestroyAllInventory(Body);
		ATalvoArmor *armor = WearSlots(c.Slots, Inc20);
		auto *piece = Place<ATalvoArmor>();
		piece->flagword1 |= AActor::MF_PICKUPITEM;
		// A piece on the map carries its slot number in health and its units in Amount.
		piece->health = c.PieceSlot;
		piece->Amount = c.PieceAmount;

		EXPECT_EQ(piece->PickUpBy(Body), c.Taken);
		EXPECT_EQ(StillOnTheMap(piece), !c.Taken);
		// All slots are compared, in refused cases too, so a piece that changes another slot or is
		// refused after a change is caught.
		for (int i = 0; i < ATalvoArmor::NumSlots; ++i)
			EXPECT_EQ(armor->SlotValues[i], c.ExpectSlots[i]) << "slot " << i;
	}
}

// Without slot armour a piece arrives as new slot armour holding it; the
// slot armour is never thrown; a second worn armour is refused, and a first
// one arrives as a copy that takes one third when it has no fraction.
TEST_F(ArmorWorld, ArmourArrivesAsItsOwnCopyAndSlotArmourStays)
{
	auto *piece = Place<ATalvoArmor>();
	piece->flagword1 |= AActor::MF_PICKUPITEM;
	piece->health = 2;
	piece->Amount = 3;
	ASSERT_TRUE(piece->PickUpBy(Body));
	auto *slots = static_cast<ATalvoArmor *>(Body->FindInventory(&ATalvoArmor::StaticClass));
	ASSERT_NE(slots, nullptr);
	EXPECT_NE(slots, piece);
	// Three units of 5.0 go into slot 2 of the new armour.
	EXPECT_EQ(slots->SlotValues[2], F(15));
	EXPECT_FALSE(StillOnTheMap(piece));
	// The drop answers null, and the owner checked next shows that the armour was not taken off
	// either.
	EXPECT_EQ(Body->DropInventory(slots), nullptr);
	EXPECT_EQ(slots->Owner, Body);

	auto *loose = Place<ABasicArmor>();
	loose->flagword1 |= AActor::MF_PICKUPITEM;
	loose->Amount = 40;
	loose->MaxAmount = 80;
	loose->BonusCapacity = 6;
	ASSERT_TRUE(loose->PickUpBy(Body));
	ABasicArmor *worn = Worn();
	ASSERT_NE(worn, nullptr);
	EXPECT_NE(worn, loose);
	EXPECT_EQ(worn->Amount, 40);
	EXPECT_EQ(worn->MaxAmount, 80);
	EXPECT_EQ(worn->SaveFraction, Third);
	EXPECT_EQ(worn->BonusCapacity, 6);

	auto *second = Place<ABasicArmor>(160, 160);
	second->flagword1 |= AActor::MF_PICKUPITEM;
	// More points than the 40 worn do not help: worn armour is refused by its kind, unlike an
	// armour pickup, which compares points.
	second->Amount = 90;
	EXPECT_FALSE(second->PickUpBy(Body));
	EXPECT_TRUE(StillOnTheMap(second));
	EXPECT_EQ(Worn()->Amount, 40);
}

struct FIconCase
{
	EGameType Game;
	fixed_t Fraction;
	const char *Expect;  // null: no icon
};

// Each of the first three games has one icon for a third and one for a half; the last has none, so
// its armour stays at icon 0.
const FIconCase IconCases[] = {
	{GAME_Tesk, Third, "ARM1A0"},    {GAME_Tesk, Half, "ARM2A0"},   {GAME_Morvane, Half, "SHLDA0"},
	{GAME_Morvane, Third, "SHD2A0"}, {GAME_Vendil, Third, "I_ARM2"}, {GAME_Vendil, Half, "I_ARM1"},
	{GAME_Talvo, Third, nullptr},
};

TEST_F(ArmorWorld, TheWornArmourTakesItsGamesIconOnItsTick)
{
	// Set before the registry is filled, so the test's pictures are taken out again even if an
	// ASSERT ends the test early.
	World.State.OnExit([] { V_ClearTextureRegistry(); });
	V_ClearTextureRegistry();
	auto add = [](const char *name) {
		auto *picture = new FTestTexture(4, 4);
		// The name field is cleared first because the copy brings no terminator. Names must fit
		// the field; those used here have six characters.
		memset(picture->Name, 0, sizeof(picture->Name));
		memcpy(picture->Name, name, strlen(name));
		picture->UseType = USE_Sprite;
		return TextureRegistry.Add(picture);
	};
	for (const char *name : {"ARM1A0", "ARM2A0", "SHLDA0", "SHD2A0", "I_ARM1", "I_ARM2"})
	{
		const int id = add(name);
		// Makes sure the lookup finds this very picture, since the expected icons below come from
		// the same lookup.
		ASSERT_EQ(id, R_LookupTexture(name, USE_Any));
	}
	for (const FIconCase &c : IconCases)
	{
		SCOPED_TRACE(c.Expect != nullptr ? c.Expect : "none");
		GameProfile.GameType = c.Game;
		P_DestroyAllInventory(Body);
		ABasicArmor *armor = Wear(10, c.Fraction);
		armor->Tick();
		EXPECT_EQ(armor->Icon, c.Expect != nullptr ? R_LookupTexture(c.Expect, USE_Any) : 0);
		// A number unlike the game's own choice, so a tick that picked the icon anew would be
		// noticed.
		armor->Icon = 3;
		armor->Tick();
		EXPECT_EQ(armor->Icon, 3) << "an icon it has is kept";
	}
}

// The class's first value is slot 4 and the others are the increments;
// the pieces start empty. Slot armour kept through a level change takes the
// values instead of a second one arriving.
TEST_F(ArmorWorld, StartItemsGiveSlotArmourFromTheClassAndEmptyWornArmour)
{
	FClassMetaList &meta = AArmorTestPawn::StaticClass.Meta;
	const fixed_t values[5] = {F(15), F(25), F(20), F(15), F(5)};
	for (int i = 0; i < 5; ++i)
		meta.SetFixed(APMETA_Armor0 + uint32_t(i), values[i]);
	// The values sit on the class and not on a body, so they would reach later tests if they were
	// not cleared.
	World.State.OnExit([&meta] { meta.Clear(); });
	auto *body = World.Spawn<AArmorTestPawn>(160, 160);

	// The first round starts with no slot armour and the second keeps the one from the first, so
	// both ways of receiving the values are covered.
	for (int round = 0; round < 2; ++round)
	{
		SCOPED_TRACE(round);
		// Everything but the slot armour goes, so the worn armour has to be given again in the
		// second round.
		P_DestroyInventoryItemsWhere(body, [](AInventory *item) { return item->FetchClass() != &ATalvoArmor::StaticClass; });
		body->GiveStartItems();
		int slotArmours = 0;
		for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
			slotArmours += item->FetchClass() == &ATalvoArmor::StaticClass;
		EXPECT_EQ(slotArmours, 1);
		auto *slots = static_cast<ATalvoArmor *>(body->FindInventory(&ATalvoArmor::StaticClass));
		ASSERT_NE(slots, nullptr);
		EXPECT_EQ(slots->Owner, body);
		const fixed_t expectSlots[5] = {0, 0, 0, 0, F(15)};
		for (int i = 0; i < ATalvoArmor::NumSlots; ++i)
			EXPECT_EQ(slots->SlotValues[i], expectSlots[i]) << "slot " << i;
		for (int i = 0; i < ATalvoArmor::NumPieces; ++i)
			EXPECT_EQ(slots->Increments[i], values[i + 1]) << "increment " << i;
		auto *worn = static_cast<ABasicArmor *>(body->FindInventory(&ABasicArmor::StaticClass));
		ASSERT_NE(worn, nullptr);
		EXPECT_EQ(worn->Amount, 0);
		EXPECT_EQ(worn->SaveFraction, 0);
		// Spoils slot 4 after the checks, so the second round passes only if the start items write
		// 15.0 into the kept armour again.
		slots->SlotValues[ATalvoArmor::ClassSlot] = 1;
	}
}

TEST_F(ArmorWorld, NumberedDefaultsSetOnlyTheBonusFields)
{
	auto *bonus = World.Spawn<AArmorTestBonus>(160, 160);
	EXPECT_EQ(bonus->SavePercent, F(0.25));
	EXPECT_EQ(bonus->SaveAmount, 7);
	EXPECT_EQ(bonus->MaxSaveAmount, 70);
	auto *pickup = World.Spawn<AArmorTestPickup>(160, 160);
	// The class's defaults named the same numbers as the bonus's, 0.25 and 7, yet the pickup's own
	// fields stay at zero.
	EXPECT_EQ(pickup->SavePercent, 0);
	EXPECT_EQ(pickup->SaveAmount, 0);
	auto *plain = World.Spawn<ABasicArmorBonus>(160, 160);
	EXPECT_EQ(plain->SavePercent, Third) << "a bonus takes one third unless told";
}

// Each class's fields come back; only the pickup keeps its throw delay.
TEST_F(ArmorWorld, EachArmourComesBackFromTheArchive)
{
	// Writes one item and reads it back as a new object, leaving the original as it was. The
	// answer is null when what comes back is no inventory item, and each caller then casts it to
	// the exact kind and checks that.
	auto roundTrip = [](AInventory *item) -> AInventory * {
		FBytes bytes;
		{
			FArchiveWriter writer;
			DObject *object = item;
			writer->ArchiveObjectRef(object, &AInventory::StaticClass);
			bytes = writer.Bytes();
		}
		FArchiveReader reader(bytes);
		DObject *object = nullptr;
		reader->ArchiveObjectRef(object, &AInventory::StaticClass);
		return dynamic_cast<AInventory *>(object);
	};

	ABasicArmor *armor = Wear(77, Half, 9);
	auto *armorBack = dynamic_cast<ABasicArmor *>(roundTrip(armor));
	ASSERT_NE(armorBack, nullptr);
	EXPECT_EQ(armorBack->Amount, 77);
	EXPECT_EQ(armorBack->SaveFraction, Half);
	EXPECT_EQ(armorBack->BonusCapacity, 9);

	auto *pickup = Place<ABasicArmorPickup>();
	pickup->SavePercent = Third;
	pickup->SaveAmount = 123;
	// The pickup and the bonus get the same delay of 12, so the two results, 12 and 0, show the
	// difference between the classes.
	pickup->DropTime = 12;
	auto *pickupBack = dynamic_cast<ABasicArmorPickup *>(roundTrip(pickup));
	ASSERT_NE(pickupBack, nullptr);
	EXPECT_EQ(pickupBack->SavePercent, Third);
	EXPECT_EQ(pickupBack->SaveAmount, 123);
	EXPECT_EQ(pickupBack->DropTime, 12);

	auto *bonus = Place<ABasicArmorBonus>();
	bonus->SavePercent = Half;
	bonus->SaveAmount = 1;
	bonus->MaxSaveAmount = 2;
	bonus->MaxBonus = 3;
	bonus->MaxBonusMax = 4;
	bonus->DropTime = 12;
	auto *bonusBack = dynamic_cast<ABasicArmorBonus *>(roundTrip(bonus));
	ASSERT_NE(bonusBack, nullptr);
	EXPECT_EQ(bonusBack->SavePercent, Half);
	EXPECT_EQ(bonusBack->SaveAmount, 1);
	EXPECT_EQ(bonusBack->MaxSaveAmount, 2);
	EXPECT_EQ(bonusBack->MaxBonus, 3);
	EXPECT_EQ(bonusBack->MaxBonusMax, 4);
	EXPECT_EQ(bonusBack->DropTime, 0);

	// Nine different raw values, so two slots or increments that changed places, or a slot read as
	// an increment, would be caught. Slot i holds i + 1 and increment i holds i + 6.
	ATalvoArmor *slots = WearSlots({1, 2, 3, 4, 5}, {6, 7, 8, 9});
	auto *slotsBack = dynamic_cast<ATalvoArmor *>(roundTrip(slots));
	ASSERT_NE(slotsBack, nullptr);
	for (int i = 0; i < ATalvoArmor::NumSlots; ++i)
		EXPECT_EQ(slotsBack->SlotValues[i], i + 1);
	for (int i = 0; i < ATalvoArmor::NumPieces; ++i)
		EXPECT_EQ(slotsBack->Increments[i], i + 6);
}
}  // namespace
