// Puffs and blood. Every draw is a statement of its own, in the order the
// game has always drawn them: argument order is open in C++, and a demo
// replays only when the streams advance alike on every build.
#include "play/actors/p_hiteffects.h"

#include "actordefs/classmeta.h"
#include "actordefs/info.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "play/actors/actor.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_map.h"
#include "play/actors/p_mobj.h"
#include "render/r_tables.h"
#include "render/r_things.h"
#include "render/r_translate.h"
#include "sound/s_sound.h"

CVAR(Int, cl_pufftype, 0, CVF_Saved)
CVAR(Int, cl_bloodtype, 0, CVF_Saved)

// Set by the aim and hitscan code for the attack it resolves.
fixed_t AttackRange;

namespace
{
FRandomStream SpawnPuffRandom("SpawnPuff");
FRandomStream SpawnBloodRandom("SpawnBlood");
FRandomStream BloodSplatterRandom("BloodSplatter");
FRandomStream AxeSplatterRandom("FAxeSplatter");
FRandomStream RipperBloodRandom("RipperBlood");

// Spreads of the random offsets and momenta, per unit of a draw.
constexpr int64_t PuffHeightSpread = 1024;
constexpr int64_t BloodHeightSpread = 1024;
constexpr int64_t SplatterSpeedSpread = 1024;
constexpr int64_t AxeBloodSpread = 2048;
constexpr int64_t RipperBloodSpread = 4096;
constexpr fixed_t BloodRiseSpeed = 2 * FRACUNIT;
constexpr fixed_t SplatterRiseSpeed = 3 * FRACUNIT;
// Particle counts of the sprays.
constexpr int32_t BloodParticles = 40;
constexpr int32_t SplatterParticles = 40;
constexpr int32_t AxeBloodParticles = 100;
constexpr int32_t RipperBloodParticles = 28;
// The sound channel of puff sounds.
constexpr int PuffSoundChannel = 4;
// Blood frames by damage in the games that pick them: a hit this hard
// sprays (fourth game), lighter hits are raised first; up to the first
// limit the blood starts two states on, up to the second one state on.
constexpr int32_t SprayDamage = 14;
constexpr int32_t SprayGameDamageRaise = 2;
constexpr int32_t SmallBloodDamage = 8;
constexpr int32_t MediumBloodDamage = 12;

bool ParticlesOnly()
{
	return cl_bloodtype >= 2;
}

bool BloodParticlesOn()
{
	return cl_bloodtype >= 1;
}

fixed_t Offset(fixed_t value, int64_t delta)
{
	return fixed_t(uint32_t(uint64_t(int64_t(value)) + uint64_t(delta)));
}

bool IsGame(EGameType game)
{
	return GameProfile.GameType == game;
}

// The state steps after the Spawn-label state, when the array that holds it
// goes that far; else the Spawn state itself. A class may own a single
// blood state, and the state after it belongs to some other class.
FActorState *StateAfterSpawn(AActor *blood, int32_t steps)
{
	FActorState *spawn = blood->FindState(NAME_Spawn);
	if (spawn == nullptr)
		return nullptr;
	const FActorClassInfo *owner = FindStateOwnerInAncestors(spawn, blood->FetchClass()->ActorInfo);
	if (owner == nullptr || spawn - owner->OwnedStates + steps >= owner->NumOwnedStates)
		return spawn;
	return spawn + steps;
}

// The first and fourth games start light hits' blood further on in its
// states, and the fourth game sprays the blood of hard ones.
void PickBloodFrame(AActor *blood, int32_t damage)
{
	if (IsGame(GAME_Vendil))
	{
		if (damage >= SprayDamage)
		{
			if (FActorState *spray = blood->FindState(NAME_Spray))
				P_EnterState(blood, spray);
			return;
		}
		damage += SprayGameDamageRaise;
	}
	if (damage > MediumBloodDamage)
		return;
	if (FActorState *state = StateAfterSpawn(blood, damage > SmallBloodDamage ? 1 : 2))
		P_EnterState(blood, state);
}

// Null when the state's action removed the actor.
void EnterIfPresent(AActor *&actor, FActorState *state)
{
	if (state != nullptr && !P_EnterState(actor, state))
		actor = nullptr;
}
}  // namespace

const FObjectClass *P_BloodClassOf(AActor *bleeder, uint32_t metaId, EPredefinedName fallback)
{
	const int32_t index = bleeder->FetchClass()->Meta.GetInt(metaId, fallback);
	if (index <= 0 || index >= NameTable.Count())
		return nullptr;
	return FObjectClass::FindClassByName(FNameRef(NameTable.TextAt(index), ENameLookup::NoCreate));
}

uint32_t P_BloodColorOf(AActor *bleeder)
{
	return uint32_t(bleeder->FetchClass()->Meta.GetInt(ACMETA_BloodColor, 0));
}

void P_TranslateBlood(AActor *blood, uint32_t color)
{
	if (color == 0 || (blood->flagword2 & AActor::MF2_DONTTRANSLATE) != 0)
		return;
	blood->translation = PackTranslationId(TRANSLATION_Blood, color >> 24);
}

AActor *P_MakeHitPuff(const FObjectClass *type, fixed_t x, fixed_t y, fixed_t z, angle_t angle,
                      EPuffSurface surface, bool hitActor, bool temporary)
{
	const int spread = SpawnPuffRandom.SignedSpread();
	z = Offset(z, spread * PuffHeightSpread);
	AActor *puff = P_CreateActor(type, x, y, z, true);
	if (puff == nullptr)
		return nullptr;
	FActorState *crash = hitActor ? nullptr : puff->FindState(NAME_Crash);
	if (crash != nullptr)
		EnterIfPresent(puff, crash);
	else if (AttackRange == MeleeAttackRange)
		EnterIfPresent(puff, puff->FindState(NAME_Melee));
	if (puff == nullptr || temporary)
		return puff;
	if (cl_pufftype != 0 && surface != PUFFSURFACE_None && (puff->flagword4 & AActor::MF4_ALLOWPARTICLES) != 0)
	{
		P_SprayPuffParticles(puff->X, puff->Y, puff->Z, angle, surface);
		puff->drawflags |= RF_Invisible;
	}
	const int sound = hitActor && puff->seesound != 0 ? puff->seesound : puff->attacksound;
	if (sound != 0)
		S_PlayId(puff, PuffSoundChannel, sound, 1.0f, ATTN_NORM);
	return puff;
}

void P_SpillBlood(fixed_t x, fixed_t y, fixed_t z, angle_t angle, int32_t damage, AActor *bleeder)
{
	const uint32_t color = P_BloodColorOf(bleeder);
	const FObjectClass *type = P_BloodClassOf(bleeder, ACMETA_BloodType, NAME_Blood);
	if (type != nullptr && !ParticlesOnly())
	{
		const int spread = SpawnBloodRandom.SignedSpread();
		z = Offset(z, spread * BloodHeightSpread);
		if (AActor *blood = P_CreateActor(type, x, y, z, true))
		{
			blood->MomZ = BloodRiseSpeed;
			blood->Angle = angle;
			if (IsGame(GAME_Tesk))
			{
				const int shorten = SpawnBloodRandom.NextByte() & 3;
				blood->statetics = blood->statetics - shorten < 1 ? 1 : blood->statetics - shorten;
			}
			P_TranslateBlood(blood, color);
			if (IsGame(GAME_Tesk) || IsGame(GAME_Vendil))
				PickBloodFrame(blood, damage);
		}
	}
	if (BloodParticlesOn())
		P_SprayParticles(BloodParticles, x, y, z, angle, 0, color);
}

void P_SprayBloodSplatter(fixed_t x, fixed_t y, fixed_t z, AActor *bleeder)
{
	const uint32_t color = P_BloodColorOf(bleeder);
	const FObjectClass *type = P_BloodClassOf(bleeder, ACMETA_BloodSplatterType, NAME_BloodSplatter);
	if (type != nullptr && !ParticlesOnly())
	{
		if (AActor *splatter = P_CreateActor(type, x, y, z, true))
		{
			splatter->target = bleeder;
			const int speedX = BloodSplatterRandom.SignedSpread();
			splatter->MomX = fixed_t(speedX * SplatterSpeedSpread);
			const int speedY = BloodSplatterRandom.SignedSpread();
			splatter->MomY = fixed_t(speedY * SplatterSpeedSpread);
			splatter->MomZ = SplatterRiseSpeed;
			P_TranslateBlood(splatter, color);
		}
	}
	if (BloodParticlesOn())
		P_SprayParticles(SplatterParticles, x, y, z, R_VectorAngle(x, y, bleeder->X, bleeder->Y), 0, color);
}

void P_SprayAxeBlood(fixed_t x, fixed_t y, fixed_t z, AActor *bleeder)
{
	const uint32_t color = P_BloodColorOf(bleeder);
	const FObjectClass *type = P_BloodClassOf(bleeder, ACMETA_AxeBloodType, NAME_AxeBlood);
	if (type != nullptr && !ParticlesOnly())
	{
		const int shiftX = AxeSplatterRandom.NextByte() - 128;
		x = Offset(x, shiftX * AxeBloodSpread);
		const int shiftY = AxeSplatterRandom.NextByte() - 128;
		y = Offset(y, shiftY * AxeBloodSpread);
		if (AActor *blood = P_CreateActor(type, x, y, z, true))
		{
			blood->target = bleeder;
			P_TranslateBlood(blood, color);
		}
	}
	if (BloodParticlesOn())
		P_SprayParticles(AxeBloodParticles, x, y, z, R_VectorAngle(x, y, bleeder->X, bleeder->Y), 0, color);
}

void P_SprayRipperBlood(AActor *missile, AActor *bleeder)
{
	const uint32_t color = P_BloodColorOf(bleeder);
	const FObjectClass *type = P_BloodClassOf(bleeder, ACMETA_BloodType, NAME_Blood);
	const int shiftX = RipperBloodRandom.SignedSpread();
	const fixed_t x = Offset(missile->X, shiftX * RipperBloodSpread);
	const int shiftY = RipperBloodRandom.SignedSpread();
	const fixed_t y = Offset(missile->Y, shiftY * RipperBloodSpread);
	const int shiftZ = RipperBloodRandom.SignedSpread();
	const fixed_t z = Offset(missile->Z, shiftZ * RipperBloodSpread);
	if (type != nullptr && !ParticlesOnly())
	{
		if (AActor *blood = P_CreateActor(type, x, y, z, true))
		{
			if (IsGame(GAME_Morvane))
				blood->flagword1 |= AActor::MF_NOGRAVITY;
			blood->MomX = missile->MomX >> 1;
			blood->MomY = missile->MomY >> 1;
			blood->statetics += RipperBloodRandom.NextByte() & 3;
			P_TranslateBlood(blood, color);
		}
	}
	if (BloodParticlesOn())
		P_SprayParticles(RipperBloodParticles, x, y, z, missile->Angle, 0, color);
}
