// Players turned into other bodies and back. The player's own body stays in
// the world, hidden, frozen and out of the way, as the new body's tracer;
// inventory, links and the view move between the two bodies each way.
#include "objects/a_morph.h"

#include "actordefs/classmeta.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "objects/inventory/a_inventory.h"
#include "objects/mapthings/a_morphedmonster.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/world/a_teleport.h"
#include "play/world/p_teleport.h"
#include "render/r_things.h"
#include "play/actors/p_playerthinkshared.h"

using MoveShared::Has1;
using MoveShared::Has2;
using MoveShared::Has3;
using MoveShared::IsDestroyed;
using MoveShared::BodyPlayer;

namespace
{
// A player without room to change back tries again this much later.
constexpr int32_t PlayerRestoreRetryTics = 70;
// A restored body waits this long before it acts.
constexpr int32_t PlayerRestoreReactionTics = 18;

// What the two bodies hand each other: blur, floating, flying, ghosting.
constexpr uint32_t CarriedFlags1 = AActor::MF_SHADOW | AActor::MF_NOGRAVITY;
constexpr uint32_t CarriedFlags2 = AActor::MF2_FLIGHTMODE;
constexpr uint32_t CarriedFlags3 = AActor::MF3_GHOST;

void CarryBodyFlags(AActor *to, const AActor *from)
{
	to->flagword1 |= from->flagword1 & CarriedFlags1;
	to->flagword2 |= from->flagword2 & CarriedFlags2;
	to->flagword3 |= from->flagword3 & CarriedFlags3;
}

void SpawnFogAt(fixed_t x, fixed_t y, fixed_t z)
{
	const int64_t raised = int64_t(z) + GameProfile.TeleportFogHeight;
	P_CreateActor(&ATeleportFog::StaticClass, x, y, fixed_t(uint32_t(raised)), true);
}

uint32_t SavedBodyFlags(const AActor *body)
{
	uint32_t saved = body->flagword1 & ~MorphSavedInvisible;
	if ((body->drawflags & RF_Invisible) != 0)
		saved |= MorphSavedInvisible;
	return saved;
}

fixed_t ClassBaseArmor(const AActor *body)
{
	return const_cast<AActor *>(body)->FetchClass()->Meta.GetFixed(APMETA_Armor0, 0);
}

// Slot armour stays but is emptied down to the new class's base; depleted
// armour that is kept goes to 0; every other armour goes. The next link is
// taken first since the walk destroys items.
void StripArmor(APlayerPawn *body)
{
	for (AInventory *item = body->invchain, *next; item != nullptr; item = next)
	{
		next = item->invchain;
		if (!item->FetchClass()->IsDescendantOf(&AArmor::StaticClass))
			continue;
		if (item->FetchClass()->IsDescendantOf(&ATalvoArmor::StaticClass))
		{
			auto *talvo = static_cast<ATalvoArmor *>(item);
			for (int i = 0; i < ATalvoArmor::NumPieces; ++i)
				talvo->SlotValues[i] = 0;
			talvo->SlotValues[ATalvoArmor::ClassSlot] = ClassBaseArmor(body);
			continue;
		}
		if ((item->ItemFlags & AInventory::KEEPDEPLETED) != 0)
		{
			item->Amount = 0;
			continue;
		}
		item->Destroy();
	}
}

// The weapon held before the morph comes back only while the true body
// still owns it: one dropped while morphed may be someone else's by now.
void RestoreWeapons(FPlayer *player, APlayerPawn *trueBody)
{
	AWeapon *morphWeapon = player->activeWeapon;
	AWeapon *before = player->weaponBeforeMorph;
	if (before != nullptr && before->Owner == trueBody)
		before->RaiseNow();
	else
	{
		player->activeWeapon = nullptr;
		player->nextWeapon = nullptr;
	}
	player->weaponBeforeMorph = nullptr;
	if (morphWeapon == nullptr || morphWeapon == player->activeWeapon)
		return;
	if (morphWeapon->SisterWeapon != nullptr)
		morphWeapon->SisterWeapon->Destroy();
	morphWeapon->Destroy();
}

void RefillSlotArmorBase(APlayerPawn *trueBody)
{
	AInventory *talvo = trueBody->FindInventory(&ATalvoArmor::StaticClass);
	if (talvo == nullptr)
		return;
	static_cast<ATalvoArmor *>(talvo)->SlotValues[ATalvoArmor::ClassSlot] = ClassBaseArmor(trueBody);
}
}  // namespace

bool P_TransformPlayer(FPlayer *player, FObjectClass *morphClass)
{
	if (player == nullptr || morphClass == nullptr)
		return false;
	APlayerPawn *old = player->body;
	if (old == nullptr || Has3(old, AActor::MF3_DONTMORPH) || Has2(old, AActor::MF2_INVULNERABLE))
		return false;
	if (player->morphTimeLeft != 0 || player->health <= 0)
		return false;
	if (!morphClass->IsDescendantOf(&APlayerPawn::StaticClass))
		return false;
	auto *body = static_cast<APlayerPawn *>(P_CreateActor(morphClass, old->X, old->Y, old->Z, false));
	if (body == nullptr)
		return false;
	// The substitution comes before the new links, which name the old body
	// on purpose.
	DObject::SubstitutePointers(old, body);
	body->counter2 = int32_t(SavedBodyFlags(old));
	body->Angle = old->Angle;
	body->target = old->target;
	player->weaponBeforeMorph = player->activeWeapon;
	CarryBodyFlags(body, old);
	body->seektarget = old;
	body->playerrecord = player;
	SpawnFogAt(old->X, old->Y, old->Z);
	old->flagword1 = (old->flagword1 & ~(AActor::MF_SOLID | AActor::MF_SHOOTABLE)) | AActor::MF_SUSPENDED;
	old->drawflags |= RF_Invisible;
	old->playerrecord = nullptr;
	player->morphTimeLeft = MorphTics;
	player->health = body->health;
	player->bobVelX = player->bobVelY = 0;
	player->body = body;
	P_MoveInventoryFrom(body, old);
	StripArmor(body);
	body->RaiseMorphWeapon();
	if (player->viewTarget == old)
		player->viewTarget = body;
	body->scoreicon = old->scoreicon;
	return true;
}

bool P_RestorePlayerForm(FPlayer *player, bool force)
{
	if (player == nullptr || player->body == nullptr)
		return false;
	APlayerPawn *morphed = player->body;
	AActor *tracer = morphed->seektarget;
	if (tracer == nullptr || !tracer->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return false;
	auto *trueBody = static_cast<APlayerPawn *>(tracer);
	P_MoveThingTo(trueBody, morphed->X, morphed->Y, morphed->Z);
	trueBody->flagword1 |= AActor::MF_SOLID;
	morphed->flagword1 &= ~AActor::MF_SOLID;
	if (!force && !P_ActorFitsHere(trueBody))
	{
		trueBody->flagword1 &= ~AActor::MF_SOLID;
		morphed->flagword1 |= AActor::MF_SOLID;
		player->morphTimeLeft = PlayerRestoreRetryTics;
		return false;
	}
	morphed->playerrecord = nullptr;
	P_MoveInventoryFrom(trueBody, morphed);
	DObject::SubstitutePointers(morphed, trueBody);
	const auto saved = uint32_t(morphed->counter2);
	trueBody->flagword1 = saved & ~MorphSavedInvisible;
	trueBody->Angle = morphed->Angle;
	trueBody->reactiontime = PlayerRestoreReactionTics;
	trueBody->MomX = trueBody->MomY = 0;
	player->bobVelX = player->bobVelY = 0;
	trueBody->MomZ = morphed->MomZ;
	if ((saved & MorphSavedInvisible) == 0)
		trueBody->drawflags &= ~RF_Invisible;
	CarryBodyFlags(trueBody, morphed);
	player->morphTimeLeft = 0;
	trueBody->playerrecord = player;
	player->eyeHeight = trueBody->viewheight;
	if (AInventory *power = trueBody->FindInventory(&APowerWeaponLevel2::StaticClass))
		power->Destroy();
	trueBody->health = player->health = ClassDefaultHealth(trueBody);
	if (player->viewTarget == morphed)
		player->viewTarget = trueBody;
	player->body = trueBody;
	const int64_t fogX = int64_t(trueBody->X) + int64_t(TeleportFogDistance) * PlayerThinkShared::FineCosine(trueBody->Angle);
	const int64_t fogY = int64_t(trueBody->Y) + int64_t(TeleportFogDistance) * PlayerThinkShared::FineSine(trueBody->Angle);
	SpawnFogAt(fixed_t(uint32_t(fogX)), fixed_t(uint32_t(fogY)), morphed->Z);
	RestoreWeapons(player, trueBody);
	morphed->seektarget = nullptr;
	morphed->Destroy();
	RefillSlotArmorBase(trueBody);
	return true;
}
