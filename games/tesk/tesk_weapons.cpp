// The first game's player weapons: the actions their Fire, Hold and Flash
// states call. Each runs for the player's body; the body's player record
// gives the weapon to spend from and the layers to show the flash on.
//
// Every draw comes from this file's own streams, one draw per statement, so
// that demos and network games repeat. Class names are looked up at each
// call and never added to the name table: a missing class fires nothing.
// Counts and damages that come from definitions are bounded and saturated,
// and an aim's target is copied before the shot, whose damage may run
// actions that aim again.
#include "games/tesk/tesk_weapons.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/d_actionargs.h"
#include "actordefs/d_actions.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "core/m_misc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "games/tesk/a_teskactions.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/a_powerupkinds.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_bullet.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_weaponlayers.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

FRandomStream PunchRandom("Punch");
FRandomStream SawRandom("Saw");
FRandomStream FireSG2Random("FireSG2");
FRandomStream FirePlasmaRandom("FirePlasma");
FRandomStream FireRailRandom("FireRail");
FRandomStream BFGSprayRandom("BFGSpray");

int32_t RailgunSideOffset = 0;

namespace
{
constexpr int WeaponChannel = 1;
constexpr float FullVolume = 1.0f;

constexpr fixed_t FistRange = 64 * FRACUNIT;
// One fraction more than the fist, so that the saw reaches what the fist
// just touches.
constexpr fixed_t SawRange = 64 * FRACUNIT + 1;
constexpr fixed_t PelletRange = 8192 * FRACUNIT;
constexpr fixed_t SprayRange = 1024 * FRACUNIT;

constexpr int MeleeSpreadShift = 18;
constexpr int PelletSpreadShift = 19;
constexpr angle_t PelletPitchStep = 332063;
constexpr int MeleeDamageSteps = 10;
constexpr int FistFactor = 2;
// Strength multiplies the fist's damage again.
constexpr int BerserkFistFactor = 10;
constexpr int SawDefaultFactor = 2;

constexpr int ShotgunBullets = 7;
constexpr int SuperShotgunPellets = 20;
constexpr int PelletDamage = 5;
constexpr int PelletDamageSteps = 3;

constexpr int32_t RailDamage = 150;
constexpr int32_t DeathmatchRailDamage = 100;

// The saw pulls the facing toward what it cuts by this much per hit, or
// snaps to this much short of it when the thing is further round.
constexpr angle_t SawTurnStep = 53687091;
constexpr angle_t SawSnapShort = 51130563;

constexpr angle_t SprayFan = ANGLE_90;
constexpr angle_t SprayVerticalRange = 32 * 11930464u;
constexpr angle_t NoBFGAimDistance = AimRangeWidest;
constexpr int32_t SprayDefaultRays = 40;
constexpr int32_t SprayDefaultDice = 15;
// Rays and dice are expressions; a call aims and rolls at most this many.
constexpr int32_t SprayMaxCount = 1024;
constexpr int SprayDieMask = 7;

// The action arguments the definitions may give.
constexpr int32_t SawArgumentWords = 4;
constexpr int32_t SprayArgumentWords = 3;

FPlayer *PlayerOf(AActor *actor)
{
	return actor != nullptr ? actor->playerrecord : nullptr;
}

// A class the weapons name, looked up without adding the name; null when
// there is no such actor class.
const FObjectClass *ActorClassNamed(const char *name)
{
	const FObjectClass *type = FObjectClass::FindClassByName(FNameRef(name, ENameLookup::NoCreate));
	return type != nullptr && type->IsDescendantOf(&AActor::StaticClass) ? type : nullptr;
}

const FObjectClass *BulletPuffClass()
{
	return ActorClassNamed("BulletPuff");
}

DEFAULTS_ACCESS FNameRef DamageTypeOf(const FObjectClass *puff)
{
	if (puff == nullptr || puff->Defaults == nullptr)
		return FNameRef(NAME_None);
	return FNameRef(EPredefinedName(reinterpret_cast<const AActor *>(puff->Defaults)->damagetype));
}

// Spends a shot of the mode in use when there is a weapon; false when there
// was too little, and then nothing is spent.
bool SpendShot(FPlayer *player)
{
	if (player == nullptr || player->activeWeapon == nullptr)
		return true;
	AWeapon *weapon = player->activeWeapon;
	return WPN_SpendAmmo(weapon, weapon->bAltFire, true);
}

void PlayNamed(AActor *actor, const char *name)
{
	S_PlayNamed(actor, WeaponChannel, name, FullVolume, ATTN_NORM);
}

void PlayWeaponAttackSound(AActor *actor, const FPlayer *player)
{
	if (player->activeWeapon == nullptr)
		return;
	S_PlayId(actor, WeaponChannel, player->activeWeapon->attacksound, FullVolume, ATTN_NORM);
}

FActorState *FlashOf(const FPlayer *player)
{
	return player->activeWeapon != nullptr ? player->activeWeapon->FindState(NAME_Flash) : nullptr;
}

// The flash layer gets the weapon's Flash state plus the offset, when the
// weapon has one.
void ShowFlash(FPlayer *player, int32_t offset)
{
	if (FActorState *flash = FlashOf(player))
		P_SetFlashFrame(player->activeWeapon, player, flash, offset);
}

// The state's place in the array of the class that owns it; -1 when no
// class owns it.
int32_t OwnedIndex(const FActorState *state, const FActorClassInfo *&owner)
{
	owner = state != nullptr ? FindStateOwner(state) : nullptr;
	if (owner == nullptr)
		return -1;
	return int32_t(state - owner->OwnedStates);
}

// The chaingun shows its second flash frame for the second state of its
// Fire run: the weapon layer must lie past Fire in the same array, and the
// flash's next state in the flash's array must show the flash's sprite.
int32_t ChaingunFlashOffset(const FPlayer *player, const FActorState *flash)
{
	const FActorClassInfo *fireOwner = nullptr;
	const int32_t fire = OwnedIndex(player->activeWeapon->FindState(NAME_Fire), fireOwner);
	const FActorState *layer = player->weaponLayers[PLAYERSPRITE_Weapon].state;
	if (fire < 0 || layer == nullptr || !fireOwner->OwnsState(layer))
		return 0;
	if (layer - fireOwner->OwnedStates <= fire)
		return 0;
	const FActorClassInfo *flashOwner = nullptr;
	const int32_t index = OwnedIndex(flash, flashOwner);
	if (index < 0 || index + 1 >= flashOwner->NumOwnedStates)
		return 0;
	return flash[1].Sprite == flash->Sprite ? 1 : 0;
}

// The opening of a gun that shows its flash and puts the body into its
// firing pose; false when the spend was refused.
bool SpendAndFlash(AActor *actor, FPlayer *player)
{
	if (!SpendShot(player))
		return false;
	ShowFlash(player, 0);
	P_EnterMeleeState(actor);
	return true;
}

void FireAimedBullets(AActor *actor, int count, bool accurate)
{
	const FObjectClass *puff = BulletPuffClass();
	P_AutoAimSlope(actor);
	for (int i = 0; i < count; ++i)
		P_FireBullet(actor, accurate, puff);
}

void FaceThing(AActor *actor, const AActor *thing)
{
	actor->Angle = R_VectorAngle(actor->X, actor->Y, thing->X, thing->Y);
}

// The saw's pull: d is the angle to the thing less the facing, signed,
// with exactly half a turn counted as ahead to the left.
angle_t SawFacing(angle_t facing, angle_t toThing)
{
	const angle_t difference = toThing - facing;
	const int64_t d = difference == 0x80000000u ? int64_t(0x80000000u) : int64_t(int32_t(difference));
	if (d > int64_t(SawTurnStep))
		return toThing - SawSnapShort;
	if (d >= 0)
		return facing + SawTurnStep;
	if (d >= -int64_t(SawTurnStep))
		return facing - SawTurnStep;
	return toThing + SawSnapShort;
}

int32_t MeleeSteps(int byte)
{
	return byte % MeleeDamageSteps + 1;
}

// Restores the railgun's side offset on every way out of a shot.
struct FRailOffsetReset
{
	~FRailOffsetReset() { RailgunSideOffset = 0; }
};

// Puts the shooter's pitch and aim distance back after the BFG's shot.
struct FBFGAimRestore
{
	AActor *Body;
	FPlayer *Player;
	int32_t Pitch;
	angle_t AimDistance;

	FBFGAimRestore(AActor *body, FPlayer *player)
	    : Body(body), Player(player), Pitch(body->Pitch), AimDistance(player->playerInfo.AimDistance)
	{
	}
	~FBFGAimRestore()
	{
		Body->Pitch = Pitch;
		Player->playerInfo.AimDistance = AimDistance;
	}
	FBFGAimRestore(const FBFGAimRestore &) = delete;
	FBFGAimRestore &operator=(const FBFGAimRestore &) = delete;
};

struct FSawCall
{
	int FullSound;
	int HitSound;
	int64_t Factor;
	const FObjectClass *Puff;
};

FSawCall SawCallOf(AActor *actor)
{
	const FActionArguments args = DEF_ActionArguments(actor, SawArgumentWords);
	const int fullSound = int(S_SoundIdOf("weapons/sawfull"));
	const int hitSound = int(S_SoundIdOf("weapons/sawhit"));
	if (!args)
		return {fullSound, hitSound, SawDefaultFactor, BulletPuffClass()};
	int64_t factor = args.Int(2);
	if (factor == 0)
		factor = SawDefaultFactor;
	const FObjectClass *puff = DEF_ActorClassOfName(args.Word(3));
	return {args.Word(0), args.Word(1), factor, puff != nullptr ? puff : BulletPuffClass()};
}

struct FSprayCall
{
	const FObjectClass *Spray;
	int32_t Rays;
	int32_t Dice;
};

int32_t SprayCount(int32_t value, int32_t fallback)
{
	return value < 1 ? fallback : std::min(value, SprayMaxCount);
}

FSprayCall SprayCallOf(AActor *ball)
{
	const FActionArguments args = DEF_ActionArguments(ball, SprayArgumentWords);
	const FObjectClass *fallback = ActorClassNamed("BFGExtra");
	if (!args)
		return {fallback, SprayDefaultRays, SprayDefaultDice};
	const FObjectClass *spray = DEF_ActorClassOfName(args.Word(0));
	return {spray != nullptr ? spray : fallback, SprayCount(args.Int(1), SprayDefaultRays),
	        SprayCount(args.Int(2), SprayDefaultDice)};
}

int32_t SprayDamage(int32_t dice)
{
	int64_t damage = 0;
	for (int32_t i = 0; i < dice; ++i)
		damage += (BFGSprayRandom.NextByte() & SprayDieMask) + 1;
	return ClampToInt32(damage);
}

void SprayThing(AActor *shooter, AActor *thing, const FObjectClass *spray, int32_t dice)
{
	if (spray != nullptr)
		P_CreateActor(spray, thing->X, thing->Y, ClampToInt32(int64_t(thing->Z) + thing->height / 4), true);
	const int32_t damage = SprayDamage(dice);
	P_InflictDamage(thing, shooter, shooter, damage, FNameRef(NAME_BFGSplash), 0);
	P_TraceBleedFrom(damage, thing, shooter);
}
}  // namespace

void P_SetFlashFrame(AWeapon *weapon, FPlayer *player, FActorState *flash, int32_t offset)
{
	if (weapon == nullptr || player == nullptr || flash == nullptr)
		return;
	const FActorClassInfo *owner = nullptr;
	const int32_t index = OwnedIndex(flash, owner);
	if (index < 0 || offset < 0 || int64_t(index) + offset >= owner->NumOwnedStates)
		offset = 0;
	P_SetWeaponSprite(player, PLAYERSPRITE_Flash, flash + offset);
}

void A_Punch(AActor *actor)
{
	if (actor == nullptr || !SpendShot(PlayerOf(actor)))
		return;
	const int byte = PunchRandom.NextByte();
	const bool berserk = actor->FindInventory(&APowerStrength::StaticClass) != nullptr;
	const int32_t damage = MeleeSteps(byte) * FistFactor * (berserk ? BerserkFistFactor : 1);
	const angle_t angle = actor->Angle + (angle_t(PunchRandom.SignedSpread()) << MeleeSpreadShift);
	const angle_t slope = P_FindAimTarget(actor, angle, FistRange, 0, false);
	AActor *const aimed = AimTarget;
	P_FireHitscanNamedPuff(actor, angle, FistRange, slope, damage, FNameRef(NAME_None), "BulletPuff");
	if (aimed == nullptr)
		return;
	PlayNamed(actor, "*fist");
	FaceThing(actor, aimed);
}

void A_Saw(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr || !SpendShot(player))
		return;
	const FSawCall call = SawCallOf(actor);
	const int byte = SawRandom.NextByte();
	const angle_t angle = actor->Angle + (angle_t(SawRandom.SignedSpread()) << MeleeSpreadShift);
	const angle_t slope = P_FindAimTarget(actor, angle, SawRange, 0, false);
	AActor *const aimed = AimTarget;
	const int32_t damage = ClampToInt32(call.Factor * MeleeSteps(byte));
	P_FireHitscan(actor, angle, SawRange, slope, damage, DamageTypeOf(call.Puff), call.Puff);
	if (aimed == nullptr)
	{
		S_PlayId(actor, WeaponChannel, call.FullSound, FullVolume, ATTN_NORM);
		return;
	}
	S_PlayId(actor, WeaponChannel, call.HitSound, FullVolume, ATTN_NORM);
	actor->Angle = SawFacing(actor->Angle, R_VectorAngle(actor->X, actor->Y, aimed->X, aimed->Y));
	actor->flagword1 |= AActor::MF_JUSTATTACKED;
}

void A_FirePistol(AActor *actor)
{
	if (actor == nullptr)
		return;
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr)
	{
		S_PlayId(actor, WeaponChannel, actor->attacksound, FullVolume, ATTN_NORM);
		FireAimedBullets(actor, 1, true);
		return;
	}
	if (!SpendShot(player))
		return;
	PlayWeaponAttackSound(actor, player);
	ShowFlash(player, 0);
	P_EnterMeleeState(actor);
	FireAimedBullets(actor, 1, player->refireCount == 0);
}

void A_FireShotgun(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr)
		return;
	PlayWeaponAttackSound(actor, player);
	if (!SpendAndFlash(actor, player))
		return;
	FireAimedBullets(actor, ShotgunBullets, false);
}

void A_FireShotgun2(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr)
		return;
	PlayWeaponAttackSound(actor, player);
	if (!SpendAndFlash(actor, player))
		return;
	P_AutoAimSlope(actor);
	const angle_t pitch = AutoAimPitch;
	for (int i = 0; i < SuperShotgunPellets; ++i)
	{
		const int32_t damage = PelletDamage * (FireSG2Random.NextByte() % PelletDamageSteps + 1);
		const angle_t angle = actor->Angle + (angle_t(FireSG2Random.SignedSpread()) << PelletSpreadShift);
		const angle_t slope = pitch + angle_t(FireSG2Random.SignedSpread()) * PelletPitchStep;
		P_FireHitscanNamedPuff(actor, angle, PelletRange, slope, damage, FNameRef(NAME_None), "BulletPuff");
	}
}

void A_FireCGun(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr || !SpendShot(player))
		return;
	PlayWeaponAttackSound(actor, player);
	if (FActorState *flash = FlashOf(player))
		P_SetFlashFrame(player->activeWeapon, player, flash, ChaingunFlashOffset(player, flash));
	P_EnterMeleeState(actor);
	FireAimedBullets(actor, 1, player->refireCount == 0);
}

void A_FireMissile(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr || !SpendShot(player))
		return;
	if (const FObjectClass *rocket = ActorClassNamed("Rocket"))
		P_FirePlayerProjectile(actor, rocket);
}

void A_FirePlasma(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr || !SpendShot(player))
		return;
	if (FlashOf(player) != nullptr)
		ShowFlash(player, FirePlasmaRandom.NextByte() & 1);
	if (const FObjectClass *ball = ActorClassNamed("PlasmaBall"))
		P_FirePlayerProjectile(actor, ball);
}

void A_FireRailgun(AActor *actor)
{
	const FRailOffsetReset reset;
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr || !SpendShot(player))
		return;
	if (FlashOf(player) != nullptr)
		ShowFlash(player, FireRailRandom.NextByte() & 1);
	FRailAttack rail;
	rail.damage = deathmatch != 0 ? DeathmatchRailDamage : RailDamage;
	rail.sideOffset = RailgunSideOffset;
	rail.puffClass = BulletPuffClass();
	P_FireRail(actor, rail);
}

void A_FireRailgunLeft(AActor *actor)
{
	RailgunSideOffset = -RailgunSideStep;
	A_FireRailgun(actor);
}

void A_FireRailgunRight(AActor *actor)
{
	RailgunSideOffset = RailgunSideStep;
	A_FireRailgun(actor);
}

void A_RailWait(AActor *)
{
}

void A_FireBFG(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	if (player == nullptr || !SpendShot(player))
		return;
	const FBFGAimRestore restore(actor, player);
	if (sv_nobfgaim)
	{
		actor->Pitch = 0;
		player->playerInfo.AimDistance = NoBFGAimDistance;
	}
	if (const FObjectClass *ball = ActorClassNamed("BFGBall"))
		P_FirePlayerProjectile(actor, ball);
}

void A_BFGSpray(AActor *ball)
{
	if (ball == nullptr)
		return;
	const FSprayCall call = SprayCallOf(ball);
	AActor *shooter = ball->target;
	if (shooter == nullptr)
		return;
	const angle_t step = SprayFan / angle_t(call.Rays);
	for (int32_t i = 0; i < call.Rays; ++i)
	{
		const angle_t angle = ball->Angle - SprayFan / 2 + angle_t(i) * step;
		P_FindAimTarget(shooter, angle, SprayRange, SprayVerticalRange, false);
		AActor *const thing = AimTarget;
		if (thing != nullptr)
			SprayThing(shooter, thing, call.Spray, call.Dice);
	}
}

void A_BFGsound(AActor *actor)
{
	PlayNamed(actor, "weapons/bfgf");
}

void A_OpenShotgun2(AActor *actor)
{
	PlayNamed(actor, "weapons/sshoto");
}

void A_LoadShotgun2(AActor *actor)
{
	PlayNamed(actor, "weapons/sshotl");
}

void A_CloseShotgun2(AActor *actor)
{
	PlayNamed(actor, "weapons/sshotc");
	A_ReFire(actor);
}
