// The inventory actions: giving, taking, dropping and selecting items named
// by class. Giving and taking are how a definition-chain item decides that
// it was picked up or used, so they report to the running chain and leave
// its result alone outside one.
//
// The class is a name resolved only when the action runs: definitions may
// name classes defined after them, or none at all, and such a call just
// fails.
#include "actordefs/d_inventoryactions.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_genericactions.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerpawn.h"

namespace
{
void SetChainResult(bool success)
{
	if (ActiveStateChain != nullptr)
		ActiveStateChain->Result = success ? 1 : 0;
}

int32_t ArgumentWord(int32_t index, int32_t n)
{
	return ActionCallWords.ActionArgumentWords[unsigned(index + n)];
}

// The name a class argument holds, or null for no name or a word that is
// no name at all.
const char *ClassNameAt(int32_t word)
{
	if (word <= 0 || word >= NameTable.Count())
		return nullptr;
	return FNameRef(EPredefinedName(word)).GetText();
}

// Only inventory classes can be given: any other actor would be created in
// the map at (0, 0, 0) and offered as if it were an item.
const FObjectClass *InventoryClassAt(int32_t word)
{
	if (word <= 0 || word >= NameTable.Count())
		return nullptr;
	const FObjectClass *type = FObjectClass::FindClassByName(FNameRef(EPredefinedName(word)));
	if (type == nullptr || !type->IsDescendantOf(&AInventory::StaticClass))
		return nullptr;
	return type;
}

bool IsKindOf(AActor *actor, const FObjectClass *ancestor)
{
	return actor->FetchClass()->IsDescendantOf(ancestor);
}

// A health item counts in its own units: the amount given is a number of
// such items, each worth the class's default amount.
int32_t GivenAmount(AInventory *item, int32_t argument)
{
	int64_t amount = argument != 0 ? argument : 1;
	if (IsKindOf(item, &AHealth::StaticClass))
		amount *= item->Amount;
	return int32_t(std::clamp<int64_t>(amount, INT32_MIN, INT32_MAX));
}

// A given item was never placed in the map, so it must not count among the
// items the player is to find.
void UncountGivenItem(AInventory *item)
{
	item->flagword1 |= AActor::MF_DROPPED;
	if ((item->flagword1 & AActor::MF_COUNTITEM) == 0)
		return;
	item->flagword1 &= ~AActor::MF_COUNTITEM;
	--LevelState.TotalItems;
}

AInventory *NamedItemOf(AActor *actor, int32_t word)
{
	const char *name = ClassNameAt(word);
	return name != nullptr ? actor->FindInventoryByName(name) : nullptr;
}
}  // namespace

void DEF_GiveInventoryTo(AActor *actor, AActor *receiver)
{
	const int32_t index = DEF_GetActionParamIndex(2);
	if (index < 0)
		return;
	if (receiver == nullptr)
	{
		SetChainResult(true);
		return;
	}
	const FObjectClass *type = InventoryClassAt(ArgumentWord(index, 0));
	auto *item = type != nullptr ? static_cast<AInventory *>(P_CreateActor(type, 0, 0, 0, false)) : nullptr;
	if (item == nullptr)
	{
		SetChainResult(false);
		return;
	}
	item->Amount = GivenAmount(item, DEF_EvaluateExpressionInt(ArgumentWord(index, 1), actor));
	UncountGivenItem(item);
	if (item->PickUpBy(receiver))
	{
		SetChainResult(true);
		return;
	}
	item->Destroy();
	SetChainResult(false);
}

void DEF_TakeInventoryFrom(AActor *actor, AActor *receiver)
{
	const int32_t index = DEF_GetActionParamIndex(2);
	if (index < 0 || receiver == nullptr)
		return;
	SetChainResult(false);
	AInventory *item = NamedItemOf(receiver, ArgumentWord(index, 0));
	// The slot armour's pieces are its state, not a stack to take from.
	if (item == nullptr || IsKindOf(item, &ATalvoArmor::StaticClass))
		return;
	if (item->Amount > 0)
		SetChainResult(true);
	const int32_t amount = DEF_EvaluateExpressionInt(ArgumentWord(index, 1), actor);
	// Taking a negative amount would add to the stack past its maximum.
	if (amount < 0)
		return;
	if (amount != 0 && amount < item->Amount)
	{
		item->Amount -= amount;
		return;
	}
	if ((item->ItemFlags & AInventory::KEEPDEPLETED) != 0)
	{
		item->Amount = 0;
		return;
	}
	item->Destroy();
}

void A_GiveInventory(AActor *actor)
{
	DEF_GiveInventoryTo(actor, actor);
}

void A_GiveToTarget(AActor *actor)
{
	DEF_GiveInventoryTo(actor, actor->target);
}

void A_TakeInventory(AActor *actor)
{
	DEF_TakeInventoryFrom(actor, actor);
}

void A_TakeFromTarget(AActor *actor)
{
	DEF_TakeInventoryFrom(actor, actor->target);
}

void A_DropInventory(AActor *actor)
{
	const int32_t index = DEF_GetActionParamIndex(1);
	if (index < 0)
		return;
	if (AInventory *item = NamedItemOf(actor, ArgumentWord(index, 0)))
		actor->DropInventory(item);
}

void A_SelectWeapon(AActor *actor)
{
	const int32_t index = DEF_GetActionParamIndex(1);
	if (index < 0)
		return;
	FPlayer *player = actor->playerrecord;
	AInventory *item = player != nullptr && player->body == actor ? NamedItemOf(actor, ArgumentWord(index, 0)) : nullptr;
	if (item == nullptr || !IsKindOf(item, &AWeapon::StaticClass))
	{
		SetChainResult(false);
		return;
	}
	auto *weapon = static_cast<AWeapon *>(item);
	if (player->activeWeapon != weapon)
		player->nextWeapon = weapon;
}
