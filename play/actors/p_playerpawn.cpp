// The player body: its defaults, the actor operations it changes, its own
// operations (move scaling, weapon choice, start and respawn inventory) and
// the console player's maximum health. A body that a player drives but that
// is not the player's own body (a voodoo doll, placed by a map's extra player
// start) passes what it receives on to the real body, so that hurting or
// feeding the doll reaches the player.
#include "play/actors/p_playerpawn.h"

#include <cstring>

#include "actordefs/classmeta.h"
#include "actordefs/d_dehacked.h"
#include "actordefs/d_dropitems.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/m_fixed.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_gameflags.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_ammo.h"
#include "objects/a_keys.h"
#include "play/actors/actor.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerdefaults.h"
#include "render/r_sprites.h"
#include "sound/s_sound.h"

namespace
{
constexpr int32_t DefaultMaxHealth = 100;
constexpr fixed_t DefaultViewHeight = 41 * FRACUNIT;
// Sounds of the body: dive and surface on the voice channel, item use on its
// own.
constexpr int ChannelVoice = 2;
constexpr int ChannelItem = 3;
// The longest state sequence walked when asking whether a state lies in it;
// sequences are short loops, so a longer walk means a sequence without end.
constexpr int MaxSequenceWalk = 1024;
// The chance of a drop that always happens.
constexpr int32_t AlwaysDrops = 255;

void SetPawnDefaults()
{
	SetDefaultInt(DP_Health, 100);
	SetDefaultInt(DP_Radius, 16 * FRACUNIT);
	SetDefaultInt(DP_Height, 56 * FRACUNIT);
	SetDefaultInt(DP_Mass, 100);
	SetDefaultInt(DP_PainChance, 255);
	SetDefaultInt(DP_Speed, FRACUNIT);
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_DROPOFF |
	                                 AActor::MF_TAKESITEMS | AActor::MF_NOTDMATCH | AActor::MF_FRIENDLY));
	SetDefaultInt(DP_Flags2, int32_t(AActor::MF2_WINDTHRUST | AActor::MF2_FLOORCLIP | AActor::MF2_SLIDESONWALLS |
	                                 AActor::MF2_CANPASS | AActor::MF2_TELESTOMP | AActor::MF2_CANPUSHWALLS));
	SetDefaultInt(DP_Flags3, int32_t(AActor::MF3_NOBLOCKMONST));
	SetDefaultInt(DP_PlayerAttackZOffset, 8 * FRACUNIT);
	SetDefaultInt(DP_PlayerJumpZ, 8 * FRACUNIT);
	SetDefaultInt(DP_PlayerViewHeight, DefaultViewHeight);
	SetDefaultInt(DP_PlayerForwardMove1, FRACUNIT);
	SetDefaultInt(DP_PlayerForwardMove2, FRACUNIT);
	SetDefaultInt(DP_PlayerSideMove1, FRACUNIT);
	SetDefaultInt(DP_PlayerSideMove2, FRACUNIT);
	SetDefaultInt(DP_PlayerColorRange, 0);
	SetDefaultString(DP_PlayerSoundClass, "player");
	SetDefaultString(DP_PlayerMorphWeapon, "None");
}

void SetChunkDefaults()
{
	SetDefaultInt(DP_Flags1, int32_t(AActor::MF_DROPOFF));
	SetDefaultInt(DP_Flags2, int32_t(AActor::MF2_CANPASS));
}

FActorClassInfo PlayerPawnInfo = {&APlayerPawn::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                  nullptr, nullptr, nullptr, SetPawnDefaults};
FNativeActorClassInfo PlayerPawnInfoEntry(&PlayerPawnInfo);
FActorClassInfo PlayerChunkInfo = {&APlayerChunk::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                                   nullptr, nullptr, nullptr, SetChunkDefaults};
FNativeActorClassInfo PlayerChunkInfoEntry(&PlayerChunkInfo);

// Defaults is a raw block that is read here as a player body without any check. Callers must first
// make sure that the block exists and that the class descends from APlayerPawn, as
// P_ClassViewHeight does.
DEFAULTS_ACCESS const APlayerPawn *PawnDefaults(const FObjectClass *type)
{
	return reinterpret_cast<const APlayerPawn *>(type->Defaults);
}

// The class's default values, for a class whose defaults are built.
DEFAULTS_ACCESS fixed_t ClassViewHeight(const FObjectClass *type)
{
	return PawnDefaults(type)->viewheight;
}

DEFAULTS_ACCESS fixed_t ClassHeight(const FObjectClass *type)
{
	return PawnDefaults(type)->height;
}

DEFAULTS_ACCESS int32_t ClassHealth(const FObjectClass *type)
{
	return PawnDefaults(type)->health;
}

DEFAULTS_ACCESS APlayerPawn *PawnBeingDefined()
{
	return static_cast<APlayerPawn *>(DefaultsBeingDefined);
}

// The lump of a sprite's frame and rotation in the sprite namespace, or -1.
int FindSpriteFrameLump(int sprite, char frame, char rotation)
{
	if (sprite < 0 || uint32_t(sprite) >= SpriteTable.Count)
		return -1;
	// A sprite lump name is the four letters of the sprite, then the frame, then the rotation:
	// sprite PLAY with frame A and rotation 1 gives PLAYA1. The seventh byte ends the string.
	char name[7];
	memcpy(name, SpriteTable.Records[sprite].Name, 4);
	name[4] = frame;
	name[5] = rotation;
	name[6] = '\0';
	return W_FindLumpNum(name, NSP_SPRITES);
}

// Whether the walk along NextState from start meets state before it ends or
// comes back round.
bool SequenceHolds(const FActorState *start, const FActorState *state)
{
	const FActorState *at = start;
	for (int i = 0; at != nullptr && i < MaxSequenceWalk; ++i)
	{
		if (at == state)
			return true;
		at = at->NextState;
		// Coming back to start ends the walk at once. A loop that start leads into but is not part
		// of, such as start, A, B, A, B, never meets start again, and there only MaxSequenceWalk
		// stops the walk.
		if (at == start)
			return false;
	}
	return false;
}

bool IsWeapon(const AInventory *item)
{
	return item->GetClass()->IsDescendantOf(&AWeapon::StaticClass);
}

const FObjectClass *WeaponLevel2Class()
{
	return FObjectClass::FindClassNamed("PowerWeaponLevel2");
}

// The weapon is not for this holder: powered forms need the power-up, and
// the power-up hides the plain forms that have a powered twin.
bool PowerRulesSkip(const AWeapon *weapon, bool hasLevel2)
{
	if (hasLevel2)
		return weapon->SisterWeapon != nullptr && (weapon->SisterWeapon->WeaponFlags & AWeapon::POWERED_UP) != 0;
	return (weapon->WeaponFlags & AWeapon::POWERED_UP) != 0;
}

// Takes a freshly made item out of the world so that it can be carried.
void MakeCarried(AInventory *item)
{
	P_UnlinkThing(item);
	item->flagword1 |= AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP;
	item->flagword1 &= ~AActor::MF_PICKUPITEM;
}

// A class without actor information has no item to make yet.
AInventory *CreateItemOf(const FObjectClass *type)
{
	if (type == nullptr || type->ActorInfo == nullptr || !type->IsDescendantOf(&AInventory::StaticClass))
		return nullptr;
	return static_cast<AInventory *>(P_CreateActor(type, 0, 0, 0, false));
}

// The slot armour is handed over directly: a pickup would add it as a piece
// and drop the class's values. A body that kept its slot armour through a
// level change takes the class's values on it instead of a second one.
void GiveArmor(APlayerPawn *body, const FObjectClass *type)
{
	auto *talvo = static_cast<ATalvoArmor *>(body->FindInventory(&ATalvoArmor::StaticClass));
	// The inner assignment runs only when the body has no slot armour. It leaves talvo null when
	// the item cannot be made, and the values below are then skipped.
	if (talvo == nullptr && (talvo = static_cast<ATalvoArmor *>(CreateItemOf(&ATalvoArmor::StaticClass))) != nullptr)
	{
		MakeCarried(talvo);
		body->AddInventory(talvo);
	}
	if (talvo != nullptr)
	{
		// Armor0 is the value of the class itself; the keys from Armor1 on give the increment of
		// each piece in turn, so piece 0 reads APMETA_Armor1 and piece 1 the key after it. A value
		// the class does not set counts as 0.
		talvo->SlotValues[ATalvoArmor::ClassSlot] = type->Meta.GetFixed(APMETA_Armor0, 0);
		for (int i = 0; i < ATalvoArmor::NumPieces; ++i)
			talvo->Increments[i] = type->Meta.GetFixed(APMETA_Armor1 + uint32_t(i), 0);
	}
	if (auto *basic = static_cast<ABasicArmor *>(CreateItemOf(&ABasicArmor::StaticClass)))
	{
		basic->Amount = 0;
		basic->SaveFraction = 0;
		MakeCarried(basic);
		body->AddInventory(basic);
	}
}

DEFAULTS_ACCESS int32_t DefaultAmount(const FObjectClass *type)
{
	return reinterpret_cast<const AInventory *>(type->Defaults)->Amount;
}

// One start item: an owned item grows, a new one is picked up. The item
// the body ends up holding, or null.
AInventory *GiveStartItem(APlayerPawn *body, const FDropItem &entry)
{
	const FObjectClass *type = FObjectClass::FindClassByName(entry.Name);
	if (type == nullptr || type->ActorInfo == nullptr || !type->IsDescendantOf(&AInventory::StaticClass))
		return nullptr;
	if (AInventory *owned = body->FindInventory(type))
	{
		// An entry amount of 0 stands for the class's default amount. The sum is taken in 64 bits
		// and held between 0 and MaxAmount: 190 owned plus 20 with a maximum of 200 ends at 200,
		// and a negative sum ends at 0.
		const int64_t add = entry.Amount != 0 ? entry.Amount : DefaultAmount(type);
		const int64_t grown = int64_t(owned->Amount) + add;
		owned->Amount = int32_t(grown < 0 ? 0 : grown > owned->MaxAmount ? owned->MaxAmount : grown);
		return owned;
	}
	AInventory *item = CreateItemOf(type);
	if (item == nullptr)
		return nullptr;
	item->ItemFlags |= AInventory::IGNORESKILL;
	item->Amount = entry.Amount;
	if (IsWeapon(item))
	{
		auto *weapon = static_cast<AWeapon *>(item);
		// A start weapon brings no ammunition of its own; that has to come from other entries of
		// the start list. Both values must be cleared before PickUpBy hands the weapon to the
		// body.
		weapon->AmmoGive1 = weapon->AmmoGive2 = 0;
	}
	if (item->PickUpBy(body))
		return item;
	item->Destroy();
	return nullptr;
}

// A weapon without a picture of its own in the world (its Spawn state is
// missing or one of the actor class's empty ones) cannot lie there.
bool WeaponCanBeShown(AWeapon *weapon)
{
	const FActorState *spawn = weapon->FindState(NAME_Spawn);
	return spawn != nullptr && spawn != &AActorStates[AActor::S_ActorNone] &&
	       spawn != &AActorStates[AActor::S_ActorSpawn];
}

void DropAmmo(APlayerPawn *body, const AInventory *ammo)
{
	if (ammo != nullptr)
		P_DropItem(body, const_cast<AInventory *>(ammo)->FetchClass(), ammo->Amount, AlwaysDrops);
}

// What a respawn rule does with one of the old body's items.
bool LosesItem(AInventory *item, const APlayerPawn *newBody, uint32_t flags)
{
	const FObjectClass *type = item->FetchClass();
	// This comes before the rules: an item of a class that the new body already received as start
	// inventory is not taken from the old body, even when a rule names its kind.
	if (newBody->FindInventory(type) != nullptr)
		return false;
	const struct
	{
		uint32_t Flag;
		const FObjectClass *Kind;
	} rules[] = {
		{APlayerPawn::RESPAWN_LoseKeys, &AKey::StaticClass},
		{APlayerPawn::RESPAWN_LoseWeapons, &AWeapon::StaticClass},
		{APlayerPawn::RESPAWN_LoseArmor, &AArmor::StaticClass},
		{APlayerPawn::RESPAWN_LosePowerups, &APowerupGiver::StaticClass},
	};
	for (const auto &rule : rules)
		if ((flags & rule.Flag) != 0 && type->IsDescendantOf(rule.Kind))
			return true;
	return false;
}

// Halving does not go below the new body's start amount: with a start amount of 20, 50 becomes 25
// and 30 becomes 20, because 15 is less. A single unit is left alone. Resetting wins when both
// flags are set, and gives 0 for ammunition the new body lacks.
void AdjustRespawnAmmo(AInventory *ammo, const APlayerPawn *newBody, uint32_t flags)
{
	const AInventory *start = newBody->FindInventory(ammo->FetchClass());
	const int32_t startAmount = start != nullptr ? start->Amount : 0;
	if ((flags & APlayerPawn::RESPAWN_ResetAmmo) != 0)
	{
		ammo->Amount = startAmount;
		return;
	}
	if ((flags & APlayerPawn::RESPAWN_HalveAmmo) != 0 && ammo->Amount >= 2)
		ammo->Amount = ammo->Amount / 2 > startAmount ? ammo->Amount / 2 : startAmount;
}
}  // namespace

// Each case writes a field of the default body in DefaultsBeingDefined, whose type is not checked,
// so the call is valid only while a player class is being defined. Index 0 of forwardmove and
// sidemove is the scale for slow input and index 1 for fast, as ScaleMoveInput picks them.
DEFAULTS_ACCESS void SetPlayerDefault(EDefaultProperty number, const FDefaultValue &value)
{
	APlayerPawn *d = PawnBeingDefined();
	const int32_t v = value.Int;
	switch (number)
	{
	case DP_PlayerCrouchSprite: d->crouchsprite = v; break;
	case DP_PlayerScoreIcon: d->scoreicon = v; break;
	case DP_PlayerMorphWeapon: d->morphweapon = FNameRef(NameTable.TextAt(v), ENameLookup::Create); break;
	case DP_PlayerJumpZ: d->jumpz = v; break;
	case DP_PlayerViewHeight: d->viewheight = v; break;
	case DP_PlayerForwardMove1: d->forwardmove[0] = v; break;
	case DP_PlayerForwardMove2: d->forwardmove[1] = v; break;
	case DP_PlayerSideMove1: d->sidemove[0] = v; break;
	case DP_PlayerSideMove2: d->sidemove[1] = v; break;
	case DP_PlayerSpawnMask: d->spawnclass = uint32_t(v); break;
	case DP_PlayerAttackZOffset: d->attackzoffset = v; break;
	default: break;
	}
}

// Before the defaults are built (and for what is no player class) the body's
// standard eye height applies.
fixed_t P_ClassViewHeight(const FObjectClass *type)
{
	if (type == nullptr || type->Defaults == nullptr || !type->IsDescendantOf(&APlayerPawn::StaticClass))
		return DefaultViewHeight;
	return ClassViewHeight(type);
}

// The player, but only for the body that the player really drives. A voodoo doll has a
// playerrecord too, but its player's body is another actor, so it gets null here and Tick gives it
// no crouch height.
FPlayer *APlayerPawn::OwnPlayer() const
{
	return playerrecord != nullptr && playerrecord->body == this ? playerrecord : nullptr;
}

// The fields go through the archive one after the other without names, so their order and kinds
// are the saved format. A field moved or added here shifts what is read after it from existing
// archives.
void APlayerPawn::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	arc.SerializeInt32(jumpz).SerializeInt32(maxhealth).SerializeInt32(runhealth).SerializeInt32(spawnclass);
	arc.SerializeInt32(forwardmove[0]).SerializeInt32(forwardmove[1]);
	arc.SerializeInt32(sidemove[0]).SerializeInt32(sidemove[1]).SerializeInt32(scoreicon);
	arc.ArchiveObjectRef(invBarFirst).ArchiveObjectRef(invBarSelected);
	arc.SerializeName(morphweapon);
}

// A crouching player's own body is lowered by the crouch; every other living
// body keeps its class's height.
void APlayerPawn::Tick()
{
	const FObjectClass *type = FetchClass();
	if (type->Defaults != nullptr)
	{
		// The height is set before the base tick so that the tick runs with it. With the default
		// 56 units, a crouch scale of half FRACUNIT gives 28. A body that matches neither branch,
		// such as a corpse, keeps the height it has.
		const FPlayer *player = OwnPlayer();
		if (player != nullptr && player->morphTimeLeft == 0 && player->lifeState != PST_Dead)
			height = FixedMul(ClassHeight(type), player->crouchScale);
		else if (health > 0)
			height = ClassHeight(type);
	}
	Super::Tick();
}

void APlayerPawn::BeginPlay()
{
	Super::BeginPlay();
	MoveToStatList(STAT_HUB_TRAVELLERS);
	if (crouchsprite <= 0)
		return;
	const FActorState *spawn = spawnlabelstate;
	const int standing = spawn != nullptr ? FindSpriteFrameLump(int(spawn->Sprite), 'A', '1') : -1;
	const int crouching = FindSpriteFrameLump(crouchsprite, 'A', '1');
	// Frame A at rotation 1 stands for the whole sprite, and both pictures must exist. Zero means
	// no crouch picture, the same value that ends this method early above.
	if (standing < 0 || crouching < 0)
	{
		crouchsprite = 0;
		return;
	}
	// Art from an add-on would otherwise crouch into the game's own picture.
	if (W_LumpFile(standing) > 1 && W_LumpFile(crouching) <= 1)
		crouchsprite = 0;
}

void APlayerPawn::Die(AActor *source, AActor *inflictor)
{
	Super::Die(source, inflictor);
	FPlayer *player = playerrecord;
	if (player == nullptr)
		return;
	// A doll's death also kills the body the player drives, through that body's own Die. There
	// player->body is the body itself, so the passing on stops after one step, and the weapon drop
	// and slideshow below run for the real body and not for the doll.
	if (player->body != this)
	{
		if (player->body != nullptr)
			player->body->Die(source, inflictor);
		return;
	}
	player->pickupFlashCount = 0;
	if (sv_weapondrop && player->activeWeapon != nullptr)
		P_DropWeaponOnDeath(this, player->activeWeapon);
	if (!Game.MultiplayerGame && (LevelState.Flags2 & LEVEL2_DeathSlideshow) != 0)
		Game.PendingAction = GA_Slideshow;
}

void APlayerPawn::AddInventory(AInventory *item)
{
	// The real body also decides about its selected bar item, and the doll keeps nothing. A doll
	// whose player has no body holds the item itself.
	if (playerrecord != nullptr && playerrecord->body != this && playerrecord->body != nullptr)
	{
		playerrecord->body->AddInventory(item);
		return;
	}
	Super::AddInventory(item);
	if (invBarSelected == nullptr && (item->ItemFlags & AInventory::INVBAR) != 0)
		invBarSelected = item;
}

void APlayerPawn::RemoveInventory(AInventory *item)
{
	FPlayer *player = playerrecord;
	if (player == nullptr)
	{
		Super::RemoveInventory(item);
		return;
	}
	if (item == invBarSelected || item == invBarFirst)
	{
		// The neighbours are looked up while the item is still in the chain, because
		// Super::RemoveInventory takes it out. The next bar item is preferred, then the previous
		// one; with neither, a bar pointer that named the item becomes null.
		AInventory *next = INV_NextInBar(item);
		AInventory *replacement = next != nullptr ? next : INV_PrevInBar(item);
		if (item == invBarSelected)
			invBarSelected = replacement;
		if (item == invBarFirst)
			invBarFirst = replacement;
	}
	// GiveStartItems can leave activeWeapon and nextWeapon naming the same weapon. Cancelling the
	// pending change here lets the automatic choice at the end run in that case too.
	if (item == player->nextWeapon)
		player->nextWeapon = NoWeaponChange;
	if (item != player->activeWeapon)
	{
		Super::RemoveInventory(item);
		return;
	}
	player->refireCount = 0;
	// With activeWeapon cleared first, ChooseNewWeapon raises a weapon instead of lowering one
	// that is gone. No choice is made when another weapon is already pending, or for a body that
	// the player does not drive.
	player->activeWeapon = nullptr;
	Super::RemoveInventory(item);
	if (player->body == this && player->nextWeapon == NoWeaponChange)
		ChooseNewWeapon(nullptr);
}

bool APlayerPawn::UseInventory(AInventory *item)
{
	if (playerrecord != nullptr && (playerrecord->stateFlags & PLF_LOCKED) != 0)
		return false;
	if (!Super::UseInventory(item))
		return false;
	if (playerrecord == &G_Players[Game.ConsolePlayerNumber])
		S_PlayId(this, ChannelItem, item->usesound, 1.0f, ATTN_NORM);
	return true;
}

bool APlayerPawn::UpdateWaterLevel(fixed_t oldZ, bool splash)
{
	// The level is saved because the base call may change it, and the sounds depend on crossing
	// level 3, not on the level itself. Coming up from 3 is heard only while the player's air has
	// not yet run out.
	const uint8_t before = WaterLevel;
	const bool result = Super::UpdateWaterLevel(oldZ, splash);
	if (playerrecord == nullptr)
		return result;
	if (before < 3 && WaterLevel == 3)
		S_PlayNamed(this, ChannelVoice, "*dive", 1.0f, ATTN_NORM);
	else if (before == 3 && WaterLevel < 3 && LevelState.HubTime < playerrecord->airRunsOut)
		S_PlayNamed(this, ChannelVoice, "*surface", 1.0f, ATTN_NORM);
	return result;
}

// Only a body inside its See sequence is sent back to Spawn, so one that is in a state outside it,
// such as a pain state, plays on undisturbed. EnterWalkAnimation does the same in the other
// direction.
void APlayerPawn::EnterStandAnimation()
{
	if (seelabelstate != nullptr && SequenceHolds(seelabelstate, curstate))
		P_EnterState(this, spawnlabelstate);
}

void APlayerPawn::EnterWalkAnimation()
{
	if (seelabelstate != nullptr && spawnlabelstate != nullptr && SequenceHolds(spawnlabelstate, curstate))
		P_EnterState(this, seelabelstate);
}

void APlayerPawn::Hook42() {}

void APlayerPawn::ScaleMoveInput(int32_t &forward, int32_t &side)
{
	// A body at or below its run health is held to the walking limits. This has to come first,
	// because the choice between the slow and fast scales below reads the limited numbers.
	if (runhealth >= health)
	{
		forward = forward < -WalkForwardLimit ? -WalkForwardLimit : forward > WalkForwardLimit ? WalkForwardLimit : forward;
		side = side < -WalkSideLimit ? -WalkSideLimit : side > WalkSideLimit ? WalkSideLimit : side;
	}
	const bool runningForward = forward <= -RunForwardThreshold || forward >= RunForwardThreshold;
	const bool runningSide = side <= -RunSideThreshold || side >= RunSideThreshold;
	forward = FixedMul(forward, forwardmove[runningForward ? 1 : 0]);
	side = FixedMul(side, sidemove[runningSide ? 1 : 0]);
	// A morphed player gets the class's scales but not the speed factor taken from the inventory.
	if (playerrecord != nullptr && playerrecord->morphTimeLeft != 0)
		return;
	const fixed_t factor = INV_SpeedFactor(this);
	forward = FixedMul(forward, factor);
	side = FixedMul(side, factor);
}

void APlayerPawn::MorphedTick() {}

void APlayerPawn::RaiseMorphWeapon()
{
	FPlayer *player = playerrecord;
	if (player == nullptr)
		return;
	player->nextWeapon = NoWeaponChange;
	// The layer is put at its raised height at once, so the morph weapon is not brought up step by
	// step. When the name gives no weapon class, or the item cannot be given, activeWeapon is null
	// and both layers get a null state.
	player->weaponLayers[PLAYERSPRITE_Weapon].offsetY = WEAPONTOP;
	const FObjectClass *type = FObjectClass::FindClassByName(morphweapon);
	AWeapon *weapon = nullptr;
	if (type != nullptr && type->IsDescendantOf(&AWeapon::StaticClass))
	{
		weapon = static_cast<AWeapon *>(FindInventory(type));
		if (weapon == nullptr)
			weapon = static_cast<AWeapon *>(P_GiveNewItem(this, type));
	}
	player->activeWeapon = weapon;
	P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, weapon != nullptr ? weapon->FindState(NAME_Ready) : nullptr);
	P_SetWeaponSprite(player, PLAYERSPRITE_Flash, nullptr);
}

AWeapon *APlayerPawn::FindBestWeapon(const FObjectClass *ammoType)
{
	const FObjectClass *level2 = WeaponLevel2Class();
	const bool hasLevel2 = level2 != nullptr && FindInventory(level2) != nullptr;
	AWeapon *best = nullptr;
	int32_t bestOrder = INT32_MAX;
	for (AInventory *item = invchain; item != nullptr; item = item->invchain)
	{
		if (!IsWeapon(item))
			continue;
		auto *weapon = static_cast<AWeapon *>(item);
		// A lower SelectionOrder wins. Only a greater one is skipped, so among equals the usable
		// weapon found last is taken: orders 700, 400, 400 give the second 400. bestOrder changes
		// only for a weapon that passes the tests below, so one without ammunition does not shut
		// out a worse one.
		if (weapon->SelectionOrder > bestOrder)
			continue;
		if (ammoType != nullptr && weapon->AmmoType1 != ammoType)
			continue;
		if (PowerRulesSkip(weapon, hasLevel2))
			continue;
		if ((weapon->WeaponFlags & AWeapon::AMMO_OPTIONAL) != 0 ||
		    WPN_HasAmmo(weapon, FIREMODE_Primary, false, false))
		{
			best = weapon;
			bestOrder = weapon->SelectionOrder;
		}
	}
	return best;
}

AWeapon *APlayerPawn::ChooseNewWeapon(const FObjectClass *ammoType)
{
	AWeapon *best = FindBestWeapon(ammoType);
	FPlayer *player = playerrecord;
	if (player == nullptr)
		return best;
	// When nothing suits, nextWeapon keeps its value. An active weapon is lowered first; with none
	// active, the next one is raised straight away.
	if (best != nullptr)
		player->nextWeapon = best;
	if (player->activeWeapon != nullptr)
		P_LowerActiveWeapon(player);
	else
		P_RaiseNextWeapon(player);
	return best;
}

void APlayerPawn::GiveAllKeys()
{
	for (const FObjectClass *type : P_NumberedKeyClasses())
	{
		AInventory *key = CreateItemOf(type);
		if (key != nullptr && !key->PickUpBy(this))
			key->Destroy();
	}
}

void APlayerPawn::KeepRespawnInventory(APlayerPawn *oldBody)
{
	const uint32_t flags = uint32_t(int32_t(dmflags));
	if ((flags & RESPAWN_KeepNothing) != 0)
	{
		P_DestroyAllInventory(oldBody);
		return;
	}
	if ((flags & RESPAWN_AnyRule) != 0)
	{
		for (AInventory *item = oldBody->invchain, *next; item != nullptr; item = next)
		{
			// Read now, because the item may be destroyed below and its link with it.
			next = item->invchain;
			if (LosesItem(item, this, flags))
				item->Destroy();
			else if (item->GetClass()->IsDescendantOf(&AAmmo::StaticClass))
				AdjustRespawnAmmo(item, this, flags);
		}
	}
	// The new body's start items go only now, because LosesItem and AdjustRespawnAmmo above
	// compare the old items with them. What is left on the old body then takes their place.
	P_DestroyAllInventory(this);
	P_MoveInventoryFrom(this, oldBody);
	if (playerrecord != nullptr)
		playerrecord->activeWeapon = nullptr;
	ChooseNewWeapon(nullptr);
}

void APlayerPawn::GiveStartItems()
{
	FPlayer *player = playerrecord;
	const FObjectClass *type = FetchClass();
	if (player != nullptr && type->Defaults != nullptr)
		player->health = ClassHealth(type);
	GiveArmor(this, type);
	for (const FDropItem *entry = DEF_GetDropItems(type); entry != nullptr; entry = entry->Next)
	{
		AInventory *item = GiveStartItem(this, *entry);
		if (item == nullptr || player == nullptr || !IsWeapon(item))
			continue;
		auto *weapon = static_cast<AWeapon *>(item);
		// Ammunition is checked at the moment the weapon is given, so the order of the start list
		// matters: entries further down do not count yet, and a later weapon that passes replaces
		// an earlier one.
		if (WPN_HasAmmo(weapon, FIREMODE_Either, false, false))
			player->activeWeapon = player->nextWeapon = weapon;
	}
}

void P_DropWeaponOnDeath(APlayerPawn *body, AWeapon *weapon)
{
	const int32_t ammo1 = weapon->Ammo1 != nullptr ? weapon->Ammo1->Amount : 0;
	const int32_t ammo2 = weapon->Ammo2 != nullptr ? weapon->Ammo2->Amount : 0;
	if (!WeaponCanBeShown(weapon))
	{
		DropAmmo(body, weapon->Ammo1);
		DropAmmo(body, weapon->Ammo2);
		return;
	}
	AInventory *dropped = P_DropItem(body, weapon->FetchClass(), -1, AlwaysDrops);
	if (dropped == nullptr || !IsWeapon(dropped))
		return;
	// The dropped weapon is set to give what the dead body had left for it: with 37 units of the
	// first ammunition, AmmoGive1 becomes 37. A missing ammunition item gives 0.
	auto *thrown = static_cast<AWeapon *>(dropped);
	thrown->AmmoGive1 = ammo1;
	thrown->AmmoGive2 = ammo2;
}

int32_t P_MaxHealthOf(const AActor *body)
{
	if (body->GetClass()->IsDescendantOf(&APlayerPawn::StaticClass))
	{
		const int32_t own = static_cast<const APlayerPawn *>(body)->maxhealth;
		// Zero or less means that the body has no maximum of its own. The game-wide values below
		// then apply, as they do for an actor that is no player body.
		if (own > 0)
			return own;
	}
	if (compat_dehhealth)
		return DefaultMaxHealth;
	return DehackedMiscValues.MaxHealth;
}
