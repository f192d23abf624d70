// Whether a weapon may fire, what a shot spends, and what a weapon gives:
// the fire modes and their flags, infinite ammunition, the game and skill
// scales and amounts near the int32 limit.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "objects/inventory/wpn_ammo.h"
#include "tests/objects/inventory/weapon_fixture.h"

namespace
{
// Runs the ammunition functions over tables of cases and compares their answers and the amounts
// left. The guns are armed by putting items straight into their two slots, without an owner, so
// that checking and spending can be tried apart from any inventory; giving and adding use real
// owners. The cases of one test share a single fixture, so each spawns its own gun and sets every
// switch it depends on. NoItem stands for an empty slot, which the tables must tell from an item
// holding 0.
constexpr int32_t NoItem = -1;

class WeaponAmmo : public testing::Test
{
protected:
	// A gun (or the gun without an alternate attack) holding those amounts;
	// NoItem leaves the slot without an ammunition item.
	AWeapon *ArmedGun(bool altFire, int32_t shells, int32_t cells)
	{
		// The cast gives both branches one pointer type. AWpnBadFrameGun serves as the gun without
		// an AltFire label.
		AWeapon *gun = altFire ? static_cast<AWeapon *>(World.Spawn<AWpnGun>()) : World.Spawn<AWpnBadFrameGun>();
		gun->Ammo1 = shells == NoItem ? nullptr : Ammo<AWpnShells>(shells);
		gun->Ammo2 = cells == NoItem ? nullptr : Ammo<AWpnCells>(cells);
		return gun;
	}
	template <typename T>
	AInventory *Ammo(int32_t amount)
	{
		AInventory *ammo = World.Spawn<T>();
		// Written directly, so neither the item's maximum nor the skill factor changes the amount.
		ammo->Amount = amount;
		return ammo;
	}

	FWeaponFixture World;
};

// Turns a null slot back into NoItem, so one table column covers both a missing item and an
// amount.
int32_t AmountOf(const AInventory *item)
{
	return item != nullptr ? item->Amount : NoItem;
}

TEST_F(WeaponAmmo, CheckingAndSpendingByModeAndFlags)
{
	struct FCase
	{
		const char *Why;
		EWeaponFireMode Mode;
		uint32_t Flags;
		bool AltFire;
		int32_t Shells, Cells;   // NoItem: no item
		int32_t Use1, Use2;
		// Require goes to the check alone and CheckFirst to the spending alone, so a row can
		// expect different answers from the two.
		bool Infinite, Require, CheckFirst;
		// WantHas and WantSpent differ where the spending skips its check: an empty gun has no
		// ammunition, yet the shot counts as spent and the amount stays 0. Spending 5 of 3 leaves
		// 0 too, not -2.
		bool WantHas, WantSpent;
		int32_t WantShells, WantCells;
	} const cases[] = {
		{"primary with enough", FIREMODE_Primary, 0, true, 5, 0, 1, 1, false, false, true, true, true, 4, 0},
		{"primary empty", FIREMODE_Primary, 0, true, 0, 9, 1, 1, false, false, true, false, false, 0, 9},
		{"empty, not checked first", FIREMODE_Primary, 0, true, 0, 9, 1, 1, false, false, false, false, true, 0, 9},
		{"spending more than is left leaves 0", FIREMODE_Primary, 0, true, 3, 0, 5, 1, false, false, false, false,
		 true, 0, 0},
		{"optional primary", FIREMODE_Primary, AWeapon::AMMO_OPTIONAL, true, 0, 0, 1, 1, false, false, true, true,
		 true, 0, 0},
		{"optional primary when ammunition is required", FIREMODE_Primary, AWeapon::AMMO_OPTIONAL, true, 0, 0, 1, 1,
		 false, true, true, false, true, 0, 0},
		{"primary uses both, no second item", FIREMODE_Primary, AWeapon::PRIMARY_USES_BOTH, true, 5, NoItem, 1, 1,
		 false, false, true, false, false, 5, NoItem},
		{"primary uses both, second use 0", FIREMODE_Primary, AWeapon::PRIMARY_USES_BOTH, true, 5, NoItem, 1, 0,
		 false, false, true, true, true, 4, NoItem},
		{"primary uses both", FIREMODE_Primary, AWeapon::PRIMARY_USES_BOTH, true, 5, 3, 1, 1, false, false, true,
		 true, true, 4, 2},
		{"alternate", FIREMODE_Alternate, 0, true, 0, 5, 1, 1, false, false, true, true, true, 0, 4},
		{"alternate without an AltFire state", FIREMODE_Alternate, 0, false, 5, 5, 1, 1, false, false, true, false,
		 false, 5, 5},
		{"optional alternate", FIREMODE_Alternate, AWeapon::ALT_AMMO_OPTIONAL, true, 0, 0, 1, 1, false, false, true,
		 true, true, 0, 0},
		{"alternate uses both, first empty", FIREMODE_Alternate, AWeapon::ALT_USES_BOTH, true, 0, 5, 1, 1, false,
		 false, true, false, false, 0, 5},
		{"alternate uses both", FIREMODE_Alternate, AWeapon::ALT_USES_BOTH, true, 1, 5, 1, 1, false, false, true,
		 true, true, 0, 4},
		{"either, only the alternate has enough", FIREMODE_Either, 0, true, 0, 5, 1, 1, false, false, true, true,
		 true, 0, 5},
		{"either, neither", FIREMODE_Either, 0, true, 0, 0, 1, 1, false, false, true, false, true, 0, 0},
		{"either ignores require for optional", FIREMODE_Either, AWeapon::AMMO_OPTIONAL, true, 0, 0, 1, 1, false, true,
		 true, true, true, 0, 0},
		{"infinite ammunition", FIREMODE_Primary, 0, true, 3, 0, 5, 1, true, true, true, true, true, 3, 0},
		{"infinite ammunition, nothing held", FIREMODE_Alternate, 0, false, NoItem, NoItem, 1, 1, true, true, true,
		 true, true, NoItem, NoItem},
	};
	for (const FCase &c : cases)
	{
		AWeapon *gun = ArmedGun(c.AltFire, c.Shells, c.Cells);
		gun->WeaponFlags = c.Flags;
		gun->AmmoUse1 = c.Use1;
		gun->AmmoUse2 = c.Use2;
		sv_infiniteammo = c.Infinite;
		// Automatic switching is off here; the next test covers it.
		EXPECT_EQ(WPN_HasAmmo(gun, c.Mode, false, c.Require), c.WantHas) << c.Why;
		// Spending takes only primary or alternate, so for these rows the wanted spending result
		// and amounts are not compared.
		if (c.Mode == FIREMODE_Either)
			continue;
		EXPECT_EQ(WPN_SpendAmmo(gun, c.Mode == FIREMODE_Alternate, c.CheckFirst), c.WantSpent) << c.Why;
		EXPECT_EQ(AmountOf(gun->Ammo1), c.WantShells) << c.Why;
		EXPECT_EQ(AmountOf(gun->Ammo2), c.WantCells) << c.Why;
	}
	// The last row leaves infinite ammunition on. It is turned off so that the calls without a
	// weapon are tried under normal rules.
	sv_infiniteammo = false;
	EXPECT_FALSE(WPN_HasAmmo(nullptr, FIREMODE_Either, true, false)) << "no weapon";
	EXPECT_FALSE(WPN_SpendAmmo(nullptr, false, false)) << "no weapon";
}

// Only a player body is asked to change weapons; a monster's gun and a gun
// lying in the map just answer.
TEST_F(WeaponAmmo, RunningOutSwitchesOnlyAPlayersWeapon)
{
	struct FCase
	{
		const char *Why;
		AActor *Owner;
		bool AutoSwitch;
		int32_t WantChanges;
	} const cases[] = {
		{"player, auto switch", World.Body, true, 1},
		{"player, no auto switch", World.Body, false, 0},
		{"monster", World.Monster, true, 0},
		{"no owner", nullptr, true, 0},
	};
	for (const FCase &c : cases)
	{
		// The body is shared by all cases, so its count starts again each time.
		World.Body->WeaponChanges = 0;
		// Both slots hold 0, so the check fails in every case and only the owner and the switch
		// decide whether a change is asked for.
		AWeapon *gun = ArmedGun(true, 0, 0);
		gun->Owner = c.Owner;
		EXPECT_FALSE(WPN_HasAmmo(gun, FIREMODE_Primary, c.AutoSwitch, false)) << c.Why;
		EXPECT_EQ(World.Body->WeaponChanges, c.WantChanges) << c.Why;
		// The owner was set by hand and the gun never joined its inventory, so the link is removed
		// by hand too.
		gun->Owner = nullptr;
	}
	World.Body->WeaponChanges = 0;
	AWeapon *gun = ArmedGun(true, 5, 0);
	gun->Owner = World.Body;
	EXPECT_TRUE(WPN_HasAmmo(gun, FIREMODE_Primary, true, false));
	EXPECT_EQ(World.Body->WeaponChanges, 0) << "enough ammunition changes nothing";
	gun->Owner = nullptr;
}

TEST_F(WeaponAmmo, GivingScalesForTheGameAndSkillAndStaysInRange)
{
	// The deathmatch rows show a scale of 2.5 in the first game: 20 becomes 50, which is also the
	// maximum, so the row with half skill, 20 * 2.5 * 0.5 = 25, is the one that proves the scale.
	// Two amounts of 2000000000 would add up to 4000000000, above the limit of 2147483647, and
	// must end at that limit rather than wrap.
	struct FCase
	{
		const char *Why;
		int32_t Deathmatch;
		EGameType Game;
		double Factor;
		bool IgnoreSkill;
		int32_t Held, HeldMax;  // Held NoItem: the owner has none (new items hold 50 at most)
		int32_t Amount;
		int32_t Want;
	} const cases[] = {
		{"a new item", 0, GAME_Tesk, 1.0, false, NoItem, 0, 20, 20},
		{"a new item never holds more than its maximum", 0, GAME_Tesk, 1.0, false, NoItem, 0, 80, 50},
		{"deathmatch of the first game", 1, GAME_Tesk, 1.0, false, NoItem, 0, 20, 50},
		{"deathmatch of the first game, half skill", 1, GAME_Tesk, 0.5, false, NoItem, 0, 20, 25},
		{"deathmatch of another game", 1, GAME_Morvane, 1.0, false, NoItem, 0, 20, 20},
		{"skill factor", 0, GAME_Tesk, 1.5, false, NoItem, 0, 20, 30},
		{"skill factor ignored", 0, GAME_Tesk, 1.5, true, NoItem, 0, 20, 20},
		{"added to a held item up to its maximum", 0, GAME_Tesk, 1.0, false, 45, 50, 20, 50},
		{"a full item stays as it is", 0, GAME_Tesk, 1.0, false, 50, 50, 20, 50},
		{"an item above its maximum is not lowered", 0, GAME_Tesk, 1.0, false, 60, 50, 20, 60},
		{"a sum past the int32 limit", 0, GAME_Tesk, 1.0, false, 2000000000, INT32_MAX, 2000000000, INT32_MAX},
		{"a scale past the int32 limit", 1, GAME_Tesk, 2.0, false, 0, INT32_MAX, INT32_MAX, INT32_MAX},
		{"a large new amount is clamped before the maximum", 1, GAME_Tesk, 2.0, false, NoItem, 0, INT32_MAX, 50},
	};
	for (const FCase &c : cases)
	{
		deathmatch = c.Deathmatch;
		GameProfile.GameType = c.Game;
		World.SetAmmoFactor(c.Factor);
		// A new owner with an empty inventory for each case, so that the head of its chain can be
		// checked below.
		AActor *owner = World.Spawn<AWpnMonster>();
		AInventory *held = nullptr;
		if (c.Held != NoItem)
		{
			held = World.Give<AWpnShells>(owner, c.Held);
			// Set after Give, replacing the class's 50, so a row can start above its maximum or
			// reach the int32 limit.
			held->MaxAmount = c.HeldMax;
		}
		AWeapon *gun = World.Spawn<AWpnGun>();
		gun->ItemFlags = c.IgnoreSkill ? uint32_t(AInventory::IGNORESKILL) : 0u;
		AInventory *given = WPN_GiveAmmo(gun, owner, &AWpnShells::StaticClass, c.Amount);
		ASSERT_NE(given, nullptr) << c.Why;
		EXPECT_EQ(given->Amount, c.Want) << c.Why;
		EXPECT_EQ(given->Owner, owner) << c.Why;
		// With an item held the chain must still begin with it: the ammunition was added there and
		// no second item was put in front.
		EXPECT_EQ(owner->invchain, held != nullptr ? held : given) << c.Why;
		if (held != nullptr)
		{
			EXPECT_EQ(given, held) << c.Why;
		}
	}
	// Without an ammunition class, or without an owner, there is nothing to give and the answer is
	// null.
	EXPECT_EQ(WPN_GiveAmmo(World.Spawn<AWpnGun>(), World.Monster, nullptr, 20), nullptr);
	EXPECT_EQ(WPN_GiveAmmo(World.Spawn<AWpnGun>(), nullptr, &AWpnShells::StaticClass, 20), nullptr);
}

TEST_F(WeaponAmmo, AddingToAnItemOnlyWhenItIsNotFull)
{
	// With a factor of 2, the 5 count as 10 and 30 becomes 40; the next 20 count as 40 but only 10
	// fit below 50. After that the call must answer false and leave the amount alone.
	World.SetAmmoFactor(2.0);
	AWeapon *gun = World.Spawn<AWpnGun>();
	AInventory *shells = World.Give<AWpnShells>(World.Monster, 30);
	EXPECT_TRUE(WPN_AddToAmmo(gun, shells, 5));
	EXPECT_EQ(shells->Amount, 40) << "scaled by the skill";
	EXPECT_TRUE(WPN_AddToAmmo(gun, shells, 20));
	EXPECT_EQ(shells->Amount, 50);
	EXPECT_FALSE(WPN_AddToAmmo(gun, shells, 20)) << "full";
	EXPECT_EQ(shells->Amount, 50);
	EXPECT_FALSE(WPN_AddToAmmo(gun, nullptr, 20));
}
}  // namespace
