// Items in savegames, and the console's listing of what the body carries.
#include <gtest/gtest.h>

#include <string>

#include "console/c_dispatch.h"
#include "core/dthinker.h"
#include "actordefs/classmeta.h"
#include "actordefs/thingdef.h"
#include "sound/s_soundtable.h"
#include "tests/core/archive_support.h"
#include "tests/objects/inventory/inventory_support.h"

namespace
{
// Tests items in a savegame, the printinv command and the giving of quest items, all on the world
// and actors of InventoryWorld. The archive test swaps the sound table between writing and
// reading, which UseSounds does by building a new table from a list of names. The command tests
// put items on the body and then look at the printed lines or at what the body carries.
class InventoryArchive : public InventoryWorld
{
protected:
	// A sound table of these names, ids from 1.
	void UseSounds(std::initializer_list<const char *> names)
	{
		S_ClearSoundData();
		// This record takes id 0, so the first of the given names gets id 1.
		S_AddSoundRecord("", -1);
		for (const char *name : names)
			S_AddSoundRecord(name, -1);
		S_RebuildSoundHash();
	}
};

using InventoryCommands = InventoryWorld;
}  // namespace

// The pickup sound goes by name: the same name may have another id in the
// program that reads the savegame.
TEST_F(InventoryArchive, AnItemComesBackWithItsOwnerAndFields)
{
	// Registered before the table is filled, so the sounds are cleared even when a failed ASSERT
	// leaves the test early.
	World.State.OnExit([] { S_ClearSoundData(); });
	UseSounds({"misc/i_pkup", "misc/w_pkup"});
	ATestStack *item = Carry<ATestStack>(Monster, 4);
	item->MaxAmount = 7;
	item->RespawnTics = 99;
	item->ItemFlags = AInventory::INVBAR | AInventory::KEEPDEPLETED;
	// The id is 2 under the first table and 1 after the names change places, so a bare number in
	// the savegame would come back as the other sound.
	item->PickupSound = uint16_t(S_SoundIdOf("misc/w_pkup"));
	item->DropTime = 12;
	FBytes bytes;
	{
		FArchiveWriter writer;
		DObject *object = item;
		writer->ArchiveObjectRef(object, &AInventory::StaticClass);
		bytes = writer.Bytes();
	}
	UseSounds({"misc/w_pkup", "misc/i_pkup"});

	FArchiveReader reader(bytes);
	DObject *object = nullptr;
	reader->ArchiveObjectRef(object, &AInventory::StaticClass);
	auto *read = dynamic_cast<ATestStack *>(object);
	ASSERT_NE(read, nullptr);
	// The original is still alive, so this shows that reading made a new object.
	ASSERT_NE(read, item);
	ASSERT_NE(read->Owner, nullptr);
	EXPECT_EQ(read->Owner->FetchClass(), &ALevelWalker::StaticClass);
	EXPECT_EQ(read->Amount, 4);
	EXPECT_EQ(read->MaxAmount, 7);
	EXPECT_EQ(read->RespawnTics, 99);
	EXPECT_EQ(read->ItemFlags, AInventory::INVBAR | AInventory::KEEPDEPLETED);
	EXPECT_EQ(read->PickupSound, S_SoundIdOf("misc/w_pkup"));
	EXPECT_EQ(read->PickupSound, 1);
	EXPECT_EQ(read->Icon, 0);
	EXPECT_EQ(read->DropTime, 0) << "the throw delay is not kept";
}

TEST_F(InventoryCommands, PrintinvListsNewestFirst)
{
	Carry<ATestStack>(Body, 3);
	Carry<ATestTonic>(Body, 1)->MaxAmount = 2;
	FCommandArgs args("printinv");
	C_FindCommand("printinv")->Run(args, Body, 0);
	ASSERT_EQ(Printed().size(), 2u);
	EXPECT_TRUE(IsInventoryLine(Printed()[0], "TestTonic", 1, 2)) << Printed()[0];
	EXPECT_TRUE(IsInventoryLine(Printed()[1], "TestStack", 3, 5)) << Printed()[1];
	// Twelve characters cover the class name, the space, the hash sign and one digit.
	EXPECT_EQ(Printed()[0].substr(0, 12), "TestTonic #1");
	EXPECT_EQ(Printed()[1].substr(0, 12), "TestStack #0");

	// Without a body nothing is listed.
	C_FindCommand("printinv")->Run(args, nullptr, 0);
	EXPECT_EQ(Printed().size(), 2u);
}

TEST_F(InventoryCommands, QuestItemsComeOnlyInTheirRange)
{
	FScopedState quests;
	quests.Hold(QuestItemClasses);
	// The table is filled from 1 up to and including NumQuestItems, so the numbers 0, -1 and 31
	// tried below have no entry of their own here.
	for (int i = 1; i <= NumQuestItems; ++i)
		QuestItemClasses[i] = &ATestStack::StaticClass;
	for (int32_t number : {0, 1, 30, 31, -1})
	{
		SCOPED_TRACE(number);
		ATestTonic::StaticClass.Meta.SetInt(AIMETA_GiveQuest, number);
		INV_GiveQuestItem(&ATestTonic::StaticClass, Body);
		// The number is read from the tonic's class but the item given is the table's entry, so
		// the search is for the stack.
		const bool given = Body->FindInventory(&ATestStack::StaticClass) != nullptr;
		EXPECT_EQ(given, number >= 1 && number <= 30);
		P_DestroyAllInventory(Body);
	}
}
