// The inventory chain every actor carries: items hang off their owner
// through their own invchain, newest first, each with the id its owner gave
// it. Adding, removing, using, dropping and finding items, handing a whole
// chain to a new body, and taking over another actor's side.
#include "play/actors/actor.h"

#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_trymove.h"
#include "render/r_main.h"

namespace
{
// A dropped item starts this far above its dropper's feet, thrown this fast
// along the dropper's angle and this fast upwards.
constexpr fixed_t DropHeight = 10 * FRACUNIT;
constexpr int32_t DropThrowSpeed = 5;
constexpr fixed_t DropRiseSpeed = FRACUNIT;

bool CountsAsMonster(const AActor *actor)
{
	return (actor->flagword1 & (AActor::MF_COUNTKILL | AActor::MF_FRIENDLY)) == AActor::MF_COUNTKILL;
}

// Sums of momentum wrap as they do on the device instead of overflowing.
fixed_t WrappedSum(fixed_t a, int64_t b)
{
	return fixed_t(uint32_t(uint64_t(int64_t(a)) + uint64_t(b)));
}
}  // namespace

void AActor::AddInventory(AInventory *item)
{
	if (item->Owner == this)
		return;
	if (item->Owner != nullptr)
		item->Owner->RemoveInventory(item);
	item->invchain = invchain;
	item->inventoryid = inventoryid;
	item->Owner = this;
	++inventoryid;
	invchain = item;
}

// The item's own next link is cleared too: an item out of every chain must
// not lead a walk back into the one it left.
void AActor::RemoveInventory(AInventory *item)
{
	if (AActor *owner = item->Owner)
	{
		for (AInventory **link = &owner->invchain; *link != nullptr; link = &(*link)->invchain)
		{
			if (*link != item)
				continue;
			*link = item->invchain;
			break;
		}
	}
	item->invchain = nullptr;
	item->LeaveOwner();
	item->Owner = nullptr;
}

bool AActor::UseInventory(AInventory *item)
{
	if (health <= 0 || item->Amount <= 0)
		return false;
	if (!item->UseItem(false))
		return false;
	if (sv_infiniteinventory)
		return true;
	--item->Amount;
	if (item->Amount <= 0 && (item->ItemFlags & AInventory::KEEPDEPLETED) == 0)
		item->Destroy();
	return true;
}

AInventory *AActor::DropInventory(AInventory *item)
{
	AInventory *drop = item->CreateDropCopy();
	if (drop == nullptr)
		return nullptr;
	P_MoveThingTo(drop, X, Y, WrappedSum(Z, DropHeight));
	P_AttemptMove(drop, drop->X, drop->Y, true, false);
	drop->Angle = Angle;
	const uint32_t fine = Angle >> AngleToFineShift;
	drop->MomX = WrappedSum(MomX, int64_t(DropThrowSpeed) * FineSineTable[fine + FineAngles / 4]);
	drop->MomY = WrappedSum(MomY, int64_t(DropThrowSpeed) * FineSineTable[fine]);
	drop->MomZ = WrappedSum(MomZ, DropRiseSpeed);
	drop->flagword1 &= ~MF_NOGRAVITY;
	return drop;
}

AInventory *AActor::FindInventory(const FObjectClass *type) const
{
	if (type == nullptr)
		return nullptr;
	for (AInventory *item = invchain; item != nullptr; item = item->invchain)
	{
		if (item->FetchClass() == type)
			return item;
	}
	return nullptr;
}

AInventory *AActor::FindInventoryByName(const char *name) const
{
	const FNameRef typeName(name, ENameLookup::NoCreate);
	if (typeName.GetIndex() == 0)
		return nullptr;
	return FindInventory(FObjectClass::FindClassByName(typeName));
}

AInventory *AActor::FirstInvBarItem() const
{
	if (invchain == nullptr || (invchain->ItemFlags & AInventory::INVBAR) != 0)
		return invchain;
	return INV_NextInBar(invchain);
}

void AActor::CopyFriendliness(const AActor *other, bool copyTarget)
{
	if (CountsAsMonster(this))
		--LevelState.TotalMonsters;
	constexpr uint32_t sides1 = MF_FRIENDLY;
	constexpr uint32_t sides3 = MF3_NOSIGHTCHECK | MF3_HUNTPLAYERS;
	constexpr uint32_t sides4 = MF4_NOHATEPLAYERS;
	flagword1 = (flagword1 & ~sides1) | (other->flagword1 & sides1);
	flagword3 = (flagword3 & ~sides3) | (other->flagword3 & sides3);
	flagword4 = (flagword4 & ~sides4) | (other->flagword4 & sides4);
	lastlookat = other->lastlookat;
	TIDtoHate = other->TIDtoHate;
	allyplayer = other->allyplayer;
	if (copyTarget && other->target != nullptr && (other->target->flagword3 & MF3_NOTARGET) == 0)
		target = alerttarget = other->target;
	if (CountsAsMonster(this))
		++LevelState.TotalMonsters;
}

// The inventory bar's two fields belong to player bodies: they move with the
// chain only between two of them.
void P_MoveInventoryFrom(AActor *to, AActor *from)
{
	to->invchain = from->invchain;
	to->inventoryid = from->inventoryid;
	from->invchain = nullptr;
	from->inventoryid = 0;
	const FObjectClass *pawn = &APlayerPawn::StaticClass;
	if (to->FetchClass()->IsDescendantOf(pawn) && from->FetchClass()->IsDescendantOf(pawn))
	{
		auto *toBody = static_cast<APlayerPawn *>(to);
		auto *fromBody = static_cast<APlayerPawn *>(from);
		toBody->invBarFirst = fromBody->invBarFirst;
		toBody->invBarSelected = fromBody->invBarSelected;
		fromBody->invBarFirst = nullptr;
		fromBody->invBarSelected = nullptr;
	}
	for (AInventory *item = to->invchain; item != nullptr; item = item->invchain)
		item->Owner = to;
}
