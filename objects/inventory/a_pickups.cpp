// What happens to an item in the world: a toucher picks it up (merging into
// a stack it already carries, or carrying it or a copy away), the map item
// then stays, hides until it respawns or vanishes, a hidden item comes back
// through the reappearance states, and a carried item is thrown back into
// the world.
#include "objects/inventory/a_inventory.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/classmeta.h"
#include "actordefs/info.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_net.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "render/r_main.h"
#include "render/r_things.h"
#include "sound/s_sound.h"
#include "ui/statusbar/sbar.h"

namespace
{
FRandomStream RestorePosRandom("RestorePos");

// Hidden tics: first and fourth games, second and third games, and the
// extra time a PICKUPFLASH item stays away in the latter.
constexpr int32_t ShortHideTics = 1050;
constexpr int32_t LongHideTics = 1400;
constexpr int32_t FlashHideTics = 30;
// Tics of the player's pickup flash on screen.
constexpr int32_t PickupFlashTics = 6;
// The channel of pickup sounds and of the respawn sound.
constexpr int PickupSoundChannel = 3;
constexpr int RespawnSoundChannel = 2;
// A SPAWNFLOAT item floats at least this high when there is room above
// this much free space.
constexpr fixed_t FloatBase = 40 * FRACUNIT;
constexpr fixed_t FloatMinSpace = 48 * FRACUNIT;
const char *const DefaultPickupText = "You got a pickup";

bool Has(const AInventory *item, uint32_t flag)
{
	return (item->ItemFlags & flag) != 0;
}

bool HidesLong()
{
	return GameProfile.GameType == GAME_Morvane || GameProfile.GameType == GAME_Talvo;
}

// NOGRAVITY as the class default has it.
void RestoreGravity(AActor *actor)
{
	actor->flagword1 = (actor->flagword1 & ~AActor::MF_NOGRAVITY) | (P_DefaultFlags1(actor) & AActor::MF_NOGRAVITY);
}

void SpawnPickupFlash(AInventory *item)
{
	if (Has(item, AInventory::PICKUPFLASH))
		P_CreateActor(&APickupFlash::StaticClass, item->X, item->Y, item->Z, true);
}

// The taker of a toucher that stands for a player is the player's body.
AActor *TakerOf(AActor *toucher)
{
	if (toucher->playerrecord != nullptr && toucher->playerrecord->body != nullptr)
		return toucher->playerrecord->body;
	return toucher;
}

// At most one message per tic and text: the texts are compared as stored,
// before any string-table lookup, so that two items sharing a message text
// print it once.
void ShowPickupMessage(AInventory *item, AActor *taker)
{
	const char *text = item->GetPickupText();
	if (!P_IsPlayerViewActor(taker, Game.ConsolePlayerNumber))
		return;
	const int32_t tic = Net.GameTicCount;
	if (tic == LastPickupMessage.Tic && text == LastPickupMessage.Text)
		return;
	LastPickupMessage.Tic = tic;
	LastPickupMessage.Text = text;
	if (text == nullptr)
		return;
	if (text[0] == '$')
		text = LANG_Lookup(text + 1);
	C_PrintAtLevel(PL_PICKUP, "%s\n", text);
	if (StatusBar != nullptr)
		StatusBar->PulseCrosshair();
}

bool StillCarriedBy(const AInventory *item, const AActor *owner)
{
	for (const AInventory *walk = owner->invchain; walk != nullptr; walk = walk->invchain)
	{
		if (walk == item)
			return true;
	}
	return false;
}

bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

void EnterVanishing(AInventory *item)
{
	item->flagword1 &= ~AActor::MF_PICKUPITEM;
	P_EnterState(item, &AInventoryClassInfo.OwnedStates[AInventory::S_Vanish]);
}

// A class that never set a spawn state of its own shows one of the actor
// class's generic states (nothing, or removal after a tic; the label builder
// gives direct children of the actor class the first): nothing to throw.
bool HasOwnSpawnState(const AActor *item)
{
	const FActorState *spawn = item->spawnlabelstate;
	const FActorState *generic = AActorClassInfo.OwnedStates;
	return spawn != nullptr && spawn != &generic[AActor::S_ActorNone] && spawn != &generic[AActor::S_ActorSpawn];
}

// The item sums of a merge may exceed 32 bits for large definition values.
int32_t ClampedSum(int32_t a, int32_t b)
{
	const int64_t sum = int64_t(a) + b;
	return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : int32_t(sum);
}
}  // namespace

void AInventory::Touch(AActor *toucher)
{
	AActor *taker = TakerOf(toucher);
	if (!PickUpBy(taker))
		return;
	if (!Has(this, QUIET))
	{
		ShowPickupMessage(this, taker);
		StartPickupSound(taker);
		if (taker->playerrecord != nullptr)
			taker->playerrecord->pickupFlashCount = PickupFlashTics;
	}
	RunPickupSpecial(taker);
	if ((flagword1 & MF_COUNTITEM) != 0)
	{
		if (taker->playerrecord != nullptr)
			++taker->playerrecord->itemsFound;
		++LevelState.FoundItems;
	}
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (G_PlayerInGame[i] && G_Players[i].botGoal == this)
			G_Players[i].botGoal = nullptr;
	}
}

bool AInventory::CanRespawn()
{
	if (Has(this, BIGPOWERUP) && !sv_respawnsuper)
		return false;
	return sv_itemrespawn;
}

bool AInventory::StaysAfterPickup()
{
	return false;
}

// The item's own tic counter takes the time: the state records are shared
// by every item and are never written.
void AInventory::HideForRespawn()
{
	flagword1 &= ~MF_PICKUPITEM;
	flagword1 |= MF_NOGRAVITY;
	drawflags |= RF_Invisible;
	FActorState *states = AInventoryClassInfo.OwnedStates;
	int32_t tics = ShortHideTics;
	if (HidesLong())
	{
		P_EnterState(this, &states[S_HideLong]);
		tics = LongHideTics + (Has(this, PICKUPFLASH) ? FlashHideTics : 0);
	}
	else
		P_EnterState(this, &states[S_HideShort]);
	statetics = RespawnTics != 0 ? RespawnTics : tics;
}

bool AInventory::OnRespawn()
{
	return true;
}

// A use may remove or destroy the item: it leaves the toucher's chain only
// when it is still there.
bool AInventory::PickUpBy(AActor *toucher)
{
	ItemFlags &= ~PICKUPGOOD;
	if (toucher->invchain != nullptr && toucher->invchain->MergePickup(this))
	{
		if (!Has(this, PICKUPGOOD))
			return false;
		ItemFlags &= ~PICKUPGOOD;
		VanishAfterPickup();
	}
	else if (MaxAmount != 0)
	{
		AInventory *copy = CopyForToucher(toucher);
		if (copy == nullptr)
			return false;
		copy->JoinOwner(toucher);
		if (Has(this, AUTOACTIVATE) && copy->UseItem(true) && !IsDestroyed(copy) && --copy->Amount <= 0)
			EnterVanishing(copy);
	}
	else
	{
		if (!Has(this, AUTOACTIVATE))
			return false;
		toucher->AddInventory(this);
		const bool used = UseItem(true);
		if (!IsDestroyed(this) && StillCarriedBy(this, toucher))
			toucher->RemoveInventory(this);
		if (!used && !Has(this, ALWAYSPICKUP))
			return false;
		if (!IsDestroyed(this))
			VanishAfterPickup();
	}
	INV_GiveQuestItem(FetchClass(), toucher);
	return true;
}

void AInventory::RunPickupSpecial(AActor *toucher)
{
	if (Special == 0)
		return;
	P_ExecuteLineSpecial(Special, nullptr, toucher, false, args[0], args[1], args[2], args[3], args[4]);
	Special = 0;
}

const char *AInventory::GetPickupText()
{
	const char *text = FetchClass()->Meta.GetString(AIMETA_PickupMessage);
	return text != nullptr ? text : DefaultPickupText;
}

void AInventory::StartPickupSound(AActor *toucher)
{
	const bool unattenuated = Has(this, FANCYPICKUPSOUND) &&
	                          (toucher == nullptr || P_IsPlayerViewActor(toucher, Game.ConsolePlayerNumber));
	S_PlayId(toucher, PickupSoundChannel | SNDF_PICKUP, PickupSound, 1.0f,
	         unattenuated ? ATTN_SURROUND : ATTN_NORM);
}

void AInventory::MakeCarried()
{
	if ((flagword1 & (MF_NOSECTOR | MF_NOBLOCKMAP)) == 0)
	{
		P_UnlinkThing(this);
		P_FreeSavedSectorList();
		flagword1 |= MF_NOSECTOR | MF_NOBLOCKMAP;
		P_LinkThingIntoMap(this);
	}
	UnlinkFromTIDHash();
	flagword1 &= ~MF_PICKUPITEM;
	P_EnterState(this, &AInventoryClassInfo.OwnedStates[S_Held]);
}

void AInventory::MakeMapItem()
{
	if (Owner != nullptr)
		Owner->RemoveInventory(this);
	if ((flagword1 & (MF_NOSECTOR | MF_NOBLOCKMAP)) != 0)
	{
		P_UnlinkThing(this);
		flagword1 &= ~(MF_NOSECTOR | MF_NOBLOCKMAP);
		P_LinkThingIntoMap(this);
		P_SetInitialFloorCeiling(this);
	}
	flagword1 = P_DefaultFlags1(this) | MF_DROPPED;
	drawflags &= ~RF_Invisible;
	P_EnterState(this, spawnlabelstate);
}

AInventory *AInventory::CopyForToucher(AActor *)
{
	if (!DisposeAfterPickup())
		return this;
	auto *copy = static_cast<AInventory *>(P_CreateActor(FetchClass(), 0, 0, 0, false));
	if (copy == nullptr)
		return nullptr;
	copy->Amount = Amount;
	copy->MaxAmount = MaxAmount;
	return copy;
}

AInventory *AInventory::CreateDropCopy()
{
	if (!HasOwnSpawnState(this) || Has(this, UNDROPPABLE) || Owner == nullptr || Amount <= 0)
		return nullptr;
	AInventory *drop = this;
	if (Amount != 1 || Has(this, KEEPDEPLETED))
	{
		drop = static_cast<AInventory *>(P_CreateActor(FetchClass(), Owner->X, Owner->Y, Owner->Z, false));
		if (drop == nullptr)
			return nullptr;
		drop->Amount = 1;
		drop->MaxAmount = MaxAmount;
		--Amount;
	}
	else
		MakeMapItem();
	drop->flagword1 &= ~(MF_PICKUPITEM | MF_SOLID);
	drop->DropTime = DropTouchDelay;
	return drop;
}

bool AInventory::DisposeAfterPickup()
{
	if ((flagword1 & MF_DROPPED) != 0)
	{
		SpawnPickupFlash(this);
		return false;
	}
	if (StaysAfterPickup())
		return true;
	SpawnPickupFlash(this);
	HideForRespawn();
	return CanRespawn();
}

void AInventory::VanishAfterPickup()
{
	if (!DisposeAfterPickup())
		EnterVanishing(this);
}

bool AInventory::MergePickup(AInventory *offered)
{
	if (offered->FetchClass() == FetchClass())
	{
		if (Amount < MaxAmount)
		{
			Amount = std::min(MaxAmount, ClampedSum(Amount, offered->Amount));
			offered->ItemFlags |= PICKUPGOOD;
		}
		return true;
	}
	return invchain != nullptr && invchain->MergePickup(offered);
}

void AInventory::RestorePosition(AActor *actor)
{
	const fixed_t x = fixed_t(actor->spawnspotx) << FRACBITS;
	const fixed_t y = fixed_t(actor->spawnspoty) << FRACBITS;
	const fixed_t offset = fixed_t(actor->spawnspotz) << FRACBITS;
	const FSector *sector = R_SubsectorAtPoint(x, y)->Sector;
	P_MoveThingTo(actor, x, y, sector->FloorPlane.HeightAt(x, y));
	P_RefreshFloorCeiling(actor);
	if ((actor->flagword1 & MF_SPAWNCEILING) != 0)
	{
		actor->Z = actor->CeilingZ - actor->height - offset;
		return;
	}
	if ((actor->flagword2 & MF2_SPAWNFLOAT) != 0)
	{
		const int64_t space = int64_t(actor->CeilingZ) - actor->height - actor->FloorZ;
		if (space <= FloatMinSpace)
		{
			actor->Z = actor->FloorZ;
			return;
		}
		// 64 bits: the product exceeds 32 once the space is large.
		const int64_t rise = int64_t(RestorePosRandom.NextByte()) * (space - FloatBase) / 256;
		actor->Z = fixed_t(int64_t(actor->FloorZ) + FloatBase + rise);
		return;
	}
	actor->Z = actor->FloorZ + offset;
	if ((actor->flagword2 & MF2_FLOATBOB) != 0)
		actor->Z += BobWave[(actor->bobphase + LevelState.LevelTime) & (BobPhases - 1)];
}

namespace
{
// Definitions may send any actor into these states; only items reappear.
AInventory *AsItem(AActor *actor)
{
	if (!actor->FetchClass()->IsDescendantOf(&AInventory::StaticClass))
		return nullptr;
	return static_cast<AInventory *>(actor);
}

void PlayRespawnSound(AActor *actor)
{
	S_PlayNamed(actor, RespawnSoundChannel, "misc/spawn", 1.0f, ATTN_IDLE);
}

// Data without the fog class keeps its respawning items: they come back
// without fog.
void SpawnItemFog(AActor *actor)
{
	const FNameRef name("ItemFog", ENameLookup::NoCreate);
	const FObjectClass *fog = name.GetIndex() != 0 ? FObjectClass::FindClassByName(name) : nullptr;
	if (fog == nullptr || fog->ActorInfo == nullptr)
	{
		C_DebugPrint("No ItemFog class: %s respawns without fog.\n", actor->FetchClass()->TypeName.GetText());
		return;
	}
	P_CreateActor(fog, actor->X, actor->Y, actor->Z, true);
}
}  // namespace

void AInventory::ReappearWithFog(AActor *actor)
{
	AInventory *item = AsItem(actor);
	if (item == nullptr)
		return;
	item->flagword1 |= MF_PICKUPITEM;
	item->drawflags &= ~RF_Invisible;
	RestoreGravity(item);
	if (!item->OnRespawn())
		return;
	if (!P_EnterState(item, item->spawnlabelstate))
		return;
	PlayRespawnSound(item);
	SpawnItemFog(item);
}

void AInventory::ReappearSound(AActor *actor)
{
	AInventory *item = AsItem(actor);
	if (item == nullptr)
		return;
	item->drawflags &= ~RF_Invisible;
	if (item->OnRespawn())
		PlayRespawnSound(item);
}

void AInventory::ReappearQuiet(AActor *actor)
{
	actor->flagword1 |= MF_PICKUPITEM;
	RestoreGravity(actor);
	P_EnterState(actor, actor->spawnlabelstate);
}
