// Picking items up by touch: who takes what, what the toucher carries after,
// what becomes of the map item (it stays, hides for its respawn time,
// vanishes or is carried itself), and the messages, sounds and flashes.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/dthinker.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "render/r_things.h"
#include "sound/s_sound.h"
#include "tests/objects/inventory/inventory_support.h"
#include "ui/statusbar/sbar.h"

namespace
{
// Both bits go into dmflags. The table below shows that the second one works only along with the
// first: alone it leaves a taken item unrespawned.
constexpr int ItemRespawn = 0x4000;
constexpr int RespawnSuper = 0x40000;

// The outcomes FateOf can tell apart right after a touch, before the item has run another tic.
enum class EFate
{
	Untouched,         // still a touchable map item in its spawn state
	Hidden,            // invisible, untouchable, waiting for its respawn
	Vanishing,         // off the map after one tic
	CarriedItself,     // the map item itself went into the inventory
	CarriedVanishing,  // carried, and leaving after one tic (used up)
};

// Destroying marks the object and the tests read that mark back, so ask this right after the call
// that may have destroyed it.
bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// Reads the fate off the item's state, owner and flags. The order of the questions matters: a
// used-up carried item is both owned and in S_Vanish, so ownership is asked before the plain
// vanishing case. Untouched is what remains, so an item that is invisible but still touchable also
// lands there.
EFate FateOf(AInventory *item, AActor *toucher)
{
	const bool vanishing = item->curstate == InventoryState(AInventory::S_Vanish);
	if (item->Owner == toucher)
		return vanishing ? EFate::CarriedVanishing : EFate::CarriedItself;
	if (vanishing)
		return EFate::Vanishing;
	if ((item->drawflags & RF_Invisible) != 0 && (item->flagword1 & AActor::MF_PICKUPITEM) == 0)
		return EFate::Hidden;
	return EFate::Untouched;
}

class InventoryPickup : public InventoryWorld
{
protected:
	// Puts the shared world back to a known start between the rows of a table, since all rows run
	// in one test body. Without the cleared inventory, one row's stack would merge with the next
	// row's item.
	void StartCase()
	{
		P_DestroyAllInventory(Body);
		// The same text is shown once per tic, so without a new tic the second row's message would
		// be swallowed.
		++Net.GameTicCount;
		PlayedSounds.clear();
		G_Players[0].pickupFlashCount = 0;
		ATestTonic::Uses = 0;
		// The recorded messages are kept rather than cleared, so the count so far becomes the base
		// that NewMessages subtracts.
		PickupMessages = Messages().size();
	}
	size_t NewMessages() const { return Messages().size() - PickupMessages; }

	size_t PickupMessages = 0;
};
}  // namespace

TEST_F(InventoryPickup, TakingAnItemDecidesTheMapItemsFate)
{
	struct FCase
	{
		const char *Name;
		bool Tonic;          // the auto-activated class, else the stack
		// Always carried as ATestStack, so rows with the tonic leave it at 0.
		int32_t Held;        // amount already carried of the class, 0 none
		uint32_t ItemFlags;  // added to the map item's
		bool Dropped;
		int Dmflags;
		EGameType Game;
		int32_t MaxAmount;   // of the map item; -1 the class's
		// 0 leaves the time to the game and the flags; the row with 77 hides for exactly 77 tics.
		int32_t RespawnTics;
		bool UseAnswer;
		// What comes of it.
		int32_t Carried;     // the toucher's amount of the class, -1 none
		EFate Fate;
		// Compared for hidden items alone; the other rows leave it 0.
		int32_t HiddenTics;
		// Also stands for the message and the screen flash: the three come together, or stay away
		// together when the item is refused or QUIET.
		int Attenuation;     // of the pickup sound, -1 no sound
	};
	const uint32_t flash = AInventory::PICKUPFLASH;
	// The stack's class holds at most 5 and an item adds 1, so 2 becomes 3, 4 becomes 5, and 5
	// refuses. In the third game a flashing item hides for 1430 tics, 30 more than the second
	// game's 1400, while the fourth game keeps 1050 despite the flash. A tonic is used without
	// being carried unless the row gives it a maximum of 1; then a use that works leaves amount 0
	// and a failed one leaves 1.
	const FCase cases[] = {
		{"respawn off: carried itself", false, 0, 0, false, 0, GAME_Tesk, -1, 0, true,
		 1, EFate::CarriedItself, 0, ATTN_NORM},
		{"respawn on: a copy, hidden", false, 0, 0, false, ItemRespawn, GAME_Tesk, -1, 0, true,
		 1, EFate::Hidden, 1050, ATTN_NORM},
		{"second game hides longer", false, 0, 0, false, ItemRespawn, GAME_Morvane, -1, 0, true,
		 1, EFate::Hidden, 1400, ATTN_NORM},
		{"third game with a flash", false, 0, flash, false, ItemRespawn, GAME_Talvo, -1, 0, true,
		 1, EFate::Hidden, 1430, ATTN_NORM},
		{"fourth game, first game's time", false, 0, flash, false, ItemRespawn, GAME_Vendil, -1, 0, true,
		 1, EFate::Hidden, 1050, ATTN_NORM},
		{"own respawn time", false, 0, 0, false, ItemRespawn, GAME_Talvo, -1, 77, true,
		 1, EFate::Hidden, 77, ATTN_NORM},
		{"big powerup without super", false, 0, AInventory::BIGPOWERUP, false, ItemRespawn, GAME_Tesk, -1, 0, true,
		 1, EFate::CarriedItself, 0, ATTN_NORM},
		{"big powerup with super", false, 0, AInventory::BIGPOWERUP, false, ItemRespawn | RespawnSuper, GAME_Tesk,
		 -1, 0, true, 1, EFate::Hidden, 1050, ATTN_NORM},
		{"super alone respawns nothing", false, 0, 0, false, RespawnSuper, GAME_Tesk, -1, 0, true,
		 1, EFate::CarriedItself, 0, ATTN_NORM},
		{"dropped never respawns", false, 0, 0, true, ItemRespawn, GAME_Tesk, -1, 0, true,
		 1, EFate::CarriedItself, 0, ATTN_NORM},
		{"into a stack, respawn off", false, 2, 0, false, 0, GAME_Tesk, -1, 0, true,
		 3, EFate::Vanishing, 0, ATTN_NORM},
		{"into a stack, respawn on", false, 2, 0, false, ItemRespawn, GAME_Tesk, -1, 0, true,
		 3, EFate::Hidden, 1050, ATTN_NORM},
		{"dropped into a stack", false, 4, 0, true, ItemRespawn, GAME_Tesk, -1, 0, true,
		 5, EFate::Vanishing, 0, ATTN_NORM},
		{"full stack refuses", false, 5, 0, false, ItemRespawn, GAME_Tesk, -1, 0, true,
		 5, EFate::Untouched, 0, -1},
		{"quiet", false, 0, AInventory::QUIET, false, 0, GAME_Tesk, -1, 0, true,
		 1, EFate::CarriedItself, 0, -1},
		{"fancy sound for the local view", false, 0, AInventory::FANCYPICKUPSOUND, false, 0, GAME_Tesk, -1, 0, true,
		 1, EFate::CarriedItself, 0, ATTN_SURROUND},
		{"used at once", true, 0, 0, false, 0, GAME_Tesk, -1, 0, true,
		 -1, EFate::Vanishing, 0, ATTN_NORM},
		{"used at once, respawning", true, 0, 0, false, ItemRespawn, GAME_Tesk, -1, 0, true,
		 -1, EFate::Hidden, 1050, ATTN_NORM},
		{"use fails", true, 0, 0, false, 0, GAME_Tesk, -1, 0, false,
		 -1, EFate::Untouched, 0, -1},
		{"use fails, always picked up", true, 0, AInventory::ALWAYSPICKUP, false, 0, GAME_Tesk, -1, 0, false,
		 -1, EFate::Vanishing, 0, ATTN_NORM},
		{"kept item used up at pickup", true, 0, 0, false, 0, GAME_Tesk, 1, 0, true,
		 0, EFate::CarriedVanishing, 0, ATTN_NORM},
		{"kept item whose use fails stays", true, 0, 0, false, 0, GAME_Tesk, 1, 0, false,
		 1, EFate::CarriedItself, 0, ATTN_NORM},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		StartCase();
		GameProfile.GameType = c.Game;
		dmflags = c.Dmflags;
		ATestTonic::UseAnswer = c.UseAnswer;
		const FObjectClass *type = c.Tonic ? &ATestTonic::StaticClass : &ATestStack::StaticClass;
		if (c.Held > 0)
			Carry<ATestStack>(Body, c.Held);
		// The cast gives both branches of the conditional a common type, as the two test classes
		// are unrelated pointers.
		AInventory *item = c.Tonic ? static_cast<AInventory *>(Place<ATestTonic>()) : Place<ATestStack>();
		// Added to the class's own flags, which have to stay in force.
		item->ItemFlags |= c.ItemFlags;
		if (c.Dropped)
			item->flagword1 |= AActor::MF_DROPPED;
		if (c.MaxAmount >= 0)
			item->MaxAmount = c.MaxAmount;
		item->RespawnTics = c.RespawnTics;

		item->Touch(Body);

		// -1 keeps "not carried" apart from a carried item of amount 0, which is what the used-up
		// kept tonic leaves behind.
		const AInventory *carried = Body->FindInventory(type);
		EXPECT_EQ(carried != nullptr ? carried->Amount : -1, c.Carried);
		// Even a vanishing item has merely changed state by now. The checks below read the item,
		// so the row must stop here if it is gone.
		ASSERT_FALSE(IsDestroyed(item));
		EXPECT_EQ(FateOf(item, Body), c.Fate);
		if (c.Fate == EFate::Hidden)
		{
			EXPECT_EQ(item->statetics, c.HiddenTics);
			// Also holds for the respawning tonic, where nothing is carried at all.
			EXPECT_NE(carried, item) << "the toucher carries a fresh copy";
		}
		EXPECT_EQ(G_Players[0].pickupFlashCount, c.Attenuation >= 0 ? 6 : 0);
		EXPECT_EQ(NewMessages(), c.Attenuation >= 0 ? 1u : 0u);
		ASSERT_EQ(PlayedSounds.size(), c.Attenuation >= 0 ? 1u : 0u);
		if (c.Attenuation >= 0)
		{
			EXPECT_EQ(PlayedSounds[0].Flags, 3 | SNDF_PICKUP);
			EXPECT_EQ(PlayedSounds[0].Id, item->PickupSound);
			EXPECT_EQ(PlayedSounds[0].Attenuation, c.Attenuation);
		}
		// A carried item goes with the next StartCase; one left on the map has to be removed here.
		if (!IsDestroyed(item) && item->Owner == nullptr)
			item->Destroy();
	}
}

// The hidden time lives in the item's own counter: the state records every
// item shares keep their durations.
TEST_F(InventoryPickup, HidingLeavesTheSharedStatesAlone)
{
	dmflags = ItemRespawn;
	ATestStack *item = Place<ATestStack>();
	item->RespawnTics = 9;
	item->Touch(Body);
	EXPECT_EQ(item->statetics, 9);
	// The same times the table expects for the first and second game, still unchanged after an
	// item hid for 9 tics.
	EXPECT_EQ(InventoryState(AInventory::S_HideShort)->GetTics(), 1050);
	EXPECT_EQ(InventoryState(AInventory::S_HideLong)->GetTics(), 1400);
}

TEST_F(InventoryPickup, OneMessagePerTicAndText)
{
	// Every message shown pulses the crosshair once.
	struct FPulseCounter : FBaseStatusBar
	{
		FPulseCounter() : FBaseStatusBar(0) {}
		void PulseCrosshair() override { ++Pulses; }
		int Pulses = 0;
	} bar;
	FScopedState state;
	state.Hold(StatusBar, &bar);
	// Both classes show the same stored default text.
	Place<ATestStack>()->Touch(Body);
	// Three touches in one tic give one message, even though the third item is of another class:
	// the text is what counts. The stacks add up to 2 here and 3 later, below the limit of 5, so
	// none is refused.
	Place<ATestStack>()->Touch(Body);
	Place<ATestTonic>()->Touch(Body);
	EXPECT_EQ(Messages().size(), 1u);
	++Net.GameTicCount;
	Place<ATestStack>()->Touch(Body);
	ASSERT_EQ(Messages().size(), 2u);
	EXPECT_EQ(Messages()[1], "You got a pickup\n");
	EXPECT_EQ(PlayedSounds.size(), 4u) << "every pickup still sounds";
	// Two messages, two pulses: the pickups whose text was held back do not pulse.
	EXPECT_EQ(bar.Pulses, 2);
}

TEST_F(InventoryPickup, OnlyTheLocalViewSeesTheMessageAndPlayersCountItems)
{
	ATestStack *item = Place<ATestStack>();
	item->flagword1 |= AActor::MF_COUNTITEM;
	// The level's count rises for a monster too, while the player's count and the messages stay as
	// they were.
	item->Touch(Monster);
	EXPECT_EQ(Monster->FindInventory(&ATestStack::StaticClass), item);
	EXPECT_TRUE(Messages().empty());
	EXPECT_EQ(LevelState.FoundItems, 1);
	EXPECT_EQ(G_Players[0].itemsFound, 0);

	ATestStack *counted = Place<ATestStack>();
	counted->flagword1 |= AActor::MF_COUNTITEM;
	// Set to the item itself, so that the null found afterwards can come from the pickup alone.
	G_Players[0].botGoal = counted;
	counted->Touch(Body);
	EXPECT_EQ(LevelState.FoundItems, 2);
	EXPECT_EQ(G_Players[0].itemsFound, 1);
	EXPECT_EQ(G_Players[0].botGoal, nullptr) << "no bot heads for a taken item";
	EXPECT_EQ(Messages().size(), 1u);
}

// A toucher that stands for a player hands the item to the player's body.
TEST_F(InventoryPickup, AStandInForThePlayerGivesTheItemToTheBody)
{
	Monster->playerrecord = &G_Players[0];
	ATestStack *item = Place<ATestStack>();
	item->Touch(Monster);
	// Undone before the checks, so the monster no longer stands for the player whatever they find.
	Monster->playerrecord = nullptr;
	EXPECT_EQ(item->Owner, Body);
	EXPECT_EQ(Monster->invchain, nullptr);
}

TEST_F(InventoryPickup, ACarriedItemLeavesTheMap)
{
	ATestStack *item = Place<ATestStack>();
	// The hash chain is picked by the TID, so it is set before linking.
	item->TID = 5;
	item->LinkToTIDHash();
	// The item must start out linked, or the null links checked after the touch would prove
	// nothing.
	ASSERT_NE(item->blocklinks, nullptr);
	item->Touch(Body);
	EXPECT_EQ(item->Owner, Body);
	EXPECT_EQ(item->TID, 0);
	// The item was the sole entry of its chain, so an empty chain means it was unlinked.
	EXPECT_EQ(AActor::TIDHash[5 & (AActor::NumTIDChains - 1)], nullptr);
	EXPECT_EQ(item->flagword1 & (AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP),
	          AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP);
	EXPECT_EQ(item->flagword1 & AActor::MF_PICKUPITEM, 0u);
	EXPECT_EQ(item->blocklinks, nullptr);
	EXPECT_FALSE(item->IsInSectorList());
	EXPECT_EQ(item->curstate, InventoryState(AInventory::S_Held));
}

TEST_F(InventoryPickup, AFlashMarksTheSpotOfAFlashingItem)
{
	// Counts the live flashes, passing over those already marked for destruction, which the walker
	// may still hand out.
	auto flashes = [] {
		int count = 0;
		FThinkerWalker walker(&APickupFlash::StaticClass, MAX_STATNUM + 1);
		while (DThinker *thinker = walker.Next())
			count += (thinker->ObjectFlags & OF_PendingDestroy) == 0 ? 1 : 0;
		return count;
	};
	struct FCase
	{
		const char *Name;
		uint32_t ItemFlags;
		bool Dropped;
		int Flashes;
	};
	const FCase cases[] = {
		{"a placed item", AInventory::PICKUPFLASH, false, 1},
		{"a dropped item", AInventory::PICKUPFLASH, true, 1},
		{"no flash flag", 0, false, 0},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Name);
		// Flashes of earlier rows may still be there, so the row compares the count before and
		// after.
		const int before = flashes();
		ATestStack *item = Place<ATestStack>(100, 120);
		item->ItemFlags |= c.ItemFlags;
		if (c.Dropped)
			item->flagword1 |= AActor::MF_DROPPED;
		item->Touch(Body);
		EXPECT_EQ(flashes() - before, c.Flashes);
		// Makes the next item be carried itself again instead of merging into this one.
		P_DestroyAllInventory(Body);
	}
	// All rows place their item at the same spot, so it does not matter which of the remaining
	// flashes comes first.
	FThinkerWalker walker(&APickupFlash::StaticClass, MAX_STATNUM + 1);
	DThinker *flash = walker.Next();
	ASSERT_NE(flash, nullptr);
	const auto *actor = static_cast<AActor *>(flash);
	EXPECT_EQ(actor->X, 100 * FRACUNIT);
	EXPECT_EQ(actor->Y, 120 * FRACUNIT);
	EXPECT_NE(actor->flagword1 & AActor::MF_NOGRAVITY, 0u);
}

// A use may take the item out of the world itself: the pickup neither
// unlinks it a second time nor treats it as a map item afterwards.
TEST_F(InventoryPickup, AnItemItsUseDestroyedIsTakenCleanly)
{
	ATestTonic::DestroysItself = true;
	// Something else has to be in the chain, so that damage to it by a second unlinking would
	// show.
	Carry<ATestStack>(Body, 1);
	ATestTonic *tonic = Place<ATestTonic>();
	tonic->Touch(Body);
	EXPECT_EQ(ATestTonic::Uses, 1);
	EXPECT_TRUE(IsDestroyed(tonic));
	ASSERT_NE(Body->invchain, nullptr);
	EXPECT_EQ(Body->invchain->FetchClass(), &ATestStack::StaticClass);
	// The stack is the only entry left: the tonic is not in the chain and the links behind the
	// stack are intact.
	EXPECT_EQ(Body->invchain->invchain, nullptr);
	EXPECT_EQ(Messages().size(), 1u);
}

// Definition values may be as large as 32 bits hold: the sum stops there.
TEST_F(InventoryPickup, StackingNearTheLimitStopsAtTheMaximum)
{
	// Adding 1000 to INT32_MAX - 2 would pass the largest 32-bit value by 998, so a plain addition
	// would overflow before it could be compared with the maximum.
	ATestStack *stack = Carry<ATestStack>(Body, INT32_MAX - 2);
	// The carried stack's maximum is the one that counts; the item on the map keeps the class's 5.
	stack->MaxAmount = INT32_MAX;
	ATestStack *item = Place<ATestStack>();
	item->Amount = 1000;
	item->Touch(Body);
	EXPECT_EQ(stack->Amount, INT32_MAX);
}
