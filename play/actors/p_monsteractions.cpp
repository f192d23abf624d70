// The attack decisions of monsters that run their own attack logic, and the
// generic actions many monster definitions share: the monster rail, pain,
// death and gib sounds, dying on command and the cooperative boss's health
// boost. Everything is computed in 64 bits where a definition's numbers
// could take 32 bits past their range.
#include "play/actors/p_monsteractions.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/actors/p_sight.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

namespace
{
FRandomStream RailFaceRandom("RailFace");

using MoveShared::BodyPlayer;

// The distance a monster with a melee attack keeps off its missile
// decision, and the one a monster without keeps.
constexpr fixed_t MeleeMissileOffset = 64 * FRACUNIT;
constexpr fixed_t MissileOffset = 192 * FRACUNIT;
// A charge starts past the target's radius and this margin, under the
// upper bound.
constexpr fixed_t ChargeMargin = 44 * FRACUNIT;
constexpr fixed_t ChargeReach = 128 * FRACUNIT;
// The monster rail looks this far for its pitch and aims at where a
// moving target was this many tics ago.
constexpr fixed_t RailAimDistance = 2048 * FRACUNIT;
constexpr int64_t RailTrailTics = 3;
// A shadowy target's wobble: the signed spread times this angle.
constexpr angle_t ShadowAimSpread = 0x200000;
constexpr int32_t CoopHealthFactor = 5;

constexpr int VoiceChannel = 2;

// Below each limit the player's pain sound is that name.
struct FPainName
{
	int32_t BelowHealth;
	const char *Name;
};
constexpr FPainName PainNames[] = {{25, "*pain25"}, {50, "*pain50"}, {75, "*pain75"}};
constexpr const char *FullHealthPainName = "*pain100";

fixed_t Top(const AActor *actor)
{
	return fixed_t(uint32_t(actor->Z) + uint32_t(actor->height));
}

bool HeightsOverlap(const AActor *a, const AActor *b)
{
	return a->Z <= Top(b) && b->Z <= Top(a);
}

fixed_t DistanceToTarget(const AActor *actor)
{
	const AActor *target = actor->target;
	return P_RoughDistance(fixed_t(uint32_t(target->X) - uint32_t(actor->X)),
	                       fixed_t(uint32_t(target->Y) - uint32_t(actor->Y)));
}

angle_t AngleToTarget(const AActor *actor)
{
	return R_VectorAngle(actor->X, actor->Y, actor->target->X, actor->target->Y);
}

// The angle toward a point given by 64-bit offsets: halving both keeps the
// direction while they do not fit the angle function's coordinates.
angle_t AngleOfOffset(int64_t dx, int64_t dy)
{
	constexpr int64_t Limit = std::numeric_limits<int32_t>::max();
	while (dx > Limit || dx < -Limit || dy > Limit || dy < -Limit)
	{
		dx /= 2;
		dy /= 2;
	}
	return R_VectorAngle(0, 0, fixed_t(dx), fixed_t(dy));
}

angle_t ShadowWobble(FRandomStream &random)
{
	return angle_t(int64_t(random.SignedSpread()) * ShadowAimSpread);
}

void PlayVoice(AActor *actor, const char *name)
{
	S_PlayNamed(actor, VoiceChannel, name, 1.0f, ATTN_NORM);
}

const char *PainBaseName(int32_t health)
{
	for (const FPainName &pain : PainNames)
		if (health < pain.BelowHealth)
			return pain.Name;
	return FullHealthPainName;
}

// The player's pain sound: with a damage type, the base name with the
// type's suffix, then the typed generic pain, then the base name; the first
// the sound table knows.
std::string PlayerPainName(const FPlayer *player)
{
	const std::string base = PainBaseName(player->health);
	if (player->lastHurtType == FNameRef())
		return base;
	const std::string type = player->lastHurtType.GetText();
	for (const std::string &name : {base + "-" + type, "*pain-" + type})
		if (S_SoundIdOf(name.c_str()) != 0)
			return name;
	return base;
}

int32_t SaturatedInt32(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
	                                   std::numeric_limits<int32_t>::max()));
}
}  // namespace

bool P_CanFireMissile(AActor *actor)
{
	if (actor->target == nullptr || !P_HasLineOfSight(actor, actor->target, SIGHT_OnlyImpactScriptLines))
		return false;
	if ((actor->flagword1 & AActor::MF_JUSTHIT) != 0)
	{
		actor->flagword1 &= ~uint32_t(AActor::MF_JUSTHIT);
		return true;
	}
	if (actor->reactiontime != 0)
		return false;
	const fixed_t offset = actor->meleelabelstate != nullptr ? MeleeMissileOffset : MissileOffset;
	return actor->SuggestMissileAttack(fixed_t(int64_t(DistanceToTarget(actor)) - offset));
}

bool P_InChargeRange(AActor *actor)
{
	AActor *target = actor->target;
	if (target == nullptr)
		return false;
	const int64_t distance = DistanceToTarget(actor);
	if (distance < int64_t(target->radius) + ChargeMargin || distance >= ChargeReach)
		return false;
	return HeightsOverlap(actor, target) && P_HasLineOfSight(actor, target, 0);
}

bool P_FriendlyAimBlocked(AActor *actor)
{
	AActor *target = actor->target;
	if ((actor->flagword1 & AActor::MF_FRIENDLY) == 0 || target == nullptr)
		return false;
	P_FindAimTarget(actor, AngleToTarget(actor), DistanceToTarget(actor), 0, true);
	AActor *first = AimTarget;
	return first != nullptr && first != target && P_AreAllies(actor, first);
}

void A_MonsterRail(AActor *actor)
{
	AActor *target = actor->target;
	if (target == nullptr)
		return;
	if ((actor->flagword1 & AActor::MF_STEALTH) != 0)
		actor->fadedir = 1;
	actor->flagword1 &= ~uint32_t(AActor::MF_AMBUSH);
	actor->Angle = AngleToTarget(actor);
	actor->Pitch = int32_t(P_FindAimTarget(actor, actor->Angle, RailAimDistance, 0, false));
	const int64_t aimX = int64_t(target->X) - RailTrailTics * target->MomX;
	const int64_t aimY = int64_t(target->Y) - RailTrailTics * target->MomY;
	actor->Angle = AngleOfOffset(aimX - actor->X, aimY - actor->Y);
	if ((target->flagword1 & AActor::MF_SHADOW) != 0)
		actor->Angle += ShadowWobble(RailFaceRandom);
	FRailAttack rail;
	rail.damage = actor->GetMissileDamage(0, 1);
	rail.puffClass = FObjectClass::FindClassNamed("BulletPuff");
	P_FireRail(actor, rail);
}

void A_Pain(AActor *actor)
{
	const FPlayer *player = BodyPlayer(actor);
	if (player != nullptr && player->morphTimeLeft == 0)
	{
		PlayVoice(actor, PlayerPainName(player).c_str());
		return;
	}
	if (actor->painsound != 0)
		S_PlayId(actor, VoiceChannel, actor->painsound, 1.0f, ATTN_NORM);
}

void A_Scream(AActor *actor)
{
	if (actor->deathsound == 0)
		return;
	// A boss's death is heard across the whole level.
	const int attenuation = (actor->flagword2 & AActor::MF2_BOSS) != 0 ? ATTN_SURROUND : ATTN_NORM;
	S_PlayId(actor, VoiceChannel, actor->deathsound, 1.0f, attenuation);
}

void A_XScream(AActor *actor)
{
	PlayVoice(actor, BodyPlayer(actor) != nullptr ? "*gibbed" : "misc/gibbed");
}

void A_NoBloodScream(AActor *actor)
{
	if ((actor->flagword1 & AActor::MF_NOBLOOD) != 0 && actor->deathsound != 0)
	{
		S_PlayId(actor, VoiceChannel, actor->deathsound, 1.0f, ATTN_NORM);
		return;
	}
	A_XScream(actor);
}

void A_Die(AActor *actor)
{
	P_InflictDamage(actor, nullptr, nullptr, actor->health, FNameRef(), 0);
}

void A_BoostCoopHealth(AActor *actor)
{
	if (!Game.MultiplayerGame || deathmatch != 0 || actor->counter1 != 0)
		return;
	actor->counter1 = 1;
	actor->health = SaturatedInt32(int64_t(actor->health) * CoopHealthFactor);
}
