// Armour: the worn percentage armour with the pickups that replace it and
// the bonuses that add to it, and the third game's slot armour whose pieces
// wear down with every hit. Both hang in the owner's chain and lower damage
// through its damage hook. Armour values come from definitions and may be
// as large as an int32 holds, so every sum and product is taken in 64 bits
// and clamped before it is stored.
#include "objects/inventory/a_inventory.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/m_misc.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "play/actors/p_mobj.h"
#include "video/v_texture.h"

DEFINE_OBJECT_CLASS(AArmor)
DEFINE_OBJECT_CLASS(ABasicArmor)
DEFINE_OBJECT_CLASS(ABasicArmorPickup)
DEFINE_OBJECT_CLASS(ABasicArmorBonus)
DEFINE_OBJECT_CLASS(ATalvoArmor)

namespace
{
// A fresh worn armour without a save fraction takes one third of each hit.
constexpr fixed_t OneThird = 0x5555;
constexpr fixed_t OneHalf = 0x8000;
// Slot armour: a total above this saves no more; a piece worn below this
// is gone; a unit of a piece is worth this; damage of this size or more
// strips every piece at once; pieces may exceed the class's increments by
// this much in total.
constexpr fixed_t SlotTotalCap = 100 * FRACUNIT;
constexpr fixed_t SlotWornOut = 2 * FRACUNIT;
constexpr fixed_t SlotUnit = 5 * FRACUNIT;
constexpr int32_t StrippingDamage = 10000;
constexpr fixed_t SlotExtraAllowance = 20 * FRACUNIT;
// A hit wears a piece by damage x increment / this.
constexpr int64_t SlotWearDivisor = 300;
// The whole points a slot total saves: damage x total / this, at most
// total >> SlotSaveCapShift (twice the armour points).
constexpr int64_t SlotSaveDivisor = int64_t(100) * FRACUNIT;
constexpr int SlotSaveCapShift = 15;

void SetArmorDefaults()
{
	SetDefaultString(DP_ItemPickupSound, "misc/armor_pkup");
}

void SetBasicArmorDefaults()
{
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::KEEPDEPLETED));
}

void SetBasicArmorPickupDefaults()
{
	SetDefaultInt(DP_ItemMaxAmount, 0);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::AUTOACTIVATE));
}

void SetBasicArmorBonusDefaults()
{
	SetDefaultInt(DP_ItemMaxAmount, 0);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::AUTOACTIVATE | AInventory::ALWAYSPICKUP));
	SetDefaultInt(DP_ArmorBonusSavePercent, OneThird);
}

void SetTalvoArmorDefaults()
{
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::KEEPDEPLETED | AInventory::UNDROPPABLE));
}

constexpr FActorClassInfo ArmorRecord(FObjectClass &type, void (*defaults)())
{
	return {&type, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1, nullptr, nullptr, nullptr, defaults};
}

FActorClassInfo ArmorInfo = ArmorRecord(AArmor::StaticClass, SetArmorDefaults);
FActorClassInfo BasicArmorInfo = ArmorRecord(ABasicArmor::StaticClass, SetBasicArmorDefaults);
FActorClassInfo BasicArmorPickupInfo = ArmorRecord(ABasicArmorPickup::StaticClass, SetBasicArmorPickupDefaults);
FActorClassInfo BasicArmorBonusInfo = ArmorRecord(ABasicArmorBonus::StaticClass, SetBasicArmorBonusDefaults);
FActorClassInfo TalvoArmorInfo = ArmorRecord(ATalvoArmor::StaticClass, SetTalvoArmorDefaults);

FNativeActorClassInfo ArmorInfoEntry(&ArmorInfo);
FNativeActorClassInfo BasicArmorInfoEntry(&BasicArmorInfo);
FNativeActorClassInfo BasicArmorPickupInfoEntry(&BasicArmorPickupInfo);
FNativeActorClassInfo BasicArmorBonusInfoEntry(&BasicArmorBonusInfo);
FNativeActorClassInfo TalvoArmorInfoEntry(&TalvoArmorInfo);

int32_t ClampedSum(int64_t a, int64_t b)
{
	return ClampToInt32(a + b);
}

// A new worn armour, out of the world and at the head of the owner's chain.
ABasicArmor *WearNewArmor(AActor *owner)
{
	auto *armor = static_cast<ABasicArmor *>(P_CreateActor(&ABasicArmor::StaticClass, 0, 0, 0, false));
	if (armor == nullptr)
		return nullptr;
	armor->MakeCarried();
	owner->AddInventory(armor);
	return armor;
}

ABasicArmor *WornArmorOf(AActor *owner)
{
	return static_cast<ABasicArmor *>(owner->FindInventory(&ABasicArmor::StaticClass));
}

// The carried armour pickup with the highest save fraction, the first in
// chain order on a tie.
ABasicArmorPickup *BestKeptPickup(AActor *owner)
{
	ABasicArmorPickup *best = nullptr;
	for (AInventory *item = owner->invchain; item != nullptr; item = item->invchain)
	{
		if (!item->FetchClass()->IsDescendantOf(&ABasicArmorPickup::StaticClass))
			continue;
		auto *pickup = static_cast<ABasicArmorPickup *>(item);
		if (best == nullptr || pickup->SavePercent > best->SavePercent)
			best = pickup;
	}
	return best;
}

// The icon of the worn armour by game and save fraction; none in the third
// game.
const char *ArmorIconName(fixed_t saveFraction)
{
	switch (GameProfile.GameType)
	{
	case GAME_Tesk: return saveFraction == OneThird ? "ARM1A0" : "ARM2A0";
	case GAME_Morvane: return saveFraction == OneHalf ? "SHLDA0" : "SHD2A0";
	case GAME_Vendil: return saveFraction == OneThird ? "I_ARM2" : "I_ARM1";
	default: return nullptr;
	}
}

int64_t SlotTotal(const fixed_t (&slots)[ATalvoArmor::NumSlots])
{
	int64_t total = 0;
	for (fixed_t value : slots)
		total += value;
	return total;
}
}  // namespace

DEFAULTS_ACCESS void SetArmorBonusDefault(EDefaultProperty number, const FDefaultValue &value)
{
	if (ClassBeingDefined == nullptr || !ClassBeingDefined->IsDescendantOf(&ABasicArmorBonus::StaticClass))
		return;
	auto *bonus = static_cast<ABasicArmorBonus *>(DefaultsBeingDefined);
	switch (number)
	{
	case DP_ArmorBonusSavePercent: bonus->SavePercent = value.Int; break;
	case DP_ArmorBonusSaveAmount: bonus->SaveAmount = value.Int; break;
	case DP_ArmorBonusMaxSaveAmount: bonus->MaxSaveAmount = value.Int; break;
	default: break;
	}
}

// ---------------------------------------------------------------------------
// The worn percentage armour

void ABasicArmor::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(SaveFraction).SerializeInt32(BonusCapacity);
}

// A missing picture is looked up again on later tics: a lookup by name
// allocates nothing.
void ABasicArmor::Tick()
{
	Super::Tick();
	if ((ObjectFlags & OF_PendingDestroy) != 0 || Icon > 0)
		return;
	const char *name = ArmorIconName(SaveFraction);
	if (name == nullptr)
		return;
	const int id = R_LookupTexture(name, USE_Any);
	if (id > 0)
		Icon = id;
}

AInventory *ABasicArmor::CopyForToucher(AActor *)
{
	auto *copy = static_cast<ABasicArmor *>(P_CreateActor(&ABasicArmor::StaticClass, 0, 0, 0, false));
	if (copy == nullptr)
		return nullptr;
	copy->Amount = Amount;
	copy->MaxAmount = MaxAmount;
	copy->Icon = Icon;
	copy->SaveFraction = SaveFraction != 0 ? SaveFraction : OneThird;
	copy->BonusCapacity = BonusCapacity;
	VanishAfterPickup();
	return copy;
}

bool ABasicArmor::MergePickup(AInventory *offered)
{
	if (offered->FetchClass() == &ABasicArmor::StaticClass)
		return true;
	return invchain != nullptr && invchain->MergePickup(offered);
}

// Only positive shares are saved: a negative fraction or amount from a
// definition must not add damage or armour points.
void ABasicArmor::ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage)
{
	if (damageType != FNameRef(NAME_Drowning))
	{
		const int64_t share = (int64_t(damage) * SaveFraction) >> FRACBITS;
		const int32_t saved = int32_t(std::clamp<int64_t>(share, 0, std::max(Amount, 0)));
		newDamage = ClampedSum(newDamage, -int64_t(saved));
		Amount -= saved;
		if (Amount <= 0)
		{
			SaveFraction = 0;
			if (Owner != nullptr)
			{
				if (ABasicArmorPickup *kept = BestKeptPickup(Owner))
					Owner->UseInventory(kept);
			}
		}
		damage = newDamage;
	}
	// Read after the use: it may have destroyed the item that came next.
	if (invchain != nullptr)
		invchain->ReduceDamage(damage, damageType, newDamage);
}

// ---------------------------------------------------------------------------
// Armour pickups

void ABasicArmorPickup::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(SavePercent).SerializeInt32(SaveAmount).SerializeInt32(DropTime);
}

AInventory *ABasicArmorPickup::CopyForToucher(AActor *toucher)
{
	auto *copy = static_cast<ABasicArmorPickup *>(Super::CopyForToucher(toucher));
	if (copy == nullptr || copy == this)
		return copy;
	copy->SavePercent = SavePercent;
	copy->SaveAmount = SaveAmount;
	return copy;
}

// An armour item kept in the inventory is not put on over worn armour when
// it is picked up.
bool ABasicArmorPickup::UseItem(bool atPickup)
{
	if (Owner == nullptr)
		return false;
	ABasicArmor *armor = WornArmorOf(Owner);
	if (armor != nullptr)
	{
		if (armor->Amount >= int64_t(SaveAmount) + armor->BonusCapacity)
			return false;
		if (atPickup && armor->Amount > 0 && MaxAmount > 0)
			return false;
	}
	else if ((armor = WearNewArmor(Owner)) == nullptr)
		return false;
	armor->SaveFraction = SavePercent;
	armor->Amount = ClampedSum(armor->BonusCapacity, SaveAmount);
	armor->MaxAmount = SaveAmount;
	armor->Icon = Icon;
	return true;
}

// ---------------------------------------------------------------------------
// Armour bonuses

void ABasicArmorBonus::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(SavePercent).SerializeInt32(SaveAmount).SerializeInt32(MaxSaveAmount);
	arc.SerializeInt32(MaxBonus).SerializeInt32(MaxBonusMax);
}

AInventory *ABasicArmorBonus::CopyForToucher(AActor *toucher)
{
	auto *copy = static_cast<ABasicArmorBonus *>(Super::CopyForToucher(toucher));
	if (copy == nullptr || copy == this)
		return copy;
	copy->SavePercent = SavePercent;
	copy->SaveAmount = SaveAmount;
	copy->MaxSaveAmount = MaxSaveAmount;
	copy->MaxBonus = MaxBonus;
	copy->MaxBonusMax = MaxBonusMax;
	return copy;
}

bool ABasicArmorBonus::UseItem(bool)
{
	if (Owner == nullptr)
		return false;
	ABasicArmor *armor = WornArmorOf(Owner);
	if (armor == nullptr)
	{
		if ((armor = WearNewArmor(Owner)) == nullptr)
			return false;
		armor->Amount = 0;
		armor->MaxAmount = MaxSaveAmount;
	}
	bool raised = false;
	if (MaxBonus > 0 && armor->BonusCapacity < MaxBonusMax)
	{
		armor->BonusCapacity = std::min(MaxBonusMax, ClampedSum(armor->BonusCapacity, MaxBonus));
		raised = true;
	}
	const int32_t points = std::min(SaveAmount, MaxSaveAmount);
	if (points < 1)
		return raised || MaxBonus < 1;
	const int32_t limit = ClampedSum(MaxSaveAmount, armor->BonusCapacity);
	if (armor->Amount >= limit)
		return raised;
	if (armor->Amount < 1)
	{
		armor->Icon = Icon;
		armor->SaveFraction = SavePercent;
		armor->Amount = 0;
	}
	armor->Amount = std::min(limit, ClampedSum(armor->Amount, points));
	armor->MaxAmount = std::max(armor->MaxAmount, MaxSaveAmount);
	return true;
}

// ---------------------------------------------------------------------------
// Slot armour

void ATalvoArmor::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	for (fixed_t &value : SlotValues)
		arc.SerializeInt32(value);
	for (fixed_t &increment : Increments)
		arc.SerializeInt32(increment);
}

AInventory *ATalvoArmor::CopyForToucher(AActor *)
{
	auto *copy = static_cast<ATalvoArmor *>(P_CreateActor(&ATalvoArmor::StaticClass, 0, 0, 0, false));
	if (copy == nullptr)
		return nullptr;
	copy->AddPiece(this);
	VanishAfterPickup();
	return copy;
}

AInventory *ATalvoArmor::CreateDropCopy()
{
	return nullptr;
}

bool ATalvoArmor::MergePickup(AInventory *offered)
{
	if (!offered->FetchClass()->IsDescendantOf(&ATalvoArmor::StaticClass))
		return invchain != nullptr && invchain->MergePickup(offered);
	if (AddPiece(offered))
		offered->ItemFlags |= PICKUPGOOD;
	return true;
}

bool ATalvoArmor::AddPiece(const AInventory *piece)
{
	const int32_t slot = piece->health;
	if (slot < 0 || slot >= NumPieces)
		return false;
	if (piece->Amount < 1)
	{
		if (SlotValues[slot] >= Increments[slot])
			return false;
		SlotValues[slot] = Increments[slot];
		return true;
	}
	int64_t allowed = int64_t(SlotValues[ClassSlot]) + SlotExtraAllowance;
	for (fixed_t increment : Increments)
		allowed += increment;
	if (SlotTotal(SlotValues) >= allowed)
		return false;
	SlotValues[slot] = ClampedSum(SlotValues[slot], int64_t(piece->Amount) * SlotUnit);
	return true;
}

// A total at or below 0 (negative class values from a definition) and a
// damage at or below 0 save nothing and wear nothing: they would otherwise
// add damage or armour.
void ATalvoArmor::ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage)
{
	const int64_t sum = SlotTotal(SlotValues);
	if (damageType != FNameRef(NAME_Drowning) && sum > 0 && damage > 0)
	{
		const int64_t total = std::min<int64_t>(sum, SlotTotalCap);
		for (int i = 0; i < NumPieces; ++i)
		{
			if (damage >= StrippingDamage)
			{
				SlotValues[i] = 0;
				continue;
			}
			if (SlotValues[i] == 0)
				continue;
			const int64_t wear = std::max<int64_t>(0, int64_t(damage) * Increments[i] / SlotWearDivisor);
			SlotValues[i] = ClampedSum(SlotValues[i], -wear);
			if (SlotValues[i] < SlotWornOut)
				SlotValues[i] = 0;
		}
		const int64_t saved = std::min(int64_t(damage) * total / SlotSaveDivisor, total >> SlotSaveCapShift);
		newDamage = ClampedSum(newDamage, -saved);
		damage = newDamage;
	}
	if (invchain != nullptr)
		invchain->ReduceDamage(damage, damageType, newDamage);
}
