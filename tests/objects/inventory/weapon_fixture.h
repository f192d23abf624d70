// What the weapon tests share: two ammunition classes, a gun with every
// weapon state and its powered twin, a gun whose Ready frame its sprite does
// not have, a player pawn that counts its weapon changes, and a fixture that
// builds their defaults in a one-room level with a player body and a
// monster, and puts everything back when the test ends.
#pragma once

#include <cstdint>

#include "actordefs/info.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "tests/support/scopedstate.h"

class AWpnShells : public AAmmo
{
	DECLARE_OBJECT_CLASS(AWpnShells, AAmmo)
};

class AWpnCells : public AAmmo
{
	DECLARE_OBJECT_CLASS(AWpnCells, AAmmo)
};

// Ammunition one class further down, which definitions may not name.
class AWpnBigShells : public AWpnShells
{
	DECLARE_OBJECT_CLASS(AWpnBigShells, AWpnShells)
};

// Ready, Select, Deselect, Fire, Hold and AltFire; gives 20 shells, a shot
// spends 1; its twin is the powered gun.
class AWpnGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AWpnGun, AWeapon)
};

class AWpnPoweredGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AWpnPoweredGun, AWeapon)
};

class AWpnBadFrameGun : public AWeapon
{
	DECLARE_OBJECT_CLASS(AWpnBadFrameGun, AWeapon)
};

class AWpnPawn : public APlayerPawn
{
	DECLARE_OBJECT_CLASS(AWpnPawn, APlayerPawn)
public:
	AWeapon *ChooseNewWeapon(const FObjectClass *ammoType) override;

	int32_t WeaponChanges;
};

class AWpnMonster : public AActor
{
	DECLARE_OBJECT_CLASS(AWpnMonster, AActor)
};

enum EGunState : int32_t
{
	GUN_Ready,
	GUN_Select,
	GUN_Deselect,
	GUN_Fire,
	GUN_Hold,
	GUN_AltFire,
	GUN_PoweredReady,
	GUN_BadFrameReady,
	NumGunStates,
};
extern FActorState GunStates[NumGunStates];

class FWeaponFixture
{
public:
	FWeaponFixture();
	~FWeaponFixture();
	FWeaponFixture(const FWeaponFixture &) = delete;
	FWeaponFixture &operator=(const FWeaponFixture &) = delete;

	// A new actor of the class at the room's centre (a map item for items).
	template <typename T>
	T *Spawn()
	{
		return static_cast<T *>(SpawnOf(&T::StaticClass));
	}
	AActor *SpawnOf(const FObjectClass *type);
	// The same as a thing the map placed: not DROPPED, as spawned items are.
	template <typename T>
	T *Place()
	{
		T *item = Spawn<T>();
		item->flagword1 &= ~AActor::MF_DROPPED;
		return item;
	}
	// An item of the class joined to the owner with that amount.
	template <typename T>
	T *Give(AActor *owner, int32_t amount)
	{
		T *item = Spawn<T>();
		item->JoinOwner(owner);
		item->Amount = amount;
		return item;
	}
	// The skill's ammunition factor (16.16) until the fixture goes.
	void SetAmmoFactor(double factor);
	// A label of the class's label tree set to the state until the fixture
	// goes (the powered gun's Ready, to share or not share the gun's).
	void SetReadyState(const FObjectClass *type, FActorState *state);

	FScopedState State;
	AWpnPawn *Body;       // player 0's body
	FPlayer *Player;
	AWpnMonster *Monster;
};
