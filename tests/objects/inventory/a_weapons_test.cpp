// The weapon item: when a map weapon stays, what a second copy gives, what
// joining an owner brings along (ammunition, the twin, the switch), using,
// raising and reverting a powered weapon, the state choice, the Ready-frame
// refusal and dropping.
#include <gtest/gtest.h>

#include <vector>

#include "core/dthinker.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "objects/inventory/wpn_ammo.h"
#include "tests/objects/inventory/weapon_fixture.h"

namespace
{
// Checks the rules of the weapon item against one monster, one player and the player's body, all
// held by the fixture. The player's activeWeapon is the weapon in hand and nextWeapon the pending
// one, with NoWeaponChange for none, and most effects are read from these two. Joining an owner is
// the step that links Ammo1 and SisterWeapon, so tests which use those links join first. Tests
// that loop over a table share one world, so each case sets its globals again or removes the
// weapons that would disturb the next.
class Weapon : public testing::Test
{
protected:
	FWeaponFixture World;
};

// Reads the flag of an object that has been destroyed but whose memory is still there, so it suits
// a check made right after the call that destroyed it.
bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// The owner's invchain is the head of the list and each item's invchain is the next link, so one
// loop walks both.
std::vector<const FObjectClass *> ClassesCarried(AActor *owner)
{
	std::vector<const FObjectClass *> classes;
	for (AInventory *item = owner->invchain; item != nullptr; item = item->invchain)
		classes.push_back(item->FetchClass());
	return classes;
}

// The answers follow one rule: a dropped weapon goes. Any other stays under weapon stay, or in a
// multiplayer game that is not deathmatch and does not always apply the flags. Cooperative play
// without weapon stay therefore keeps it, while deathmatch needs the setting.
TEST_F(Weapon, StayRule)
{
	struct FCase
	{
		const char *Why;
		bool WeaponStay, Multiplayer;
		int32_t Deathmatch;
		bool AlwaysApply, Dropped;
		bool WantStays;
	} const cases[] = {
		{"single player", false, false, 0, false, false, false},
		{"weapon stay", true, false, 0, false, false, true},
		{"weapon stay, dropped", true, false, 0, false, true, false},
		{"cooperative", false, true, 0, false, false, true},
		{"cooperative, dropped", false, true, 0, false, true, false},
		{"cooperative with the flags always applied", false, true, 0, true, false, false},
		{"deathmatch", false, true, 1, false, false, false},
		{"deathmatch with weapon stay", true, true, 1, false, false, true},
	};
	for (const FCase &c : cases)
	{
		// All four settings are written in every case, so none carries over from the case before.
		sv_weaponstay = c.WeaponStay;
		Game.MultiplayerGame = c.Multiplayer;
		deathmatch = c.Deathmatch;
		alwaysapplydmflags = c.AlwaysApply;
		AWeapon *gun = World.Place<AWpnGun>();
		if (c.Dropped)
			gun->flagword1 |= AActor::MF_DROPPED;
		EXPECT_EQ(gun->StaysAfterPickup(), c.WantStays) << c.Why;
	}
}

// The argument tells whether the trigger is still held. When it is, the hold state is preferred
// and the plain fire state is the fallback; a weapon without any alternate fire answers null.
TEST_F(Weapon, StateChoice)
{
	AWeapon *gun = World.Spawn<AWpnGun>();
	AWeapon *powered = World.Spawn<AWpnPoweredGun>();
	EXPECT_EQ(gun->ReadyState(), &GunStates[GUN_Ready]);
	EXPECT_EQ(gun->SelectState(), &GunStates[GUN_Select]);
	EXPECT_EQ(gun->DeselectState(), &GunStates[GUN_Deselect]);
	EXPECT_EQ(gun->FireState(false), &GunStates[GUN_Fire]);
	EXPECT_EQ(gun->FireState(true), &GunStates[GUN_Hold]) << "re-firing enters Hold";
	EXPECT_EQ(gun->AltFireState(true), &GunStates[GUN_AltFire]) << "no AltHold: AltFire again";
	EXPECT_EQ(powered->FireState(true), &GunStates[GUN_Fire]) << "no Hold: Fire again";
	EXPECT_EQ(powered->AltFireState(false), nullptr);
}

// Joining brings the ammunition and the twin, whichever of the two comes
// first, and each finds the other already carried.
TEST_F(Weapon, JoiningGivesAmmunitionAndTheTwin)
{
	for (bool poweredFirst : {false, true})
	{
		AActor *owner = World.Spawn<AWpnMonster>();
		// The cast gives both branches the type AWeapon pointer; two different derived pointers
		// would have no common type here.
		AWeapon *first = poweredFirst ? static_cast<AWeapon *>(World.Spawn<AWpnPoweredGun>()) : World.Spawn<AWpnGun>();
		first->JoinOwner(owner);
		auto *gun = static_cast<AWeapon *>(owner->FindInventory(&AWpnGun::StaticClass));
		auto *powered = static_cast<AWeapon *>(owner->FindInventory(&AWpnPoweredGun::StaticClass));
		ASSERT_NE(gun, nullptr) << poweredFirst;
		ASSERT_NE(powered, nullptr) << poweredFirst;
		EXPECT_EQ(gun->SisterWeapon, powered) << poweredFirst;
		EXPECT_EQ(powered->SisterWeapon, gun) << poweredFirst;
		AInventory *shells = owner->FindInventory(&AWpnShells::StaticClass);
		ASSERT_NE(shells, nullptr) << poweredFirst;
		EXPECT_EQ(shells->Amount, 20) << poweredFirst << ": only the gun gives shells";
		EXPECT_EQ(gun->Ammo1, shells) << poweredFirst;
		EXPECT_EQ(powered->Ammo1, shells) << poweredFirst;
		// The count catches a twin or an ammunition item that was given twice, which the lookups
		// by class above would not notice.
		EXPECT_EQ(ClassesCarried(owner).size(), 4u) << poweredFirst << ": two weapons, shells and cells";
	}
}

TEST_F(Weapon, JoiningAPlayerMakesTheWeaponPending)
{
	struct FCase
	{
		const char *Why;
		bool NeverSwitch;
		uint32_t Flags;
		bool WantPending;
	} const cases[] = {
		{"switches", false, 0, true},
		{"the player never switches on pickup", true, 0, false},
		{"the weapon never is switched to", false, AWeapon::NO_AUTO_SWITCH, false},
	};
	for (const FCase &c : cases)
	{
		// The pending weapon is reset here, or the gun left pending by the first case would still
		// be there in the next.
		World.Player->nextWeapon = NoWeaponChange;
		World.Player->playerInfo.NeverSwitch = c.NeverSwitch;
		AWeapon *gun = World.Spawn<AWpnBadFrameGun>();
		gun->WeaponFlags = c.Flags;
		gun->JoinOwner(World.Body);
		EXPECT_EQ(World.Player->nextWeapon, c.WantPending ? gun : NoWeaponChange) << c.Why;
		// Without this the gun of the next case would join a body that already carries one.
		gun->Destroy();
	}
}

// The answer of UseItem is false throughout, so the effect of each call has to be read from
// nextWeapon.
TEST_F(Weapon, UsingChoosesThePoweredTwinUnderThePowerUp)
{
	AWeapon *gun = World.Spawn<AWpnGun>();
	gun->JoinOwner(World.Body);
	AWeapon *powered = gun->SisterWeapon;
	ASSERT_NE(powered, nullptr);

	World.Player->activeWeapon = gun;
	World.Player->nextWeapon = NoWeaponChange;
	EXPECT_FALSE(gun->UseItem(false)) << "a weapon is never used up";
	EXPECT_EQ(World.Player->nextWeapon, NoWeaponChange) << "already the ready weapon";

	World.Player->activeWeapon = nullptr;
	EXPECT_FALSE(gun->UseItem(false));
	EXPECT_EQ(World.Player->nextWeapon, gun);

	// The use just above left gun pending, so the field is cleared to show that the powered twin
	// does not set it.
	World.Player->nextWeapon = NoWeaponChange;
	EXPECT_FALSE(powered->UseItem(false));
	EXPECT_EQ(World.Player->nextWeapon, NoWeaponChange) << "the powered twin does nothing";

	World.Body->AddInventory(World.Spawn<APowerWeaponLevel2>());
	EXPECT_FALSE(gun->UseItem(false));
	EXPECT_EQ(World.Player->nextWeapon, powered);
}

TEST_F(Weapon, RaisingAtOnce)
{
	AWeapon *gun = World.Spawn<AWpnGun>();
	gun->JoinOwner(World.Body);
	// A pending twin and a fully raised layer are set up first, so that clearing the change and
	// lowering the weapon to WEAPONBOTTOM can both be seen.
	World.Player->nextWeapon = gun->SisterWeapon;
	World.Player->weaponLayers[0].offsetY = WEAPONTOP;
	gun->RaiseNow();
	EXPECT_EQ(World.Player->nextWeapon, NoWeaponChange);
	EXPECT_EQ(World.Player->activeWeapon, gun);
	EXPECT_EQ(World.Player->weaponLayers[0].offsetY, WEAPONBOTTOM);

	AWeapon *monsterGun = World.Spawn<AWpnGun>();
	monsterGun->JoinOwner(World.Monster);
	monsterGun->RaiseNow();
	EXPECT_EQ(World.Player->activeWeapon, gun) << "a monster's weapon touches no player";
	// A weapon without an owner has no player to change; the call just has to return.
	World.Spawn<AWpnGun>()->RaiseNow();
}

TEST_F(Weapon, RevertingThePoweredTwin)
{
	struct FCase
	{
		const char *Why;
		bool SharedReady;
		bool PendingOther;
		bool WantReadyAtOnce, WantPendingSister;
	} const cases[] = {
		{"the same Ready state: swapped at once", true, false, true, false},
		{"another Ready state: the twin is pending", false, false, false, true},
		{"another Ready state, another change pending", false, true, false, false},
	};
	for (const FCase &c : cases)
	{
		AWeapon *gun = World.Spawn<AWpnGun>();
		gun->JoinOwner(World.Body);
		AWeapon *powered = gun->SisterWeapon;
		ASSERT_NE(powered, nullptr) << c.Why;
		// The Ready label belongs to the class and not to this one weapon, so the old state is
		// kept here and put back right after the revert, before any check of the outcome.
		FActorState *poweredReady = powered->ReadyState();
		if (c.SharedReady)
			powered->FetchClass()->ActorInfo->ChangeLabelState(NAME_Ready, &GunStates[GUN_Ready]);
		World.Player->activeWeapon = powered;
		World.Player->nextWeapon = c.PendingOther ? World.Spawn<AWpnBadFrameGun>() : NoWeaponChange;
		// Holds what nextWeapon must still be when the revert leaves it alone: NoWeaponChange in
		// the first case, the other gun in the third.
		AWeapon *pendingBefore = World.Player->nextWeapon;

		gun->RevertPowered();
		EXPECT_EQ(World.Player->activeWeapon, powered) << c.Why << ": the normal twin reverts nothing";
		powered->RevertPowered();
		powered->FetchClass()->ActorInfo->ChangeLabelState(NAME_Ready, poweredReady);

		EXPECT_EQ(World.Player->activeWeapon, c.WantReadyAtOnce ? gun : powered) << c.Why;
		EXPECT_EQ(World.Player->nextWeapon, c.WantPendingSister ? gun : pendingBefore) << c.Why;
		P_DestroyAllInventory(World.Body);
	}
	// With a monster as owner there is no player whose weapon could be swapped, and the call must
	// simply return.
	AWeapon *monsterGun = World.Spawn<AWpnPoweredGun>();
	monsterGun->JoinOwner(World.Monster);
	monsterGun->RevertPowered();
}

TEST_F(Weapon, APickupNeedsADrawableReadyFrame)
{
	for (AActor *refused : {World.SpawnOf(&AWpnBadFrameGun::StaticClass), World.SpawnOf(&AWeapon::StaticClass)})
	{
		// The refusal comes from PickUpBy itself, and the weapon must survive it, which is why the
		// pointer can still be read on the next line.
		EXPECT_FALSE(static_cast<AWeapon *>(refused)->PickUpBy(World.Body)) << refused->FetchClass()->TypeName.GetText();
		EXPECT_FALSE(IsDestroyed(refused)) << "the refused weapon stays in the map";
	}
	EXPECT_EQ(World.Body->invchain, nullptr);
}
// The whole pickup: a first copy is taken (a staying one as a new copy), a
// second one only for the ammunition it adds.
TEST_F(Weapon, PickingUpFirstAndSecondCopies)
{
	// Zero shells would be a real amount, so a negative number marks the cases in which no gun is
	// held.
	constexpr int32_t NotHeld = -1;
	struct FCase
	{
		const char *Why;
		bool WeaponStay, Dropped;
		int32_t HeldShells;  // NotHeld: no gun carried before
		bool WantTaken;
		bool WantItself;     // the map gun itself is carried (else a copy, or nothing new)
		int32_t WantShells;
	} const cases[] = {
		{"first copy", false, false, NotHeld, true, true, 20},
		{"first copy that stays", true, false, NotHeld, true, false, 20},
		{"first copy, dropped, under weapon stay", true, true, NotHeld, true, true, 20},
		{"second copy with room for ammunition", false, false, 10, true, false, 30},
		{"second copy, ammunition full", false, false, 50, false, false, 50},
		{"second copy that stays", true, false, 10, false, false, 10},
	};
	for (const FCase &c : cases)
	{
		sv_weaponstay = c.WeaponStay;
		P_DestroyAllInventory(World.Body);
		AWeapon *held = nullptr;
		if (c.HeldShells != NotHeld)
		{
			held = World.Spawn<AWpnGun>();
			held->JoinOwner(World.Body);
			// Joining has already given 20 shells, so the amount is overwritten to start the case
			// from a known number. With 10 held, the map gun's 20 make 30; with 50 the shells are
			// full, nothing can be added and the gun is refused.
			held->Ammo1->Amount = c.HeldShells;
		}
		AWeapon *map = World.Place<AWpnGun>();
		if (c.Dropped)
			map->flagword1 |= AActor::MF_DROPPED;
		EXPECT_EQ(map->PickUpBy(World.Body), c.WantTaken) << c.Why;
		auto *carried = static_cast<AWeapon *>(World.Body->FindInventory(&AWpnGun::StaticClass));
		ASSERT_NE(carried, nullptr) << c.Why;
		if (held != nullptr)
		{
			EXPECT_EQ(carried, held) << c.Why << ": one gun carried";
		}
		// A staying weapon answers true for a first copy but hands over a new gun, so the carried
		// one differs from the map one. A staying second copy gives nothing, even with room for
		// shells: 10 remain 10.
		EXPECT_EQ(carried == map, c.WantItself) << c.Why;
		ASSERT_NE(carried->Ammo1, nullptr) << c.Why;
		EXPECT_EQ(carried->Ammo1->Amount, c.WantShells) << c.Why;
		EXPECT_EQ(map->Owner == nullptr, !c.WantItself) << c.Why;
	}
}


TEST_F(Weapon, AThrownWeaponCarriesNoAmmunition)
{
	AWeapon *gun = World.Spawn<AWpnGun>();
	gun->JoinOwner(World.Monster);
	AWeapon *powered = gun->SisterWeapon;
	ASSERT_NE(powered, nullptr);

	// The powered twin gives no ammunition of its own: its normal twin is thrown.
	auto *thrown = static_cast<AWeapon *>(powered->CreateDropCopy());
	ASSERT_NE(thrown, nullptr);
	EXPECT_EQ(thrown->FetchClass(), &AWpnGun::StaticClass);
	EXPECT_EQ(thrown->AmmoGive1, 0);
	EXPECT_EQ(thrown->AmmoGive2, 0);
	EXPECT_TRUE(IsDestroyed(powered)) << "the carried twin goes";
	EXPECT_EQ(World.Monster->FindInventory(&AWpnPoweredGun::StaticClass), nullptr);

	AActor *taker = World.Spawn<AWpnMonster>();
	// The taker had no shells before. Joining still creates the shells item, but the thrown gun's
	// zero AmmoGive1 leaves it at 0 where a fresh gun would give 20.
	thrown->JoinOwner(taker);
	AInventory *shells = taker->FindInventory(&AWpnShells::StaticClass);
	ASSERT_NE(shells, nullptr);
	EXPECT_EQ(shells->Amount, 0) << "picking it up gives only the weapon";
}
}  // namespace
