// Throwing a carried item back into the world: what is thrown, what stays in
// the inventory, and the thrown item's time out of reach.
#include <gtest/gtest.h>

#include "game/d_gameflags.h"
#include "tests/objects/inventory/inventory_support.h"

namespace
{
using InventoryDrop = InventoryWorld;

bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}
}  // namespace

TEST_F(InventoryDrop, WhatIsThrownAndWhatStays)
{
	enum class EThrown
	{
		Nothing,
		Itself,
		NewOne,
	};
	struct FCase
	{
		const char *Name;
		bool Plain;  // the base class, whose spawn state is the removal state
		int32_t Amount;
		uint32_t ItemFlags;
		EThrown Thrown;
		int32_t Left;  // amount left in the inventory, -1 when it left it
	};
	const FCase cases[] = {
		{"a stack of five", false, 5, 0, EThrown::NewOne, 4},
		{"a single item", false, 1, 0, EThrown::Itself, -1},
		{"a single item kept when depleted", false, 1, AInventory::KEEPDEPLETED, EThrown::NewOne, 0},
		{"undroppable", false, 3, AInventory::UNDROPPABLE, EThrown::Nothing, 3},
		{"nothing left", false, 0, AInventory::KEEPDEPLETED, EThrown::Nothing, 0},
		{"no spawn state of its own", true, 1, 0, EThrown::Nothing, 1},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AInventory *item = c.Plain ? Carry<AInventory>(Body, c.Amount) : Carry<ATestStack>(Body, c.Amount);
		item->ItemFlags |= c.ItemFlags;

		AInventory *thrown = Body->DropInventory(item);

		switch (c.Thrown)
		{
		case EThrown::Nothing: EXPECT_EQ(thrown, nullptr); break;
		case EThrown::Itself: EXPECT_EQ(thrown, item); break;
		case EThrown::NewOne:
			ASSERT_NE(thrown, nullptr);
			EXPECT_NE(thrown, item);
			EXPECT_EQ(thrown->Amount, 1);
			EXPECT_EQ(thrown->MaxAmount, item->MaxAmount);
			break;
		}
		EXPECT_EQ(item->Owner == Body ? item->Amount : -1, c.Left);
		if (thrown != nullptr)
		{
			EXPECT_EQ(thrown->Owner, nullptr);
			EXPECT_NE(thrown->flagword1 & AActor::MF_DROPPED, 0u);
			EXPECT_EQ(thrown->flagword1 & (AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP), 0u) << "in the map";
			EXPECT_EQ(thrown->curstate, thrown->spawnlabelstate);
			EXPECT_EQ(thrown->flagword1 & (AActor::MF_PICKUPITEM | AActor::MF_SOLID), 0u);
			EXPECT_EQ(thrown->DropTime, AInventory::DropTouchDelay);
			thrown->Destroy();
		}
		P_DestroyAllInventory(Body);
	}
}

TEST_F(InventoryDrop, AThrownItemIsOutOfReachForThirtyTics)
{
	AInventory *thrown = Body->DropInventory(Carry<ATestStack>(Body, 1));
	ASSERT_NE(thrown, nullptr);
	for (int tic = 1; tic < AInventory::DropTouchDelay; ++tic)
		thrown->Tick();
	EXPECT_EQ(thrown->flagword1 & AActor::MF_PICKUPITEM, 0u);
	thrown->Tick();
	EXPECT_NE(thrown->flagword1 & AActor::MF_PICKUPITEM, 0u);
	ASSERT_FALSE(IsDestroyed(thrown));

	// Picked up again and taken, it never comes back.
	dmflags = 0x4000;
	thrown->Touch(Body);
	EXPECT_EQ(thrown->Owner, Body);
}
