// Deferred destruction: slots of the object array, the pending list, and the
// clearing of references in every place the clean-up knows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/dobject.h"
#include "core/m_argv.h"
#include "core/stats.h"
#include "game/g_bodyqueue.h"
#include "maps/p_setup.h"
#include "objects/a_skyviewpoint.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "tests/core/objectmodel_support.h"
#include "tests/support/scopedstate.h"

namespace
{
class DRefHolder : public DObject
{
	DECLARE_OBJECT_CLASS(DRefHolder, DObject)
public:
	DObject *Target = nullptr;
	int Payload = 0;
	DObject *Other = nullptr;
};
DEFINE_OBJECT_CLASS(DRefHolder, Target, Other)

class DCounted : public DObject
{
	DECLARE_OBJECT_CLASS(DCounted, DObject)
public:
	~DCounted() override { ++Deleted; }
	static int Deleted;
};
DEFINE_OBJECT_CLASS(DCounted)
int DCounted::Deleted = 0;

// Takes others with it when it goes, as an actor does with its inventory.
class DChainDestroyer : public DObject
{
	DECLARE_OBJECT_CLASS(DChainDestroyer, DObject)
public:
	~DChainDestroyer() override
	{
		if (DestroyOnDelete != nullptr)
			DestroyOnDelete->Destroy();
		delete DeleteOnDelete;
	}
	DObject *DestroyOnDelete = nullptr;
	DObject *DeleteOnDelete = nullptr;
};
DEFINE_OBJECT_CLASS(DChainDestroyer, DestroyOnDelete, DeleteOnDelete)

std::string DestroysPageText()
{
	return FStat::LookupPage("destroys")->PageText().GetChars();
}

class ObjectModel : public testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DObject::DestroyPendingObjects();
		TakeFreeSlots();
	}

	void TearDown() override
	{
		for (DObject *filler : Fillers)
			delete filler;
		DObject::DestroyPendingObjects();
	}

	// Earlier tests may have left freed slots below the last one in use.
	// Holding them makes the next objects go to the end of the array.
	void TakeFreeSlots()
	{
		for (;;)
		{
			const unsigned int before = DObject::ObjectSlotCount();
			DObject *filler = new DObject;
			if (DObject::ObjectSlotCount() == before + 1)
			{
				delete filler;  // the last slot: the array shrinks back
				return;
			}
			Fillers.push_back(filler);
		}
	}

	std::vector<DObject *> Fillers;
};

TEST_F(ObjectModel, SlotsAreTakenInOrderAndReusedLastFreedFirst)
{
	DObject *a = new DObject;
	DObject *b = new DObject;
	DObject *c = new DObject;
	EXPECT_EQ(b->Index, a->Index + 1);
	EXPECT_EQ(c->Index, a->Index + 2);

	const uint32_t slotOfB = b->Index;
	const uint32_t slotOfA = a->Index;
	b->Destroy();
	a->Destroy();
	DObject::DestroyPendingObjects();
	DObject *next = new DObject;
	DObject *after = new DObject;
	EXPECT_EQ(next->Index, slotOfA);
	EXPECT_EQ(after->Index, slotOfB);

	// The last slot is given back by shrinking the array.
	const unsigned int count = DObject::ObjectSlotCount();
	ASSERT_EQ(c->Index + 1, count);
	c->Destroy();
	EXPECT_EQ(DObject::ObjectSlotCount(), count - 1);

	next->Destroy();
	after->Destroy();
	DObject::DestroyPendingObjects();
}

TEST_F(ObjectModel, DestroyedObjectStaysReadableUntilTheCleanup)
{
	DRefHolder *holder = new DRefHolder;
	DCounted *target = new DCounted;
	holder->Target = target;
	DCounted::Deleted = 0;
	DObject::ResetDestroyStats();

	target->Destroy();
	target->Destroy();  // queued once
	EXPECT_TRUE(target->ObjectFlags & OF_PendingDestroy);
	EXPECT_EQ(holder->Target, target);
	EXPECT_EQ(DCounted::Deleted, 0);

	DObject::DestroyPendingObjects();
	EXPECT_EQ(holder->Target, nullptr);
	EXPECT_EQ(DCounted::Deleted, 1);
	EXPECT_EQ(DestroysPageText(), "Pointer fixing: 1 in 00.0 ms");

	// An empty clean-up counts nothing.
	DObject::DestroyPendingObjects();
	EXPECT_EQ(DestroysPageText(), "Pointer fixing: 1 in 00.0 ms");

	holder->Destroy();
	DObject::DestroyPendingObjects();
}

TEST_F(ObjectModel, DeletingAnObjectClearsItsReferencesAtOnce)
{
	DRefHolder *holder = new DRefHolder;
	DCounted *pending = new DCounted;
	DCounted *live = new DCounted;
	holder->Target = pending;
	holder->Other = live;
	DCounted::Deleted = 0;

	pending->Destroy();
	delete pending;  // the clean-up must not delete it again
	delete live;
	EXPECT_EQ(holder->Target, nullptr);
	EXPECT_EQ(holder->Other, nullptr);

	DObject::DestroyPendingObjects();
	EXPECT_EQ(DCounted::Deleted, 2);
	delete holder;
}

TEST_F(ObjectModel, DestructorThatDestroysAReferencedObject)
{
	DRefHolder *holder = new DRefHolder;
	DCounted *carried = new DCounted;
	DCounted *sameRound = new DCounted;
	DChainDestroyer *owner = new DChainDestroyer;
	holder->Target = carried;
	holder->Other = sameRound;
	owner->DestroyOnDelete = carried;
	owner->DeleteOnDelete = sameRound;
	DCounted::Deleted = 0;

	// Queued before the owner, so the owner is deleted first and deletes it
	// directly while it still waits in the same round.
	sameRound->Destroy();
	owner->Destroy();
	DObject::DestroyPendingObjects();

	EXPECT_EQ(holder->Target, nullptr);
	EXPECT_EQ(holder->Other, nullptr);
	EXPECT_EQ(DCounted::Deleted, 2);
	delete holder;
}

// Where an object pointer can sit, and what the clean-up and a substitution
// do to it.
class ReferencePlaces : public ObjectModel
{
protected:
	void SetUp() override
	{
		ObjectModel::SetUp();
		State.Hold(Level).Keep(G_PlayerInGame);
		Level.Sectors = TLevelArray<FSector>(2);
		Sectors = Level.Sectors.data();
		G_PlayerInGame[2] = 1;
		G_PlayerInGame[5] = 0;
		Holder = new DRefHolder;
	}

	void TearDown() override
	{
		delete Holder;
		G_Players[2].body = nullptr;
		G_Players[5].viewTarget = nullptr;
		BodyQueue[7] = nullptr;
		BotController.spawnList = nullptr;
		ObjectModel::TearDown();
	}

	FSector *Sectors = nullptr;  // the level's two
	DRefHolder *Holder = nullptr;
	// Last, so that the level is put back before the rest of the fixture goes.
	FScopedState State;
};

TEST_F(ReferencePlaces, CleanupClearsAndSubstitutionReplaces)
{
	struct FPlace
	{
		const char *Name;
		FObjectClass *Type;
		std::function<void(DObject *)> Store;
		std::function<const void *()> Read;
		bool FollowsSubstitution;
	};
	const FPlace places[] = {
		{"object field", &DCounted::StaticClass, [&](DObject *o) { Holder->Target = o; },
		 [&] { return Holder->Target; }, true},
		{"bot controller", &DArgs::StaticClass, [](DObject *o) { BotController.spawnList = static_cast<DArgs *>(o); },
		 [] { return BotController.spawnList; }, true},
		{"body queue", &AActor::StaticClass, [](DObject *o) { BodyQueue[7] = static_cast<AActor *>(o); },
		 [] { return BodyQueue[7]; }, true},
		{"in-game player's body", &APlayerPawn::StaticClass,
		 [](DObject *o) { G_Players[2].body = static_cast<APlayerPawn *>(o); }, [] { return G_Players[2].body; }, true},
		// A substitution keeps to the players in the game; the clean-up
		// leaves no player pointing at freed memory.
		{"absent player's camera", &AActor::StaticClass,
		 [](DObject *o) { G_Players[5].viewTarget = static_cast<AActor *>(o); }, [] { return G_Players[5].viewTarget; }, false},
		{"sector sound target", &AActor::StaticClass,
		 [&](DObject *o) { Sectors[1].SoundTarget = static_cast<AActor *>(o); },
		 [&] { return Sectors[1].SoundTarget; }, true},
		{"floor sky box", &ASkyViewpoint::StaticClass,
		 [&](DObject *o) { Sectors[0].FloorSkyBox = static_cast<ASkyViewpoint *>(o); },
		 [&] { return Sectors[0].FloorSkyBox; }, true},
		{"ceiling sky box", &ASkyViewpoint::StaticClass,
		 [&](DObject *o) { Sectors[1].CeilingSkyBox = static_cast<ASkyViewpoint *>(o); },
		 [&] { return Sectors[1].CeilingSkyBox; }, true},
	};

	for (const FPlace &place : places)
	{
		SCOPED_TRACE(place.Name);
		DObject *condemned = place.Type->CreateObject();
		place.Store(condemned);
		condemned->Destroy();
		// A sky viewpoint takes itself out of the sectors as it goes; a
		// reference stored to it after that is still the clean-up's to null.
		place.Store(condemned);
		EXPECT_EQ(place.Read(), condemned);
		DObject::DestroyPendingObjects();
		EXPECT_EQ(place.Read(), nullptr);

		DObject *old = place.Type->CreateObject();
		DObject *replacement = place.Type->CreateObject();
		place.Store(old);
		DObject::SubstitutePointers(old, replacement);
		EXPECT_EQ(place.Read(), place.FollowsSubstitution ? replacement : old);
		old->Destroy();
		replacement->Destroy();
		DObject::DestroyPendingObjects();
		EXPECT_EQ(place.Read(), nullptr);
	}
}

TEST(ObjectShutdownDeathTest, DestroyDeletesAtOnceAfterShutdown)
{
	RegisterClassesOnce();
	EXPECT_EXIT(
		{
			DObject::StaticShutdown();
			DCounted::Deleted = 0;
			(new DCounted)->Destroy();
			exit(DCounted::Deleted == 1 ? 0 : 1);
		},
		testing::ExitedWithCode(0), "");
}
}  // namespace
