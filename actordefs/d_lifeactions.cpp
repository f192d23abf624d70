// The actions that change the running actor itself: its solidity and
// floating, its momentum and targets, its translucency and gravity, the
// steering of a seeking missile, a countdown kept in its arguments, the
// killing of its children or master, and its respawn at its map spot.
//
// None of them reports to a running state chain. Values read as floats are
// converted through the saturating helpers of the expression reader, so an
// outsized or NaN argument never becomes an undefined conversion.
#include "actordefs/d_genericactions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/defaults.h"
#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "core/name.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_mobj.h"
#include "play/world/a_teleport.h"
#include "render/r_blendstyle.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "render/r_things.h"

namespace
{
// A fade without an amount (or with 0) moves the alpha by a tenth.
constexpr fixed_t DefaultFadeStep = 6553;
constexpr uint32_t ForceOpaqueBit = uint32_t(STYLEF_ForceOpaque) << 24;

// The legacy style numbers A_SetTranslucent's modes choose, indices of
// RenderStyleTable.
constexpr int32_t TranslucentModeFuzzy = 2;
constexpr int LegacyStyleFuzzy = 2;
constexpr int LegacyStyleTranslucent = 6;
constexpr int LegacyStyleAdd = 7;

// A seeker's threshold and turn are whole degrees up to a quarter turn.
constexpr int32_t MaxSeekerDegrees = 90;
constexpr angle_t AnglePerDegree = 11930464;

// A_CountdownArg counts down one of the five arguments, numbered from 1.
constexpr int32_t FirstCountdownArg = 1;
constexpr int32_t LastCountdownArg = 5;

// Walks every stat, as A_KillChildren must see every actor.
constexpr int EveryStat = 128;

// The side an actor takes is its own, not its class's: A_Respawn restores
// every other flag from the defaults.
constexpr uint32_t RespawnKeptBits1 = AActor::MF_FRIENDLY;
constexpr uint32_t RespawnKeptBits3 = AActor::MF3_NOSIGHTCHECK | AActor::MF3_HUNTPLAYERS;
constexpr uint32_t RespawnKeptBits4 = AActor::MF4_NOHATEPLAYERS;

// The argument words of the running action, or null without a block.
const int32_t *ArgumentWords(int32_t count)
{
	const int32_t index = DEF_GetActionParamIndex(count);
	if (index < 0)
		return nullptr;
	return &ActionCallWords.ActionArgumentWords[unsigned(index)];
}

fixed_t FadeStep(AActor *actor)
{
	const int32_t *words = ArgumentWords(1);
	if (words == nullptr)
		return DefaultFadeStep;
	const fixed_t step = DEF_FixedOfUnits(DEF_EvaluateExpressionFloat(words[0], actor));
	return step == 0 ? DefaultFadeStep : step;
}

// 0..1.0 in 16.16; NaN is 0.
fixed_t UnitFraction(double value)
{
	if (std::isnan(value))
		return 0;
	return DEF_FixedOfUnits(std::clamp(value, 0.0, 1.0));
}

angle_t SeekerAngle(int32_t degrees)
{
	return angle_t(std::clamp(degrees, int32_t(0), MaxSeekerDegrees)) * AnglePerDegree;
}

fixed_t WrappedAdd(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(a) + uint32_t(b));
}

bool IsGone(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

// A kill that armour does not soften; nothing for one that has no health left.
void KillThrough(AActor *victim, AActor *killer)
{
	if (victim->health <= 0 || IsGone(victim))
		return;
	P_InflictDamage(victim, killer, killer, victim->health, FNameRef(NAME_None), DMG_NoArmor);
}

void EndCountdown(AActor *actor)
{
	if ((actor->flagword1 & AActor::MF_MISSILE) != 0)
	{
		P_DetonateMissile(actor, nullptr, nullptr);
		return;
	}
	if ((actor->flagword1 & AActor::MF_SHOOTABLE) != 0)
	{
		P_InflictDamage(actor, nullptr, nullptr, actor->health, FNameRef(NAME_None), 0);
		return;
	}
	if (FActorState *death = actor->FindState(NAME_Death))
		P_EnterState(actor, death);
}

// What A_Respawn takes back from the class's default actor.
struct FRespawnDefaults
{
	uint32_t Flags1, Flags2, Flags3, Flags4, Flags5;
	int32_t Health;
	fixed_t Height;
};

// The defaults are a block of fields, not a constructed actor.
DEFAULTS_ACCESS bool ReadRespawnDefaults(AActor *actor, FRespawnDefaults &out)
{
	const FObjectClass *type = actor->FetchClass();
	if (type == nullptr || type->Defaults == nullptr)
		return false;
	const auto *d = reinterpret_cast<const AActor *>(type->Defaults);
	out = {d->flagword1, d->flagword2, d->flagword3, d->flagword4, d->flagword5, d->health, d->height};
	return true;
}

uint32_t Restored(uint32_t own, uint32_t defaults, uint32_t kept)
{
	return (defaults & ~kept) | (own & kept);
}

// Puts the actor at its map spot on the floor there with its class's height.
void MoveToSpawnSpot(AActor *actor, const FRespawnDefaults &defaults)
{
	const fixed_t x = fixed_t(actor->spawnspotx) * FRACUNIT;
	const fixed_t y = fixed_t(actor->spawnspoty) * FRACUNIT;
	const FSubsector *where = R_SubsectorAtPoint(x, y);
	const fixed_t floor = where != nullptr && where->Sector != nullptr ? where->Sector->FloorPlane.HeightAt(x, y) : 0;
	P_MoveThingTo(actor, x, y, floor);
	actor->height = defaults.Height;
}

void SpawnRespawnFog(const AActor *actor)
{
	if (ATeleportFog::StaticClass.ActorInfo == nullptr)
		return;
	P_CreateActor(&ATeleportFog::StaticClass, actor->X, actor->Y,
	              fixed_t(uint32_t(int64_t(actor->Z) + GameProfile.TeleportFogHeight)), true);
}
}  // namespace

void A_SetSolid(AActor *actor)
{
	actor->flagword1 |= AActor::MF_SOLID;
}

void A_UnsetSolid(AActor *actor)
{
	actor->flagword1 &= ~AActor::MF_SOLID;
}

void A_SetFloat(AActor *actor)
{
	actor->flagword1 |= AActor::MF_FLOAT;
}

void A_UnsetFloat(AActor *actor)
{
	actor->flagword1 &= ~(AActor::MF_FLOAT | AActor::MF_INFLOAT);
}

void A_Stop(AActor *actor)
{
	actor->MomX = actor->MomY = actor->MomZ = 0;
}

void A_ClearTarget(AActor *actor)
{
	actor->target = nullptr;
	actor->previoustarget = nullptr;
	actor->alerttarget = nullptr;
}

void A_FadeOut(AActor *actor)
{
	const fixed_t step = FadeStep(actor);
	// The alpha only shows once the style no longer forces it opaque.
	actor->renderstyle &= ~ForceOpaqueBit;
	actor->alpha = WrappedAdd(actor->alpha, fixed_t(-int64_t(step)));
	if (actor->alpha <= 0)
		actor->Destroy();
}

void A_FadeIn(AActor *actor)
{
	const fixed_t step = FadeStep(actor);
	actor->renderstyle &= ~ForceOpaqueBit;
	actor->alpha = WrappedAdd(actor->alpha, step);
}

void A_SetTranslucent(AActor *actor)
{
	const int32_t *words = ArgumentWords(2);
	if (words == nullptr)
		return;
	actor->alpha = UnitFraction(DEF_EvaluateExpressionFloat(words[0], actor));
	const int32_t mode = DEF_EvaluateExpressionInt(words[1], actor);
	int style = LegacyStyleAdd;
	if (mode == 0)
		style = LegacyStyleTranslucent;
	else if (mode == TranslucentModeFuzzy)
		style = LegacyStyleFuzzy;
	actor->renderstyle = RenderStyleTable[style];
}

void A_SetGravity(AActor *actor)
{
	const int32_t *words = ArgumentWords(1);
	if (words == nullptr)
		return;
	actor->gravity = UnitFraction(DEF_EvaluateExpressionFloat(words[0], actor));
}

void A_Recoil(AActor *actor)
{
	const int32_t *words = ArgumentWords(1);
	if (words == nullptr)
		return;
	const fixed_t speed = DEF_FixedOfUnits(DEF_EvaluateExpressionFloat(words[0], actor));
	const unsigned fine = (actor->Angle + ANGLE_180) >> AngleToFineShift;
	actor->MomX = WrappedAdd(actor->MomX, FixedMul(speed, FineSineTable[fine + FineAngles / 4]));
	actor->MomY = WrappedAdd(actor->MomY, FixedMul(speed, FineSineTable[fine]));
}

void A_SeekerMissile(AActor *actor)
{
	const int32_t *words = ArgumentWords(2);
	if (words == nullptr)
		return;
	const angle_t threshold = SeekerAngle(DEF_EvaluateExpressionInt(words[0], actor));
	const angle_t maxTurn = SeekerAngle(DEF_EvaluateExpressionInt(words[1], actor));
	P_SteerSeekerMissile(actor, threshold, maxTurn);
}

void A_CountdownArg(AActor *actor)
{
	const int32_t *words = ArgumentWords(1);
	if (words == nullptr)
		return;
	const int32_t n = DEF_EvaluateExpressionInt(words[0], actor);
	if (n < FirstCountdownArg || n > LastCountdownArg)
		return;
	int32_t &arg = actor->args[n - 1];
	const int32_t before = arg;
	arg = int32_t(uint32_t(arg) - 1u);
	if (before == 0)
		EndCountdown(actor);
}

void A_KillChildren(AActor *actor)
{
	// Deaths only queue their actors for removal and drops join the walk's
	// lists at their tail, so the walk stays valid while it kills.
	FThinkerWalker walker(&AActor::StaticClass, EveryStat);
	while (DThinker *thinker = walker.Next())
	{
		auto *child = static_cast<AActor *>(thinker);
		if (child->summoner == actor && child != actor)
			KillThrough(child, actor);
	}
}

void A_KillMaster(AActor *actor)
{
	if (actor->summoner == nullptr)
		return;
	KillThrough(actor->summoner, actor);
}

void A_Respawn(AActor *actor)
{
	FRespawnDefaults defaults;
	if (!ReadRespawnDefaults(actor, defaults))
		return;
	const int32_t *words = ArgumentWords(1);
	const bool fog = words == nullptr || DEF_EvaluateExpressionNot(words[0], actor) != 0;

	actor->flagword1 |= AActor::MF_SOLID;
	MoveToSpawnSpot(actor, defaults);
	if (!P_ActorFitsHere(actor))
	{
		actor->flagword1 &= ~AActor::MF_SOLID;
		return;
	}
	actor->flagword1 = Restored(actor->flagword1, defaults.Flags1, RespawnKeptBits1);
	actor->flagword2 = defaults.Flags2;
	actor->flagword3 = Restored(actor->flagword3, defaults.Flags3, RespawnKeptBits3);
	actor->flagword4 = Restored(actor->flagword4, defaults.Flags4, RespawnKeptBits4);
	actor->flagword5 = defaults.Flags5;
	actor->health = defaults.Health;
	if (!P_EnterState(actor, actor->spawnlabelstate))
		return;  // the spawn state removed it
	actor->drawflags &= ~RF_Invisible;
	if (fog)
		SpawnRespawnFog(actor);
	if ((actor->flagword1 & AActor::MF_COUNTKILL) != 0 && (actor->flagword1 & AActor::MF_FRIENDLY) == 0)
		++LevelState.TotalMonsters;
}
