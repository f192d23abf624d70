// The item base class: its record (native states, defaults, the numbered
// properties it owns), its life as a thinker (ticking, archiving, leaving
// its owner when destroyed), the hooks its subclasses chain through the
// owner's inventory, the inventory bar's walks and the quest items. What an
// item does when touched, hidden, respawned or thrown is in a_pickups.cpp.
#include "objects/inventory/a_inventory.h"

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "actordefs/thingdef.h"
#include "core/farchive.h"
#include "core/objectclass.h"
#include "core/refstring.h"
#include "objects/a_itemdefaults.h"
#include "play/actors/p_mobj.h"
#include "sound/s_soundtable.h"
#include "video/v_texture.h"

DEFINE_OBJECT_CLASS(AInventory, Owner)
DEFINE_OBJECT_CLASS(APickupFlash)

namespace
{
// Item statistics live in their own stat list, carried or not.

FActorState AInventoryStates[AInventory::NumNativeStates] = {
	NativeState("TNT1", 'A', 1050, nullptr, &AInventoryStates[1]),
	NativeState("TNT1", 'A', 0, AInventory::RestorePosition, &AInventoryStates[2]),
	NativeState("TNT1", 'A', 1, AInventory::ReappearWithFog, nullptr),
	NativeState("ACLO", 'E', 1400, nullptr, &AInventoryStates[4]),
	NativeState("ACLO", 'A', 0, AInventory::RestorePosition, &AInventoryStates[5]),
	NativeState("ACLO", 'A', 4, AInventory::ReappearSound, &AInventoryStates[6]),
	NativeState("ACLO", 'B', 4, nullptr, &AInventoryStates[7]),
	NativeState("ACLO", 'A', 4, nullptr, &AInventoryStates[8]),
	NativeState("ACLO", 'B', 4, nullptr, &AInventoryStates[9]),
	NativeState("ACLO", 'C', 4, nullptr, &AInventoryStates[10]),
	NativeState("ACLO", 'B', 4, nullptr, &AInventoryStates[11]),
	NativeState("ACLO", 'C', 4, nullptr, &AInventoryStates[12]),
	NativeState("ACLO", 'D', 4, nullptr, &AInventoryStates[13]),
	NativeState("ACLO", 'C', 4, nullptr, &AInventoryStates[14]),
	NativeState("ACLO", 'D', 4, AInventory::ReappearQuiet, nullptr),
	NativeState("TNT1", 'A', -1, nullptr, nullptr),
	NativeState("TNT1", 'A', 1, nullptr, nullptr),
};

constexpr int NumPickupFlashStates = 10;
FActorState PickupFlashStates[NumPickupFlashStates] = {
	NativeState("ACLO", 'D', 3, nullptr, &PickupFlashStates[1]),
	NativeState("ACLO", 'C', 3, nullptr, &PickupFlashStates[2]),
	NativeState("ACLO", 'D', 3, nullptr, &PickupFlashStates[3]),
	NativeState("ACLO", 'C', 3, nullptr, &PickupFlashStates[4]),
	NativeState("ACLO", 'B', 3, nullptr, &PickupFlashStates[5]),
	NativeState("ACLO", 'C', 3, nullptr, &PickupFlashStates[6]),
	NativeState("ACLO", 'B', 3, nullptr, &PickupFlashStates[7]),
	NativeState("ACLO", 'A', 3, nullptr, &PickupFlashStates[8]),
	NativeState("ACLO", 'B', 3, nullptr, &PickupFlashStates[9]),
	NativeState("ACLO", 'A', 3, nullptr, nullptr),
};

void SetInventoryClassDefaults()
{
	SetDefaultInt(DP_ItemAmount, 1);
	SetDefaultInt(DP_ItemMaxAmount, 1);
	SetDefaultString(DP_UseSound, "misc/invuse");
	SetDefaultString(DP_ItemPickupSound, "misc/i_pkup");
}

void SetPickupFlashDefaults()
{
	SetDefaultInt(DP_SpawnState, 0);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_NOGRAVITY));
}

FNativeActorClassInfo AInventoryClassInfoEntry(&AInventoryClassInfo);
FNativeActorClassInfo APickupFlashClassInfoEntry(&APickupFlashClassInfo);
}  // namespace

FActorClassInfo AInventoryClassInfo = {
	&AInventory::StaticClass, AInventoryStates, nullptr, nullptr, AInventory::NumNativeStates, GAMEFILTER_Any, 0,
	-1, nullptr, nullptr, nullptr, SetInventoryClassDefaults};
FActorClassInfo APickupFlashClassInfo = {
	&APickupFlash::StaticClass, PickupFlashStates, nullptr, nullptr, NumPickupFlashStates, GAMEFILTER_Any, 0,
	-1, nullptr, nullptr, nullptr, SetPickupFlashDefaults};

FLastPickupMessage LastPickupMessage;

// A number of another family writes nothing: its field does not exist in an
// item, and a raw write would land in some other field of the actor.
DEFAULTS_ACCESS void SetInventoryDefault(EDefaultProperty number, const FDefaultValue &value)
{
	if (ClassBeingDefined == nullptr || !ClassBeingDefined->IsDescendantOf(&AInventory::StaticClass))
		return;
	auto *item = static_cast<AInventory *>(DefaultsBeingDefined);
	const int32_t v = value.Int;
	switch (number)
	{
	case DP_ArmorBonusSavePercent:
	case DP_ArmorBonusSaveAmount:
	case DP_ArmorBonusMaxSaveAmount: SetArmorBonusDefault(number, value); break;
	case DP_ItemPickupSound: item->PickupSound = uint16_t(v); break;
	case DP_ItemIcon: item->Icon = v; break;
	case DP_ItemAmount:
	case DP_ItemAmountAlt: item->Amount = v; break;
	case DP_ItemMaxAmount:
	case DP_ItemDefMaxAmount: item->MaxAmount = v; break;
	case DP_ItemRespawnTics: item->RespawnTics = v; break;
	case DP_ItemFlagsSet: item->ItemFlags |= uint32_t(v); break;
	case DP_ItemFlagsClear: item->ItemFlags &= ~uint32_t(v); break;
	default: break;
	}
}

void AInventory::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.ArchiveObjectRef(Owner);
	arc.SerializeInt32(Amount).SerializeInt32(MaxAmount).SerializeInt32(RespawnTics).SerializeInt32(ItemFlags);
	if (arc.IsStoring())
		R_SaveTextureRef(arc, Icon);
	else
		Icon = R_LoadTextureRef(arc);
	S_SerializeSoundByName(arc, PickupSound);
}

void AInventory::Destroy()
{
	if (Owner != nullptr)
		Owner->RemoveInventory(this);
	invchain = nullptr;
	Super::Destroy();
}

namespace
{
// The class's default block is raw memory in the layout of the class.
DEFAULTS_ACCESS uint32_t DefaultFlags1Of(AActor *actor)
{
	const auto *defaults = reinterpret_cast<const AActor *>(actor->FetchClass()->Defaults);
	return defaults != nullptr ? defaults->flagword1 : 0;
}
}  // namespace

uint32_t P_DefaultFlags1(AActor *actor)
{
	return DefaultFlags1Of(actor);
}

void AInventory::Tick()
{
	Super::Tick();
	if ((ObjectFlags & OF_PendingDestroy) != 0 || DropTime <= 0)
		return;
	if (--DropTime > 0)
		return;
	flagword1 |= DefaultFlags1Of(this) & (MF_PICKUPITEM | MF_SOLID);
}

void AInventory::BeginPlay()
{
	Super::BeginPlay();
	MoveToStatList(InventoryStat);
	flagword1 |= MF_DROPPED;
}

bool AInventory::RunDropAction(AActor *)
{
	return false;
}

bool AInventory::DrawPowerupIcon(int, int)
{
	return false;
}

void AInventory::TickEffect() {}

void AInventory::JoinOwner(AActor *owner)
{
	MakeCarried();
	owner->AddInventory(this);
}

void AInventory::LeaveOwner() {}

bool AInventory::UseItem(bool)
{
	return false;
}

void AInventory::AfterTravel() {}

void AInventory::OnOwnerDeath() {}

void AInventory::ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage)
{
	if (invchain != nullptr)
		invchain->ReduceDamage(damage, damageType, newDamage);
}

void AInventory::ScaleDamage(int32_t damage, FNameRef damageType, int32_t &newDamage, bool passive)
{
	if (invchain != nullptr)
		invchain->ScaleDamage(damage, damageType, newDamage, passive);
}

fixed_t AInventory::SpeedMultiplier()
{
	return invchain != nullptr ? invchain->SpeedMultiplier() : FRACUNIT;
}

fixed_t INV_SpeedFactor(const AActor *owner)
{
	return owner->invchain != nullptr ? owner->invchain->SpeedMultiplier() : FRACUNIT;
}

EWeaponSpriteAnswer AInventory::AdjustWeaponSprite(FWeaponSpriteLook &look)
{
	return invchain != nullptr ? invchain->AdjustWeaponSprite(look) : WSA_NoChange;
}

uint32_t AInventory::ScreenBlend()
{
	return 0;
}

// An item whose destruction leaves it in the chain (a faulty class) is taken
// out here, or the loop would never end. Its next link is read first: at
// shutdown a destruction frees the item at once.
void P_DestroyAllInventory(AActor *owner)
{
	while (AInventory *item = owner->invchain)
	{
		AInventory *next = item->invchain;
		item->Destroy();
		if (owner->invchain == item)
			owner->invchain = next;
	}
}

namespace
{
// A new item of the class at the map's origin: its pick-up decides where it
// ends up. Null for a class that makes no item.
AInventory *CreateItem(const FObjectClass *itemClass)
{
	if (itemClass == nullptr || itemClass->ActorInfo == nullptr ||
	    !itemClass->IsDescendantOf(&AInventory::StaticClass))
		return nullptr;
	return static_cast<AInventory *>(P_CreateActor(itemClass, 0, 0, 0, false));
}

bool OfferItem(AActor *actor, AInventory *item)
{
	if (item->PickUpBy(actor))
		return true;
	item->Destroy();
	return false;
}

bool InBar(const AInventory *item)
{
	return (item->ItemFlags & AInventory::INVBAR) != 0;
}
}  // namespace

AInventory *P_GiveNewItem(AActor *actor, const FObjectClass *itemClass)
{
	AInventory *item = CreateItem(itemClass);
	if (item == nullptr)
		return nullptr;
	return OfferItem(actor, item) ? item : nullptr;
}

bool P_GiveNewItemAmount(AActor *actor, const FObjectClass *itemClass, int32_t amount)
{
	AInventory *item = CreateItem(itemClass);
	if (item == nullptr)
		return false;
	item->Amount = amount;
	item->flagword1 |= AActor::MF_DROPPED;
	return OfferItem(actor, item);
}

AInventory *INV_NextInBar(AInventory *item)
{
	if (item == nullptr)
		return nullptr;
	for (AInventory *next = item->invchain; next != nullptr; next = next->invchain)
	{
		if (InBar(next))
			return next;
	}
	return nullptr;
}

AInventory *INV_PrevInBar(AInventory *item)
{
	if (item == nullptr || item->Owner == nullptr)
		return nullptr;
	AInventory *last = nullptr;
	for (AInventory *walk = item->Owner->invchain; walk != nullptr && walk != item; walk = walk->invchain)
	{
		if (InBar(walk))
			last = walk;
	}
	return last;
}

// The table has room for 31 numbers, but only 1 to 30 may be given.
void INV_GiveQuestItem(const FObjectClass *itemClass, AActor *actor)
{
	constexpr int32_t LastGivenQuest = 30;
	if (itemClass == nullptr || actor == nullptr)
		return;
	const int32_t quest = itemClass->Meta.GetInt(AIMETA_GiveQuest, 0);
	if (quest < 1 || quest > LastGivenQuest)
		return;
	P_GiveNewItem(actor, QuestItemClasses[quest]);
}
