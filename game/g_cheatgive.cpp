// Giving and taking items by name or by category, as the give and take net
// commands apply them to the player who sent them, and the item helpers the
// numbered cheats share.
//
// Names and amounts come from peers: names are looked up without creating
// names, amounts are clamped, and a node refuses what it would refuse its
// own user.
#include "game/g_cheatgive.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "actordefs/d_dehacked.h"
#include "actordefs/defaults.h"
#include "console/c_cmds.h"
#include "console/c_console.h"
#include "console/c_print.h"
#include "core/m_misc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_cheats.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"

namespace CheatItems
{
// Turns a give or take request into changes to the player's inventory and health. A name is tried
// as "all", then as a category, then as an inventory class. Giving ends in most cases in
// G_CheatGiveOne, which spawns an item at the body, scales it and offers it for pickup, so the
// item's own pickup rules still decide; health and ammo counts are written directly. Taking edits
// or destroys what hangs on the body's invchain. The entry points fetch the body first and do
// nothing without one whose health is above 0.
bool IsLocal(int player) { return player == Game.ConsolePlayerNumber; }

FObjectClass *FindInventoryClass(const char *name)
{
	FObjectClass *type = FObjectClass::FindClassNamed(name);
	if (type == nullptr || type->ActorInfo == nullptr || !type->IsDescendantOf(&AInventory::StaticClass))
		return nullptr;
	return type;
}

APlayerPawn *LivingBody(int player)
{
	APlayerPawn *body = G_Players[player].body;
	return body != nullptr && body->health >= 0 ? body : nullptr;
}

APlayerPawn *HealthyBody(int player)
{
	APlayerPawn *body = G_Players[player].body;
	return body != nullptr && body->health > 0 ? body : nullptr;
}

bool IsKindOf(AInventory *item, const FObjectClass *type) { return item->FetchClass()->IsDescendantOf(type); }

AInventory *FindItem(AActor *owner, const FObjectClass *type)
{
	// A failed class lookup can be passed straight in, as TakeCategory does for the backpack.
	if (type == nullptr)
		return nullptr;
	for (AInventory *item = owner->invchain; item != nullptr; item = item->invchain)
	{
		// The class must be equal, not merely derived: a carried subclass of the type is not
		// found.
		if (item->FetchClass() == type)
			return item;
	}
	return nullptr;
}

const AActor *ClassDefaults(const FObjectClass *type)
{
	// A class whose instances are smaller than AActor has too few default bytes, and reading actor
	// fields through the cast would run past them.
	if (type == nullptr || type->Defaults == nullptr || type->Size < sizeof(AActor))
		return nullptr;
	return reinterpret_cast<const AActor *>(type->Defaults);
}

// The default instance is never constructed: its fields are read without
// the checks that need a constructed object.
DEFAULTS_ACCESS int32_t DefaultHealth(AActor *body)
{
	const AActor *defaults = ClassDefaults(body->FetchClass());
	// Without usable defaults the current health stands in, so a caller that restores to this
	// value changes nothing.
	return defaults != nullptr ? defaults->health : body->health;
}

void SetHealth(int player, AActor *body, int32_t health)
{
	body->health = health;
	G_Players[player].health = health;
}

bool TogglePowerup(int player, AActor *body, const char *className)
{
	FObjectClass *type = FindInventoryClass(className);
	if (type == nullptr)
		return false;
	if (AInventory *carried = FindItem(body, type))
	{
		carried->Destroy();
		return false;
	}
	G_CheatGiveOne(player, type, 0);
	// The body may refuse the pickup, so the answer comes from looking in the inventory again, not
	// from having tried.
	return FindItem(body, type) != nullptr;
}

AInventory *SpawnCheatItem(AActor *body, FObjectClass *type)
{
	AActor *spawned = P_CreateActor(type, body->X, body->Y, body->Z, false);
	if (spawned == nullptr)
		return nullptr;
	// What was really spawned is checked, because the cast below is only valid for an AInventory.
	if (!spawned->FetchClass()->IsDescendantOf(&AInventory::StaticClass))
	{
		spawned->Destroy();
		return nullptr;
	}
	return static_cast<AInventory *>(spawned);
}

// Armour counts its points, not its items: an amount multiplies them.
void ScaleCheatItem(AInventory *item, int amount)
{
	if (IsKindOf(item, &ABasicArmorPickup::StaticClass))
	{
		auto *armor = static_cast<ABasicArmorPickup *>(item);
		// The product is formed in double because it can pass the int32 range: 100 points times 5
		// give 500, but 100000 times 32767 is about 3.3 billion and has to be saturated.
		armor->SaveAmount = SaturateToInt32(double(armor->SaveAmount) * amount);
		return;
	}
	if (IsKindOf(item, &ABasicArmorBonus::StaticClass))
	{
		auto *bonus = static_cast<ABasicArmorBonus *>(item);
		bonus->SaveAmount = SaturateToInt32(double(bonus->SaveAmount) * amount);
		return;
	}
	// For other items the amount replaces the spawned count and does not multiply it: 50 asked
	// with a MaxAmount of 25 gives 25.
	item->Amount = std::min(amount, item->MaxAmount);
}

// Ends the caller's hold on the item. Set every field before this call and don't touch the item
// afterwards, since a refused one is already destroyed.
void OfferToBody(AInventory *item, AActor *body)
{
	if (!item->PickUpBy(body))
		item->Destroy();
}

void GiveNamed(int player, const char *className, int amount)
{
	if (FObjectClass *type = FindInventoryClass(className))
		G_CheatGiveOne(player, type, amount);
}

}  // namespace CheatItems

using namespace CheatItems;

namespace
{
const char *BackpackClassName()
{
	switch (GameProfile.GameType)
	{
	case GAME_Tesk:
		return "Backpack";
	case GAME_Morvane:
		return "BagOfHolding";
	case GAME_Vendil:
		return "AmmoSatchel";
	default:
		// Games not listed, GAME_Talvo among them, have no backpack class, and both the give and
		// the take category then do nothing.
		return nullptr;
	}
}

// Matches only direct children of Ammo. Ammo itself and classes two or more steps below it are
// left out.
bool IsDirectAmmoClass(const FObjectClass *type)
{
	const FObjectClass *ammo = FObjectClass::FindClassNamed("Ammo");
	return ammo != nullptr && type->ParentClass == ammo;
}

// Spawnable inventory classes in the registry's order, for the categories.
template <typename FVisit>
void ForEachItemClass(FVisit visit)
{
	for (FObjectClass *type : FObjectClass::AllClasses())
	{
		if (type->ActorInfo != nullptr && type->IsDescendantOf(&AInventory::StaticClass))
			visit(type);
	}
}

const AInventory *ItemDefaults(const FObjectClass *type)
{
	// The size is checked against AInventory, not AActor, because callers read Icon and MaxAmount,
	// which lie in the inventory part.
	if (type->Defaults == nullptr || type->Size < sizeof(AInventory))
		return nullptr;
	return reinterpret_cast<const AInventory *>(type->Defaults);
}

void GiveAmmo(int player, AActor *body)
{
	ForEachItemClass([&](FObjectClass *type) {
		if (!IsDirectAmmoClass(type))
			return;
		AInventory *carried = FindItem(body, type);
		// A type not yet carried is first given once so that there is an entry to fill. The pickup
		// can fail, hence the second lookup and the null check after it.
		if (carried == nullptr)
		{
			G_CheatGiveOne(player, type, 0);
			carried = FindItem(body, type);
		}
		if (carried != nullptr)
			carried->Amount = carried->MaxAmount;
	});
}

void GiveKeys(int player)
{
	ForEachItemClass([&](FObjectClass *type) {
		if (!type->IsDescendantOf(&AKey::StaticClass) || type->Size < sizeof(AKey) || type->Defaults == nullptr)
			return;
		// Keys whose default KeyNumber is 0 are passed over.
		if (reinterpret_cast<const AKey *>(type->Defaults)->KeyNumber != 0)
			G_CheatGiveOne(player, type, 0);
	});
}

void GiveWeapons(int player)
{
	FPlayer &record = G_Players[player];
	// Picking up weapons may choose a new nextWeapon. The value from before the loop is put back
	// at the end, so the give leaves the pending weapon as it was.
	AWeapon *pending = record.nextWeapon;
	ForEachItemClass([&](FObjectClass *type) {
		if (!type->IsDescendantOf(&AWeapon::StaticClass) || type->Defaults == nullptr || type->Size < sizeof(AWeapon))
			return;
		if ((reinterpret_cast<const AWeapon *>(type->Defaults)->WeaponFlags & AWeapon::CHEATNOTWEAPON) == 0)
			G_CheatGiveOne(player, type, 0);
	});
	record.nextWeapon = pending;
}

bool IsArmorClass(const FObjectClass *type)
{
	const FObjectClass *armor = FObjectClass::FindClassNamed("Armor");
	// The lookup by name may find nothing, so the two native armour classes are tested on their
	// own and match even then.
	return (armor != nullptr && type->IsDescendantOf(armor)) || type->IsDescendantOf(&ABasicArmor::StaticClass) ||
	       type->IsDescendantOf(&ATalvoArmor::StaticClass);
}

void GiveArtifacts(int player, int amount)
{
	ForEachItemClass([&](FObjectClass *type) {
		const AInventory *defaults = ItemDefaults(type);
		// An artifact needs an icon and room for more than one: an item with a MaxAmount of 1 is
		// not given here.
		if (defaults == nullptr || defaults->Icon <= 0 || defaults->MaxAmount <= 1)
			return;
		if (type->IsDescendantOf(&APuzzleItem::StaticClass) || type->IsDescendantOf(&APowerup::StaticClass) ||
		    IsArmorClass(type))
			return;
		G_CheatGiveOne(player, type, amount);
	});
}

void GivePuzzlePieces(int player, int amount)
{
	ForEachItemClass([&](FObjectClass *type) {
		const AInventory *defaults = ItemDefaults(type);
		if (defaults != nullptr && defaults->Icon > 0 && type->IsDescendantOf(&APuzzleItem::StaticClass))
			G_CheatGiveOne(player, type, amount);
	});
}

// The save fractions of the armour the cheat gives.
constexpr fixed_t MorvaneCheatArmorPercent = FRACUNIT * 3 / 4;
constexpr fixed_t OtherCheatArmorPercent = FRACUNIT / 2;
constexpr int32_t CheatArmorPointsPerClass = 100;

// Every slot of the third game's armour filled (a piece of amount 0 fills
// its slot), else the green armour of the patchable class.
void GiveArmor(int player)
{
	AActor *body = HealthyBody(player);
	if (body == nullptr)
		return;
	if (GameProfile.GameType == GAME_Talvo)
	{
		for (int slot = 0; slot < ATalvoArmor::NumPieces; ++slot)
		{
			AInventory *piece = SpawnCheatItem(body, &ATalvoArmor::StaticClass);
			if (piece == nullptr)
				continue;
			// On an armour piece the health field carries the slot number, so it must be set
			// before the piece is offered.
			piece->health = slot;
			piece->Amount = 0;
			OfferToBody(piece, body);
		}
		return;
	}
	auto *armor = static_cast<ABasicArmorPickup *>(SpawnCheatItem(body, &ABasicArmorPickup::StaticClass));
	if (armor == nullptr)
		return;
	armor->SavePercent = GameProfile.GameType == GAME_Morvane ? MorvaneCheatArmorPercent : OtherCheatArmorPercent;
	// The points follow the patchable class: class 1 gives 100, class 2 gives 200. The value can
	// come from a patch, so the product is saturated.
	armor->SaveAmount = SaturateToInt32(double(CheatArmorPointsPerClass) * DehackedMiscValues.GreenArmorClass);
	OfferToBody(armor, body);
}

void GiveHealth(int player, AActor *body, int amount)
{
	// An amount of 0 sets health to GodHealth outright, which can also lower it. A larger amount
	// is added: 100 and 50 give 150, with no cap but INT32_MAX.
	if (amount < 1)
	{
		SetHealth(player, body, DehackedMiscValues.GodHealth);
		return;
	}
	const int64_t grown = int64_t(body->health) + amount;
	SetHealth(player, body, int32_t(std::min<int64_t>(grown, INT32_MAX)));
}

// The index is the EItemCategory value, so the order must match the enum. A category added without
// its name leaves a null here, which FindCategory would hand to strcasecmp.
constexpr const char *CategoryNames[CAT_Count] = {
	"health", "backpack", "ammo", "armor", "keys", "weapons", "artifacts", "puzzlepieces"};

int FindCategory(const char *name)
{
	for (int i = 0; i < CAT_Count; ++i)
	{
		if (strcasecmp(name, CategoryNames[i]) == 0)
			return i;
	}
	return -1;
}

void GiveCategory(int player, AActor *body, int category, int amount)
{
	switch (category)
	{
	case CAT_Health:
		GiveHealth(player, body, amount);
		break;
	case CAT_Backpack:
		// The backpack comes before ammo in "all", so whatever it does to MaxAmount is in place
		// when GiveAmmo fills up to it.
		if (const char *backpack = BackpackClassName())
			GiveNamed(player, backpack, 0);
		break;
	case CAT_Ammo:
		GiveAmmo(player, body);
		break;
	case CAT_Armor:
		GiveArmor(player);
		break;
	case CAT_Keys:
		GiveKeys(player);
		break;
	case CAT_Weapons:
		GiveWeapons(player);
		break;
	case CAT_Artifacts:
		GiveArtifacts(player, amount);
		break;
	case CAT_PuzzlePieces:
		GivePuzzlePieces(player, amount);
		break;
	}
}

void TakeHealth(int player, AActor *body, int amount)
{
	const int64_t left = int64_t(body->health) - amount;
	const int64_t playerLeft = int64_t(G_Players[player].health) - amount;
	// Body and player record are tested separately, as they can differ: with 100 and 40, taking 50
	// leaves 50 and -10, and the player dies. An amount of 0 means all health and also kills.
	if (amount != 0 && left > 0 && playerLeft > 0)
	{
		if (amount > 0)
			SetHealth(player, body, int32_t(left));
		return;
	}
	G_CheatSuicide(player);
	if (IsLocal(player))
		C_HideConsoleNow();
}

void TakeWeapons(int player, AActor *body)
{
	P_DestroyInventoryItemsWhere(body, [](AInventory *item) { return IsKindOf(item, &AWeapon::StaticClass); });
	FPlayer &record = G_Players[player];
	// The record and its sprite layers must not keep pointing at weapons that were just destroyed.
	record.activeWeapon = nullptr;
	record.nextWeapon = nullptr;
	for (int layer = 0; layer < NUMWEAPONLAYERS; ++layer)
		P_SetWeaponSprite(&record, layer, nullptr);
}

void TakeCategory(int player, AActor *body, int category, int amount)
{
	switch (category)
	{
	case CAT_Health:
		TakeHealth(player, body, amount);
		break;
	case CAT_Backpack:
		if (const char *backpack = BackpackClassName())
		{
			const FObjectClass *type = FindInventoryClass(backpack);
			if (AInventory *item = FindItem(body, type))
				item->Destroy();
		}
		break;
	case CAT_Ammo:
		// Ammo entries are only set to 0. Destroying one here would break the walk, which still
		// reads its invchain link.
		for (AInventory *item = body->invchain; item != nullptr; item = item->invchain)
		{
			if (IsDirectAmmoClass(item->FetchClass()))
				item->Amount = 0;
		}
		break;
	case CAT_Armor:
		P_DestroyInventoryItemsWhere(body, [](AInventory *item) { return IsArmorClass(item->FetchClass()); });
		break;
	case CAT_Keys:
		P_DestroyInventoryItemsWhere(body, [](AInventory *item) { return IsKindOf(item, &AKey::StaticClass); });
		break;
	case CAT_Weapons:
		TakeWeapons(player, body);
		break;
	case CAT_Artifacts:
		// This category works by exclusion: an item kind counts as an artifact unless it is listed
		// here.
		P_DestroyInventoryItemsWhere(body, [](AInventory *item) {
			return !IsKindOf(item, &APuzzleItem::StaticClass) && !IsKindOf(item, &APowerup::StaticClass) &&
			       !IsArmorClass(item->FetchClass()) && !IsKindOf(item, &AWeapon::StaticClass) &&
			       !IsKindOf(item, &AKey::StaticClass);
		});
		break;
	case CAT_PuzzlePieces:
		P_DestroyInventoryItemsWhere(body, [](AInventory *item) { return IsKindOf(item, &APuzzleItem::StaticClass); });
		break;
	}
}

void TakeOne(int player, AActor *body, const char *name, int amount)
{
	FObjectClass *type = FindInventoryClass(name);
	if (type == nullptr)
	{
		if (IsLocal(player))
			C_Print("Unknown item \"%s\"\n", name);
		return;
	}
	AInventory *item = FindItem(body, type);
	if (item == nullptr)
		return;
	// An amount of 0 takes one. From 5, taking 3 leaves 2, while taking 10 gives -5, which counts
	// as used up: the item then stays with 0 if it has KEEPDEPLETED, else it is destroyed.
	item->Amount -= amount == 0 ? 1 : amount;
	if (item->Amount > 0)
		return;
	if ((item->ItemFlags & AInventory::KEEPDEPLETED) != 0)
		item->Amount = 0;
	else
		item->Destroy();
}

// Amounts of the give and take net commands come from peers.
int ClampAmount(int amount) { return std::clamp(amount, 0, 32767); }

}  // namespace

void CheatItems::GiveCategories(int player, std::initializer_list<EItemCategory> categories, int amount)
{
	AActor *body = HealthyBody(player);
	if (body == nullptr)
		return;
	for (EItemCategory category : categories)
		GiveCategory(player, body, category, amount);
}

void G_CheatGive(int player, const char *name, int amount)
{
	// The player number is checked before it indexes G_Players.
	if (player < 0 || player >= MAXPLAYERS || name == nullptr || C_CheatGuardHolds())
		return;
	// Negative amounts become 0, the default amount, and 100000 becomes 32767.
	amount = ClampAmount(amount);
	// The notice is printed before the body and the name are checked, so it appears even when
	// nothing is given.
	if (!IsLocal(player))
		C_Print("%s is a cheater: give %s\n", G_Players[player].playerInfo.Name, name);
	AActor *body = HealthyBody(player);
	if (body == nullptr)
		return;
	if (strcasecmp(name, "all") == 0)
	{
		for (int category = 0; category < CAT_Count; ++category)
			GiveCategory(player, body, category, amount);
		return;
	}
	// Categories win over classes of the same name, ignoring case: "backpack" reaches the category
	// even where a Backpack class exists.
	const int category = FindCategory(name);
	if (category >= 0)
	{
		GiveCategory(player, body, category, amount);
		return;
	}
	FObjectClass *type = FindInventoryClass(name);
	if (type == nullptr)
	{
		if (IsLocal(player))
			C_Print("Unknown item \"%s\"\n", name);
		return;
	}
	G_CheatGiveOne(player, type, amount);
}

void G_CheatGiveOne(int player, FObjectClass *type, int amount)
{
	AActor *body = HealthyBody(player);
	if (body == nullptr || type == nullptr)
		return;
	AInventory *item = SpawnCheatItem(body, type);
	if (item == nullptr)
		return;
	// With an amount of 0 the item keeps the count it spawned with.
	if (amount >= 1)
		ScaleCheatItem(item, amount);
	OfferToBody(item, body);
}

void G_CheatTake(int player, const char *name, int amount)
{
	if (player < 0 || player >= MAXPLAYERS || name == nullptr || C_CheatGuardHolds())
		return;
	amount = ClampAmount(amount);
	AActor *body = HealthyBody(player);
	if (body == nullptr)
		return;
	if (strcasecmp(name, "all") == 0)
	{
		// Starts after CAT_Health, since taking health with the default amount would kill the
		// player.
		for (int category = CAT_Backpack; category < CAT_Count; ++category)
			TakeCategory(player, body, category, amount);
		return;
	}
	const int category = FindCategory(name);
	if (category >= 0)
	{
		TakeCategory(player, body, category, amount);
		return;
	}
	TakeOne(player, body, name, amount);
}
