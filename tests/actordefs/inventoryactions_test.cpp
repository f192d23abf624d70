// The inventory actions on a one-room level with a player body and a
// monster: giving (amounts, health units, the item total, refusals), taking
// (partial, whole, kept when depleted, the slot armour), dropping (also the
// weapon in hand) and selecting, with their results inside and outside a
// running chain.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/name.h"
#include "core/sc_man.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"
#include "tests/actordefs/actordefs_support.h"
#include "tests/support/levelfixture.h"

// These six classes add no members or overrides, so the tests see plain base class behaviour,
// shaped only by the defaults functions below. Separate classes let FindInventory tell a stack
// from a health item, a gun or the armour.
class AInvActStack : public AInventory
{
	DECLARE_OBJECT_CLASS(AInvActStack, AInventory)
};
class AInvActCounted : public AInventory
{
	DECLARE_OBJECT_CLASS(AInvActCounted, AInventory)
};
class AInvActHealth : public AHealth
{
	DECLARE_OBJECT_CLASS(AInvActHealth, AHealth)
};
class AInvActGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AInvActGun, AWeapon)
};
class AInvActSlotArmor : public ATalvoArmor
{
	DECLARE_OBJECT_CLASS(AInvActSlotArmor, ATalvoArmor)
};
class AInvActPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(AInvActPawn, APlayerPawn)
};

DEFINE_OBJECT_CLASS(AInvActStack)
DEFINE_OBJECT_CLASS(AInvActCounted)
DEFINE_OBJECT_CLASS(AInvActHealth)
DEFINE_OBJECT_CLASS(AInvActGun)
DEFINE_OBJECT_CLASS(AInvActSlotArmor)
DEFINE_OBJECT_CLASS(AInvActPawn)

namespace
{
// A state lasting -1 tics does not run out, and it has neither an action nor a successor, so a
// spawned item just stays in it.
FActorState ItemStates[] = {NativeState("TNT1", 'A', -1, nullptr, nullptr)};
FActorState GunStates[] = {NativeState("TNT1", 'A', -1, nullptr, nullptr)};

// Sets the size and pickup flag the item classes share. Extra flags are joined with MF_PICKUPITEM
// in one value, so a caller adds to that flag instead of replacing it.
void ItemShape(uint32_t flags = 0)
{
	SetDefaultInt(DP_Radius, 20 * FRACUNIT);
	SetDefaultInt(DP_Height, 16 * FRACUNIT);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_PICKUPITEM | flags));
	// The spawn state is an index into the class's own state array; both arrays above hold one
	// state, so 0 is the only valid value.
	SetDefaultInt(DP_SpawnState, 0);
}

// Writes straight into the defaults block being built, read as an AInventory. It may be called
// only from the defaults function of a class derived from AInventory: for the pawn the same cast
// would write over unrelated fields.
DEFAULTS_ACCESS void SetAmounts(int32_t amount, int32_t maxAmount)
{
	auto *d = reinterpret_cast<AInventory *>(DefaultsBeingDefined);
	d->Amount = amount;
	d->MaxAmount = maxAmount;
}

void StackDefaults()
{
	ItemShape();
	SetAmounts(1, 5);
}
// Matches StackDefaults but for MF_COUNTITEM, so a difference in the level's item total can come
// only from that flag.
void CountedDefaults()
{
	ItemShape(AActor::MF_COUNTITEM);
	SetAmounts(1, 5);
}
// Worth 25 health each; no maximum of its own, so the player's own holds.
void HealthDefaults()
{
	ItemShape();
	SetAmounts(25, 0);
}
void GunDefaults()
{
	ItemShape();
	SetAmounts(1, 1);
}
void PawnDefaults()
{
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_TAKESITEMS));
}

FActorClassInfo Record(FObjectClass &type, FActorState *states, void (*defaults)())
{
	return {&type, states, nullptr, nullptr, 1, GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, defaults};
}

FActorClassInfo StackInfo = Record(AInvActStack::StaticClass, ItemStates, StackDefaults);
FActorClassInfo CountedInfo = Record(AInvActCounted::StaticClass, ItemStates, CountedDefaults);
FActorClassInfo HealthInfo = Record(AInvActHealth::StaticClass, ItemStates, HealthDefaults);
FActorClassInfo GunInfo = Record(AInvActGun::StaticClass, GunStates, GunDefaults);
// The armour shares the stack's defaults, so when A_TakeInventory refuses it the reason lies in
// its class and not in its amounts.
FActorClassInfo SlotArmorInfo = Record(AInvActSlotArmor::StaticClass, ItemStates, StackDefaults);
FActorClassInfo PawnInfo = TestClassInfo(AInvActPawn::StaticClass, PawnDefaults);

// One square room, 256 units a side. The fixture's spawn points (64, 64) for the body and (200,
// 200) for the monster both lie inside it.
FMapFixture RoomMap()
{
	std::vector<FMapPolygon> rooms = {TestRoom(0, 0, 256, 256, 0)};
	return {"room", rooms, MapFromPolygons(rooms, "WALL")};
}

// Destroying an object marks it before its memory goes, which is why a test can still ask this of
// an item that an action has just destroyed.
bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// Actors in the level that are not on their way out.
int LiveActors()
{
	constexpr int EveryStat = 128;
	FThinkerWalker walker(&AActor::StaticClass, EveryStat);
	int count = 0;
	// An actor marked for destruction can still turn up in the walk, so it adds 0 instead of being
	// taken for a live one.
	while (DThinker *thinker = walker.Next())
		count += IsDestroyed(thinker) ? 0 : 1;
	return count;
}

class InventoryActions : public testing::Test
{
protected:
	InventoryActions() : World(RoomMap())
	{
		// The globals are held before anything below writes to them; holding them later would keep
		// this fixture's values in place of the earlier ones.
		FScopedState &state = World.State;
		state.Hold(G_Players).Hold(G_PlayerInGame).Hold(Game, FGameState{});
		state.Hold(CurrentActionState).Hold(ActiveStateChain).Hold(ActionCallWords);
		// Clears the actors on the way out, so that none of them outlives the level it was spawned
		// in.
		state.OnExit([] { DThinker::ClearAllThinkers(); });
		for (FActorClassInfo *info : {&AInventoryClassInfo, &StackInfo, &CountedInfo, &HealthInfo, &GunInfo, &SlotArmorInfo,
		                              &PawnInfo})
			World.UseClass(*info);
		World.UseClass(LevelWalkerInfo);
		// Pawn and player record must point at each other: an action starts from the actor and
		// reaches the record through playerrecord, while the record finds its pawn through body.
		// Health is stored in both, so the tests set the two together.
		Body = World.Spawn<AInvActPawn>(64, 64);
		Player = &G_Players[0];
		Body->playerrecord = Player;
		Player->body = Body;
		Player->viewTarget = Body;
		Player->health = Body->health = 100;
		Player->activeWeapon = nullptr;
		// NoWeaponChange, not null, stands for no pending change; the tests compare nextWeapon
		// with it, while an empty hand is a null activeWeapon.
		Player->nextWeapon = NoWeaponChange;
		G_PlayerInGame[0] = 1;
		Monster = World.Spawn<ALevelWalker>(200, 200);
	}

	// The actions take their amount as a parsed expression, so the number is written out as text
	// and sent through the parser; -4 becomes the text "-4". The string is declared before the
	// scanner and therefore outlives it.
	int32_t Expression(int32_t value)
	{
		const std::string text = std::to_string(value);
		FScriptScanner sc;
		sc.SC_OpenFromMemory("TEST", text.c_str(), text.size());
		return DEF_ParseExpression(sc, false, nullptr);
	}

	// Runs the action as a state's call of (class, amount); a chain record,
	// when given, is the running chain, its result set to start.
	void Run(FActionFunction action, AActor *actor, const char *className, int32_t amount = 0,
	         StateChainRecord *chain = nullptr)
	{
		// The argument block is two words, the class name's index and then the amount's
		// expression. ParameterIndex is one-based and must be worked out before the pushes: with
		// no words yet it is 1 and the block starts at words[0].
		TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
		FActorState call = NativeState("TNT1", 'A', 0, action, nullptr);
		call.ParameterIndex = int32_t(words.Size()) + 1;
		words.Push(FNameRef(className).GetIndex());
		words.Push(Expression(amount));
		CurrentActionState = &call;
		// Makes the given record the active chain until this function returns; a null record means
		// the action runs outside a chain.
		FActiveStateChainScope scope(chain);
		action(actor);
		// The state is a local of this function, so the global must not keep pointing at it after
		// the return.
		CurrentActionState = nullptr;
	}

	// The action's chain result from a start of 2 (neither answer): 2 when
	// the action left it alone.
	int Result(FActionFunction action, AActor *actor, const char *className, int32_t amount = 0)
	{
		StateChainRecord chain{nullptr, nullptr, 2};
		Run(action, actor, className, amount, &chain);
		return chain.Result;
	}

	// Puts an item straight into the owner's inventory without going through A_GiveInventory, so a
	// test can start from an amount the action would not give, such as the empty stack of 0 in
	// Taking.
	template <class T>
	T *Carry(AActor *owner, int32_t amount)
	{
		T *item = World.Spawn<T>(0, 0);
		item->Amount = amount;
		item->JoinOwner(owner);
		return item;
	}

	// Members are built in this order and destroyed in reverse, so the definitions still stand
	// while World goes and runs its exit steps.
	FDefinitionsScope Definitions;
	FLevelFixture World;
	AInvActPawn *Body = nullptr;
	FPlayer *Player = nullptr;
	AActor *Monster = nullptr;
};
}  // namespace

// Health rows multiply the count by the item's 25: 3 items add 75 to 10 and give 85, and a count
// of 0 is read as one item, giving 35. The huge count passes what 32 bits hold and must still end
// at the player's limit of 100. The last row expects 1 although the body ends up with nothing.
TEST_F(InventoryActions, Giving)
{
	struct FCase
	{
		const char *Name;
		const char *Class;
		int32_t Amount;
		int32_t Health;  // the player's before
		bool ToTarget;
		bool HasTarget;
		int Result;
		int32_t Carried;       // the stack's amount after, -1 none
		int32_t HealthAfter;
	} cases[] = {
		{"a stack of 3", "InvActStack", 3, 100, false, false, 1, 3, 100},
		{"0 gives one", "InvActStack", 0, 100, false, false, 1, 1, 100},
		{"3 health items of 25", "InvActHealth", 3, 10, false, false, 1, -1, 85},
		{"0 health items give one", "InvActHealth", 0, 10, false, false, 1, -1, 35},
		// 2.5e9 health: kept at the most an amount holds, not wrapped negative.
		{"a hundred million health items", "InvActHealth", 100000000, 10, false, false, 1, -1, 100},
		{"health refused at full health", "InvActHealth", 1, 100, false, false, 0, -1, 100},
		{"unknown class", "NoSuchClassHere", 1, 100, false, false, 0, -1, 100},
		{"not an inventory class", "LevelWalker", 1, 100, false, false, 0, -1, 100},
		{"to the target", "InvActStack", 2, 100, true, true, 1, 2, 100},
		{"no target to give to", "InvActStack", 2, 100, true, false, 1, -1, 100},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Player->health = Body->health = c.Health;
		// Set in each pass, since the monster would otherwise keep the target of the case before.
		Monster->target = c.HasTarget ? Body : nullptr;
		AActor *actor = c.ToTarget ? Monster : Body;
		const int actorsBefore = LiveActors();
		EXPECT_EQ(Result(c.ToTarget ? A_GiveToTarget : A_GiveInventory, actor, c.Class, c.Amount), c.Result);
		AInventory *stack = Body->FindInventory(&AInvActStack::StaticClass);
		EXPECT_EQ(stack != nullptr ? stack->Amount : -1, c.Carried);
		EXPECT_EQ(Player->health, c.HealthAfter);
		// An accepted stack adds an actor to the level, so the count has to match only after a
		// refusal, when an item made for the gift must be gone again.
		if (c.Result == 0)
		{
			EXPECT_EQ(LiveActors(), actorsBefore) << "nothing left behind";
		}
		// The next case has to start with empty hands; a stack left here would be merged with or
		// found by the later rows, several of which expect -1.
		if (stack != nullptr)
			stack->Destroy();
	}
}

// Spawning an actor with MF_COUNTITEM normally raises the level's total. A given item is not one
// to be found on the map, so the total must be as before and the flag cleared, or it could be
// counted later.
TEST_F(InventoryActions, AGivenItemIsDroppedAndNotCountedAmongTheItemsToFind)
{
	const int32_t total = LevelState.TotalItems;
	Run(A_GiveInventory, Body, "InvActCounted", 1);
	AInventory *item = Body->FindInventory(&AInvActCounted::StaticClass);
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(LevelState.TotalItems, total);
	EXPECT_EQ(item->flagword1 & AActor::MF_COUNTITEM, 0u);
}

// Each row starts from a fresh stack. Taking 2 of 3 leaves 1, and taking 5 of 3 removes the item
// instead of going below zero. With KEEPDEPLETED the item stays at amount 0, and taking from it
// again reports 0. A negative argument reports 1 but changes nothing.
TEST_F(InventoryActions, Taking)
{
	struct FCase
	{
		const char *Name;
		int32_t Amount;    // the stack's before
		uint32_t Flags;
		int32_t Taken;     // the argument
		int Result;
		int32_t Left;      // -1 when the item is gone
	} cases[] = {
		{"0 takes all", 3, 0, 0, 1, -1},
		{"more than there is takes all", 3, 0, 5, 1, -1},
		{"exactly all", 3, 0, 3, 1, -1},
		{"part", 3, 0, 2, 1, 1},
		{"kept when depleted", 3, AInventory::KEEPDEPLETED, 0, 1, 0},
		{"an empty kept item reports nothing", 0, AInventory::KEEPDEPLETED, 1, 0, 0},
		{"one of one", 1, 0, 1, 1, -1},
		{"a negative amount takes nothing", 3, 0, -4, 1, 3},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		AInvActStack *item = Carry<AInvActStack>(Body, c.Amount);
		item->ItemFlags |= c.Flags;
		EXPECT_EQ(Result(A_TakeInventory, Body, "InvActStack", c.Taken), c.Result);
		// The action may have destroyed the item, so its owner alone does not prove that it is
		// still carried.
		const bool carried = item->Owner == Body && !IsDestroyed(item);
		EXPECT_EQ(carried ? item->Amount : -1, c.Left);
		// An item kept at amount 0 must still be found in the inventory, hence the test for Left
		// >= 0 and not > 0.
		EXPECT_EQ(Body->FindInventory(&AInvActStack::StaticClass) != nullptr, c.Left >= 0);
		if (carried)
			item->Destroy();
	}
}

TEST_F(InventoryActions, TakingFromTheTargetAndWhatIsNeverTaken)
{
	// Nothing carried of the class, and no target: false, and nothing at all.
	EXPECT_EQ(Result(A_TakeInventory, Body, "InvActStack", 1), 0);
	// Without a target the result stays at its start of 2, whereas a missing item is answered with
	// 0.
	Monster->target = nullptr;
	EXPECT_EQ(Result(A_TakeFromTarget, Monster, "InvActStack", 1), 2);

	AInvActStack *stack = Carry<AInvActStack>(Body, 4);
	Monster->target = Body;
	EXPECT_EQ(Result(A_TakeFromTarget, Monster, "InvActStack", 1), 1);
	EXPECT_EQ(stack->Amount, 3);

	// Amount 0 takes the whole of an ordinary stack, but the armour must keep its owner and all 5
	// units, and the action reports 0.
	AInvActSlotArmor *armor = Carry<AInvActSlotArmor>(Body, 5);
	EXPECT_EQ(Result(A_TakeInventory, Body, "InvActSlotArmor", 0), 0);
	EXPECT_EQ(armor->Owner, Body);
	EXPECT_EQ(armor->Amount, 5);
}

TEST_F(InventoryActions, ResultsReachOnlyARunningChain)
{
	// With no chain running the actions still do their work but have no record to write to. The
	// give and the take cancel out, which leaves the inventory empty for the checks below.
	ASSERT_EQ(ActiveStateChain, nullptr);
	Run(A_GiveInventory, Body, "InvActStack", 1);
	Run(A_TakeInventory, Body, "InvActStack", 1);
	Run(A_SelectWeapon, Body, "InvActStack");
	EXPECT_EQ(ActiveStateChain, nullptr);
	EXPECT_EQ(Body->FindInventory(&AInvActStack::StaticClass), nullptr);

	// A call without its argument block does nothing, in a chain too.
	StateChainRecord chain{nullptr, nullptr, 2};
	FActiveStateChainScope scope(&chain);
	// ParameterIndex is left as NativeState made it, so this state has no argument block. The
	// chain's result of 2 and the empty inventory then show that none of the four actions went
	// ahead.
	FActorState bare = NativeState("TNT1", 'A', 0, A_GiveInventory, nullptr);
	CurrentActionState = &bare;
	for (FActionFunction action : {A_GiveInventory, A_TakeInventory, A_DropInventory, A_SelectWeapon})
		action(Body);
	CurrentActionState = nullptr;
	EXPECT_EQ(chain.Result, 2);
	EXPECT_EQ(Body->invchain, nullptr);
}

TEST_F(InventoryActions, Dropping)
{
	// Nothing is carried yet, so this first call only has to come back without harm. The second
	// drops a single unit: of 2, one stays with the body in the original item.
	Run(A_DropInventory, Body, "InvActStack");
	AInvActStack *stack = Carry<AInvActStack>(Body, 2);
	Run(A_DropInventory, Body, "InvActStack");
	EXPECT_EQ(stack->Amount, 1);
	EXPECT_EQ(stack->Owner, Body);
}

// A thrown weapon the player held or was about to raise is no longer theirs:
// the record lets go of it and a new weapon is chosen.
TEST_F(InventoryActions, DroppingTheWeaponInHandOrTheNextOne)
{
	// The gun's amount is 1, so dropping it hands over the item itself and its owner becomes null.
	AInvActGun *gun = Carry<AInvActGun>(Body, 1);
	Player->activeWeapon = gun;
	Run(A_DropInventory, Body, "InvActGun");
	EXPECT_EQ(gun->Owner, nullptr);
	EXPECT_EQ(Player->activeWeapon, nullptr);
	EXPECT_EQ(Player->nextWeapon, NoWeaponChange) << "nothing left to choose";

	// The active weapon is null by now, so this part tests the nextWeapon pointer alone.
	AInvActGun *next = Carry<AInvActGun>(Body, 1);
	Player->nextWeapon = next;
	Run(A_DropInventory, Body, "InvActGun");
	EXPECT_EQ(next->Owner, nullptr);
	EXPECT_EQ(Player->nextWeapon, NoWeaponChange);

	// A weapon the record does not point at changes nothing of it.
	AInvActGun *held = Carry<AInvActGun>(Body, 1);
	Player->activeWeapon = held;
	// The monster has no player record, so its drop must leave the player's active weapon as it
	// was.
	auto *spare = static_cast<AInvActGun *>(Monster->DropInventory(Carry<AInvActGun>(Monster, 1)));
	ASSERT_NE(spare, nullptr);
	EXPECT_EQ(Player->activeWeapon, held);
}

// Success leaves the chain's result at 2 and failure sets it to 0. Selecting the weapon already in
// hand is no failure, yet it asks for no change either.
TEST_F(InventoryActions, Selecting)
{
	AInvActGun *gun = Carry<AInvActGun>(Body, 1);
	Carry<AInvActStack>(Body, 1);
	struct FCase
	{
		const char *Name;
		AActor *Actor;
		const char *Class;
		AWeapon *Active;
		int Result;
		AWeapon *Next;
	} cases[] = {
		{"a carried weapon", Body, "InvActGun", nullptr, 2, gun},
		{"the ready weapon", Body, "InvActGun", gun, 2, NoWeaponChange},
		{"not a weapon", Body, "InvActStack", nullptr, 0, NoWeaponChange},
		{"not carried", Body, "NoSuchClassHere", nullptr, 0, NoWeaponChange},
		{"not a player's body", Monster, "InvActGun", nullptr, 0, NoWeaponChange},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		Player->activeWeapon = c.Active;
		Player->nextWeapon = NoWeaponChange;
		EXPECT_EQ(Result(A_SelectWeapon, c.Actor, c.Class), c.Result);
		EXPECT_EQ(Player->nextWeapon, c.Next);
	}
	Player->activeWeapon = nullptr;
}

// A definition-chain item is taken only when what its chain gives is taken.
TEST_F(InventoryActions, APickupChainFailsWhenWhatItGivesIsRefused)
{
	// The block is laid out as in Run, but by hand, because the state has to last through two
	// chain calls. With health at 100 the gift is refused and the chain fails; at 50 it adds 25
	// and the chain succeeds.
	TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	FActorState give[1] = {NativeState("TNT1", 'A', 0, A_GiveInventory, nullptr)};
	give[0].ParameterIndex = int32_t(words.Size()) + 1;
	words.Push(FNameRef("InvActHealth").GetIndex());
	words.Push(Expression(1));
	AActor *item = World.Spawn<AInvActStack>(0, 0);
	EXPECT_FALSE(DEF_CallStateChain(item, Body, give)) << "at full health";
	Player->health = Body->health = 50;
	EXPECT_TRUE(DEF_CallStateChain(item, Body, give));
	EXPECT_EQ(Player->health, 75);
}
