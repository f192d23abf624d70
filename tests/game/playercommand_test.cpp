// The player commands: turn speeds, weapon slots, items found by exact class
// without growing the name table, the inventory bar's selection, and moving
// the view between players.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_playercmds.h"
#include "game/g_ticbuild.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"

namespace
{
// Runs console command lines and checks the global state they change: the turn speeds, the item
// chosen for use or dropping, and player 0's view target, bar selection and bar tics. The fixture
// starts from empty player slots with player 0 at the console in a level. A test adds bodies with
// AddPlayer, hangs items on them with Carry or CarryBarItem, sets the starting state and only then
// calls RunCommand. The state outlives a test, so TearDown clears the slots and deletes the
// objects.
void RunCommand(const char *line)
{
	// The command gets a writable copy, since a string literal must not be modified.
	std::string copy = line;
	C_RunCommandText(copy.data(), 0);
}

class PlayerCommand : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		for (int i = 0; i < MAXPLAYERS; ++i)
		{
			G_PlayerInGame[i] = 0;
			G_Players[i].body = nullptr;
			G_Players[i].viewTarget = nullptr;
			G_Players[i].botDriven = 0;
		}
		State.Hold(Game.ConsolePlayerNumber, 0).Hold(Game.GameState, GS_Level);
		G_Players[0].inventoryBarTics = 0;
		State.Keep(GameProfile.GameType);
		ItemToUse = nullptr;
		ItemToDrop = nullptr;
	}

	// The slots let go of their bodies before these are deleted, so no player record is left
	// pointing at freed memory.
	void TearDown() override
	{
		for (int i = 0; i < MAXPLAYERS; ++i)
		{
			G_PlayerInGame[i] = 0;
			G_Players[i].body = nullptr;
			G_Players[i].viewTarget = nullptr;
		}
		for (DObject *object : Made)
			delete object;
		deathmatch = 0;
		// deathmatch is a latched variable: the value assigned above counts only once it is
		// applied.
		C_ApplyLatchedCVars();
		bot_allowspy = false;
		G_Players[0].inventoryBarTics = 0;
		ItemToUse = nullptr;
		ItemToDrop = nullptr;
	}

	// Ties body and player record to each other and marks the slot as in the game. The inventory
	// starts empty, so a test decides the whole chain by its calls of Carry.
	APlayerPawn *AddPlayer(int player)
	{
		APlayerPawn *body = new APlayerPawn;
		Made.push_back(body);
		body->invchain = nullptr;
		body->invBarFirst = nullptr;
		body->invBarSelected = nullptr;
		body->playerrecord = &G_Players[player];
		G_Players[player].body = body;
		G_PlayerInGame[player] = 1;
		return body;
	}

	// Appends at the tail, so the chain has the order of the calls, and tests rely on that when
	// they speak of the first item. Walking the links rather than the items lets an empty chain
	// need no case of its own.
	template <class T> T *Carry(AActor *owner)
	{
		T *item = new T;
		Made.push_back(item);
		item->Owner = owner;
		item->invchain = nullptr;
		AInventory **link = &owner->invchain;
		while (*link != nullptr)
			link = &(*link)->invchain;
		*link = item;
		return item;
	}

	AInventory *CarryBarItem(AActor *owner)
	{
		AInventory *item = Carry<AInventory>(owner);
		// Assigned rather than added, so INVBAR is the item's only flag.
		item->ItemFlags = AInventory::INVBAR;
		return item;
	}

	// Owns the objects put in it, which TearDown deletes; an object on the stack must never be
	// added.
	std::vector<DObject *> Made;
	FScopedState State;
};
}  // namespace

TEST_F(PlayerCommand, TurnSpeedsFillMissingValuesFromTheFirst)
{
	// The fixture does not look after TurnSpeeds, so this test saves and restores the values
	// itself.
	int saved[4];
	std::copy(TurnSpeeds, TurnSpeeds + 4, saved);
	struct FCase
	{
		const char *Line;
		int Speeds[4];
	};
	// A missing second value is twice the first, a missing third is half the first, and a missing
	// fourth copies the third: 700 gives 1400, 350, 350. Values too large stop at INT_MAX, the
	// doubled one too, and halving -7 drops the fraction to give -3.
	const FCase cases[] = {
		{"turnspeeds 700", {700, 1400, 350, 350}},
		{"turnspeeds 700 900", {700, 900, 350, 350}},
		{"turnspeeds 700 900 300", {700, 900, 300, 300}},
		{"turnspeeds 700 900 300 100", {700, 900, 300, 100}},
		{"turnspeeds 99999999999", {INT_MAX, INT_MAX, INT_MAX / 2, INT_MAX / 2}},
		{"turnspeeds -7", {-7, -14, -3, -3}},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Line);
		RunCommand(c.Line);
		EXPECT_EQ(std::vector<int>(TurnSpeeds, TurnSpeeds + 4), std::vector<int>(c.Speeds, c.Speeds + 4));
	}

	FOutputCapture capture(1);
	RunCommand("turnspeeds");
	// Without arguments the command only prints, so these are still the speeds of the last case.
	EXPECT_NE(capture.Finish().find("Current turn speeds: -7 -14 -3 -3\n"), std::string::npos);
	std::copy(saved, saved + 4, TurnSpeeds);
}

TEST_F(PlayerCommand, SlotOutsideZeroToNineDoesNothing)
{
	// A marker rather than null, so that a command which clears ItemToUse is told apart from one
	// that leaves it alone.
	AInventory marker;
	for (const char *line : {"slot 10", "slot -1", "slot"})
	{
		SCOPED_TRACE(line);
		ItemToUse = &marker;
		RunCommand(line);
		EXPECT_EQ(ItemToUse, &marker);
	}
	// A valid slot does replace the marker, even for a player without a body, which shows that the
	// check above can fail.
	RunCommand("slot 9");
	EXPECT_NE(ItemToUse, &marker);
	// The marker dies with this test body, so the global must not keep its address.
	ItemToUse = nullptr;
}

TEST_F(PlayerCommand, UseAndDropTakeTheFirstItemOfExactlyThatClass)
{
	APlayerPawn *body = AddPlayer(0);
	// A weapon is an inventory item too, yet "Inventory" must pass over it and take the first of
	// the two plain ones behind it. The lower-case name below finds the same item.
	Carry<AWeapon>(body);
	AInventory *plain = Carry<AInventory>(body);
	Carry<AInventory>(body);

	RunCommand("use Inventory");
	EXPECT_EQ(ItemToUse, plain);
	RunCommand("drop inventory");
	EXPECT_EQ(ItemToDrop, plain);

	// Both items are still set from the commands above, so the nulls below show that an unknown
	// name clears them. The count shows that looking a name up does not add it to the table.
	const int names = NameTable.Count();
	RunCommand("use NoItemIsCalledThis");
	RunCommand("drop NorThisOne");
	EXPECT_EQ(ItemToUse, nullptr);
	EXPECT_EQ(ItemToDrop, nullptr);
	EXPECT_EQ(NameTable.Count(), names);

	ItemToUse = plain;
	RunCommand("use");
	EXPECT_EQ(ItemToUse, plain);
}

TEST_F(PlayerCommand, SpyStepsToPlayersTheViewMayWatch)
{
	// The gaps between slots 0, 2 and 5 make the commands step over players who are not in the
	// game, and wrap from 5 back to 0.
	AddPlayer(0);
	AddPlayer(2);
	AddPlayer(5);
	G_Players[5].botDriven = 1;
	struct FCase
	{
		int Deathmatch;
		bool AllowBots;
		bool DemoPlayback;
		const char *Command;
		int From, To;
	};
	// With bots allowed in deathmatch, spynext from 0 passes over player 2 and lands on the bot in
	// slot 5. With nobody to watch, the view stays on player 0.
	const FCase cases[] = {
		{0, false, false, "spynext", 0, 2},
		{0, false, false, "spynext", 2, 5},
		{0, false, false, "spynext", 5, 0},
		{0, false, false, "spyprev", 0, 5},
		{0, false, false, "spyprev", 2, 0},
		// In deathmatch only teammates, or bots when allowed; a demo shows all.
		{1, false, false, "spynext", 0, 0},
		{1, true, false, "spynext", 0, 5},
		{1, true, false, "spyprev", 5, 0},
		{1, false, true, "spynext", 0, 2},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::string(c.Command) + " from " + std::to_string(c.From));
		deathmatch = c.Deathmatch;
		C_ApplyLatchedCVars();
		bot_allowspy = c.AllowBots;
		Game.DemoPlayback = c.DemoPlayback;
		G_Players[0].viewTarget = G_Players[c.From].body;
		RunCommand(c.Command);
		EXPECT_EQ(G_Players[0].viewTarget, G_Players[c.To].body);
	}
	// The fixture does not reset this flag.
	Game.DemoPlayback = false;

	Game.GameState = GS_Intermission;
	G_Players[0].viewTarget = G_Players[0].body;
	RunCommand("spynext");
	EXPECT_EQ(G_Players[0].viewTarget, G_Players[0].body);
}

TEST_F(PlayerCommand, SpyInSinglePlayerReturnsTheViewToThePlayer)
{
	APlayerPawn *body = AddPlayer(0);
	AActor *other = new AActor;
	Made.push_back(other);
	// Makes this a camera that belongs to no player.
	other->playerrecord = nullptr;
	// Wherever the view was, on another actor, on the player or nowhere, it ends on the player's
	// own body.
	for (AActor *camera : {other, static_cast<AActor *>(body), static_cast<AActor *>(nullptr)})
	{
		G_Players[0].viewTarget = camera;
		RunCommand("spynext");
		EXPECT_EQ(G_Players[0].viewTarget, body);
	}
}

TEST_F(PlayerCommand, InvUseWhileTheBarShowsOnlyHidesItExceptInVendil)
{
	APlayerPawn *body = AddPlayer(0);
	body->invBarSelected = CarryBarItem(body);
	struct FCase
	{
		int BarTics;
		uint32_t GameType;
		bool Uses;
	};
	// With the bar showing, the first two games only hide it and use nothing, while Vendil uses
	// the item at once. The bar is hidden afterwards in all five cases.
	const FCase cases[] = {
		{0, GAME_Tesk, true},
		{35, GAME_Tesk, false},
		{35, GAME_Talvo, false},
		{35, GAME_Vendil, true},
		{0, GAME_Vendil, true},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::to_string(c.BarTics) + " tics, game " + std::to_string(c.GameType));
		GameProfile.GameType = c.GameType;
		G_Players[0].inventoryBarTics = c.BarTics;
		ItemToUse = nullptr;
		RunCommand("invuse");
		EXPECT_EQ(ItemToUse, c.Uses ? body->invBarSelected : nullptr);
		EXPECT_EQ(G_Players[0].inventoryBarTics, 0);
	}
}

// The bar skips items it does not show, the head of the inventory too.
TEST_F(PlayerCommand, InventoryBarCommandsSkipAHeadThatIsNoBarItem)
{
	APlayerPawn *body = AddPlayer(0);
	// The weapon heads the chain without being a bar item, so both directions have to pass over it
	// when they wrap.
	Carry<AWeapon>(body);
	AInventory *first = CarryBarItem(body);
	AInventory *last = CarryBarItem(body);
	struct FCase
	{
		const char *Line;
		AInventory *Selected;
		AInventory *SelectedAfter;
	};
	// With just two bar items, a step either way lands on the other one.
	const FCase cases[] = {
		{"invnext", first, last},
		{"invnext", last, first},
		{"invprev", last, first},
		{"invprev", first, last},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(std::string(c.Line) + (c.Selected == first ? " from the first" : " from the last"));
		body->invBarSelected = c.Selected;
		RunCommand(c.Line);
		EXPECT_EQ(body->invBarSelected, c.SelectedAfter);
	}
}

TEST_F(PlayerCommand, InventoryBarCommandsMoveTheSelectionAndShowTheBar)
{
	APlayerPawn *body = AddPlayer(0);
	AInventory *first = CarryBarItem(body);
	AInventory *last = CarryBarItem(body);
	// The weapon is not a bar item, yet select finds it by its class name, while invnext from the
	// last bar item goes past it to the first.
	AWeapon *weapon = Carry<AWeapon>(body);
	struct FCase
	{
		const char *Line;
		AInventory *Selected;
		AInventory *SelectedAfter;
		// Apart from invdrop, the commands listed show the bar for 175 tics even when the
		// selection does not move.
		int BarTicsAfter;
		AInventory *Dropped;
	};
	const FCase cases[] = {
		{"invdrop", last, last, 0, last},
		{"invdrop", nullptr, nullptr, 0, nullptr},
		{"select Weapon", first, weapon, 175, nullptr},
		{"select NoItemIsCalledThis", first, first, 175, nullptr},
		{"select", first, first, 175, nullptr},
		// Past the last bar item the selection starts again at the head.
		{"invnext", last, first, 175, nullptr},
		{"invnext", nullptr, nullptr, 175, nullptr},
		{"invprev", nullptr, nullptr, 175, nullptr},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(c.Line);
		body->invBarSelected = c.Selected;
		// Cleared for each case, so that the 175 can only come from the command just run.
		G_Players[0].inventoryBarTics = 0;
		ItemToDrop = nullptr;
		RunCommand(c.Line);
		EXPECT_EQ(body->invBarSelected, c.SelectedAfter);
		EXPECT_EQ(G_Players[0].inventoryBarTics, c.BarTicsAfter);
		EXPECT_EQ(ItemToDrop, c.Dropped);
	}

	// With one bar item, the item before the first is that item again.
	first->invchain = nullptr;
	// The chain now ends at its first item; the items cut off are still in Made and get deleted.
	body->invBarSelected = first;
	RunCommand("invprev");
	EXPECT_EQ(body->invBarSelected, first);

	// Without a body none of them acts.
	G_Players[0].body = nullptr;
	ItemToUse = nullptr;
	for (const char *line : {"invuse", "invdrop", "select Inventory", "invnext", "invprev"})
	{
		SCOPED_TRACE(line);
		// 35 is neither the 0 that invuse leaves nor the 175 of the others, so a command that
		// touched the bar would show.
		G_Players[0].inventoryBarTics = 35;
		RunCommand(line);
		EXPECT_EQ(G_Players[0].inventoryBarTics, 35);
		EXPECT_EQ(ItemToUse, nullptr);
		EXPECT_EQ(ItemToDrop, nullptr);
	}
}
