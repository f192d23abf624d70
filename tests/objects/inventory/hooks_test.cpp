// The hooks the owner's code calls on its first item pass along the whole
// chain, so every carried item sees them in chain order, plain items
// included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objects/inventory/inventory_support.h"

namespace
{
std::vector<const AInventory *> Seen;
}  // namespace

// Doubles the owner's speed and the damage it takes, and notes each call.
class ATestRing : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestRing, AInventory)
public:
	void ReduceDamage(int32_t damage, FNameRef type, int32_t &newDamage) override
	{
		Seen.push_back(this);
		newDamage -= 1;
		Super::ReduceDamage(damage, type, newDamage);
	}
	void ScaleDamage(int32_t damage, FNameRef type, int32_t &newDamage, bool passive) override
	{
		Seen.push_back(this);
		if (passive)
			newDamage *= 2;
		Super::ScaleDamage(damage, type, newDamage, passive);
	}
	fixed_t SpeedMultiplier() override { return 2 * Super::SpeedMultiplier(); }
};
DEFINE_OBJECT_CLASS(ATestRing)

namespace
{
FActorClassInfo RingInfo = TestClassInfo(ATestRing::StaticClass, nullptr);
using InventoryHooks = InventoryWorld;
}  // namespace

TEST_F(InventoryHooks, EveryItemSeesTheCallInChainOrder)
{
	World.UseClass(RingInfo);
	ATestRing *older = Carry<ATestRing>(Body, 1);
	Carry<ATestStack>(Body, 1);
	ATestRing *newer = Carry<ATestRing>(Body, 1);
	Seen.clear();

	int32_t damage = 10;
	Body->invchain->ReduceDamage(10, FNameRef(), damage);
	EXPECT_EQ(damage, 8);
	EXPECT_EQ(Seen, (std::vector<const AInventory *>{newer, older}));

	damage = 3;
	Body->invchain->ScaleDamage(3, FNameRef(), damage, true);
	EXPECT_EQ(damage, 12);
	damage = 3;
	Body->invchain->ScaleDamage(3, FNameRef(), damage, false);
	EXPECT_EQ(damage, 3) << "damage dealt is not taken";

	EXPECT_EQ(Body->invchain->SpeedMultiplier(), 4 * FRACUNIT);
	FWeaponSpriteLook look{0x00030201, 0x8000, 5};
	EXPECT_EQ(Body->invchain->AdjustWeaponSprite(look), WSA_NoChange);
	EXPECT_EQ(look.Style, 0x00030201u);
	EXPECT_EQ(look.Alpha, 0x8000);
	EXPECT_EQ(look.Colormap, 5) << "plain items leave the weapon's look alone";
	Seen.clear();
}
