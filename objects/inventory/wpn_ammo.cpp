// Ammunition checks, spending and giving for weapons. Amounts come from
// definitions and may be as large as an int32 holds, so every sum and scale
// is taken in 64 bits and clamped before it is stored.
#include "objects/inventory/wpn_ammo.h"

#include <algorithm>

#include "core/m_misc.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_skill.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_mobj.h"

namespace
{
// A missing item counts as 0, so a weapon that uses 0 of an ammunition it has no item for still
// passes the check in HasModeAmmo.
int32_t AmountOf(const AInventory *item)
{
	return item != nullptr ? item->Amount : 0;
}

// The skill's ammunition factor is 16.16 fixed point.
int64_t ScaleForSkill(const AWeapon *weapon, int64_t amount)
{
	if (weapon->ItemFlags & AInventory::IGNORESKILL)
		return amount;
	// The shift drops the fraction: 5 rounds at a factor of 1.5 (98304) give 491520 >> 16 = 7.
	return (amount * G_GetSkillValue(SKILLP_AmmoFactor)) >> 16;
}

// The item's amount grown by more, never past its maximum.
void AddToItem(AInventory *item, int64_t more)
{
	// Both callers make sure the item is below its maximum first; an item above it would be cut
	// down to it here.
	item->Amount = std::min(item->MaxAmount, ClampToInt32(int64_t(item->Amount) + more));
}

bool HasModeAmmo(AWeapon *weapon, EWeaponFireMode mode, bool requireAmmo)
{
	const bool alternate = mode == FIREMODE_Alternate;
	const uint32_t optional = alternate ? AWeapon::ALT_AMMO_OPTIONAL : AWeapon::AMMO_OPTIONAL;
	if (!requireAmmo && (weapon->WeaponFlags & optional))
		return true;
	// Bit 0 stands for enough Ammo1 and bit 1 for enough Ammo2, each measured against its own use
	// per shot.
	uint32_t enough = (AmountOf(weapon->Ammo1) >= weapon->AmmoUse1 ? 1u : 0u) |
	                  (AmountOf(weapon->Ammo2) >= weapon->AmmoUse2 ? 2u : 0u);
	// A weapon without an alternate attack never has ammunition for one.
	if (alternate && weapon->FindState(NAME_AltFire) == nullptr)
		enough &= 1u;
	const uint32_t usesBoth = alternate ? AWeapon::ALT_USES_BOTH : AWeapon::PRIMARY_USES_BOTH;
	// Every needed bit must be set: with only Ammo1 sufficient, enough is 1, so a primary attack
	// (1) passes while an alternate one (2) or one using both (3) fails.
	const uint32_t needed = (weapon->WeaponFlags & usesBoth) ? 3u : (alternate ? 2u : 1u);
	return (enough & needed) == needed;
}

void SpendFrom(AInventory *ammo, int32_t use)
{
	if (ammo == nullptr)
		return;
	// A shot costing 5 with 3 left leaves 0, not -2.
	ammo->Amount = std::max(0, ClampToInt32(int64_t(ammo->Amount) - use));
}
}  // namespace

bool WPN_HasAmmo(AWeapon *weapon, EWeaponFireMode mode, bool autoSwitch, bool requireAmmo)
{
	if (weapon == nullptr)
		return false;
	if (sv_infiniteammo)
		return true;
	// FIREMODE_Either ignores requireAmmo, so one attack with optional ammunition is sufficient.
	const bool has = mode == FIREMODE_Either
	                     ? HasModeAmmo(weapon, FIREMODE_Primary, false) || HasModeAmmo(weapon, FIREMODE_Alternate, false)
	                     : HasModeAmmo(weapon, mode, requireAmmo);
	if (has)
		return true;
	if (autoSwitch)
	{
		// The result stays false even when a change starts, because it speaks for this weapon and
		// not for the next one.
		if (APlayerPawn *pawn = weapon->OwnerPawn())
			pawn->ChooseNewWeapon(nullptr);
	}
	return false;
}

bool WPN_SpendAmmo(AWeapon *weapon, bool alternate, bool checkFirst)
{
	if (weapon == nullptr)
		return false;
	if (sv_infiniteammo)
		return true;
	// Optional ammunition passes this check even when short, and the spending below then takes
	// what is left. No weapon change starts from here.
	if (checkFirst && !WPN_HasAmmo(weapon, alternate ? FIREMODE_Alternate : FIREMODE_Primary, false, false))
		return false;
	const uint32_t usesBoth = alternate ? AWeapon::ALT_USES_BOTH : AWeapon::PRIMARY_USES_BOTH;
	const bool both = (weapon->WeaponFlags & usesBoth) != 0;
	if (alternate || both)
		SpendFrom(weapon->Ammo2, weapon->AmmoUse2);
	if (!alternate || both)
		SpendFrom(weapon->Ammo1, weapon->AmmoUse1);
	return true;
}

AInventory *WPN_GiveAmmo(AWeapon *weapon, AActor *owner, const FObjectClass *ammoType, int32_t amount)
{
	if (owner == nullptr || ammoType == nullptr || ammoType->ActorInfo == nullptr ||
	    !ammoType->IsDescendantOf(&AInventory::StaticClass))
		return nullptr;
	int64_t given = amount;
	// Multiplying before dividing keeps the half: 5 becomes 12, which the skill factor then
	// scales.
	if (deathmatch != 0 && GameProfile.GameType == GAME_Tesk)
		given = given * 5 / 2;
	given = ScaleForSkill(weapon, given);
	if (AInventory *held = owner->FindInventory(ammoType))
	{
		// A full item is returned untouched, so a non-null result doesn't prove that anything was
		// added.
		if (held->Amount < held->MaxAmount)
			AddToItem(held, given);
		return held;
	}
	auto *ammo = static_cast<AInventory *>(P_CreateActor(ammoType, 0, 0, 0, false));
	if (ammo == nullptr)
		return nullptr;
	// The given amount replaces whatever the new item started with, capped at its maximum.
	ammo->Amount = std::min(ammo->MaxAmount, ClampToInt32(given));
	ammo->JoinOwner(owner);
	return ammo;
}

bool WPN_AddToAmmo(AWeapon *weapon, AInventory *ammo, int32_t amount)
{
	if (ammo == nullptr || ammo->Amount >= ammo->MaxAmount)
		return false;
	// The result is true even if scaling rounds the amount down to 0.
	AddToItem(ammo, ScaleForSkill(weapon, amount));
	return true;
}

AWeapon *WPN_GiveWeaponClass(AWeapon *weapon, const FObjectClass *weaponType)
{
	AActor *owner = weapon->Owner;
	if (weaponType == nullptr || owner == nullptr || weaponType->ActorInfo == nullptr ||
	    !weaponType->IsDescendantOf(&AWeapon::StaticClass))
		return nullptr;
	// The descent check above is what makes this cast valid.
	if (AInventory *held = owner->FindInventory(weaponType))
		return static_cast<AWeapon *>(held);
	auto *given = static_cast<AWeapon *>(P_CreateActor(weaponType, 0, 0, 0, false));
	if (given == nullptr)
		return nullptr;
	given->JoinOwner(owner);
	return given;
}
