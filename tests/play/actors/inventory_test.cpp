// The inventory chain (adding, removing, using, dropping, finding, handing
// a chain to a new body, giving new items) and the side tests between actors
// (allies, enemies, team mates, taking over another's side).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dthinker.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_playercmds.h"
#include "maps/p_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_tables.h"
#include "tests/play/actors/actors_support.h"
#include "tests/play/actors/recorders.h"
#include "tests/support/actorrecords.h"

// An item whose pick-up, use and drop answer as the test sets them, and that
// counts how often it was told it left its owner.
class ATestTrinket : public AInventory
{
	DECLARE_OBJECT_CLASS(ATestTrinket, AInventory)
public:
	// Static because P_GiveNewItem creates the item itself: a test has to choose the answers
	// before the object exists.
	static inline bool Refuses = false;
	static inline bool UseAnswer = true;
	static inline bool LeavesNoCopy = false;

	bool PickUpBy(AActor *toucher) override
	{
		if (Refuses)
			return false;
		toucher->AddInventory(this);
		return true;
	}
	bool UseItem(bool) override { return UseAnswer; }
	void LeaveOwner() override { ++Departures; }
	// The whole item goes: it leaves the chain and is the thrown actor.
	AInventory *CreateDropCopy() override
	{
		if (LeavesNoCopy)
			return nullptr;
		// No second object is made, so DropInventory hands back the very pointer it was given, and
		// the item must be out of the owner's chain before it is thrown.
		Owner->RemoveInventory(this);
		return this;
	}

	// Has no initializer here; the tests count from 0, so they depend on a newly created item
	// having it zeroed.
	int Departures;
};

// Adds nothing to its base. It gives the tests a second item class, so that an exact class match
// can be told from a match on a base class.
class ATestCharm : public ATestTrinket
{
	DECLARE_OBJECT_CLASS(ATestCharm, ATestTrinket)
};

DEFINE_OBJECT_CLASS(ATestTrinket)
DEFINE_OBJECT_CLASS(ATestCharm)

namespace
{
FActorClassInfo TrinketInfo = {&ATestTrinket::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                               nullptr, nullptr, nullptr, nullptr};
FActorClassInfo CharmInfo = {&ATestCharm::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                             nullptr, nullptr, nullptr, nullptr};

// Reads a flag in the object itself, so the memory must still be there: Destroy marks the object
// and does not free it at once.
bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

std::vector<AInventory *> ChainOf(const AActor *owner)
{
	std::vector<AInventory *> chain;
	for (AInventory *item = owner->invchain; item != nullptr; item = item->invchain)
		chain.push_back(item);
	return chain;
}

// Items of the test classes that are still in the world.
int LiveTrinkets()
{
	int count = 0;
	FThinkerWalker walker(&ATestTrinket::StaticClass, MAX_STATNUM);
	while (DThinker *thinker = walker.Next())
		count += IsDestroyed(thinker) ? 0 : 1;
	return count;
}

class InventoryTest : public testing::Test
{
protected:
	void SetUp() override
	{
		World.State.Hold(Level).Hold(G_Players).Hold(G_PlayerInGame);
		World.State.Hold(ATestTrinket::Refuses).Hold(ATestTrinket::UseAnswer, true).Hold(ATestTrinket::LeavesNoCopy);
		for (FActorClassInfo *info : {&TrinketInfo, &CharmInfo})
		{
			// Both the class's info pointer and the built defaults are held before BuildDefaults
			// runs below; held later, they would save the test's own values.
			World.State.Hold(info->Class->ActorInfo, info);
			HoldBuiltDefaults(World.State, info);
		}
		TrinketInfo.BuildDefaults();
		CharmInfo.BuildDefaults();
		KeepCVar(deathmatch);
		KeepCVar(teamplay);
		KeepCVar(dmflags2);
		// The actors leave their sectors before the level is put back.
		World.State.OnExit([] { DThinker::ClearAllThinkers(); });
		MakeOneSectorLevel(0, 128);
	}

	// The value is copied at the call and written back on exit. The lambda keeps a reference to
	// the variable, so cvar must outlive World, as the global ones passed here do.
	template <typename TCVar>
	void KeepCVar(TCVar &cvar)
	{
		const auto saved = *cvar;
		World.State.OnExit([&cvar, saved] { cvar = saved; });
	}

	// Links the item with AddInventory directly, so PickUpBy is not asked and Refuses has no
	// effect here. The returned pointer is for the test's checks; the item already hangs in the
	// owner's chain.
	template <typename T = ATestTrinket>
	T *Carried(AActor *owner)
	{
		T *item = static_cast<T *>(P_CreateActor(&T::StaticClass, 0, 0, 0, false));
		owner->AddInventory(item);
		return item;
	}

	FActorFixture World;
};

TEST_F(InventoryTest, AddingMovesACarriedItemAndKeepsAnOwnOne)
{
	AActor *first = World.Spawn<ATestImp>();
	AActor *second = World.Spawn<ATestImp>();
	// A start other than 0 shows that ids are taken from the owner's counter: a gets 7, b gets 8
	// and the counter ends at 9.
	first->inventoryid = 7;
	ATestTrinket *a = Carried(first);
	ATestTrinket *b = Carried(first);
	EXPECT_EQ(ChainOf(first), (std::vector<AInventory *>{b, a})) << "newest first";
	EXPECT_EQ(a->inventoryid, 7u);
	EXPECT_EQ(b->inventoryid, 8u);
	EXPECT_EQ(first->inventoryid, 9u);

	first->AddInventory(a);
	EXPECT_EQ(ChainOf(first), (std::vector<AInventory *>{b, a})) << "an own item stays where it is";
	EXPECT_EQ(first->inventoryid, 9u);
	EXPECT_EQ(a->Departures, 0);

	// An item has a single invchain link and so cannot sit in two chains: it has to leave the
	// first before it joins the second. LeaveOwner runs once for this.
	second->AddInventory(a);
	EXPECT_EQ(ChainOf(first), std::vector<AInventory *>{b});
	EXPECT_EQ(ChainOf(second), std::vector<AInventory *>{a});
	EXPECT_EQ(a->Owner, second);
	EXPECT_EQ(a->inventoryid, 0u) << "the new owner's next id";
	EXPECT_EQ(a->Departures, 1);
}

// An item unlinks itself wherever it sits in the chain; the owner is told
// once per item and nothing is left pointing at it.
TEST_F(InventoryTest, DestroyedItemsLeaveTheirOwnersChain)
{
	AActor *owner = World.Spawn<ATestImp>();
	ATestTrinket *last = Carried(owner);
	ATestTrinket *middle = Carried(owner);
	ATestTrinket *head = Carried(owner);

	// With the middle item, the link to mend lies in another item and not in the owner: head must
	// now point to last.
	middle->Destroy();
	EXPECT_EQ(ChainOf(owner), (std::vector<AInventory *>{head, last}));
	EXPECT_EQ(middle->Owner, nullptr);
	EXPECT_EQ(middle->invchain, nullptr);
	EXPECT_EQ(middle->Departures, 1);

	// Destroying an item clears its invchain, so a walk over the chain cannot read the next link
	// from an item it has just destroyed.
	P_DestroyAllInventory(owner);
	EXPECT_EQ(owner->invchain, nullptr);
	EXPECT_TRUE(IsDestroyed(head) && IsDestroyed(last));
	EXPECT_EQ(head->Departures + last->Departures, 2);
}

TEST_F(InventoryTest, GivingNewItems)
{
	AActor *owner = World.Spawn<ATestImp>();
	// The item is created first and then offered to the owner, so after a refusal the giving
	// function has to destroy what it made. The count below would show an item left behind.
	ATestTrinket::Refuses = true;
	EXPECT_EQ(P_GiveNewItem(owner, &ATestTrinket::StaticClass), nullptr);
	EXPECT_FALSE(P_GiveNewItemAmount(owner, &ATestTrinket::StaticClass, 5));
	EXPECT_EQ(LiveTrinkets(), 0) << "a refused item leaves nothing in the world";
	EXPECT_EQ(owner->invchain, nullptr);

	ATestTrinket::Refuses = false;
	AInventory *given = P_GiveNewItem(owner, &ATestTrinket::StaticClass);
	ASSERT_NE(given, nullptr);
	EXPECT_EQ(given->FetchClass(), &ATestTrinket::StaticClass);
	EXPECT_EQ(owner->invchain, given);
	EXPECT_NE(given->flagword1 & AActor::MF_DROPPED, 0u) << "only placed map things lose DROPPED";

	// The charm is of another class than the item already carried, so it becomes a new head with
	// its own Amount of 5 instead of adding to the trinket.
	EXPECT_TRUE(P_GiveNewItemAmount(owner, &ATestCharm::StaticClass, 5));
	ASSERT_NE(owner->invchain, given);
	EXPECT_EQ(owner->invchain->Amount, 5);
	EXPECT_NE(owner->invchain->flagword1 & AActor::MF_DROPPED, 0u);

	EXPECT_FALSE(P_GiveNewItemAmount(owner, nullptr, 5));
	EXPECT_EQ(P_GiveNewItem(owner, nullptr), nullptr);
	EXPECT_EQ(P_GiveNewItem(owner, &ATestImp::StaticClass), nullptr) << "no item class";
	EXPECT_EQ(ChainOf(owner).size(), 2u);
}

TEST_F(InventoryTest, UsingItems)
{
	struct FCase
	{
		const char *Name;
		int32_t Health;
		int32_t Amount;
		bool UseAnswer;
		bool Infinite;
		uint32_t ItemFlags;
		bool Result;
		int32_t AmountAfter;
		bool Destroyed;
	};
	// A use costs one unit, 3 to 2, and happens when the user is alive, the amount is above 0 and
	// UseItem agrees. Going from 1 to 0 destroys the item unless KEEPDEPLETED is set, and infinite
	// inventory takes nothing off.
	const FCase cases[] = {
		{"dead user", 0, 3, true, false, 0, false, 3, false},
		{"empty item", 100, 0, true, false, 0, false, 0, false},
		{"item refuses", 100, 3, false, false, 0, false, 3, false},
		{"one of several", 100, 3, true, false, 0, true, 2, false},
		{"the last one", 100, 1, true, false, 0, true, 0, true},
		{"the last one, kept when depleted", 100, 1, true, false, AInventory::KEEPDEPLETED, true, 0, false},
		{"infinite inventory", 100, 1, true, true, 0, true, 1, false},
	};
	for (const FCase &c : cases)
	{
		AActor *owner = World.Spawn<ATestImp>();
		owner->health = c.Health;
		ATestTrinket *item = Carried(owner);
		item->Amount = c.Amount;
		item->ItemFlags = c.ItemFlags;
		ATestTrinket::UseAnswer = c.UseAnswer;
		sv_infiniteinventory = c.Infinite;

		EXPECT_EQ(owner->UseInventory(item), c.Result) << c.Name;
		EXPECT_EQ(item->Amount, c.AmountAfter) << c.Name;
		EXPECT_EQ(IsDestroyed(item), c.Destroyed) << c.Name;
		EXPECT_EQ(owner->invchain == item, !c.Destroyed) << c.Name;
	}
}

TEST_F(InventoryTest, DroppingThrowsTheCopyAlongTheAngle)
{
	struct FCase
	{
		angle_t Angle;
		fixed_t ThrowX, ThrowY;
	};
	// Five units along the angle, from the fine tables.
	const FCase cases[] = {
		{0, 5 * FRACUNIT, 0},
		{ANGLE_90, 0, 5 * FRACUNIT},
		{ANGLE_90 * 2, -5 * FRACUNIT, 0},
	};
	for (const FCase &c : cases)
	{
		FRecordingScope recording;
		AActor *owner = World.Spawn<ATestImp>();
		owner->X = 64 * FRACUNIT;
		owner->Y = -32 * FRACUNIT;
		owner->Z = 8 * FRACUNIT;
		owner->Angle = c.Angle;
		// The dropper's own momentum is added to the throw: at angle 0 the item gets 1 + 5 = 6
		// units on x and 2 + 0 on y.
		owner->MomX = FRACUNIT;
		owner->MomY = 2 * FRACUNIT;
		// The throw adds one unit upwards to the dropper's -1/2, which gives the +1/2 expected
		// below.
		owner->MomZ = -FRACUNIT / 2;
		ATestTrinket *item = Carried(owner);
		// Set so that the check below can see the throw clear it; a dropped item has to fall.
		item->flagword1 |= AActor::MF_NOGRAVITY;
		// Spawning and adding the item may write to the log as well; clearing it here leaves just
		// the throw's own move attempt for the comparison.
		PlayRecorder.Log.clear();
		PlayRecorder.MoveAnswer = false;  // the throw itself is what is looked at

		AInventory *thrown = owner->DropInventory(item);
		ASSERT_EQ(thrown, item);
		EXPECT_EQ(owner->invchain, nullptr);
		EXPECT_EQ(thrown->X, owner->X);
		EXPECT_EQ(thrown->Y, owner->Y);
		EXPECT_EQ(thrown->Z, 18 * FRACUNIT) << "10 units above the dropper's feet";
		EXPECT_EQ(thrown->Angle, c.Angle);
		// The fine tables do not reach exact sines and cosines, so a difference of up to 8 is
		// allowed, where one unit is 65536.
		EXPECT_NEAR(thrown->MomX, FRACUNIT + c.ThrowX, 8);
		EXPECT_NEAR(thrown->MomY, 2 * FRACUNIT + c.ThrowY, 8);
		EXPECT_EQ(thrown->MomZ, FRACUNIT / 2);
		EXPECT_EQ(thrown->flagword1 & AActor::MF_NOGRAVITY, 0u);
		EXPECT_EQ(PlayRecorder.Log, std::vector<std::string>{"attempt move 64 -32 dropoff"});
	}

	AActor *owner = World.Spawn<ATestImp>();
	ATestTrinket *kept = Carried(owner);
	ATestTrinket::LeavesNoCopy = true;
	EXPECT_EQ(owner->DropInventory(kept), nullptr);
	EXPECT_EQ(owner->invchain, kept);
}

TEST_F(InventoryTest, FindingItems)
{
	AActor *owner = World.Spawn<ATestImp>();
	EXPECT_EQ(owner->FirstInvBarItem(), nullptr);
	ATestTrinket *plain = Carried(owner);
	// Added last, so the charm comes before plain in the chain. A lookup that accepted derived
	// classes would stop at it when asked for ATestTrinket.
	ATestCharm *charm = Carried<ATestCharm>(owner);
	EXPECT_EQ(owner->FindInventory(&ATestTrinket::StaticClass), plain) << "the exact class, not a derived one";
	EXPECT_EQ(owner->FindInventory(&ATestCharm::StaticClass), charm);
	EXPECT_EQ(owner->FindInventory(nullptr), nullptr);
	EXPECT_EQ(owner->FindInventory(&AInventory::StaticClass), nullptr);
	// The name is the class name without its leading A.
	EXPECT_EQ(owner->FindInventoryByName("TestCharm"), charm);
	EXPECT_EQ(owner->FindInventoryByName("NoClassIsCalledThis"), nullptr);
	EXPECT_EQ(owner->FindInventoryByName(nullptr), nullptr);
	charm->ItemFlags = AInventory::INVBAR;
	EXPECT_EQ(owner->FirstInvBarItem(), charm);
}

TEST_F(InventoryTest, HandingTheChainToAnotherActor)
{
	struct FCase
	{
		const char *Name;
		bool FromBody, ToBody;
		bool BarMoves;
	};
	// The bar pointers move when both sides are player bodies; a monster has none to give or to
	// take.
	const FCase cases[] = {
		{"body to body", true, true, true},
		{"body to monster", true, false, false},
		{"monster to body", false, true, false},
	};
	for (const FCase &c : cases)
	{
		AActor *from = World.Spawn(c.FromBody ? APlayerPawn::StaticClass : ATestImp::StaticClass);
		AActor *to = World.Spawn(c.ToBody ? APlayerPawn::StaticClass : ATestImp::StaticClass);
		ATestTrinket *a = Carried(from);
		ATestTrinket *b = Carried(from);
		auto *fromBody = c.FromBody ? static_cast<APlayerPawn *>(from) : nullptr;
		auto *toBody = c.ToBody ? static_cast<APlayerPawn *>(to) : nullptr;
		if (fromBody != nullptr)
		{
			// First and selected are different items, so a move that mixed them up would fail the
			// check.
			fromBody->invBarFirst = b;
			fromBody->invBarSelected = a;
		}
		if (toBody != nullptr)
			toBody->invBarFirst = toBody->invBarSelected = nullptr;

		P_MoveInventoryFrom(to, from);
		EXPECT_EQ(ChainOf(to), (std::vector<AInventory *>{b, a})) << c.Name;
		// The id counter goes along with the chain: the two items took ids 0 and 1, so the new
		// owner goes on at 2 and the old one starts again at 0.
		EXPECT_EQ(to->inventoryid, 2u) << c.Name;
		EXPECT_EQ(from->invchain, nullptr) << c.Name;
		EXPECT_EQ(from->inventoryid, 0u) << c.Name;
		EXPECT_TRUE(a->Owner == to && b->Owner == to) << c.Name;
		if (toBody != nullptr)
		{
			EXPECT_EQ(toBody->invBarFirst == b && toBody->invBarSelected == a, c.BarMoves) << c.Name;
		}
		if (fromBody != nullptr)
		{
			EXPECT_EQ(fromBody->invBarFirst == nullptr, c.BarMoves) << c.Name;
		}
	}
}

TEST_F(InventoryTest, AlliesAndEnemies)
{
	struct FCase
	{
		bool FriendlyA, FriendlyB;
		uint8_t AllyA, AllyB;
		int Deathmatch;
		bool Allies, Enemies;
	};
	// With neither side friendly they are neither allies nor enemies; with one, they are enemies.
	// Two friendly ones are allies, except in deathmatch when both allyplayer values are nonzero
	// and differ, as 1 and 2 do.
	const FCase cases[] = {
		{false, false, 0, 0, 0, false, false},
		{false, false, 1, 2, 1, false, false},
		{true, false, 0, 0, 0, false, true},
		{false, true, 0, 0, 1, false, true},
		{true, true, 1, 2, 0, true, false},   // outside deathmatch friends are one side
		{true, true, 0, 2, 1, true, false},   // fights for anyone
		{true, true, 2, 0, 1, true, false},
		{true, true, 3, 3, 1, true, false},
		{true, true, 1, 2, 1, false, true},   // two players' monsters
	};
	for (const FCase &c : cases)
	{
		AActor *a = World.Spawn<ATestImp>();
		AActor *b = World.Spawn<ATestImp>();
		a->flagword1 = c.FriendlyA ? uint32_t(AActor::MF_FRIENDLY) : 0u;
		b->flagword1 = c.FriendlyB ? uint32_t(AActor::MF_FRIENDLY) : 0u;
		a->allyplayer = c.AllyA;
		b->allyplayer = c.AllyB;
		deathmatch = c.Deathmatch;
		const std::string name = std::to_string(c.FriendlyA) + std::to_string(c.FriendlyB) + " allies " +
		                         std::to_string(c.AllyA) + "/" + std::to_string(c.AllyB) + " dm " +
		                         std::to_string(c.Deathmatch);
		EXPECT_EQ(P_AreAllies(a, b), c.Allies) << name;
		EXPECT_EQ(P_AreEnemies(a, b), c.Enemies) << name;
	}
}

TEST_F(InventoryTest, Teammates)
{
	struct FCase
	{
		const char *Name;
		bool BothPlayers;
		int Deathmatch;
		bool TeamPlay;
		uint8_t TeamA, TeamB;
		bool Expected;
	};
	// Without deathmatch the teams do not matter: NoTeam and 3 still count as mates. In deathmatch
	// teamplay must be on and the teams equal, but two players on NoTeam share no team.
	const FCase cases[] = {
		{"a monster", false, 0, false, 1, 1, false},
		{"cooperative", true, 0, false, NoTeam, 3, true},
		{"deathmatch without teams", true, 1, false, 1, 1, false},
		{"same team", true, 1, true, 1, 1, true},
		{"other team", true, 1, true, 1, 2, false},
		{"both on none", true, 1, true, NoTeam, NoTeam, false},
	};
	for (const FCase &c : cases)
	{
		AActor *a = World.Spawn<APlayerPawn>();
		AActor *b = World.Spawn<APlayerPawn>();
		a->playerrecord = &G_Players[0];
		b->playerrecord = c.BothPlayers ? &G_Players[1] : nullptr;
		G_Players[0].playerInfo.Team = c.TeamA;
		G_Players[1].playerInfo.Team = c.TeamB;
		deathmatch = c.Deathmatch;
		teamplay = c.TeamPlay;
		EXPECT_EQ(P_IsTeammate(a, b), c.Expected) << c.Name;
	}
}

TEST_F(InventoryTest, CopyingFriendlinessMovesTheMonsterTotal)
{
	struct FCase
	{
		const char *Name;
		uint32_t OwnFlags, OtherFlags;
		bool CopyTarget;
		bool TargetUntargetable;
		int32_t TotalChange;
		bool TargetCopied;
	};
	// The total counts actors with COUNTKILL and without FRIENDLY. From 10, a counted monster that
	// turns friendly gives 9 and a friend that turns hostile gives 11; without COUNTKILL it stays
	// 10.
	const FCase cases[] = {
		{"a counted monster turns friendly", AActor::MF_COUNTKILL, AActor::MF_FRIENDLY, false, false, -1, false},
		{"a friend turns hostile", AActor::MF_COUNTKILL | AActor::MF_FRIENDLY, 0, true, false, 1, true},
		{"uncounted", 0, 0, true, false, 0, true},
		{"the other's target cannot be targeted", 0, 0, true, true, 0, false},
	};
	for (const FCase &c : cases)
	{
		AActor *self = World.Spawn<ATestImp>();
		AActor *other = World.Spawn<ATestImp>();
		AActor *prey = World.Spawn<ATestBarrel>();
		self->flagword1 = c.OwnFlags;
		// The other actor lacks this flag, so it must be gone afterwards. The exact comparison of
		// flagword3 below thus shows a flag being taken away as well as one being added.
		self->flagword3 = AActor::MF3_NOSIGHTCHECK;
		self->target = nullptr;
		other->flagword1 = c.OtherFlags;
		other->flagword3 = AActor::MF3_HUNTPLAYERS;
		other->flagword4 = AActor::MF4_NOHATEPLAYERS;
		other->TIDtoHate = 12;
		other->allyplayer = 3;
		other->lastlookat.Player = 5;
		other->target = prey;
		prey->flagword3 = c.TargetUntargetable ? uint32_t(AActor::MF3_NOTARGET) : 0u;
		LevelState.TotalMonsters = 10;

		self->CopyFriendliness(other, c.CopyTarget);
		EXPECT_EQ(LevelState.TotalMonsters, 10 + c.TotalChange) << c.Name;
		EXPECT_EQ(self->flagword1 & AActor::MF_FRIENDLY, c.OtherFlags & AActor::MF_FRIENDLY) << c.Name;
		// COUNTKILL is not copied: it stays the actor's own, so a later change of side can be
		// counted again.
		EXPECT_EQ(self->flagword1 & AActor::MF_COUNTKILL, c.OwnFlags & AActor::MF_COUNTKILL) << c.Name;
		EXPECT_EQ(self->flagword3, AActor::MF3_HUNTPLAYERS) << c.Name;
		EXPECT_EQ(self->flagword4 & AActor::MF4_NOHATEPLAYERS, AActor::MF4_NOHATEPLAYERS) << c.Name;
		EXPECT_EQ(self->TIDtoHate, 12) << c.Name;
		EXPECT_EQ(self->allyplayer, 3) << c.Name;
		EXPECT_EQ(self->lastlookat.Player, 5) << c.Name;
		EXPECT_EQ(self->target == prey && self->alerttarget == prey, c.TargetCopied) << c.Name;
	}
}
TEST_F(InventoryTest, WhoseViewAnActorIs)
{
	APlayerPawn *body = World.Spawn<APlayerPawn>();
	body->playerrecord = &G_Players[2];
	G_Players[2].body = body;
	AActor *camera = World.Spawn<ATestBarrel>();
	AActor *monster = World.Spawn<ATestImp>();
	monster->flagword3 = AActor::MF3_ISMONSTER;
	APlayerPawn *otherBody = World.Spawn<APlayerPawn>();
	otherBody->playerrecord = &G_Players[3];
	struct FCase
	{
		const char *Name;
		AActor *View;
		AActor *Asked;
		bool Expected;
	};
	// The view target itself counts. The player's body counts too while the view is from something
	// that is neither a monster nor another player's body, such as the barrel.
	const FCase cases[] = {
		{"the view target", camera, camera, true},
		{"the body behind a camera", camera, body, true},
		{"the body behind a monster's eyes", monster, body, false},
		{"the body behind another player's", otherBody, body, false},
		{"the body with no view target", nullptr, body, false},
		{"someone else", camera, monster, false},
	};
	for (const FCase &c : cases)
	{
		G_Players[2].viewTarget = c.View;
		EXPECT_EQ(P_IsPlayerViewActor(c.Asked, 2), c.Expected) << c.Name;
	}
	// Valid indexes run from 0 to MAXPLAYERS - 1, so this one is just past the end and must be
	// turned down before G_Players is read.
	EXPECT_FALSE(P_IsPlayerViewActor(camera, MAXPLAYERS)) << "no such player";
}
}  // namespace
