// The common action functions: flag switches, the corpse's non-blocking step
// with its drops, and the two steps of the ice death. The shattering reads
// its sizes from the corpse, which a definition may make anything: products
// are taken in 64 bits and the number of chunks is capped, so a huge corpse
// costs a bounded number of actors.
#include "objects/a_commonactions.h"

#include <algorithm>

#include "actordefs/d_dropitems.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "objects/mapthings/a_icechunk.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "render/r_tables.h"
#include "render/r_things.h"
#include "sound/s_sound.h"

namespace
{
FRandomStream FreezeDeathRandom("FreezeDeath");
FRandomStream FreezeDeathChunksRandom("FreezeDeathChunks");

// A shattering makes (radius x height) / this many chunks before the draw.
constexpr int64_t IceChunkArea = 32;
// Chunks scatter horizontally by a difference of two draws times this.
constexpr int32_t ChunkSpreadShift = 9;
// Their upward speed is this many times their height's share of the corpse's.
constexpr int64_t ChunkRiseFactor = 4;

bool IsPlayerBody(const AActor *actor)
{
	return actor->playerrecord != nullptr &&
	       const_cast<AActor *>(actor)->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass);
}

void MakeFullyVisible(AActor *actor)
{
	if ((actor->flagword1 & AActor::MF_STEALTH) == 0)
		return;
	actor->alpha = FRACUNIT;
	actor->fadedir = 0;
}

DEFAULTS_ACCESS fixed_t ClassHeight(const FObjectClass *type, fixed_t fallback)
{
	return type->Defaults != nullptr ? reinterpret_cast<const AActor *>(type->Defaults)->height : fallback;
}

void DropListedItems(AActor *actor, const FDropItem *entry)
{
	for (; entry != nullptr; entry = entry->Next)
	{
		if (entry->Name == FNameRef(NAME_None))
			continue;
		const FObjectClass *type = FObjectClass::FindClassByName(entry->Name);
		if (type == nullptr)
			continue;
		P_DropItem(actor, type, entry->Amount, entry->Probability);
	}
}

// The chunk count before the cap: the corpse's area in whole units over 32,
// moved by a draw of up to a quarter of it, and never below 24.
int64_t ChunkCount(const AActor *actor)
{
	int64_t count = (int64_t(actor->radius >> FRACBITS) * int64_t(actor->height >> FRACBITS)) / IceChunkArea;
	if (count < 4)
	{
		FreezeDeathChunksRandom.SignedSpread();
		return MinIceChunkCount;
	}
	count += FreezeDeathChunksRandom.SignedSpread() % (count / 4);
	return std::max<int64_t>(count, MinIceChunkCount);
}

// 4 x the rise over the corpse's height as 16.16, saturating; a corpse of no
// height throws nothing upwards.
fixed_t RiseSpeed(int64_t rise, fixed_t height)
{
	if (height == 0)
		return 0;
	const int64_t quotient = (ChunkRiseFactor * rise * FRACUNIT) / height;
	return fixed_t(std::clamp<int64_t>(quotient, INT32_MIN, INT32_MAX));
}

int32_t ScatterSpeed()
{
	return FreezeDeathChunksRandom.SignedSpread() * (1 << ChunkSpreadShift);
}

// The state count steps past the spawn state, when the state array the
// spawn state lies in reaches that far; else the spawn state itself (a
// replacement class may have fewer states than the chunk's own).
FActorState *StartState(AActor *chunk, int32_t steps)
{
	FActorState *spawn = chunk->FindState(NAME_Spawn);
	const FActorClassInfo *owner = FindStateOwnerInAncestors(spawn, chunk->FetchClass()->ActorInfo);
	if (owner == nullptr)
		return spawn;
	const int64_t index = spawn - owner->OwnedStates;
	if (index + steps >= owner->NumOwnedStates)
		return spawn;
	return owner->OwnedStates + index + steps;
}

fixed_t Offset(fixed_t position, int64_t offset)
{
	return fixed_t(uint32_t(position) + uint32_t(offset));
}

void SpawnChunk(AActor *actor)
{
	const int64_t byteX = FreezeDeathChunksRandom.NextByte();
	const int64_t byteY = FreezeDeathChunksRandom.NextByte();
	const int64_t byteZ = FreezeDeathChunksRandom.NextByte();
	const fixed_t x = Offset(actor->X, ((byteX - 128) * actor->radius) >> 7);
	const fixed_t y = Offset(actor->Y, ((byteY - 128) * actor->radius) >> 7);
	const fixed_t z = Offset(actor->Z, (byteZ * actor->height) / 255);
	AActor *chunk = P_CreateActor(&AIceChunk::StaticClass, x, y, z, true);
	if (chunk == nullptr)
		return;
	FActorState *start = StartState(chunk, FreezeDeathChunksRandom.NextByte() % IceChunkStartStates);
	if (start != nullptr && !P_EnterState(chunk, start))
		return;
	chunk->MomZ = RiseSpeed(int64_t(chunk->Z) - actor->Z, actor->height);
	chunk->MomX = ScatterSpeed();
	chunk->MomY = ScatterSpeed();
	A_IceChunkTics(chunk);
	chunk->renderstyle = actor->renderstyle;
	chunk->alpha = actor->alpha;
}

// The player's view, body and inventory move to a head that flies off.
void DetachFrozenHead(AActor *actor)
{
	FPlayer *player = actor->playerrecord;
	const fixed_t viewHeight = static_cast<APlayerPawn *>(actor)->viewheight;
	AActor *created = P_CreateActor(&AIceChunkHead::StaticClass, actor->X, actor->Y,
	                                fixed_t(uint32_t(actor->Z) + uint32_t(viewHeight)), false);
	if (created == nullptr || !created->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return;
	auto *head = static_cast<APlayerPawn *>(created);
	head->MomZ = RiseSpeed(int64_t(head->Z) - actor->Z, actor->height);
	head->MomX = ScatterSpeed();
	head->MomY = ScatterSpeed();
	head->playerrecord = player;
	actor->playerrecord = nullptr;
	P_MoveInventoryFrom(head, actor);
	player->body = head;
	head->health = actor->health;
	head->Angle = actor->Angle;
	head->renderstyle = actor->renderstyle;
	head->alpha = actor->alpha;
	head->Pitch = 0;
	if (player->viewTarget == actor)
		player->viewTarget = head;
}
}  // namespace

void AActor::FaceMovementDirection()
{
	if (movedir >= DI_None)
		return;
	Angle = ANGLE_45 * angle_t(movedir);
}

void A_SetFloorClip(AActor *actor)
{
	actor->flagword2 |= AActor::MF2_FLOORCLIP;
	actor->AdjustFloorClip();
}

void A_UnSetFloorClip(AActor *actor)
{
	actor->flagword2 &= ~AActor::MF2_FLOORCLIP;
	actor->footclip = 0;
}

void A_HideThing(AActor *actor)
{
	actor->drawflags |= RF_Invisible;
}

void A_UnHideThing(AActor *actor)
{
	actor->drawflags &= ~RF_Invisible;
}

void A_SetInvulnerable(AActor *actor)
{
	actor->flagword2 |= AActor::MF2_INVULNERABLE;
}

void A_UnSetInvulnerable(AActor *actor)
{
	actor->flagword2 &= ~AActor::MF2_INVULNERABLE;
}

void A_SetReflective(AActor *actor)
{
	actor->flagword2 |= AActor::MF2_REFLECTIVE;
}

void A_UnSetReflective(AActor *actor)
{
	actor->flagword2 &= ~AActor::MF2_REFLECTIVE;
}

void A_SetReflectiveInvulnerable(AActor *actor)
{
	actor->flagword2 |= AActor::MF2_REFLECTIVE | AActor::MF2_INVULNERABLE;
}

void A_UnSetReflectiveInvulnerable(AActor *actor)
{
	actor->flagword2 &= ~(AActor::MF2_REFLECTIVE | AActor::MF2_INVULNERABLE);
}

void A_SetShootable(AActor *actor)
{
	actor->flagword1 |= AActor::MF_SHOOTABLE;
	actor->flagword2 &= ~AActor::MF2_NONSHOOTABLE;
}

void A_UnSetShootable(AActor *actor)
{
	actor->flagword1 &= ~AActor::MF_SHOOTABLE;
	actor->flagword2 |= AActor::MF2_NONSHOOTABLE;
}

void A_NoGravity(AActor *actor)
{
	actor->flagword1 |= AActor::MF_NOGRAVITY;
}

void A_Gravity(AActor *actor)
{
	actor->flagword1 &= ~AActor::MF_NOGRAVITY;
	actor->gravity = FRACUNIT;
}

void A_LowGravity(AActor *actor)
{
	actor->flagword1 &= ~AActor::MF_NOGRAVITY;
	actor->gravity = LowGravityFactor;
}

// The conversation's own drop waits for conversations: until their records
// exist no actor has one to drop from, and the link is only cleared.
void A_NoBlocking(AActor *actor)
{
	MakeFullyVisible(actor);
	actor->flagword1 &= ~AActor::MF_SOLID;
	actor->dialoguenode = nullptr;
	FObjectClass *type = actor->FetchClass();
	// A player class's item list holds start items, not drops.
	if (type->IsDescendantOf(&APlayerPawn::StaticClass))
		return;
	if (const FDropItem *list = DEF_GetDropItems(type))
	{
		DropListedItems(actor, list);
		return;
	}
	actor->DropClassItems();
}

void A_FreezeDeath(AActor *actor)
{
	const int32_t first = FreezeDeathRandom.NextByte();
	actor->statetics = FrozenCorpseBaseTics + first + FreezeDeathRandom.NextByte();
	actor->flagword1 |= AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_NOBLOOD | AActor::MF_ICECORPSE;
	actor->flagword2 |= AActor::MF2_PUSHABLE | AActor::MF2_SLIDESONWALLS | AActor::MF2_CANPASS | AActor::MF2_TELESTOMP;
	// A frozen corpse never enters its Crash state.
	actor->flagword3 |= AActor::MF3_CRASHED;
	actor->height = ClassHeight(actor->FetchClass(), actor->height);
	S_PlayNamed(actor, IceDeathSoundChannel, "misc/freeze", 1.0f, ATTN_NORM);
	MakeFullyVisible(actor);
	if (FPlayer *player = actor->playerrecord)
	{
		// The three counters that tint the screen.
		player->painFlashCount = 0;
		player->pickupFlashCount = 0;
		player->poisonLeft = 0;
		return;
	}
	if ((actor->flagword3 & AActor::MF3_ISMONSTER) == 0 || actor->Special == 0)
		return;
	P_ExecuteLineSpecial(actor->Special, nullptr, actor, false, actor->args[0], actor->args[1], actor->args[2],
	                     actor->args[3], actor->args[4]);
	actor->Special = 0;
}

void A_FreezeDeathChunks(AActor *actor)
{
	if (actor->MomX != 0 || actor->MomY != 0 || actor->MomZ != 0)
	{
		actor->statetics = ShatterRetryTics;
		return;
	}
	S_PlayNamed(actor, IceDeathSoundChannel, "misc/icebreak", 1.0f, ATTN_NORM);
	const int64_t chunks = std::min<int64_t>(ChunkCount(actor) + 1, MaxIceChunks);
	for (int64_t i = 0; i < chunks; ++i)
		SpawnChunk(actor);
	if (IsPlayerBody(actor))
		DetachFrozenHead(actor);
	if ((actor->flagword4 & AActor::MF4_BOSSDEATH) != 0)
		A_BossDeath(actor);
	A_NoBlocking(actor);
	actor->Destroy();
}
