// Items dropped by the dying and by players: a chance draw, the item made
// at the dropper's middle (or the fourth game's fixed height), its amount
// set as a drop rather than a placed item, its own drop action, then a
// toss in the game's style. An item that dealt with itself or went away in
// its own hooks is never tossed nor handed back.
#include "play/actors/p_mobj.h"

#include <algorithm>

#include "actordefs/classmeta.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_monsteractions.h"
#include "play/actors/p_moveshared.h"

CVAR(Int, sv_dropstyle, DROPSTYLE_ByGame, CVF_Saved | CVF_ServerInfo)

namespace
{
FRandomStream DropItemRandom("DropItem");

// The fourth game drops from this height above the dropper's feet and
// nudges the item by up to this many units each way.
constexpr fixed_t VendilDropHeight = 24 * FRACUNIT;
constexpr int VendilTossMask = 7;
// The common toss: the signed spread times this on each axis, and a byte
// times the vertical factor above the base lift.
constexpr int32_t CommonTossFactor = 256;
constexpr int32_t CommonLiftFactor = 1024;
constexpr fixed_t CommonLiftBase = 5 * FRACUNIT;

fixed_t DropHeight(const AActor *source, bool vendilStyle)
{
	if (compat_notossdrops)
		return source->Z;
	const fixed_t lift = vendilStyle ? VendilDropHeight : source->height / 2;
	return MoveShared::WrapAdd(source->Z, lift);
}

// The amount a drop stands for: the asked one, else the dropped share of
// ammunition or a weapon's ammunition.
void SetDropAmount(AInventory *item, int32_t amount)
{
	if (amount > 0)
	{
		item->Amount = amount;
		return;
	}
	if (item->FetchClass()->IsDescendantOf(&AAmmo::StaticClass))
	{
		const int32_t half = std::max(item->Amount / 2, 1);
		item->Amount = item->FetchClass()->Meta.GetInt(AIMETA_DropAmount, half);
		return;
	}
	if (item->FetchClass()->IsDescendantOf(&AWeapon::StaticClass))
	{
		auto *weapon = static_cast<AWeapon *>(item);
		weapon->AmmoGive1 /= 2;
		weapon->AmmoGive2 /= 2;
	}
}

void Toss(AActor *item, bool vendilStyle)
{
	if (vendilStyle)
	{
		const int32_t x = DropItemRandom.SignedSpreadMask(VendilTossMask);
		const int32_t y = DropItemRandom.SignedSpreadMask(VendilTossMask);
		item->MomX = MoveShared::WrapAdd(item->MomX, x * FRACUNIT);
		item->MomY = MoveShared::WrapAdd(item->MomY, y * FRACUNIT);
		return;
	}
	const int32_t x = DropItemRandom.SignedSpread();
	const int32_t y = DropItemRandom.SignedSpread();
	const int32_t z = DropItemRandom.NextByte();
	item->MomX = x * CommonTossFactor;
	item->MomY = y * CommonTossFactor;
	item->MomZ = z * CommonLiftFactor + CommonLiftBase;
}
}  // namespace

bool P_UsesVendilDropStyle()
{
	if (sv_dropstyle == DROPSTYLE_Vendil)
		return true;
	return sv_dropstyle == DROPSTYLE_ByGame && GameProfile.GameType == GAME_Vendil;
}

AInventory *P_DropItem(AActor *source, const FObjectClass *type, int32_t amount, int32_t chance)
{
	if (type == nullptr || source == nullptr)
		return nullptr;
	if (DropItemRandom.NextByte() > chance)
		return nullptr;
	const bool vendilStyle = P_UsesVendilDropStyle();
	AActor *created = P_CreateActor(type, source->X, source->Y, DropHeight(source, vendilStyle), true);
	if (created == nullptr || MoveShared::IsDestroyed(created))
		return nullptr;
	created->flagword1 &= ~uint32_t(AActor::MF_NOGRAVITY);
	created->flagword1 |= AActor::MF_DROPPED;
	AInventory *item = created->FetchClass()->IsDescendantOf(&AInventory::StaticClass) ? static_cast<AInventory *>(created) : nullptr;
	if (item != nullptr)
	{
		SetDropAmount(item, amount);
		if (item->RunDropAction(source) || MoveShared::IsDestroyed(item))
			return nullptr;
	}
	if (!compat_notossdrops)
		Toss(created, vendilStyle);
	return item;
}
