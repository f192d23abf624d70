// Items that actors carry, as the game flow, the archive, net commands and
// cheats use them: the inventory chain, weapons, armour, keys and powerups.
//
// Items form a chain through their owner. The classes hold only what those
// callers read and set; the rest arrives with the item code.
#pragma once

#include <cstdint>

#include "core/basictypes.h"
#include "play/actors/actor.h"

class FObjectClass;

class AInventory : public AActor
{
	DECLARE_OBJECT_CLASS(AInventory, AActor)
public:
	// Item flags.
	enum : uint32_t
	{
		KEEPDEPLETED = 0x01,    // stays in the inventory at an amount of 0
		INVBAR = 0x02,          // shown in the inventory bar
		HUBPOWER = 0x04,        // kept across the levels of a hub
		INTERHUBSTRIP = 0x08,   // taken away between hubs
		UNDROPPABLE = 0x10,     // cannot be dropped
		IGNORESKILL = 0x4000,   // amounts are not scaled by the skill's ammunition factor
	};

	// Whether the item lets the toucher pick it up (and is taken).
	virtual bool PickUpBy(AActor *toucher);
	// Tells the item it travelled with its owner to another level.
	virtual void Travelled();
	// Told while it leaves its owner's chain, before the owner is cleared.
	virtual void LeaveOwner();
	// Whether using the item took effect.
	virtual bool UseItem();
	// What to throw into the world when the owner drops the item, or null
	// when it cannot be dropped.
	virtual AInventory *CreateDropCopy();
	// A carried item leaves its owner's chain first, so that no chain keeps
	// a destroyed item.
	void Destroy() override;
	// The item's effect on its owner, once per tic while carried.
	virtual void TickEffect();

	AActor *Owner;  // the actor that carries the item
	int32_t Amount;
	int32_t MaxAmount;
	int32_t Icon;   // texture of the item's icon
	uint32_t ItemFlags;
};

// Destroys every item of the owner's chain that the test picks.
template <typename FTest>
void P_DestroyInventoryItemsWhere(AActor *owner, FTest test)
{
	for (AInventory *item = owner->invchain, *next; item != nullptr; item = next)
	{
		next = item->invchain;
		if (test(item))
			item->Destroy();
	}
}

// Destroys items until the owner's chain is empty.
void P_DestroyAllInventory(AActor *owner);

class AWeapon : public AInventory
{
	DECLARE_OBJECT_CLASS(AWeapon, AInventory)
public:
	// Weapon flags.
	enum : uint32_t
	{
		WIMPY_WEAPON = 0x01,     // switched away from when ammunition is picked up
		CHEATNOTWEAPON = 0x02,   // not given by the weapons cheat
		POWERED_UP = 0x04,       // the powered form of its sister weapon
		AMMO_OPTIONAL = 0x20,    // primary fire needs no ammunition
	};

	uint32_t WeaponFlags;
	int32_t SelectionOrder;  // lower is preferred
	int32_t AmmoGive1, AmmoGive2;
	AWeapon *SisterWeapon;
	FObjectClass *AmmoType1;
	FObjectClass *AmmoType2;
	AInventory *Ammo1;
	AInventory *Ammo2;
};

class ABasicArmor : public AInventory
{
	DECLARE_OBJECT_CLASS(ABasicArmor, AInventory)
public:
	int32_t SaveAmount;
	fixed_t SavePercent;
};

class AKey : public AInventory
{
	DECLARE_OBJECT_CLASS(AKey, AInventory)
public:
	// Set in the defaults of real keys, the only ones the key cheat gives.
	bool RealKey;
};

// A timed effect on its owner.
class APowerup : public AInventory
{
	DECLARE_OBJECT_CLASS(APowerup, AInventory)
public:
	int32_t EffectTics;
};

class APowerInvulnerable : public APowerup
{
	DECLARE_OBJECT_CLASS(APowerInvulnerable, APowerup)
};

class ATalvoArmor : public AInventory
{
	DECLARE_OBJECT_CLASS(ATalvoArmor, AInventory)
public:
	static constexpr int NumPieces = 4;
	fixed_t ArmorValues[NumPieces];
	fixed_t ClassArmor;                 // the player class's own slot
	fixed_t SlotIncrements[NumPieces];  // what a full piece of each slot is worth
};

// The families the respawn rules and the cheats tell apart.
class AAmmo : public AInventory
{
	DECLARE_OBJECT_CLASS(AAmmo, AInventory)
};

class AArmor : public AInventory
{
	DECLARE_OBJECT_CLASS(AArmor, AInventory)
};

class APowerupGiver : public AInventory
{
	DECLARE_OBJECT_CLASS(APowerupGiver, AInventory)
};

// Items that the use-all-items command skips.
class APuzzleItem : public AInventory
{
	DECLARE_OBJECT_CLASS(APuzzleItem, AInventory)
};

// Creates an item of the class at the origin (never a replacement) and
// offers it to the actor: the item, or null when it was refused (and
// destroyed) or the class is no item class.
AInventory *P_GiveNewItem(AActor *actor, const FObjectClass *itemClass);
// The same with that amount and marked DROPPED; whether the actor took it. A
// null class gives nothing.
bool P_GiveNewItemAmount(AActor *actor, const FObjectClass *itemClass, int32_t amount);

// Which fire a weapon's ammunition is checked for.
enum EWeaponFireMode : int32_t
{
	WPN_FirePrimary = 0,
	WPN_FireAlternate = 1,
	WPN_FireEither = 2,
};
// Whether the weapon holds enough ammunition for the mode; with autoSwitch
// its owner may change weapons when it does not; with requireAmmo a weapon
// that needs none still has to hold some.
bool WPN_HasAmmo(AWeapon *weapon, EWeaponFireMode mode, bool autoSwitch, bool requireAmmo);
// The product (16.16) of the speed factors of the owner's items: 1.0 with
// none.
fixed_t INV_SpeedFactor(const AActor *owner);

// The item after or before this one in the inventory bar, or null.
AInventory *INV_NextInBar(AInventory *item);
AInventory *INV_PrevInBar(AInventory *item);
