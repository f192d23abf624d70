// Weapon pieces: collected one by one, each adding its bit to a hidden
// holder item of its weapon, until the pieces are complete and the weapon
// itself is given. Every piece gives the weapon's ammunition as it is
// taken; the completed weapon gives none of its own on top.
//
// The piece count comes from definitions (the weapon's health); a count a
// 32-bit holder mask cannot complete is refused when definitions finish,
// and the mask is taken in 64 bits so that a count of 32 still works.
#include "objects/inventory/a_inventory.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/objectclass.h"
#include "play/actors/p_mobj.h"

DEFINE_OBJECT_CLASS(AWeaponPiece, FullWeapon)
DEFINE_OBJECT_CLASS(AWeaponHolder)

namespace
{
void SetWeaponHolderDefaults()
{
	SetDefaultInt(DP_FlagsSet1, int32_t(AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP));
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::UNDROPPABLE));
}

FActorClassInfo WeaponPieceInfo = {&AWeaponPiece::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                   nullptr, nullptr, nullptr, nullptr};
FActorClassInfo WeaponHolderInfo = {&AWeaponHolder::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0,
                                    -1, nullptr, nullptr, nullptr, SetWeaponHolderDefaults};
FNativeActorClassInfo WeaponPieceInfoEntry(&WeaponPieceInfo);
FNativeActorClassInfo WeaponHolderInfoEntry(&WeaponHolderInfo);

constexpr int32_t PieceCountMask = 0xff;

// What a pickup of the weapon class gives, as its defaults say.
struct FWeaponGifts
{
	const FObjectClass *AmmoType1;
	const FObjectClass *AmmoType2;
	int32_t AmmoGive1;
	int32_t AmmoGive2;
};

DEFAULTS_ACCESS FWeaponGifts WeaponGiftsOf(const FObjectClass *weaponClass)
{
	const auto *defaults = reinterpret_cast<const AWeapon *>(weaponClass->Defaults);
	return {defaults->AmmoType1, defaults->AmmoType2, defaults->AmmoGive1, defaults->AmmoGive2};
}

// A class reference read back must name a class of the expected kind, or
// the savegame is refused.
void SerializeClassOfKind(FArchive &arc, const FObjectClass *&type, const FObjectClass *expected, const char *owner)
{
	if (arc.IsStoring())
	{
		arc.WriteClassRef(type);
		return;
	}
	FObjectClass *read = arc.ReadClassRef();
	if (read != nullptr && !read->IsDescendantOf(expected))
		I_RaiseError("The weapon type of a %s in the savegame is %s, which is no weapon class\n", owner,
		             read->TypeName.GetText());
	type = read;
}

AWeaponHolder *FindHolder(AActor *owner, const FObjectClass *weaponClass)
{
	for (AInventory *item = owner->invchain; item != nullptr; item = item->invchain)
	{
		if (!item->FetchClass()->IsDescendantOf(&AWeaponHolder::StaticClass))
			continue;
		auto *holder = static_cast<AWeaponHolder *>(item);
		if (holder->WeaponClass == weaponClass)
			return holder;
	}
	return nullptr;
}

AWeaponHolder *CreateHolder(AActor *owner, const FObjectClass *weaponClass)
{
	auto *holder = static_cast<AWeaponHolder *>(P_CreateActor(&AWeaponHolder::StaticClass, 0, 0, 0, false));
	if (holder == nullptr)
		return nullptr;
	holder->PiecesHeld = 0;
	holder->WeaponClass = weaponClass;
	holder->JoinOwner(owner);
	return holder;
}

// Both gifts are offered even when the first is taken; whether either was.
bool GiveWeaponAmmo(AActor *toucher, const FWeaponGifts &gifts)
{
	const bool first = P_GiveNewItemAmount(toucher, gifts.AmmoType1, gifts.AmmoGive1);
	const bool second = P_GiveNewItemAmount(toucher, gifts.AmmoType2, gifts.AmmoGive2);
	return first || second;
}

// The ammunition came with the pieces: the weapon joins without giving
// more, and keeps its class's gifts for when it is thrown and taken again.
AWeapon *GiveCompletedWeapon(AActor *toucher, const FObjectClass *weaponClass, const FWeaponGifts &gifts)
{
	auto *weapon = static_cast<AWeapon *>(P_CreateActor(weaponClass, 0, 0, 0, false));
	if (weapon == nullptr)
		return nullptr;
	weapon->AmmoGive1 = 0;
	weapon->AmmoGive2 = 0;
	weapon->JoinOwner(toucher);
	weapon->AmmoGive1 = gifts.AmmoGive1;
	weapon->AmmoGive2 = gifts.AmmoGive2;
	return weapon;
}
}  // namespace

DEFAULTS_ACCESS int32_t WPN_PieceCount(const FObjectClass *weaponClass)
{
	if (weaponClass == nullptr || weaponClass->Defaults == nullptr)
		return 0;
	return reinterpret_cast<const AActor *>(weaponClass->Defaults)->health & PieceCountMask;
}

uint32_t WPN_CompletePieceMask(int32_t pieceCount)
{
	if (pieceCount <= 0 || pieceCount > MaxPiecesPerWeapon)
		return 0;
	return uint32_t((uint64_t(1) << pieceCount) - 1);
}

void AWeaponPiece::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	SerializeClassOfKind(arc, WeaponClass, &AWeapon::StaticClass, "weapon piece");
	arc.ArchiveObjectRef(FullWeapon);
	arc.SerializeInt32(PieceValue);
}

bool AWeaponPiece::StaysAfterPickup()
{
	return WPN_StaysInMap(this);
}

// A piece of no weapon (the native base, or a class whose weapon was never
// named) has nothing to complete and is never taken.
bool AWeaponPiece::PickUpBy(AActor *toucher)
{
	const bool stays = StaysAfterPickup();
	FullWeapon = nullptr;
	if (WeaponClass == nullptr || WeaponClass->Defaults == nullptr)
		return false;
	AWeaponHolder *holder = FindHolder(toucher, WeaponClass);
	if (holder == nullptr)
		holder = CreateHolder(toucher, WeaponClass);
	if (holder == nullptr)
		return false;
	const FWeaponGifts gifts = WeaponGiftsOf(WeaponClass);
	const bool hadPiece = (holder->PiecesHeld & PieceValue) != 0;
	if (stays && hadPiece)
		return false;
	const bool tookAmmo = GiveWeaponAmmo(toucher, gifts);
	if (!stays && hadPiece && !tookAmmo)
		return false;
	if (!hadPiece)
	{
		holder->PiecesHeld |= PieceValue;
		const uint32_t complete = WPN_CompletePieceMask(WPN_PieceCount(WeaponClass));
		if (complete != 0 && holder->PiecesHeld == complete && toucher->FindInventory(WeaponClass) == nullptr)
			FullWeapon = GiveCompletedWeapon(toucher, WeaponClass, gifts);
	}
	INV_GiveQuestItem(FetchClass(), toucher);
	VanishAfterPickup();
	return true;
}

const char *AWeaponPiece::GetPickupText()
{
	if (FullWeapon != nullptr)
		return FullWeapon->GetPickupText();
	return Super::GetPickupText();
}

void AWeaponPiece::StartPickupSound(AActor *toucher)
{
	if (FullWeapon != nullptr)
	{
		FullWeapon->StartPickupSound(toucher);
		return;
	}
	Super::StartPickupSound(toucher);
}

void AWeaponHolder::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(PiecesHeld);
	SerializeClassOfKind(arc, WeaponClass, &AWeapon::StaticClass, "weapon holder");
}
