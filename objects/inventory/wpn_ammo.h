// The ammunition bookkeeping of weapons: whether a weapon may fire, what a
// shot spends, and what a weapon pickup gives its owner. The fire actions of
// the games and of definitions go through these, never through the fields.
#pragma once

#include <cstdint>

class AActor;
class AInventory;
class AWeapon;
class FObjectClass;

// Which attack an ammunition check is for.
enum EWeaponFireMode : int32_t
{
	FIREMODE_Primary = 0,
	FIREMODE_Alternate = 1,
	FIREMODE_Either = 2,
};

// Whether the weapon (null: none) has the ammunition for the mode. Without requireAmmo a
// mode whose ammunition is optional always has enough. When there is too
// little and autoSwitch is set, a player owner starts changing to another
// weapon.
bool WPN_HasAmmo(AWeapon *weapon, EWeaponFireMode mode, bool autoSwitch, bool requireAmmo);
// Spends one shot's ammunition (never below 0); false only when checkFirst
// found too little, and then nothing is spent.
bool WPN_SpendAmmo(AWeapon *weapon, bool alternate, bool checkFirst);
// Gives the owner that amount of the ammunition class, scaled for the game
// and skill: the owner's item of exactly that class (full or not), a new one
// when it had none, null for a null owner or class or one that makes no item.
AInventory *WPN_GiveAmmo(AWeapon *weapon, AActor *owner, const FObjectClass *ammoType, int32_t amount);
// Adds the amount, scaled for the skill, to an ammunition item that is not
// full; false for no item or a full one.
bool WPN_AddToAmmo(AWeapon *weapon, AInventory *ammo, int32_t amount);
// The weapon owner's item of the weapon class, made and given when missing;
// null for a null class, a class that is no weapon, or a weapon with no owner.
AWeapon *WPN_GiveWeaponClass(AWeapon *weapon, const FObjectClass *weaponType);

