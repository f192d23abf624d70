// Healing, ammunition pickups, backpacks, definition-chain items and the map
// revealer, on the weapon fixture's pawn, ammunition and gun.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "actordefs/classmeta.h"
#include "actordefs/d_actions.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/labelbuilder.h"
#include "actordefs/thingdef.h"
#include "core/farchive.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "play/actors/p_inter.h"
#include "tests/core/archive_support.h"
#include "tests/objects/inventory/weapon_fixture.h"
#include "tests/support/actorrecords.h"
#include "tests/support/objectclasses.h"

// Runs pickups, use and throwing of supply items on a real player pawn and on a monster, then
// checks what changed in health, ammunition and carried items. Small item classes get their
// default values and states from records that the fixture installs and builds before each test,
// base classes first. A test then usually spawns an item, hands it to PickUpBy and reads back the
// actor, the player record and the item's own state. The custom items' actions share one global
// with the tests: it says how they answer and counts their runs. Cases are mostly tables run in a
// loop, so each pass must reset what the last one changed.
class ASupMedikit : public AHealth
{
	DECLARE_OBJECT_CLASS(ASupMedikit, AHealth)
};
class ASupMegaHealth : public AHealth
{
	DECLARE_OBJECT_CLASS(ASupMegaHealth, AHealth)
};
// A heal that is carried. What one use heals is in health, because Amount counts the stack.
class ASupFlask : public AHealthPickup
{
	DECLARE_OBJECT_CLASS(ASupFlask, AHealthPickup)
};
// A target that is not a player: its healing limit is its class's spawn health, not the pawn's
// maxhealth.
class ASupMonster : public AActor
{
	DECLARE_OBJECT_CLASS(ASupMonster, AActor)
};
class ASupBackpack : public ABackpackItem
{
	DECLARE_OBJECT_CLASS(ASupBackpack, ABackpackItem)
};
// Its Pickup, Use and Drop states each run one action that answers as the
// test says.
class ASupCharm : public ACustomInventory
{
	DECLARE_OBJECT_CLASS(ASupCharm, ACustomInventory)
};
// Only a Pickup state.
class ASupTrinket : public ACustomInventory
{
	DECLARE_OBJECT_CLASS(ASupTrinket, ACustomInventory)
};
class ASupRevealer : public AMapRevealer
{
	DECLARE_OBJECT_CLASS(ASupRevealer, AMapRevealer)
};

DEFINE_OBJECT_CLASS(ASupMedikit)
DEFINE_OBJECT_CLASS(ASupMegaHealth)
DEFINE_OBJECT_CLASS(ASupFlask)
DEFINE_OBJECT_CLASS(ASupMonster)
DEFINE_OBJECT_CLASS(ASupBackpack)
DEFINE_OBJECT_CLASS(ASupCharm)
DEFINE_OBJECT_CLASS(ASupTrinket)
DEFINE_OBJECT_CLASS(ASupRevealer)

namespace
{
// Written to the pawn's maxhealth by the fixture. Expected values in the tables build on it, such
// as 120 for this maximum plus 20 stamina.
constexpr int32_t NormalMax = 100;
// Lower than NormalMax on purpose of the checks: a monster healed to 100 would show that the
// player's limit was used.
constexpr int32_t MonsterSpawnHealth = 60;

// The answers are inputs set by a test and the counts are outputs of the actions. Assigning a
// fresh value resets both, so a test sets its answers after that, not before.
struct FChainAnswers
{
	bool Pickup = true;
	bool Use = true;
	bool Drop = true;
	int Pickups = 0, Uses = 0, Drops = 0;
};
// State actions receive only the actor, so they reach the test's answers through this global. The
// fixture holds it, which starts every Supplies test with all answers true and all counts zero.
FChainAnswers Chains;

void Answer(bool ok)
{
	// There is a result to fill in only while a chain is being run; without one the action just
	// counts.
	if (ActiveStateChain != nullptr)
		ActiveStateChain->Result = ok ? 1 : 0;
}
void PickupAction(AActor *)
{
	++Chains.Pickups;
	Answer(Chains.Pickup);
}
void UseAction(AActor *)
{
	++Chains.Uses;
	Answer(Chains.Use);
}
void DropAction(AActor *)
{
	++Chains.Drops;
	Answer(Chains.Drop);
}

// The label functions below refer to these by index: 0 is the resting state, 1 to 3 run the
// Pickup, Use and Drop actions. The action states last 0 tics and have no successor, so one chain
// is one action and one answer.
FActorState SupplyStates[] = {
	NativeState("TNT1", 'A', -1, nullptr, nullptr),
	NativeState("TNT1", 'A', 0, PickupAction, nullptr),
	NativeState("TNT1", 'A', 0, UseAction, nullptr),
	NativeState("TNT1", 'A', 0, DropAction, nullptr),
};

// Gives typed access to the block being filled. It is meaningful only inside a defaults function,
// and only for a class derived from AInventory, since the cast itself checks nothing.
DEFAULTS_ACCESS AInventory *ItemDefaults()
{
	return reinterpret_cast<AInventory *>(DefaultsBeingDefined);
}

// MaxAmount is left at the inherited 0, which stands for the player's normal maximum. The
// threshold of 25 selects the low message only for health below it.
DEFAULTS_ACCESS void MedikitDefaults()
{
	ItemDefaults()->Amount = 25;
	ClassBeingDefined->Meta.SetInt(AIMETA_LowHealth, 25);
	ClassBeingDefined->Meta.SetString(AIMETA_LowHealthMessage, "Low medikit");
	ClassBeingDefined->Meta.SetString(AIMETA_PickupMessage, "Medikit");
}

// An explicit MaxAmount replaces the normal maximum as the limit, so this item heals a player from
// 150 to 200 although maxhealth is 100.
DEFAULTS_ACCESS void MegaHealthDefaults()
{
	ItemDefaults()->Amount = 100;
	ItemDefaults()->MaxAmount = 200;
}

void FlaskDefaults()
{
	// Healing goes into health, not Amount: two flasks picked up give Amount 2 while each use
	// still heals 25.
	SetDefaultInt(DP_Health, 25);
	DEF_SetStateLabel("Spawn", &SupplyStates[0]);
}

void MonsterDefaults()
{
	SetDefaultInt(DP_Health, MonsterSpawnHealth);
}

void BackpackDefaults()
{
	// The Spawn state is what a thrown copy is shown in; the test that throws a backpack depends
	// on it.
	DEF_SetStateLabel("Spawn", &SupplyStates[0]);
}

// Having a Use state is what makes this item stay in the inventory after a successful pickup.
// MaxAmount 5 leaves room for the two charms given at once later.
DEFAULTS_ACCESS void CharmDefaults()
{
	ItemDefaults()->MaxAmount = 5;
	DEF_SetStateLabel("Spawn", &SupplyStates[0]);
	DEF_SetStateLabel("Pickup", &SupplyStates[1]);
	DEF_SetStateLabel("Use", &SupplyStates[2]);
	DEF_SetStateLabel("Drop", &SupplyStates[3]);
}

// With no Use state there is nothing to carry it for, so a successful pickup makes it vanish
// instead of entering the inventory.
void TrinketDefaults()
{
	DEF_SetStateLabel("Spawn", &SupplyStates[0]);
	DEF_SetStateLabel("Pickup", &SupplyStates[1]);
}

// The state table is null and its count 0 because the defaults functions attach SupplyStates by
// label. A null defaults function is allowed and leaves the class with inherited values, as for
// the revealer.
constexpr FActorClassInfo TestRecord(FObjectClass &type, void (*defaults)())
{
	return {&type, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, defaults};
}

FActorClassInfo MedikitInfo = TestRecord(ASupMedikit::StaticClass, MedikitDefaults);
FActorClassInfo MegaHealthInfo = TestRecord(ASupMegaHealth::StaticClass, MegaHealthDefaults);
FActorClassInfo FlaskInfo = TestRecord(ASupFlask::StaticClass, FlaskDefaults);
FActorClassInfo MonsterInfo = TestRecord(ASupMonster::StaticClass, MonsterDefaults);
FActorClassInfo BackpackInfo = TestRecord(ASupBackpack::StaticClass, BackpackDefaults);
FActorClassInfo CharmInfo = TestRecord(ASupCharm::StaticClass, CharmDefaults);
FActorClassInfo TrinketInfo = TestRecord(ASupTrinket::StaticClass, TrinketDefaults);
FActorClassInfo RevealerInfo = TestRecord(ASupRevealer::StaticClass, nullptr);

// The fixture installs and builds exactly the records listed here. A new test class has to be
// added, or its record is never put in place and its defaults are never built.
FActorClassInfo *const SupplyInfos[] = {&MedikitInfo, &MegaHealthInfo, &FlaskInfo, &MonsterInfo,
                                        &BackpackInfo, &CharmInfo, &TrinketInfo, &RevealerInfo};

// Linear search by class; null when no native record describes it. Callers use the result without
// a check, so they must ask only for classes that have one.
FActorClassInfo *NativeRecordOf(const FObjectClass *type)
{
	for (FActorClassInfo *info : NativeActorClassInfos())
	{
		if (info->Class == type)
			return info;
	}
	return nullptr;
}

// This is the live defaults block, not a copy. A change lasts beyond the test unless it is made
// through World.State.Hold.
DEFAULTS_ACCESS AAmmo *AmmoDefaultsOf(FObjectClass &type)
{
	return reinterpret_cast<AAmmo *>(type.Defaults);
}

// Values copied out of a defaults block, so they stay valid when the block is freed and built
// again.
struct FItemDefaults
{
	int32_t Amount, MaxAmount;
	uint32_t ItemFlags;
};
DEFAULTS_ACCESS FItemDefaults ItemDefaultsOf(const FObjectClass &type)
{
	const auto *d = reinterpret_cast<const AInventory *>(type.Defaults);
	return {d->Amount, d->MaxAmount, d->ItemFlags};
}

// Reads a mark on the object itself, so the object's memory must still exist when this is asked.
bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// An item that is used up on pickup is not destroyed at once but put in this state. Comparing the
// state's address identifies it exactly.
bool IsVanishing(const AActor *item)
{
	return item->curstate == &AInventoryClassInfo.OwnedStates[AInventory::S_Vanish];
}

class Supplies : public testing::Test
{
protected:
	// The order matters. Native base classes are built first, so the test classes have finished
	// defaults to inherit from. The clean-up that clears the actors is registered last and runs
	// first, before the held class records are put back.
	Supplies()
	{
		FScopedState &state = World.State;
		state.Hold(Chains, FChainAnswers{});
		for (const FObjectClass *type : {&AHealth::StaticClass, &AHealthPickup::StaticClass,
		                                 &ABackpackItem::StaticClass, &ACustomInventory::StaticClass,
		                                 &AMapRevealer::StaticClass})
		{
			// These native classes are built here too, because the test classes derive from them.
			FActorClassInfo *info = NativeRecordOf(type);
			state.Hold(info->Class->ActorInfo, info);
			HoldBuiltDefaults(state, info);
			info->BuildDefaults();
		}
		for (FActorClassInfo *info : SupplyInfos)
		{
			state.Hold(info->Class->ActorInfo, info);
			HoldBuiltDefaults(state, info);
		}
		// A second loop, so that every test record is in place before the first of them is built.
		for (FActorClassInfo *info : SupplyInfos)
			info->BuildDefaults();
		// Clear every actor of the test while its classes are still there.
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		World.Body->maxhealth = NormalMax;
		SetHealth(NormalMax);
		World.Player->nextWeapon = NoWeaponChange;
	}

	// A player's health is kept twice, in the player record and in the body. Setting only one
	// would start a test from a state in which they disagree.
	void SetHealth(int32_t health)
	{
		World.Player->health = health;
		World.Body->health = health;
	}
	// Backpack amounts of the two ammunition classes' defaults, until the
	// test ends.
	DEFAULTS_ACCESS void SetBackpackDefaults(int32_t shells, int32_t shellsMax, int32_t cells, int32_t cellsMax)
	{
		// Pointers into the class defaults, so a call affects ammunition made after it. Tests
		// therefore call this before they give ammunition or spawn a backpack.
		AAmmo *s = AmmoDefaultsOf(AWpnShells::StaticClass);
		AAmmo *c = AmmoDefaultsOf(AWpnCells::StaticClass);
		World.State.Hold(s->BackpackAmount, shells).Hold(s->BackpackMaxAmount, shellsMax);
		World.State.Hold(c->BackpackAmount, cells).Hold(c->BackpackMaxAmount, cellsMax);
	}
	// Null when the body carries no such item. The static_cast holds because the search is for T's
	// own class.
	template <typename T> T *Carried() { return static_cast<T *>(World.Body->FindInventory(&T::StaticClass)); }

	FWeaponFixture World;
};
}  // namespace

TEST_F(Supplies, AddHealthHealsUpToTheMaximumOrRaisesToAShare)
{
	struct FCase
	{
		const char *Name;
		bool Monster;     // the monster, else the player's pawn
		int32_t Health;
		// Positive amounts are added. A negative one is a percentage of the maximum to raise
		// health to, never an addition.
		int32_t Amount;
		// Any value above 0 counts as morphed and brings the limit down to 30.
		int32_t Morph;    // morph tics left
		int16_t Stamina;
		bool Healed;
		int32_t After;
	};
	// Worked values: with stamina 20 the limit is 100 + 20, so 100 + 50 stops at 120; a morphed
	// player ignores stamina, and 20 + 50 stops at 30. An amount of -50 means half of 100, so
	// health 20 becomes 50 and health 60 stays. INT32_MIN asks for 2147483648 percent of 100, one
	// more than an int32_t holds, and is cut to INT32_MAX. At 99, adding INT32_MAX would overflow
	// in 32 bits, yet the result must be 100.
	const FCase cases[] = {
		{"player below the maximum", false, 50, 30, 0, 0, true, 80},
		{"player stops at the maximum", false, 90, 30, 0, 0, true, NormalMax},
		{"player at the maximum", false, NormalMax, 10, 0, 0, false, NormalMax},
		{"stamina raises the maximum", false, NormalMax, 50, 0, 20, true, 120},
		{"a morphed player stops at 30", false, 20, 50, 35, 20, true, 30},
		{"a morphed player at 30", false, 30, 5, 35, 0, false, 30},
		{"-50 at 20 raises to half", false, 20, -50, 0, 0, true, 50},
		{"-50 at 60 does nothing", false, 60, -50, 0, 0, false, 60},
		{"the most negative amount stays in range", false, 20, INT32_MIN, 0, 0, true, INT32_MAX},
		{"the largest amount stays in range", false, 99, INT32_MAX, 0, 0, true, NormalMax},
		{"monster up to its spawn health", true, 10, 100, 0, 0, true, MonsterSpawnHealth},
		{"monster at its spawn health", true, MonsterSpawnHealth, 1, 0, 0, false, MonsterSpawnHealth},
		{"monster share of its spawn health", true, 10, -50, 0, 0, true, MonsterSpawnHealth / 2},
	};
	// One monster serves all cases; its health is set anew in each pass.
	AActor *monster = World.Spawn<ASupMonster>();
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		World.Player->morphTimeLeft = c.Morph;
		World.Player->stamina = c.Stamina;
		SetHealth(c.Monster ? NormalMax : c.Health);
		monster->health = c.Health;
		AActor *target = c.Monster ? monster : static_cast<AActor *>(World.Body);
		// The return value says whether health changed, which is what decides if an item is used
		// up.
		EXPECT_EQ(P_AddHealth(target, c.Amount), c.Healed);
		EXPECT_EQ(target->health, c.After);
		if (!c.Monster)
		{
			EXPECT_EQ(World.Player->health, c.After) << "the record and the body agree";
		}
	}
}

TEST_F(Supplies, AddHealthTreatsAnActorThatIsNoPawnAsAMonster)
{
	AActor *monster = World.Spawn<ASupMonster>();
	// A player record alone must not make an actor a player. With it attached, 10 + 200 still
	// stops at the monster's 60, not at 100, and the record keeps its 20.
	monster->playerrecord = World.Player;
	monster->health = 10;
	SetHealth(20);
	EXPECT_TRUE(P_AddHealth(monster, 200));
	EXPECT_EQ(monster->health, MonsterSpawnHealth);
	EXPECT_EQ(World.Player->health, 20) << "the player record is not the monster's";
	// Detached again so that the monster is not cleared with the player's record still attached.
	monster->playerrecord = nullptr;
}

TEST_F(Supplies, HealthItemsHealAtOnceWithinTheirLimit)
{
	struct FCase
	{
		const char *Name;
		bool Mega;
		bool Monster;
		bool AlwaysPickup;
		int32_t Health;
		bool Taken;
		int32_t After;
		// Null means the text is not checked, either because nothing was taken or because the
		// class sets no message.
		const char *Text;  // the pickup text after a pickup
	};
	// The low message depends on health before the heal: 10 + 25 gives 35, above the threshold of
	// 25, and still shows it. Exactly 25 is not low. The big item gives 150 + 100, cut to 200. The
	// monster has health 10 as well but gets the plain text, as only players see the low one.
	const FCase cases[] = {
		{"low health shows the low message", false, false, false, 10, true, 35, "Low medikit"},
		{"at the threshold the plain message", false, false, false, 25, true, 50, "Medikit"},
		{"heals no further than the normal maximum", false, false, false, 90, true, NormalMax, "Medikit"},
		{"at the maximum the item stays", false, false, false, NormalMax, false, NormalMax, nullptr},
		{"ALWAYSPICKUP takes it anyway", false, false, true, NormalMax, true, NormalMax, "Medikit"},
		{"a limit of 200 goes past the maximum", true, false, false, 150, true, 200, nullptr},
		{"at 200 the big item stays", true, false, false, 200, false, 200, nullptr},
		{"a monster never sees the low message", false, true, false, 10, true, 35, "Medikit"},
	};
	AActor *monster = World.Spawn<ASupMonster>();
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		SetHealth(c.Health);
		monster->health = c.Health;
		AHealth *item = c.Mega ? static_cast<AHealth *>(World.Spawn<ASupMegaHealth>())
		                       : static_cast<AHealth *>(World.Spawn<ASupMedikit>());
		// Set on this one object, not on the class, so later cases spawn without it.
		if (c.AlwaysPickup)
			item->ItemFlags |= AInventory::ALWAYSPICKUP;
		AActor *toucher = c.Monster ? monster : static_cast<AActor *>(World.Body);
		EXPECT_EQ(item->PickUpBy(toucher), c.Taken);
		EXPECT_EQ(toucher->health, c.After);
		EXPECT_EQ(IsVanishing(item), c.Taken);
		if (c.Text != nullptr)
		{
			EXPECT_STREQ(item->GetPickupText(), c.Text);
		}
		item->Destroy();
	}
}

TEST_F(Supplies, CarriedHealsStackOnlyWithTheSameHealingAndHealWhenUsed)
{
	auto *first = World.Spawn<ASupFlask>();
	EXPECT_TRUE(first->PickUpBy(World.Body));
	auto *same = World.Spawn<ASupFlask>();
	EXPECT_TRUE(same->PickUpBy(World.Body));
	ASupFlask *carried = Carried<ASupFlask>();
	ASSERT_NE(carried, nullptr);
	EXPECT_EQ(carried->Amount, 2) << "same class and healing: one stack";
	// Changing health on the spawned object, not the class, gives two items of the same class that
	// differ only in healing.
	auto *stronger = World.Spawn<ASupFlask>();
	stronger->health = 50;
	EXPECT_TRUE(stronger->PickUpBy(World.Body));
	// Counted along the chain because FindInventory returns a single item and could not show that
	// there are two stacks.
	int stacks = 0;
	for (AInventory *item = World.Body->invchain; item != nullptr; item = item->invchain)
		stacks += item->FetchClass() == &ASupFlask::StaticClass ? 1 : 0;
	EXPECT_EQ(stacks, 2) << "another healing amount is a stack of its own";

	SetHealth(NormalMax);
	// A refused use must report false, so that the caller does not spend a flask at full health.
	EXPECT_FALSE(carried->UseItem(false)) << "nothing to heal";
	SetHealth(40);
	EXPECT_TRUE(carried->UseItem(false));
	EXPECT_EQ(World.Player->health, 65);

	// The class default is 25. Finding 30 on the thrown item proves the value came from the
	// carried stack.
	carried->health = 30;
	AInventory *thrown = carried->CreateDropCopy();
	ASSERT_NE(thrown, nullptr);
	EXPECT_EQ(thrown->health, 30) << "a thrown heal keeps its healing";
}

// The result is the ancestor directly below AAmmo: big shells lead to shells, and shells to
// themselves. AAmmo, a class outside the ammunition tree and null all give null. No world is
// needed, only registered classes.
TEST(SuppliesAmmo, BaseClassIsTheChildOfTheAmmunitionClass)
{
	RegisterClassesOnce();
	EXPECT_EQ(AMMO_BaseClass(&AWpnShells::StaticClass), &AWpnShells::StaticClass);
	EXPECT_EQ(AMMO_BaseClass(&AWpnBigShells::StaticClass), &AWpnShells::StaticClass);
	EXPECT_EQ(AMMO_BaseClass(&AAmmo::StaticClass), nullptr);
	EXPECT_EQ(AMMO_BaseClass(&AWpnGun::StaticClass), nullptr);
	EXPECT_EQ(AMMO_BaseClass(nullptr), nullptr);
}

TEST_F(Supplies, AmmunitionArrivesAsItsBaseTypeScaledAndCut)
{
	struct FCase
	{
		const char *Name;
		bool Big;          // the bigger pickup, else shells
		int32_t Carried;   // shells carried before; -1 none
		double Factor;
		bool IgnoreSkill;
		bool Taken;
		int32_t After;     // shells carried after
	};
	// A box of 80 is cut to the shells' maximum of 50, with or without 10 carried before. Loose
	// shells hold 10: doubled they arrive as 20, and on a stack of 15 they make 15 + 20 = 35. The
	// refusals start from 50 of 50, where not even one round fits.
	const FCase cases[] = {
		{"a box arrives as shells, cut to their maximum", true, -1, 1.0, false, true, 50},
		{"a box tops up carried shells", true, 10, 1.0, false, true, 50},
		{"shells scaled by the skill", false, -1, 2.0, false, true, 20},
		{"IGNORESKILL is not scaled", false, -1, 2.0, true, true, 10},
		{"a stack takes the scaled amount", false, 15, 2.0, false, true, 35},
		{"a full stack refuses", false, 50, 1.0, false, false, 50},
		{"a full stack refuses a box", true, 50, 1.0, false, false, 50},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		P_DestroyAllInventory(World.Body);
		World.SetAmmoFactor(c.Factor);
		// The factor is already set here, but a given amount is not scaled: the case with 15
		// carried ends at 35, not 50.
		if (c.Carried >= 0)
			World.Give<AWpnShells>(World.Body, c.Carried);
		AInventory *item = c.Big ? static_cast<AInventory *>(World.Spawn<AWpnBigShells>())
		                         : static_cast<AInventory *>(World.Spawn<AWpnShells>());
		// Set on the object so the expected numbers do not depend on the amounts in the fixture's
		// class defaults.
		item->Amount = c.Big ? 80 : 10;
		if (c.IgnoreSkill)
			item->ItemFlags |= AInventory::IGNORESKILL;
		EXPECT_EQ(item->PickUpBy(World.Body), c.Taken);
		AWpnShells *shells = Carried<AWpnShells>();
		ASSERT_NE(shells, nullptr);
		EXPECT_EQ(shells->Amount, c.After);
		EXPECT_EQ(shells->MaxAmount, 50);
		EXPECT_EQ(World.Body->FindInventory(&AWpnBigShells::StaticClass), nullptr) << "never carried as a box";
		if (!c.Taken)
		{
			EXPECT_FALSE(IsDestroyed(item) || IsVanishing(item)) << "the refused item stays";
		}
	}
}

TEST_F(Supplies, ThrownAmmunitionIsNotScaledAgain)
{
	AWpnShells *shells = World.Give<AWpnShells>(World.Body, 20);
	shells->spawnlabelstate = &SupplyStates[0];  // something to throw
	AInventory *thrown = shells->CreateDropCopy();
	ASSERT_NE(thrown, nullptr);
	// Rounds were scaled when first picked up. Without this flag, throwing and taking them back
	// would multiply them each time.
	EXPECT_NE(thrown->ItemFlags & AInventory::IGNORESKILL, 0u);
	World.SetAmmoFactor(2.0);
	// Starting from an empty stack, the amount afterwards is exactly what the pickup added; with
	// the factor of 2 applied it would be twice the thrown amount.
	shells->Amount = 0;
	thrown->DropTime = 0;
	EXPECT_TRUE(thrown->PickUpBy(World.Body));
	EXPECT_EQ(shells->Amount, thrown->Amount);
}

TEST_F(Supplies, FirstRoundsSwitchAwayFromNoneOrAWeakWeapon)
{
	struct FCase
	{
		const char *Name;
		bool ReadyGun;      // the gun is ready, else nothing is
		bool ReadyWimpy;
		bool NeverSwitch;
		bool Pending;       // a change is already pending
		int32_t Before;     // shells carried before
		bool Switches;
	};
	// A switch needs all of these: no rounds before, no change pending, a player who allows
	// switching, and nothing or a weak weapon ready. A weak weapon that is itself the best choice
	// leaves nothing to switch to.
	const FCase cases[] = {
		{"nothing ready", false, false, false, false, 0, true},
		{"a weak weapon that is already the best", true, true, false, false, 0, false},
		{"a strong weapon ready", true, false, false, false, 0, false},
		{"the player never switches", false, false, true, false, 0, false},
		{"a change already pending", false, false, false, true, 0, false},
		{"not the first rounds", false, false, false, false, 3, false},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		P_DestroyAllInventory(World.Body);
		AWpnGun *gun = World.Give<AWpnGun>(World.Body, 1);
		// Giving the gun brings a shell stack along. It stays in the inventory at amount 0, so
		// "first rounds" means an empty stack, not a missing one.
		AWpnShells *shells = Carried<AWpnShells>();
		ASSERT_NE(shells, nullptr);
		shells->Amount = c.Before;
		gun->WeaponFlags = c.ReadyWimpy ? uint32_t(AWeapon::WIMPY_WEAPON) : 0u;
		World.Player->activeWeapon = c.ReadyGun ? gun : nullptr;
		World.Player->playerInfo.NeverSwitch = c.NeverSwitch;
		AWeapon *pending = c.Pending ? gun : NoWeaponChange;
		World.Player->nextWeapon = pending;
		auto *box = World.Spawn<AWpnShells>();
		box->Amount = 5;
		EXPECT_TRUE(box->PickUpBy(World.Body));
		EXPECT_EQ(World.Player->nextWeapon, c.Switches ? gun : pending);
	}
	// The player record must not keep pointing at this test's gun.
	World.Player->activeWeapon = nullptr;
	World.Player->nextWeapon = NoWeaponChange;
}

TEST_F(Supplies, FirstBackpackWidensEveryAmmunitionAndLaterOnesTopUp)
{
	struct FCase
	{
		const char *Name;
		bool Depleted;
		int32_t ShellsGive;  // backpack amount of shells
		double Factor;
		int32_t Shells;      // shells after (5 of 50 carried before)
		int32_t Cells;       // new cells after
	};
	// Starting with 5 shells: 5 + 10 = 15, or 5 + 10 * 2 = 25 with the factor, and cells 20 or 40.
	// A thrown backpack adds nothing but still raises the maxima and creates the cells, at 0. An
	// amount of -30 counts as 0 and takes no shells away.
	const FCase cases[] = {
		{"gives and creates", false, 10, 1.0, 15, 20},
		{"scaled by the skill", false, 10, 2.0, 25, 40},
		{"a thrown backpack gives nothing", true, 10, 1.0, 5, 0},
		{"a negative amount gives nothing", false, -30, 1.0, 5, 20},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		P_DestroyAllInventory(World.Body);
		World.SetAmmoFactor(c.Factor);
		SetBackpackDefaults(c.ShellsGive, 100, 20, 600);
		AWpnShells *shells = World.Give<AWpnShells>(World.Body, 5);
		// The first backpack raises MaxAmount from 50 to this value.
		shells->BackpackMaxAmount = 100;
		auto *pack = World.Spawn<ASupBackpack>();
		pack->bDepleted = c.Depleted;
		EXPECT_TRUE(pack->PickUpBy(World.Body));
		EXPECT_EQ(shells->Amount, c.Shells);
		EXPECT_EQ(shells->MaxAmount, 100);
		AWpnCells *cells = Carried<AWpnCells>();
		ASSERT_NE(cells, nullptr);
		EXPECT_EQ(cells->Amount, c.Cells);
		EXPECT_EQ(cells->MaxAmount, 600);
		EXPECT_NE(Carried<ASupBackpack>(), nullptr);

		auto *second = World.Spawn<ASupBackpack>();
		second->bDepleted = true;
		EXPECT_TRUE(second->PickUpBy(World.Body)) << "a later backpack is always taken";
		// In the first case 15 + 10 = 25, in the second 25 + 20 = 45. Being depleted matters only
		// for a first backpack, so the third case now does gain: 5 + 10 = 15. The cast to int is
		// exact because the factors are whole numbers.
		EXPECT_EQ(shells->Amount, std::min(100, c.Shells + std::max(0, c.ShellsGive) * int(c.Factor)))
		    << "tops up, thrown or not";
	}
}

TEST_F(Supplies, ABackpackMadeAmmunitionIsCutToItsMaximum)
{
	// Both values are chosen to hit a limit: 500 shells do not fit into 100, and a backpack
	// maximum of 0 lies below the cells' own 300.
	SetBackpackDefaults(500, 100, 20, 0);
	auto *pack = World.Spawn<ASupBackpack>();
	EXPECT_TRUE(pack->PickUpBy(World.Body));
	AWpnShells *shells = Carried<AWpnShells>();
	ASSERT_NE(shells, nullptr);
	EXPECT_EQ(shells->MaxAmount, 100);
	EXPECT_EQ(shells->Amount, 100);
	AWpnCells *cells = Carried<AWpnCells>();
	ASSERT_NE(cells, nullptr);
	EXPECT_EQ(cells->MaxAmount, 300) << "a lower backpack maximum never lowers it";
	EXPECT_EQ(cells->Amount, 20);
}

TEST_F(Supplies, LeavingBackpackRestoresTheMaximaAndAThrownOneIsDepleted)
{
	SetBackpackDefaults(10, 100, 20, 600);
	auto *pack = World.Spawn<ASupBackpack>();
	ASSERT_TRUE(pack->PickUpBy(World.Body));
	AWpnShells *shells = Carried<AWpnShells>();
	AWpnCells *cells = Carried<AWpnCells>();
	ASSERT_NE(shells, nullptr);
	ASSERT_NE(cells, nullptr);
	shells->BackpackMaxAmount = 100;
	cells->BackpackMaxAmount = 600;
	// Above the ordinary maximum of 50 but within the widened 100, so losing the backpack has to
	// cut it.
	shells->Amount = 90;
	cells->Amount = 10;
	cells->MaxAmount = 400;  // no longer the backpack maximum: kept

	ABackpackItem *carried = Carried<ASupBackpack>();
	ASSERT_NE(carried, nullptr);
	// Throwing takes the backpack off the body. A maximum equal to the backpack maximum then
	// returns to the class value, so shells go from 100 to 50 and their 90 rounds are cut to 50.
	// Cells at 400 differ from 600, so neither their maximum nor their amount changes.
	AInventory *thrown = carried->CreateDropCopy();
	ASSERT_NE(thrown, nullptr);
	EXPECT_TRUE(static_cast<ABackpackItem *>(thrown)->bDepleted);
	EXPECT_EQ(Carried<ASupBackpack>(), nullptr);
	EXPECT_EQ(shells->MaxAmount, 50);
	EXPECT_EQ(shells->Amount, 50);
	EXPECT_EQ(cells->MaxAmount, 400);
	EXPECT_EQ(cells->Amount, 10);
}

TEST_F(Supplies, CustomItemsRunTheirChains)
{
	struct FCase
	{
		const char *Name;
		bool Trinket;       // only a Pickup state, else all three
		bool PickupOk;
		bool AlwaysPickup;
		bool Taken;
		bool Carried;
		bool Vanishes;
	};
	// PickUpBy returns what the chain answered, and ALWAYSPICKUP does not change that: after a
	// failed chain the item vanishes although the result is false. A failed chain never leads to a
	// carried item.
	const FCase cases[] = {
		{"a usable item whose chain succeeded is carried", false, true, false, true, true, false},
		{"a usable item whose chain failed stays", false, false, false, false, false, false},
		{"ALWAYSPICKUP: a failed chain vanishes silently", false, false, true, false, false, true},
		{"no Use state: the item goes away", true, true, false, true, false, true},
		{"no Use state, failed chain: stays", true, false, false, false, false, false},
		{"no Use state, failed chain, ALWAYSPICKUP", true, false, true, false, false, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		P_DestroyAllInventory(World.Body);
		Chains = FChainAnswers{};
		Chains.Pickup = c.PickupOk;
		AInventory *item = c.Trinket ? static_cast<AInventory *>(World.Spawn<ASupTrinket>())
		                             : static_cast<AInventory *>(World.Spawn<ASupCharm>());
		if (c.AlwaysPickup)
			item->ItemFlags |= AInventory::ALWAYSPICKUP;
		EXPECT_EQ(item->PickUpBy(World.Body), c.Taken);
		// Once for every case, also for a refused pickup: the chain has to run before its answer
		// is known.
		EXPECT_EQ(Chains.Pickups, 1);
		EXPECT_EQ(World.Body->FindInventory(item->FetchClass()) != nullptr, c.Carried);
		EXPECT_EQ(IsVanishing(item), c.Vanishes);
	}

	P_DestroyAllInventory(World.Body);
	auto *charm = World.Give<ASupCharm>(World.Body, 2);
	// Counts restart after the charms are given, so only the uses and the drop below are counted.
	// Uses reaches 2 because a failed use runs its action too.
	Chains = FChainAnswers{};
	Chains.Use = false;
	EXPECT_FALSE(charm->UseItem(false));
	Chains.Use = true;
	EXPECT_TRUE(charm->UseItem(false));
	EXPECT_EQ(Chains.Uses, 2);
	Chains.Drop = false;
	EXPECT_FALSE(charm->RunDropAction(World.Body));
	EXPECT_EQ(Chains.Drops, 1);
}

TEST_F(Supplies, RevealerShowsTheWholeMap)
{
	// Cleared first, so the equality below shows that the pickup sets this one flag and no other.
	LevelState.Flags2 = 0;
	auto *revealer = World.Spawn<ASupRevealer>();
	EXPECT_TRUE(revealer->PickUpBy(World.Body));
	EXPECT_EQ(LevelState.Flags2, uint32_t(LEVEL2_MapRevealed));
	EXPECT_TRUE(IsVanishing(revealer));
}

TEST_F(Supplies, AmmunitionAndBackpacksComeBackFromTheArchive)
{
	AWpnShells *shells = World.Give<AWpnShells>(World.Body, 17);
	// A negative amount and an unusual maximum cannot be mistaken for defaults. Likewise one
	// backpack is depleted and one is not, so a flag that was not stored would show in one of
	// them.
	shells->BackpackAmount = -4;
	shells->BackpackMaxAmount = 123;
	auto *pack = World.Spawn<ASupBackpack>();
	pack->bDepleted = true;
	auto *fresh = World.Spawn<ASupBackpack>();
	FArchiveWriter writer;
	for (DObject *object : {static_cast<DObject *>(shells), static_cast<DObject *>(pack),
	                        static_cast<DObject *>(fresh)})
		writer->ArchiveObjectRef(object, &AInventory::StaticClass);
	const FBytes bytes = writer.Bytes();
	// The originals go away before reading, and their pointers must not be used from here on. What
	// the reader returns are therefore new objects, read in the order they were written.
	DThinker::ClearAllThinkers();

	FArchiveReader reader(bytes);
	DObject *objects[3] = {};
	for (DObject *&object : objects)
		reader->ArchiveObjectRef(object, &AInventory::StaticClass);
	// The casts also check the class: an object restored as another type gives null and stops the
	// test.
	auto *readShells = dynamic_cast<AWpnShells *>(objects[0]);
	auto *readPack = dynamic_cast<ASupBackpack *>(objects[1]);
	auto *readFresh = dynamic_cast<ASupBackpack *>(objects[2]);
	ASSERT_NE(readShells, nullptr);
	ASSERT_NE(readPack, nullptr);
	ASSERT_NE(readFresh, nullptr);
	EXPECT_EQ(readShells->Amount, 17);
	EXPECT_EQ(readShells->BackpackAmount, -4);
	EXPECT_EQ(readShells->BackpackMaxAmount, 123);
	EXPECT_TRUE(readPack->bDepleted);
	EXPECT_FALSE(readFresh->bDepleted);
}

TEST_F(Supplies, ChainItemsAndTheRevealerGiveTheirQuestItem)
{
	const FObjectClass *quest = &AWpnCells::StaticClass;
	// The slot number only has to match the one stored in the metadata below. Cells serve as the
	// quest item because neither item under test gives them otherwise.
	World.State.Hold(QuestItemClasses[3], quest);
	for (FObjectClass *type : {&ASupTrinket::StaticClass, &ASupRevealer::StaticClass})
	{
		SCOPED_TRACE(type->TypeName.GetText());
		P_DestroyAllInventory(World.Body);
		type->Meta.SetInt(AIMETA_GiveQuest, 3);
		auto *item = static_cast<AInventory *>(World.SpawnOf(type));
		EXPECT_TRUE(item->PickUpBy(World.Body));
		EXPECT_NE(World.Body->FindInventory(quest), nullptr);
	}
}

TEST_F(Supplies, NativeDefaultsOfTheHealthClasses)
{
	ASSERT_NE(AHealth::StaticClass.Defaults, nullptr);
	const FItemDefaults health = ItemDefaultsOf(AHealth::StaticClass);
	EXPECT_EQ(health.Amount, 1);
	EXPECT_EQ(health.MaxAmount, 0) << "the player's normal maximum";
	for (const auto &[game, stack] : {std::pair{GAME_Tesk, 25}, std::pair{GAME_Morvane, 16}, std::pair{GAME_Vendil, 25}})
	{
		GameProfile.GameType = game;
		FActorClassInfo *info = NativeRecordOf(&AHealthPickup::StaticClass);
		// The stack limit is chosen from the game type while defaults are built, so changing the
		// type alone has no effect. The old block and state labels are released and their pointers
		// cleared, so that each build starts afresh.
		free(AHealthPickup::StaticClass.Defaults);
		AHealthPickup::StaticClass.Defaults = nullptr;
		DestroyStateLabels(info->StateLabels);
		info->StateLabels = nullptr;
		info->BuildDefaults();
		ASSERT_NE(AHealthPickup::StaticClass.Defaults, nullptr);
		const FItemDefaults pickup = ItemDefaultsOf(AHealthPickup::StaticClass);
		EXPECT_EQ(pickup.MaxAmount, stack) << int(game);
		EXPECT_NE(pickup.ItemFlags & AInventory::INVBAR, 0u);
	}
}
