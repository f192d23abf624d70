// The power-up kinds of a_powerupkinds.h and their class defaults. The
// player parts of each effect look for a player pawn with a player, so the
// same power-up on a monster changes only what a monster has.
#include "objects/inventory/a_powerupkinds.h"

#include <cstdint>

#include "actordefs/defaults.h"
#include "actordefs/classmeta.h"
#include "actordefs/info.h"
#include "core/m_misc.h"
#include "core/objectclass.h"
#include "game/g_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "play/actors/p_playerthink.h"
#include "render/r_blendstyle.h"
#include "sound/namemap.h"
#include "sound/s_sound.h"

DEFINE_OBJECT_CLASS(APowerStrength)
DEFINE_OBJECT_CLASS(APowerIronFeet)
DEFINE_OBJECT_CLASS(APowerMask)
DEFINE_OBJECT_CLASS(APowerLightAmp)
DEFINE_OBJECT_CLASS(APowerMinotaur)
DEFINE_OBJECT_CLASS(APowerScanner)
DEFINE_OBJECT_CLASS(APowerFrightener)
DEFINE_OBJECT_CLASS(APowerDrain)
DEFINE_OBJECT_CLASS(APowerRegeneration)
DEFINE_OBJECT_CLASS(APowerHighJump)
DEFINE_OBJECT_CLASS(APowerDamage)
DEFINE_OBJECT_CLASS(APowerProtection)
DEFINE_OBJECT_CLASS(APowerWeaponLevel2)
DEFINE_OBJECT_CLASS(APowerInvulnerable)

namespace
{
// The sounds of the damage kinds and the mask's breath.
constexpr int DamageSoundChannel = 5;
constexpr int MaskSoundChannel = 0;

// The player an effect may change: only a player pawn's.
FPlayer *PlayerOf(AActor *owner)
{
	if (owner == nullptr || !owner->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
		return nullptr;
	return owner->playerrecord;
}

void SetPlayerFlag(AActor *owner, EPlayerStateFlags flag, bool on)
{
	FPlayer *player = PlayerOf(owner);
	if (player == nullptr)
		return;
	if (on)
		player->stateFlags |= uint32_t(flag);
	else
		player->stateFlags &= ~uint32_t(flag);
}

void PlayOnOwner(AActor *owner, uint16_t sound)
{
	if (owner != nullptr && sound != 0)
		S_PlayId(owner, DamageSoundChannel, sound, 1, ATTN_SURROUND);
}

template <int32_t Tics> void SetDuration()
{
	SetDefaultInt(DP_PowerupDuration, Tics);
}

void SetHubDuration(int32_t tics)
{
	SetDefaultInt(DP_PowerupDuration, tics);
	SetDefaultInt(DP_ItemFlagsSet, int32_t(AInventory::HUBPOWER));
}

void SetStrengthDefaults()
{
	SetHubDuration(APowerStrength::Duration);
	SetDefaultInt(DP_PowerupColor, int32_t(APowerStrength::DefaultBlend));
}

void SetIronFeetDefaults()
{
	SetDefaultInt(DP_PowerupDuration, APowerIronFeet::Duration);
	SetDefaultInt(DP_PowerupColor, int32_t(APowerIronFeet::DefaultBlend));
}

void SetMaskDefaults()
{
	SetHubDuration(APowerMask::Duration);
	SetDefaultInt(DP_PowerupColor, 0);
	SetDefaultString(DP_ItemIcon, "I_MASK");
}

void SetMinotaurDefaults()
{
	SetDefaultInt(DP_PowerupDuration, APowerMinotaur::Duration);
	SetDefaultString(DP_ItemIcon, "SPMINO0");
}

void SetWeaponLevel2Defaults()
{
	SetDefaultInt(DP_PowerupDuration, APowerWeaponLevel2::Duration);
	SetDefaultString(DP_ItemIcon, "SPINBK0");
}

void SetInvulnerableDefaults()
{
	SetDefaultInt(DP_PowerupDuration, APowerInvulnerable::Duration);
	SetDefaultString(DP_ItemIcon, "SPSHLD0");
}

void SetScannerDefaults()
{
	SetHubDuration(APowerScanner::Duration);
}

FNativeActorClassInfo StrengthEntry(&APowerStrengthClassInfo);
FNativeActorClassInfo IronFeetEntry(&APowerIronFeetClassInfo);
FNativeActorClassInfo MaskEntry(&APowerMaskClassInfo);
FNativeActorClassInfo LightAmpEntry(&APowerLightAmpClassInfo);
FNativeActorClassInfo MinotaurEntry(&APowerMinotaurClassInfo);
FNativeActorClassInfo ScannerEntry(&APowerScannerClassInfo);
FNativeActorClassInfo FrightenerEntry(&APowerFrightenerClassInfo);
FNativeActorClassInfo DrainEntry(&APowerDrainClassInfo);
FNativeActorClassInfo RegenerationEntry(&APowerRegenerationClassInfo);
FNativeActorClassInfo HighJumpEntry(&APowerHighJumpClassInfo);
FNativeActorClassInfo DamageEntry(&APowerDamageClassInfo);
FNativeActorClassInfo ProtectionEntry(&APowerProtectionClassInfo);
FNativeActorClassInfo WeaponLevel2Entry(&APowerWeaponLevel2ClassInfo);
FNativeActorClassInfo InvulnerableEntry(&APowerInvulnerableClassInfo);
}  // namespace

#define POWERUP_CLASS_INFO(type, defaults)                                                                  \
	FActorClassInfo type##ClassInfo = {&type::StaticClass, nullptr, nullptr, nullptr, 0, GAMEFILTER_Any, 0, -1, \
	                                   nullptr, nullptr, nullptr, defaults};

POWERUP_CLASS_INFO(APowerStrength, SetStrengthDefaults)
POWERUP_CLASS_INFO(APowerIronFeet, SetIronFeetDefaults)
POWERUP_CLASS_INFO(APowerMask, SetMaskDefaults)
POWERUP_CLASS_INFO(APowerLightAmp, SetDuration<APowerLightAmp::Duration>)
POWERUP_CLASS_INFO(APowerMinotaur, SetMinotaurDefaults)
POWERUP_CLASS_INFO(APowerScanner, SetScannerDefaults)
POWERUP_CLASS_INFO(APowerFrightener, SetDuration<APowerFrightener::Duration>)
POWERUP_CLASS_INFO(APowerDrain, SetDuration<APowerDrain::Duration>)
POWERUP_CLASS_INFO(APowerRegeneration, SetDuration<APowerRegeneration::Duration>)
POWERUP_CLASS_INFO(APowerHighJump, SetDuration<APowerHighJump::Duration>)
POWERUP_CLASS_INFO(APowerDamage, SetDuration<APowerDamage::Duration>)
POWERUP_CLASS_INFO(APowerProtection, SetDuration<APowerDamage::Duration>)
POWERUP_CLASS_INFO(APowerWeaponLevel2, SetWeaponLevel2Defaults)
POWERUP_CLASS_INFO(APowerInvulnerable, SetInvulnerableDefaults)
#undef POWERUP_CLASS_INFO

// ---- Strength ----------------------------------------------------------------

// Two up before the base takes one: the count rises by one a tic. It stops
// rising short of the int32 limit instead of wrapping to an end.
void APowerStrength::Tick()
{
	EffectTics = EffectTics < INT32_MAX - 1 ? EffectTics + 2 : INT32_MAX;
	Super::Tick();
}

// A new strength restarts the fade, whatever is left of this one.
bool APowerStrength::MergePickup(AInventory *offered)
{
	if (offered->FetchClass() != FetchClass())
		return Super::MergePickup(offered);
	EffectTics = 0;
	offered->ItemFlags |= PICKUPGOOD;
	return true;
}

// The alpha keeps only its low byte, which is what makes the two steps.
uint32_t APowerStrength::ScreenBlend()
{
	const int32_t count = FadeSteps - (EffectTics >> FadeShift);
	if (count <= 0)
		return 0;
	const int64_t steps = (count + FadeGroupRound) >> FadeGroupShift;
	const int64_t alpha = int64_t(BlendColor >> 24) * 255 * steps / FadeDivisor;
	return uint32_t(alpha & 0xFF) << 24 | (BlendColor & 0x00FFFFFF);
}

// The berserk effect itself is read from the carried item by the attacks.
void APowerStrength::StartEffect() {}

// ---- Radiation suit and mask ---------------------------------------------------

// An absorbed hit ends the chain here: nothing after this item sees it.
void APowerIronFeet::ReduceDamage(int32_t damage, FNameRef damageType, int32_t &newDamage)
{
	if (!Absorbs(damageType))
	{
		Super::ReduceDamage(damage, damageType, newDamage);
		return;
	}
	newDamage = 0;
	if (damageType == NAME_Drowning && PlayerOf(Owner) != nullptr)
		P_GaspForAir(Owner);
}

bool APowerIronFeet::Absorbs(FNameRef damageType) const
{
	return damageType == NAME_Drowning;
}

bool APowerMask::Absorbs(FNameRef damageType) const
{
	return damageType == NAME_Fire || Super::Absorbs(damageType);
}

void APowerMask::TickEffect()
{
	Super::TickEffect();
	if (Owner != nullptr && (LevelState.HubTime & BreathPeriodMask) == 0)
		S_PlayNamed(Owner, MaskSoundChannel, "misc/mask", 1, ATTN_STATIC);
}

// ---- Light amplification -------------------------------------------------------

void APowerLightAmp::TickEffect()
{
	Super::TickEffect();
	FPlayer *player = PlayerOf(Owner);
	if (player == nullptr || player->fixedLightmap >= FirstSpecialColormap)
		return;
	player->fixedLightmap = BlendShown() ? LitColormap : 0;
}

void APowerLightAmp::StopEffect()
{
	FPlayer *player = PlayerOf(Owner);
	if (player != nullptr && player->fixedLightmap < FirstSpecialColormap)
		player->fixedLightmap = 0;
}

// ---- Player-flag kinds ---------------------------------------------------------

void APowerFrightener::StartEffect() { SetPlayerFlag(Owner, PLF_FRIGHTENER, true); }
void APowerFrightener::StopEffect() { SetPlayerFlag(Owner, PLF_FRIGHTENER, false); }
void APowerDrain::StartEffect() { SetPlayerFlag(Owner, PLF_DRAIN, true); }
void APowerDrain::StopEffect() { SetPlayerFlag(Owner, PLF_DRAIN, false); }
void APowerRegeneration::StartEffect() { SetPlayerFlag(Owner, PLF_REGENERATION, true); }
void APowerRegeneration::StopEffect() { SetPlayerFlag(Owner, PLF_REGENERATION, false); }
void APowerHighJump::StartEffect() { SetPlayerFlag(Owner, PLF_HIGHJUMP, true); }
void APowerHighJump::StopEffect() { SetPlayerFlag(Owner, PLF_HIGHJUMP, false); }

// ---- Invulnerability --------------------------------------------------------------

namespace
{
bool IsMode(FNameRef mode, const char *word)
{
	return mode == FNameRef(word);
}
}  // namespace

// The resolved mode is kept, so the end undoes what the start did even if
// the power-up changes hands.
void APowerInvulnerable::StartEffect()
{
	Owner->flagword2 |= AActor::MF2_INVULNERABLE;
	Owner->effectbits &= ~RespawnProtectionMarker;
	if (Mode == FNameRef(NAME_None))
		Mode = FNameRef(EPredefinedName(Owner->FetchClass()->Meta.GetInt(APMETA_InvulMode, NAME_None)));
	if (IsMode(Mode, "Reflective"))
		Owner->flagword2 |= AActor::MF2_REFLECTIVE;
}

// A ghost that is also a shadow keeps the shadow's look.
void APowerInvulnerable::StopEffect()
{
	Owner->flagword2 &= ~AActor::MF2_INVULNERABLE;
	Owner->effectbits &= ~RespawnProtectionMarker;
	if (IsMode(Mode, "Ghost"))
	{
		Owner->flagword2 &= ~AActor::MF2_NONSHOOTABLE;
		if ((Owner->flagword1 & AActor::MF_SHADOW) == 0)
		{
			Owner->renderstyle = STYLE_Normal;
			Owner->alpha = FRACUNIT;
		}
	}
	else if (IsMode(Mode, "Reflective"))
	{
		Owner->flagword2 &= ~AActor::MF2_REFLECTIVE;
	}
	if (FPlayer *player = PlayerOf(Owner))
		player->fixedLightmap = 0;
}

// The ghost fades out, becomes unshootable while unseen, and comes back.
void APowerInvulnerable::TickEffect()
{
	Super::TickEffect();
	if (Owner == nullptr || !IsMode(Mode, "Ghost"))
		return;
	if ((Owner->flagword1 & AActor::MF_SHADOW) != 0)
	{
		Owner->flagword2 &= ~AActor::MF2_NONSHOOTABLE;
		return;
	}
	Owner->renderstyle = STYLE_Translucent;
	const int32_t time = LevelState.HubTime;
	if ((time & GhostStepMask) == 0 && Owner->alpha > 0 && Owner->alpha < FRACUNIT)
	{
		if (Owner->alpha == GhostBrightAlpha)
		{
			Owner->alpha = GhostDimAlpha;
		}
		else
		{
			Owner->alpha = 0;
			Owner->flagword2 |= AActor::MF2_NONSHOOTABLE;
		}
	}
	if ((time & GhostCycleMask) != 0)
		return;
	if (Owner->alpha != 0)
	{
		Owner->alpha = GhostBrightAlpha;
		return;
	}
	Owner->alpha = GhostDimAlpha;
	Owner->flagword2 &= ~AActor::MF2_NONSHOOTABLE;
}

// ---- Weapon level 2 -------------------------------------------------------------

// Twins that share their Ready state swap without the layer noticing.
void APowerWeaponLevel2::StartEffect()
{
	FPlayer *player = PlayerOf(Owner);
	AWeapon *weapon = player != nullptr ? player->activeWeapon : nullptr;
	if (weapon == nullptr)
		return;
	AWeapon *sister = weapon->SisterWeapon;
	if (sister == nullptr || (sister->WeaponFlags & AWeapon::POWERED_UP) == 0)
		return;
	player->activeWeapon = sister;
	if (weapon->ReadyState() != sister->ReadyState())
		P_SetWeaponSprite(player, PLAYERSPRITE_Weapon, sister->ReadyState());
}

// A powered weapon still waiting to come up would otherwise arrive after
// the power has gone.
void APowerWeaponLevel2::StopEffect()
{
	FPlayer *player = PlayerOf(Owner);
	if (player == nullptr)
		return;
	AWeapon *ready = player->activeWeapon;
	if (ready != nullptr && (ready->WeaponFlags & AWeapon::POWERED_UP) != 0)
		ready->RevertPowered();
	AWeapon *pending = player->nextWeapon;
	if (pending == nullptr || pending == NoWeaponChange)
		return;
	if ((pending->WeaponFlags & AWeapon::POWERED_UP) != 0 && pending->SisterWeapon != nullptr)
		player->nextWeapon = pending->SisterWeapon;
}

// ---- Damage and protection -----------------------------------------------------

// A class without factors for the type scales by the kind's default, so a
// protection defined without damage factors still protects.
fixed_t APowerDamage::FactorFor(FNameRef damageType, fixed_t fallback)
{
	const FActorClassInfo *info = FetchClass()->ActorInfo;
	const FNameMap *table = info != nullptr ? info->DamageFactors : nullptr;
	if (table == nullptr)
		return fallback;
	if (const FNameMap::FNode *entry = table->Find(uint32_t(damageType.GetIndex())))
		return fixed_t(entry->Value);
	if (const FNameMap::FNode *entry = table->Find(uint32_t(FNameRef(NAME_None).GetIndex())))
		return fixed_t(entry->Value);
	return fallback;
}

int32_t APowerDamage::ScaledDamage(int32_t damage, fixed_t factor)
{
	return ClampToInt32((int64_t(damage) * factor) >> FRACBITS);
}

void APowerDamage::ScaleDamage(int32_t damage, FNameRef damageType, int32_t &newDamage, bool passive)
{
	if (damage > 0 && passive == ActsOnTaken())
	{
		const fixed_t factor = FactorFor(damageType, FallbackFactor());
		newDamage = ScaledDamage(damage, factor);
		if (!ActsOnTaken() && newDamage == 0 && factor > 0)
			newDamage = 1;
		if (FactorShows(factor))
			PlayOnOwner(Owner, activesound);
	}
	if (invchain != nullptr)
		invchain->ScaleDamage(newDamage, damageType, newDamage, passive);
}

void APowerDamage::StartEffect()
{
	PlayOnOwner(Owner, seesound);
}

void APowerDamage::StopEffect()
{
	PlayOnOwner(Owner, deathsound);
}

bool APowerDamage::ActsOnTaken() const
{
	return false;
}

fixed_t APowerDamage::FallbackFactor() const
{
	return DefaultFactor;
}

bool APowerDamage::FactorShows(fixed_t factor) const
{
	return factor > FRACUNIT;
}

bool APowerProtection::ActsOnTaken() const
{
	return true;
}

fixed_t APowerProtection::FallbackFactor() const
{
	return DefaultFactor;
}

bool APowerProtection::FactorShows(fixed_t factor) const
{
	return factor < FRACUNIT;
}
