// The generic actions that create actors from a definition: an item or
// monster beside the actor, a thrown grenade, debris and the chunks of a
// burst, with the one rule by which what they make inherits translation,
// direction, owner and side.
//
// Any action run here may run other actions before it returns (a new actor's
// first state, the telefrag of its spot, a missile's first step): each of
// them can destroy the spawner or what it made, so both are checked after
// every such call. Counts that come from definitions (a class's health, an
// actor's size) are bounded, and positions built from them are taken in 64
// bits.
#include "actordefs/d_genericactions.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/d_actionargs.h"
#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_monsterattacks.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "objects/a_commonactions.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_actorsounds.h"
#include "play/actors/p_actortic.h"
#include "play/actors/p_map.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_tables.h"

namespace
{
// Actors one debris or burst call makes at most: the counts come from a
// class's health and an actor's size, which definitions may make a million.
constexpr int32_t MaxSpawnsPerCall = 1024;

// The argument words of each action.
constexpr int32_t SpawnItemWords = 5;
constexpr int32_t SpawnItemExWords = 10;
constexpr int32_t ThrowGrenadeWords = 5;
constexpr int32_t SpawnDebrisWords = 4;
constexpr int32_t BurstWords = 1;

enum ESpawnItemFlags : int32_t
{
	SXF_TransferTranslation = 0x1,
	SXF_AbsolutePosition = 0x2,
	SXF_AbsoluteAngle = 0x4,
	SXF_AbsoluteVelocity = 0x8,
	SXF_SetMaster = 0x10,
	SXF_NoCheckPosition = 0x20,
	SXF_Telefrag = 0x40,
};

// A grenade leaves from this far above the thrower's feet.
constexpr fixed_t GrenadeLaunchHeight = 35 * FRACUNIT;
// The grenade's angle spreads by ((byte & 7) - 4) turned so far up.
constexpr int GrenadeSpreadShift = 24;
constexpr int GrenadeSpreadMask = 7;
constexpr int GrenadeSpreadCentre = 4;
// A RANDOMIZE grenade's first tics drop by up to this mask of a byte.
constexpr int GrenadeTicsMask = 3;

// Debris lands up to 128 << 12 (8 map units) from the spawner, rises at 5
// to 12 map units a tic, and drifts by the signed draw shifted so.
constexpr int DebrisSpreadShift = 12;
constexpr int DebrisRiseMask = 7;
constexpr int DebrisRiseBase = 5;
constexpr int DebrisDriftShift = 10;
// A burst's chunks: one per 32 square units of the actor's side, at least
// 4, at least 24 made; they fly by the signed draw shifted so and rise at
// up to 4 units a tic.
constexpr int64_t BurstAreaPerChunk = 32;
constexpr int32_t MinBurstChunks = 4;
constexpr int32_t MinBurstCount = 24;
constexpr int BurstDriftShift = 9;
constexpr int64_t BurstRise = 4;
constexpr int ByteCentre = 128;

bool IsGone(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

void ClearChainResult()
{
	if (ActiveStateChain != nullptr)
		ActiveStateChain->Result = 0;
}

fixed_t FineSineOf(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}
fixed_t FineCosineOf(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

// A fixed-point product whose result may pass 32 bits, saturated.
fixed_t SaturatedProduct(int64_t a, int64_t b)
{
	return ClampToInt32((a * b) >> FRACBITS);
}

// Map positions wrap as the movement code's do.
fixed_t WrappedSum(fixed_t a, int64_t b)
{
	return fixed_t(uint32_t(a) + uint32_t(uint64_t(b)));
}

// A class's defaults are a block laid out as its actor, never constructed.
DEFAULTS_ACCESS const AActor *DefaultsOf(const FObjectClass *type)
{
	return reinterpret_cast<const AActor *>(type->Defaults);
}
DEFAULTS_ACCESS fixed_t DefaultRadius(const FObjectClass *type)
{
	return type->Defaults != nullptr ? DefaultsOf(type)->radius : 0;
}
DEFAULTS_ACCESS fixed_t DefaultHeight(const FObjectClass *type)
{
	return type->Defaults != nullptr ? DefaultsOf(type)->height : 0;
}
DEFAULTS_ACCESS int32_t DefaultHealth(const FObjectClass *type)
{
	return type->Defaults != nullptr ? DefaultsOf(type)->health : 0;
}
DEFAULTS_ACCESS bool DefaultHas1(const FObjectClass *type, uint32_t flag)
{
	return type != nullptr && type->Defaults != nullptr && (DefaultsOf(type)->flagword1 & flag) != 0;
}
DEFAULTS_ACCESS bool DefaultHas3(const FObjectClass *type, uint32_t flag)
{
	return type != nullptr && type->Defaults != nullptr && (DefaultsOf(type)->flagword3 & flag) != 0;
}

bool Has1(const AActor *actor, uint32_t flag)
{
	return (actor->flagword1 & flag) != 0;
}

// An actor killed by the kill-all damage spawns no monsters.
bool RefusedByKillAll(const AActor *spawner, const FObjectClass *type)
{
	return spawner->damagetype == NAME_Massacre && DefaultHas3(type, AActor::MF3_ISMONSTER);
}

// The player whose weapon runs the calling state, or null when the body's
// own states (or a running state chain) call it.
FPlayer *WeaponCaller(AActor *actor, const FActorState *callingState)
{
	FPlayer *player = actor->playerrecord;
	if (player == nullptr || player->body != actor)
		return nullptr;
	if (callingState == actor->curstate)
		return nullptr;
	if (ActiveStateChain != nullptr && callingState == ActiveStateChain->State)
		return nullptr;
	return player;
}

// A weapon call needs the ready weapon and, when asked, one shot of the
// mode in use; false when it may not spawn.
bool PayForWeaponCall(FPlayer *player, bool useAmmo)
{
	if (player == nullptr)
		return true;
	AWeapon *weapon = player->activeWeapon;
	if (weapon == nullptr)
		return false;
	if (!useAmmo)
		return true;
	return WPN_SpendAmmo(weapon, weapon->bAltFire, true);
}

bool IsMissileKind(AActor *actor)
{
	return Has1(actor, AActor::MF_MISSILE) || DefaultHas1(actor->FetchClass(), AActor::MF_MISSILE);
}

// The first actor down the spawner's target links that is no missile; none
// when the links end first or go on past the limit (missiles may name each
// other).
AActor *SpawnOwner(AActor *spawner)
{
	AActor *owner = spawner;
	for (int32_t links = 0; owner != nullptr && IsMissileKind(owner); ++links)
	{
		if (links == MaxOwnerLinks)
			return nullptr;
		owner = owner->target;
	}
	return owner;
}

bool CountsAsKill(const AActor *actor)
{
	return Has1(actor, AActor::MF_COUNTKILL) && !Has1(actor, AActor::MF_FRIENDLY);
}

// A monster made for a player fights for that player, and takes on whoever
// last hurt him unless that one is on his side.
void JoinPlayer(AActor *spawned, FPlayer *player)
{
	if (CountsAsKill(spawned))
		--LevelState.TotalMonsters;
	spawned->allyplayer = uint8_t(player - G_Players + 1);
	spawned->flagword1 |= AActor::MF_FRIENDLY;
	AActor *attacker = player->lastAttacker;
	if (attacker == nullptr)
		return;
	if (Has1(attacker, AActor::MF_FRIENDLY) &&
	    (!deathmatch || attacker->allyplayer == 0 || attacker->allyplayer == spawned->allyplayer))
		return;
	spawned->target = attacker;
}

struct FSpawnSetup
{
	bool CopyTranslation;
	bool SetMaster;
	bool SkipPositionTest;
};

// What a spawned actor takes from its spawner. False when the spawned
// actor is gone.
bool DEF_SetupSpawnedActor(AActor *spawner, AActor *spawned, const FSpawnSetup &setup)
{
	if (spawned == nullptr)
		return false;
	if (setup.CopyTranslation && (spawned->flagword2 & AActor::MF2_DONTTRANSLATE) == 0)
		spawned->translation = spawner->translation;
	spawned->Angle = spawner->Angle;
	AActor *owner = SpawnOwner(spawner);
	if ((spawned->flagword3 & AActor::MF3_ISMONSTER) == 0)
	{
		spawned->target = owner != nullptr ? owner : spawner;
		return true;
	}
	if (!setup.SkipPositionTest && !P_ActorFitsHere(spawned))
	{
		if (CountsAsKill(spawned))
			--LevelState.TotalMonsters;
		spawned->Destroy();
		ClearChainResult();
		return false;
	}
	if (owner == nullptr)
		return true;
	if ((owner->flagword3 & AActor::MF3_ISMONSTER) != 0)
	{
		spawned->CopyFriendliness(owner, true);
		if (setup.SetMaster)
			spawned->summoner = owner;
		return true;
	}
	if (owner->playerrecord != nullptr && owner->playerrecord->body == owner)
		JoinPlayer(spawned, owner->playerrecord);
	return true;
}

fixed_t CrouchOffsetOf(const AActor *actor)
{
	return actor->playerrecord != nullptr ? actor->playerrecord->crouchEyeOffset : 0;
}

struct FSpawnExCall
{
	const FObjectClass *Type;
	fixed_t XOffset, YOffset, ZOffset;
	fixed_t XSpeed, YSpeed, ZSpeed;
	angle_t Angle;
	int32_t Flags;
};

// The pair (x, y) turned by the angle: x along it, y to its right.
void TurnPair(angle_t angle, fixed_t x, fixed_t y, int64_t &outX, int64_t &outY)
{
	const int64_t cosine = FineCosineOf(angle), sine = FineSineOf(angle);
	outX = (int64_t(x) * cosine + int64_t(y) * sine) >> FRACBITS;
	outY = (int64_t(x) * sine - int64_t(y) * cosine) >> FRACBITS;
}

void SpawnItemEx(AActor *actor, const FSpawnExCall &call)
{
	int64_t dx = call.XOffset, dy = call.YOffset;
	if ((call.Flags & SXF_AbsolutePosition) == 0)
		TurnPair(call.Angle, call.XOffset, call.YOffset, dx, dy);
	int64_t momX = call.XSpeed, momY = call.YSpeed;
	if ((call.Flags & SXF_AbsoluteVelocity) == 0)
		TurnPair(call.Angle, call.XSpeed, call.YSpeed, momX, momY);
	const fixed_t z = ClampToInt32(int64_t(actor->Z) + actor->footclip + call.ZOffset);
	AActor *spawned = P_CreateActor(call.Type, WrappedSum(actor->X, dx), WrappedSum(actor->Y, dy), z, true);
	if (spawned == nullptr || IsGone(spawned) || IsGone(actor))
		return;
	const FSpawnSetup setup{(call.Flags & SXF_TransferTranslation) != 0, (call.Flags & SXF_SetMaster) != 0,
	                        (call.Flags & SXF_NoCheckPosition) != 0};
	if (!DEF_SetupSpawnedActor(actor, spawned, setup))
		return;
	spawned->MomX = ClampToInt32(momX);
	spawned->MomY = ClampToInt32(momY);
	spawned->MomZ = call.ZSpeed;
	spawned->Angle = call.Angle;
	if ((call.Flags & SXF_Telefrag) != 0)
		P_TeleportMoveThing(spawned, spawned->X, spawned->Y, spawned->Z, true);
}

// One debris piece: its own state i moves it, pieces past the class's own
// states stay as made.
void ScatterPiece(AActor *piece, const FObjectClass *type, int32_t index, fixed_t rise, fixed_t drift)
{
	const FActorClassInfo *info = type->ActorInfo;
	if (info == nullptr || info->OwnedStates == nullptr || index >= info->NumOwnedStates)
		return;
	if (!P_EnterState(piece, &info->OwnedStates[index]) || IsGone(piece))
		return;
	piece->MomZ = SaturatedProduct(rise, int64_t((SpawnDebrisRandom.NextByte() & DebrisRiseMask) + DebrisRiseBase)
	                                         << FRACBITS);
	const int xDrift = SpawnDebrisRandom.SignedSpread();
	piece->MomX = SaturatedProduct(drift, int64_t(xDrift) * (1 << DebrisDriftShift));
	const int yDrift = SpawnDebrisRandom.SignedSpread();
	piece->MomY = SaturatedProduct(drift, int64_t(yDrift) * (1 << DebrisDriftShift));
}

// A factor argument: 1.0 unless it is at least one 16.16 step.
fixed_t DebrisFactor(const FActionArguments &args, int n)
{
	const fixed_t factor = args.Units(n);
	return factor < 1 ? FRACUNIT : factor;
}

int32_t BurstCount(const AActor *actor)
{
	const int64_t area = int64_t(actor->radius >> FRACBITS) * (actor->height >> FRACBITS);
	// Whole units of at most 32767 each: the product fits in 32 bits.
	const int64_t chunks = std::max<int64_t>(area / BurstAreaPerChunk, MinBurstChunks);
	const int spread = BurstRandom.SignedSpread();
	return int32_t(std::max<int64_t>(MinBurstCount, chunks + spread % (chunks / 4)));
}

void MakeBurstChunk(AActor *actor, const FObjectClass *type)
{
	const int64_t radius = actor->radius, height = actor->height;
	const int xByte = BurstRandom.NextByte();
	const int yByte = BurstRandom.NextByte();
	const int zByte = BurstRandom.NextByte();
	const fixed_t x = WrappedSum(actor->X, ((xByte - ByteCentre) * radius) >> 7);
	const fixed_t y = WrappedSum(actor->Y, ((yByte - ByteCentre) * radius) >> 7);
	const fixed_t z = ClampToInt32(int64_t(actor->Z) + zByte * height / 255);
	AActor *chunk = P_CreateActor(type, x, y, z, true);
	if (chunk == nullptr || IsGone(chunk))
		return;
	chunk->MomZ = ClampToInt32(BurstRise * FixedDiv(ClampToInt32(int64_t(chunk->Z) - actor->Z), actor->height));
	chunk->MomX = BurstRandom.SignedSpread() * (1 << BurstDriftShift);
	chunk->MomY = BurstRandom.SignedSpread() * (1 << BurstDriftShift);
	chunk->renderstyle = actor->renderstyle;
	chunk->alpha = actor->alpha;
	chunk->CopyFriendliness(actor, true);
}
}  // namespace

void A_SpawnItem(AActor *actor)
{
	FActorState *callingState = nullptr;
	const FActionArguments args = DEF_ActionArguments(actor, SpawnItemWords, &callingState);
	if (!args)
		return;
	const FObjectClass *type = DEF_ActorClassOfName(args.Word(0));
	if (type == nullptr)
	{
		ClearChainResult();
		return;
	}
	if (RefusedByKillAll(actor, type))
		return;
	fixed_t distance = args.Units(1);
	// Whole units taken as a 16.16 distance: the item lands within a unit.
	if (distance == 0)
		distance = (actor->radius >> FRACBITS) + (DefaultRadius(type) >> FRACBITS);
	const fixed_t height = args.Units(2);
	const bool useAmmo = args.Flag(3);
	const bool copyTranslation = args.Int(4) != 0;
	if (!PayForWeaponCall(WeaponCaller(actor, callingState), useAmmo))
		return;
	const fixed_t x = WrappedSum(actor->X, SaturatedProduct(distance, FineCosineOf(actor->Angle)));
	const fixed_t y = WrappedSum(actor->Y, SaturatedProduct(distance, FineSineOf(actor->Angle)));
	const fixed_t z = ClampToInt32(int64_t(actor->Z) - actor->footclip + height);
	AActor *spawned = P_CreateActor(type, x, y, z, true);
	if (spawned == nullptr || IsGone(spawned) || IsGone(actor))
		return;
	DEF_SetupSpawnedActor(actor, spawned, {copyTranslation, useAmmo, false});
}

void A_SpawnItemEx(AActor *actor)
{
	const FActionArguments args = DEF_ActionArguments(actor, SpawnItemExWords, nullptr);
	if (!args)
		return;
	const FObjectClass *type = DEF_ActorClassOfName(args.Word(0));
	if (type == nullptr)
	{
		ClearChainResult();
		return;
	}
	const int32_t chance = args.Int(9);
	if (chance > 0 && SpawnItemExRandom.NextByte() < chance)
		return;
	if (RefusedByKillAll(actor, type))
		return;
	FSpawnExCall call{type,           args.Units(1), args.Units(2), args.Units(3), args.Units(4), args.Units(5),
	                  args.Units(6), DEF_AngleOfDegrees(args.Float(7)), args.Int(8)};
	if ((call.Flags & SXF_AbsoluteAngle) == 0)
		call.Angle += actor->Angle;
	SpawnItemEx(actor, call);
}

void A_ThrowGrenade(AActor *actor)
{
	FActorState *callingState = nullptr;
	const FActionArguments args = DEF_ActionArguments(actor, ThrowGrenadeWords, &callingState);
	if (!args)
		return;
	const FObjectClass *type = DEF_ActorClassOfName(args.Word(0));
	if (type == nullptr)
		return;
	const fixed_t height = args.Units(1);
	const fixed_t speed = args.Units(2);
	const fixed_t zSpeed = args.Units(3);
	if (!PayForWeaponCall(WeaponCaller(actor, callingState), args.Flag(4)))
		return;
	const int64_t z = int64_t(actor->Z) - actor->footclip + height + GrenadeLaunchHeight + CrouchOffsetOf(actor);
	AActor *grenade = P_CreateActor(type, actor->X, actor->Y, ClampToInt32(z), true);
	if (grenade == nullptr || IsGone(grenade))
	{
		ClearChainResult();
		return;
	}
	P_PlaySeeSoundAt(grenade, actor);
	if (IsGone(grenade) || IsGone(actor))
		return;
	if (speed != 0)
		grenade->speed = speed;
	const int spread = (ThrowGrenadeRandom.NextByte() & GrenadeSpreadMask) - GrenadeSpreadCentre;
	grenade->Angle = actor->Angle + (angle_t(spread) << GrenadeSpreadShift);
	const fixed_t lift = ClampToInt32(2 * int64_t(FineSineOf(angle_t(actor->Pitch))));
	grenade->MomZ = ClampToInt32(int64_t(zSpeed) + lift);
	grenade->Z = ClampToInt32(int64_t(grenade->Z) + lift);
	P_ThrustActor(grenade, grenade->Angle, grenade->speed);
	grenade->MomX = ClampToInt32(int64_t(grenade->MomX) + actor->MomX / 2);
	grenade->MomY = ClampToInt32(int64_t(grenade->MomY) + actor->MomY / 2);
	grenade->target = actor;
	// A first state that lasts for ever stays so: it has no tics to shorten.
	if ((grenade->flagword4 & AActor::MF4_RANDOMIZE) != 0 && grenade->statetics > 0)
		grenade->statetics = std::max(1, grenade->statetics - (ThrowGrenadeRandom.NextByte() & GrenadeTicsMask));
	P_FirstMissileStep(grenade);
}

void A_SpawnDebris(AActor *actor)
{
	const FActionArguments args = DEF_ActionArguments(actor, SpawnDebrisWords, nullptr);
	if (!args)
		return;
	const FObjectClass *type = DEF_ActorClassOfName(args.Word(0));
	if (type == nullptr)
		return;
	const bool copyTranslation = args.Int(1) != 0;
	const fixed_t drift = DebrisFactor(args, 2);
	const fixed_t rise = DebrisFactor(args, 3);
	const int32_t pieces = std::clamp(DefaultHealth(type), 0, MaxSpawnsPerCall);
	for (int32_t i = 0; i < pieces && !IsGone(actor); ++i)
	{
		const int xByte = SpawnDebrisRandom.NextByte();
		const int yByte = SpawnDebrisRandom.NextByte();
		const int zByte = SpawnDebrisRandom.NextByte();
		const fixed_t x = WrappedSum(actor->X, int64_t(xByte - ByteCentre) * (1 << DebrisSpreadShift));
		const fixed_t y = WrappedSum(actor->Y, int64_t(yByte - ByteCentre) * (1 << DebrisSpreadShift));
		const fixed_t z = ClampToInt32(int64_t(actor->Z) + int64_t(zByte) * actor->height / 256);
		AActor *piece = P_CreateActor(type, x, y, z, true);
		if (piece == nullptr || IsGone(piece))
			continue;
		if (copyTranslation)
			piece->translation = actor->translation;
		ScatterPiece(piece, type, i, rise, drift);
	}
}

void A_Burst(AActor *actor)
{
	const FActionArguments args = DEF_ActionArguments(actor, BurstWords, nullptr);
	if (!args)
		return;
	const FObjectClass *type = DEF_ActorClassOfName(args.Word(0));
	if (type == nullptr)
		return;
	actor->MomX = actor->MomY = actor->MomZ = 0;
	actor->height = DefaultHeight(actor->FetchClass());
	const int32_t made = int32_t(std::min<int64_t>(int64_t(BurstCount(actor)) + 1, MaxSpawnsPerCall));
	for (int32_t i = 0; i < made && !IsGone(actor); ++i)
		MakeBurstChunk(actor, type);
	if (IsGone(actor))
		return;
	if ((actor->flagword4 & AActor::MF4_BOSSDEATH) != 0)
		A_BossDeath(actor);
	if (IsGone(actor))
		return;
	A_NoBlocking(actor);
	if (!IsGone(actor))
		actor->Destroy();
}
