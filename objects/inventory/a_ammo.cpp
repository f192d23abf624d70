// Ammunition items and the backpack. A bigger pickup of an ammunition type
// arrives as that type; amounts are scaled by the skill unless the item
// says otherwise, and a thrown item says so, so that it is not scaled twice.
// Amounts come from definitions and may be as large as an int32 holds:
// sums and scales are taken in 64 bits and clamped before they are stored.
#include "objects/inventory/a_inventory.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/m_misc.h"
#include "core/objectclass.h"
#include "game/g_skill.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"

DEFINE_OBJECT_CLASS(AAmmo)
DEFINE_OBJECT_CLASS(ABackpackItem)

namespace
{
void SetAmmoDefaults()
{
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::KEEPDEPLETED));
	SetDefaultString(DP_ItemPickupSound, "misc/ammo_pkup");
}

FActorClassInfo AmmoInfo = {&AAmmo::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                            nullptr, nullptr, nullptr, SetAmmoDefaults};
FActorClassInfo BackpackInfo = {&ABackpackItem::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                nullptr, nullptr, nullptr, nullptr};
FNativeActorClassInfo AmmoInfoEntry(&AmmoInfo);
FNativeActorClassInfo BackpackInfoEntry(&BackpackInfo);

bool IgnoresSkill(const AInventory *item)
{
	return (item->ItemFlags & AInventory::IGNORESKILL) != 0;
}

// The skill's ammunition factor is 16.16 fixed point.
int32_t ScaledForSkill(const AInventory *item, int32_t amount)
{
	if (IgnoresSkill(item))
		return amount;
	return ClampToInt32((int64_t(amount) * G_GetSkillValue(SKILLP_AmmoFactor)) >> 16);
}

void AddUpToMax(AInventory *item, int32_t more)
{
	item->Amount = std::min(item->MaxAmount, ClampToInt32(int64_t(item->Amount) + more));
}

bool IsAmmoType(const FObjectClass *type)
{
	return type != nullptr && type->ParentClass == &AAmmo::StaticClass;
}

// What the backpack reads of an ammunition class's defaults; the default
// block is raw memory in the layout of the class.
struct FAmmoDefaults
{
	int32_t MaxAmount;
	int32_t BackpackAmount;
	int32_t BackpackMaxAmount;
};

DEFAULTS_ACCESS bool ReadAmmoDefaults(const FObjectClass *type, FAmmoDefaults &out)
{
	const auto *defaults = reinterpret_cast<const AAmmo *>(type->Defaults);
	if (defaults == nullptr)
		return false;
	out = {defaults->MaxAmount, defaults->BackpackAmount, defaults->BackpackMaxAmount};
	return true;
}

// Only a player's pawn has the weapon record a pickup may change.
FPlayer *PlayerOfPawn(AActor *actor)
{
	if (actor == nullptr || actor->playerrecord == nullptr ||
	    !actor->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return nullptr;
	return actor->playerrecord;
}

// The first rounds of a type make a player holding no weapon, or a weak
// one, change to the best weapon that fires them, when that is preferred.
void SwitchForFirstRounds(AActor *owner, const FObjectClass *ammoType)
{
	FPlayer *player = PlayerOfPawn(owner);
	if (player == nullptr || player->playerInfo.NeverSwitch || player->nextWeapon != NoWeaponChange)
		return;
	AWeapon *ready = player->activeWeapon;
	if (ready != nullptr && (ready->WeaponFlags & AWeapon::WIMPY_WEAPON) == 0)
		return;
	AWeapon *best = static_cast<APlayerPawn *>(owner)->FindBestWeapon(ammoType);
	if (best == nullptr)
		return;
	if (ready == nullptr || best->SelectionOrder < ready->SelectionOrder)
		player->nextWeapon = best;
}

AInventory *NewUnplacedItem(const FObjectClass *type)
{
	return static_cast<AInventory *>(P_CreateActor(type, 0, 0, 0, false));
}

// The first backpack's share of one ammunition type for the toucher.
void FillFromBackpack(AActor *toucher, const FObjectClass *type, int32_t amount, bool depleted)
{
	FAmmoDefaults defaults;
	if (!ReadAmmoDefaults(type, defaults))
		return;
	AInventory *ammo = toucher->FindInventory(type);
	if (ammo != nullptr)
	{
		ammo->MaxAmount = std::max(ammo->MaxAmount, defaults.BackpackMaxAmount);
		if (!depleted && ammo->Amount < ammo->MaxAmount)
			AddUpToMax(ammo, std::max(amount, 0));
		return;
	}
	ammo = NewUnplacedItem(type);
	if (ammo == nullptr)
		return;
	ammo->Amount = depleted || amount < 0 ? 0 : amount;
	ammo->MaxAmount = std::max(ammo->MaxAmount, defaults.BackpackMaxAmount);
	ammo->Amount = std::min(ammo->Amount, ammo->MaxAmount);
	ammo->JoinOwner(toucher);
}
}  // namespace

const FObjectClass *AMMO_BaseClass(const FObjectClass *type)
{
	for (; type != nullptr; type = type->ParentClass)
	{
		if (IsAmmoType(type))
			return type;
	}
	return nullptr;
}

void AAmmo::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(BackpackAmount).SerializeInt32(BackpackMaxAmount);
}

// A bigger pickup that does not remain on the map is destroyed here; the
// touch that called this still reads it in this tic, which a destroyed
// object allows until the thinkers are swept.
AInventory *AAmmo::CopyForToucher(AActor *toucher)
{
	const int32_t amount = ScaledForSkill(this, Amount);
	const FObjectClass *base = AMMO_BaseClass(FetchClass());
	AInventory *kept = nullptr;
	if (base == nullptr || base == FetchClass())
		kept = Super::CopyForToucher(toucher);
	else
	{
		if (!DisposeAfterPickup())
			Destroy();
		kept = NewUnplacedItem(base);
		if (kept != nullptr)
			kept->MakeCarried();
	}
	if (kept == nullptr)
		return nullptr;
	kept->Amount = std::min(amount, kept->MaxAmount);
	return kept;
}

AInventory *AAmmo::CreateDropCopy()
{
	AInventory *drop = Super::CreateDropCopy();
	if (drop != nullptr)
		drop->ItemFlags |= IGNORESKILL;
	return drop;
}

bool AAmmo::MergePickup(AInventory *offered)
{
	const FObjectClass *type = FetchClass();
	const FObjectClass *offeredType = offered->FetchClass();
	const bool matches = offeredType == type || (offeredType->IsDescendantOf(&AAmmo::StaticClass) &&
	                                             AMMO_BaseClass(offeredType) == type);
	if (!matches)
		return invchain != nullptr && invchain->MergePickup(offered);
	if (Amount >= MaxAmount)
		return true;
	const int32_t before = Amount;
	offered->ItemFlags |= PICKUPGOOD;
	AddUpToMax(this, ScaledForSkill(offered, offered->Amount));
	if (before == 0)
		SwitchForFirstRounds(Owner, type);
	return true;
}

void ABackpackItem::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	uint8_t depleted = bDepleted ? 1 : 0;
	arc.SerializeByte(depleted);
	bDepleted = depleted != 0;
}

AInventory *ABackpackItem::CopyForToucher(AActor *toucher)
{
	for (FObjectClass *type : FObjectClass::AllClasses())
	{
		FAmmoDefaults defaults;
		if (!IsAmmoType(type) || !ReadAmmoDefaults(type, defaults))
			continue;
		FillFromBackpack(toucher, type, ScaledForSkill(this, defaults.BackpackAmount), bDepleted);
	}
	return Super::CopyForToucher(toucher);
}

AInventory *ABackpackItem::CreateDropCopy()
{
	AInventory *drop = Super::CreateDropCopy();
	if (drop != nullptr && drop->FetchClass()->IsDescendantOf(&ABackpackItem::StaticClass))
		static_cast<ABackpackItem *>(drop)->bDepleted = true;
	return drop;
}

bool ABackpackItem::MergePickup(AInventory *offered)
{
	if (!offered->FetchClass()->IsDescendantOf(&ABackpackItem::StaticClass))
		return invchain != nullptr && invchain->MergePickup(offered);
	for (AInventory *item = Owner != nullptr ? Owner->invchain : nullptr; item != nullptr; item = item->invchain)
	{
		const FObjectClass *type = item->FetchClass();
		if (!IsAmmoType(type) || item->Amount >= item->MaxAmount)
			continue;
		FAmmoDefaults defaults;
		if (ReadAmmoDefaults(type, defaults))
			AddUpToMax(item, std::max(ScaledForSkill(offered, defaults.BackpackAmount), 0));
	}
	offered->ItemFlags |= PICKUPGOOD;
	return true;
}

void ABackpackItem::LeaveOwner()
{
	for (AInventory *item = Owner != nullptr ? Owner->invchain : nullptr; item != nullptr; item = item->invchain)
	{
		const FObjectClass *type = item->FetchClass();
		if (!IsAmmoType(type))
			continue;
		const auto *ammo = static_cast<const AAmmo *>(item);
		FAmmoDefaults defaults;
		if (item->MaxAmount != ammo->BackpackMaxAmount || !ReadAmmoDefaults(type, defaults))
			continue;
		item->MaxAmount = defaults.MaxAmount;
		item->Amount = std::min(item->Amount, item->MaxAmount);
	}
	Super::LeaveOwner();
}
