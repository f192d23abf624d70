// The weapon item: how a map weapon is picked up (and when it stays for the
// next player), what joining an owner gives with it (ammunition, the twin
// weapon, the switch to it), dropping and using it, the states the weapon
// sprite enters, and its archive form.
//
// Weapons are carried by monsters too, and a map weapon has no owner: every
// step that acts on a player's weapon record first asks for a player pawn.
#include "objects/inventory/a_inventory.h"

#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/farchive.h"
#include "core/m_error.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"
#include "sound/s_soundtable.h"

DEFINE_OBJECT_CLASS(AWeapon, Ammo1, Ammo2, SisterWeapon)

namespace
{
// The weapon itself among the weapon-sprite layers (1 is its flash).
constexpr int32_t WeaponLayer = 0;

void SetWeaponClassDefaults()
{
	SetDefaultString(DP_ItemPickupSound, "misc/w_pkup");
}

FActorClassInfo WeaponInfo = {&AWeapon::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1,
                              nullptr, nullptr, nullptr, SetWeaponClassDefaults};
FNativeActorClassInfo WeaponInfoEntry(&WeaponInfo);

DEFAULTS_ACCESS const AWeapon *ClassDefaults(AWeapon *weapon)
{
	return reinterpret_cast<const AWeapon *>(weapon->FetchClass()->Defaults);
}

DEFAULTS_ACCESS bool DefaultsGiveAmmo(AWeapon *weapon)
{
	const AWeapon *defaults = ClassDefaults(weapon);
	return defaults->AmmoGive1 > 0 || defaults->AmmoGive2 > 0;
}

DEFAULTS_ACCESS bool DefaultsGiveNoAmmo(AWeapon *weapon)
{
	const AWeapon *defaults = ClassDefaults(weapon);
	return defaults->AmmoGive1 == 0 && defaults->AmmoGive2 == 0;
}

// A Ready frame past the frames its sprite has would have the renderer look
// up a frame that does not exist.
bool HasDrawableFrame(const FActorState *state)
{
	if (state->Sprite >= SpriteTable.Count || SpriteTable.Records == nullptr)
		return false;
	return state->GetFrame() < SpriteTable.Records[state->Sprite].NumFrames;
}

// A class reference that must name a class of the expected kind; anything
// else read back refuses the savegame.
void SerializeClassOfKind(FArchive &arc, const FObjectClass *&type, const FObjectClass *expected, const char *what)
{
	if (arc.IsStoring())
	{
		arc.WriteClassRef(type);
		return;
	}
	FObjectClass *read = arc.ReadClassRef();
	if (read != nullptr && !read->IsDescendantOf(expected))
		I_RaiseError("A weapon's %s in the savegame is %s, which is no %s class\n", what,
		             read->TypeName.GetText(), expected->TypeName.GetText());
	type = read;
}

void SerializeObjectOfKind(FArchive &arc, AInventory *&item, const FObjectClass *expected)
{
	DObject *plain = item;
	arc.ArchiveObjectRef(plain, expected);
	if (arc.IsLoading())
		item = static_cast<AInventory *>(plain);
}
}  // namespace

APlayerPawn *AWeapon::OwnerPawn() const
{
	if (Owner == nullptr || Owner->playerrecord == nullptr || !Owner->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return nullptr;
	return static_cast<APlayerPawn *>(Owner);
}

FPlayer *AWeapon::OwnerPlayer() const
{
	APlayerPawn *pawn = OwnerPawn();
	return pawn != nullptr ? pawn->playerrecord : nullptr;
}

FActorState *AWeapon::SelectState()
{
	return FindState(NAME_Select);
}

FActorState *AWeapon::DeselectState()
{
	return FindState(NAME_Deselect);
}

FActorState *AWeapon::ReadyState()
{
	return FindState(NAME_Ready);
}

FActorState *AWeapon::FireState(bool refire)
{
	FActorState *hold = refire ? FindState(NAME_Hold) : nullptr;
	return hold != nullptr ? hold : FindState(NAME_Fire);
}

FActorState *AWeapon::AltFireState(bool refire)
{
	FActorState *hold = refire ? FindState(NAME_AltHold) : nullptr;
	return hold != nullptr ? hold : FindState(NAME_AltFire);
}

bool WPN_StaysInMap(const AActor *item)
{
	if (item->flagword1 & AActor::MF_DROPPED)
		return false;
	if (sv_weaponstay)
		return true;
	return Game.MultiplayerGame && deathmatch == 0 && !alwaysapplydmflags;
}

bool AWeapon::StaysAfterPickup()
{
	return WPN_StaysInMap(this);
}

bool AWeapon::PickUpBy(AActor *toucher)
{
	FActorState *ready = ReadyState();
	if (ready == nullptr || !HasDrawableFrame(ready))
		return false;
	return Super::PickUpBy(toucher);
}

void AWeapon::JoinOwner(AActor *owner)
{
	Super::JoinOwner(owner);
	Ammo1 = WPN_GiveAmmo(this, owner, AmmoType1, AmmoGive1);
	Ammo2 = WPN_GiveAmmo(this, owner, AmmoType2, AmmoGive2);
	// A new twin joins in turn and finds this weapon already carried.
	SisterWeapon = WPN_GiveWeaponClass(this, SisterWeaponType);
	FPlayer *player = OwnerPlayer();
	if (player == nullptr || player->playerInfo.NeverSwitch || (WeaponFlags & NO_AUTO_SWITCH))
		return;
	player->nextWeapon = this;
}

AInventory *AWeapon::CopyForToucher(AActor *toucher)
{
	AInventory *copy = Super::CopyForToucher(toucher);
	if (copy == nullptr || copy == this)
		return copy;
	auto *weapon = static_cast<AWeapon *>(copy);
	weapon->AmmoGive1 = AmmoGive1;
	weapon->AmmoGive2 = AmmoGive2;
	return copy;
}

AInventory *AWeapon::CreateDropCopy()
{
	// The powered twin gives no ammunition of its own: the normal one is
	// thrown in its place.
	if (SisterWeapon != nullptr && DefaultsGiveNoAmmo(this) && DefaultsGiveAmmo(SisterWeapon))
		return SisterWeapon->CreateDropCopy();
	AInventory *copy = Super::CreateDropCopy();
	if (copy == nullptr)
		return nullptr;
	if (SisterWeapon != nullptr)
	{
		AWeapon *sister = SisterWeapon;
		SisterWeapon = nullptr;
		sister->SisterWeapon = nullptr;
		sister->Destroy();
	}
	auto *thrown = static_cast<AWeapon *>(copy);
	thrown->AmmoGive1 = 0;
	thrown->AmmoGive2 = 0;
	return copy;
}

bool AWeapon::MergePickup(AInventory *item)
{
	if (item->FetchClass() != FetchClass())
		return Super::MergePickup(item);
	if (static_cast<AWeapon *>(item)->TakeAmmoFromPickup(this))
		item->ItemFlags |= PICKUPGOOD;
	return true;
}

bool AWeapon::UseItem(bool)
{
	if (WeaponFlags & POWERED_UP)
		return false;
	AWeapon *chosen = this;
	if (SisterWeapon != nullptr && (SisterWeapon->WeaponFlags & POWERED_UP) && Owner != nullptr &&
	    Owner->FindInventory(&APowerWeaponLevel2::StaticClass) != nullptr)
		chosen = SisterWeapon;
	FPlayer *player = OwnerPlayer();
	if (player != nullptr && player->activeWeapon != chosen)
		player->nextWeapon = chosen;
	return false;
}

bool AWeapon::TakeAmmoFromPickup(AWeapon *carried)
{
	// A staying weapon gives its ammunition with the first copy only.
	if (StaysAfterPickup())
		return false;
	bool took = false;
	if (AmmoGive1 > 0 && WPN_AddToAmmo(this, carried->Ammo1, AmmoGive1))
		took = true;
	if (AmmoGive2 > 0 && WPN_AddToAmmo(this, carried->Ammo2, AmmoGive2))
		took = true;
	return took;
}

void AWeapon::RaiseNow()
{
	FPlayer *player = OwnerPlayer();
	if (player == nullptr)
		return;
	player->nextWeapon = NoWeaponChange;
	player->weaponLayers[WeaponLayer].offsetY = WEAPONBOTTOM;
	player->activeWeapon = this;
	P_SetWeaponSprite(player, WeaponLayer, SelectState());
}

void AWeapon::RevertPowered()
{
	if (!(WeaponFlags & POWERED_UP) || SisterWeapon == nullptr)
		return;
	FPlayer *player = OwnerPlayer();
	if (player == nullptr)
		return;
	// Twins that share their Ready state can swap without lowering.
	if (ReadyState() == SisterWeapon->ReadyState())
	{
		player->activeWeapon = SisterWeapon;
		return;
	}
	if (player->nextWeapon == nullptr || player->nextWeapon == NoWeaponChange)
		player->nextWeapon = SisterWeapon;
}

void AWeapon::Serialize(FArchive &arc)
{
	Super::Serialize(arc);
	int32_t reserved[2] = {0, 0};
	const FObjectClass *reservedClass = nullptr;
	arc.SerializeInt32(WeaponFlags);
	SerializeClassOfKind(arc, AmmoType1, &AAmmo::StaticClass, "ammunition type");
	SerializeClassOfKind(arc, AmmoType2, &AAmmo::StaticClass, "ammunition type");
	arc.SerializeInt32(AmmoGive1).SerializeInt32(AmmoGive2);
	arc.SerializeInt32(reserved[0]).SerializeInt32(reserved[1]);
	arc.SerializeInt32(AmmoUse1).SerializeInt32(AmmoUse2).SerializeInt32(Kickback).SerializeInt32(YAdjust);
	S_SerializeSoundByName(arc, UpSound);
	S_SerializeSoundByName(arc, ReadySound);
	SerializeClassOfKind(arc, SisterWeaponType, &AWeapon::StaticClass, "sister weapon type");
	SerializeClassOfKind(arc, ProjectileType, &AActor::StaticClass, "projectile type");
	SerializeClassOfKind(arc, reservedClass, &AActor::StaticClass, "spare class");
	arc.SerializeInt32(SelectionOrder).SerializeInt32(BotCombatDist);
	SerializeObjectOfKind(arc, Ammo1, &AAmmo::StaticClass);
	SerializeObjectOfKind(arc, Ammo2, &AAmmo::StaticClass);
	arc.ArchiveObjectRef(SisterWeapon);
	uint8_t altFire = bAltFire ? 1 : 0;
	arc.SerializeByte(altFire);
	bAltFire = altFire != 0;
}
