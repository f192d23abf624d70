// The weapon power-up: the ready weapon turns into its powered twin when it
// starts, and a powered ready or pending weapon turns back when it ends.
#include <gtest/gtest.h>

#include "core/dthinker.h"
#include "objects/inventory/a_powerupkinds.h"
#include "play/actors/p_player.h"
#include "tests/objects/inventory/weapon_fixture.h"

namespace
{
// Drives the power through two player fields: activeWeapon, set before the pickup, and nextWeapon,
// which is read after the power is destroyed. A gun given to an actor brings its powered twin as
// SisterWeapon, and the tests compare those pointers.
class WeaponPowerup : public testing::Test
{
protected:
	FWeaponFixture World;

	// The duration is set before the pickup, so the effect starts with it; the caller keeps the
	// pointer to end the power by Destroy.
	APowerWeaponLevel2 *GivePower(AActor *owner, int32_t tics)
	{
		auto *power = World.Spawn<APowerWeaponLevel2>();
		power->EffectTics = tics;
		EXPECT_TRUE(power->PickUpBy(owner));
		return power;
	}
};
}  // namespace

TEST_F(WeaponPowerup, TheReadyWeaponBecomesItsPoweredTwinAndComesBack)
{
	AWeapon *gun = World.Give<AWpnGun>(World.Body, 1);
	AWeapon *powered = gun->SisterWeapon;
	ASSERT_NE(powered, nullptr);
	World.Player->activeWeapon = gun;
	// With nothing pending beforehand, a gun found in nextWeapon later can only come from the
	// power.
	World.Player->nextWeapon = NoWeaponChange;

	APowerWeaponLevel2 *power = GivePower(World.Body, 1400);
	EXPECT_EQ(World.Player->activeWeapon, powered);
	EXPECT_EQ(World.Player->weaponLayers[PLAYERSPRITE_Weapon].state, &GunStates[GUN_PoweredReady])
	    << "their Ready states differ, so the layer shows the twin's";

	power->Destroy();
	EXPECT_EQ(World.Player->nextWeapon, gun) << "the powered weapon is lowered for the normal one";
}

TEST_F(WeaponPowerup, TheEndTurnsAPendingPoweredWeaponBack)
{
	struct FCase
	{
		const char *Why;
		bool PendingPowered;
		bool PendingNone;
	};
	const FCase cases[] = {
		{"a pending powered weapon", true, false},
		{"a pending normal weapon", false, false},
		{"no change pending", false, true},
	};
	for (const FCase &c : cases)
	{
		AWeapon *gun = World.Give<AWpnGun>(World.Body, 1);
		AWeapon *powered = gun->SisterWeapon;
		// Without a ready weapon, the result at the end depends on the pending one alone.
		World.Player->activeWeapon = nullptr;
		APowerWeaponLevel2 *power = GivePower(World.Body, 1400);
		AWeapon *pending = c.PendingNone ? NoWeaponChange : c.PendingPowered ? powered : gun;
		World.Player->nextWeapon = pending;
		power->Destroy();
		// Only a pending twin is swapped for the gun; a pending gun and NoWeaponChange come
		// through untouched.
		EXPECT_EQ(World.Player->nextWeapon, c.PendingPowered ? gun : pending) << c.Why;
		P_DestroyAllInventory(World.Body);
	}
}

TEST_F(WeaponPowerup, AWeaponWithoutAPoweredTwinStaysAndMonstersKeepTheirs)
{
	AWeapon *gun = World.Give<AWpnGun>(World.Body, 1);
	AWeapon *powered = gun->SisterWeapon;
	World.Player->activeWeapon = powered;
	GivePower(World.Body, 1400);
	EXPECT_EQ(World.Player->activeWeapon, powered) << "the normal gun is no powered twin of the powered one";

	AWeapon *monsterGun = World.Give<AWpnGun>(World.Monster, 1);
	// Lending the monster the player's record shows that having a record is not enough for the
	// change.
	World.Monster->playerrecord = World.Player;
	World.Player->activeWeapon = monsterGun;
	APowerWeaponLevel2 *onMonster = GivePower(World.Monster, 1400);
	EXPECT_EQ(World.Player->activeWeapon, monsterGun) << "only a player pawn's weapons change";
	onMonster->Destroy();
	World.Monster->playerrecord = nullptr;
}
