// Damage and poison: the one path every loss of hit points takes, with the
// protections, the classes' and inventories' modifiers, the push-back, the
// player's armour and health bookkeeping, wounding, pain and retaliation; the
// poison of players, the healing items used up to avoid death, and the reach
// test of item pickups. Death itself is AActor::Die.
//
// Amounts are 32-bit, but their products and differences are taken in 64
// bits and saturate back: a wrapped health or damage could turn a kill into
// healing.
#include "play/actors/p_inter.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/classmeta.h"
#include "actordefs/info.h"
#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_skill.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_actorsounds.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/namemap.h"
#include "sound/s_sound.h"

FNameRef LastHitDamageType;
bool LastHitWasTeamHit = false;

namespace
{
FRandomStream TakeDamageRandom("ActorTakeDamage");
FRandomStream LightningDamageRandom("LightningDamage");
FRandomStream PoisonDamageRandom("PoisonDamage");

// The sector type that hurts a player and ends the level at low health: no
// single hit kills there.
constexpr int32_t NoKillSectorType = 75;
// The game whose invulnerable bodies cannot even be pushed.
constexpr uint32_t UnpushableInvulnerableGame = GAME_Talvo;
// The push-back's limit (10 units a tic), and the fixed push and lift of a
// weapon that kicks its victims away (STAFF2_KICKBACK).
constexpr fixed_t MaxThrust = 0xA0000;
constexpr fixed_t KickWeaponThrust = 10 * FRACUNIT;
constexpr fixed_t KickWeaponLift = 5 * FRACUNIT;
constexpr int32_t ThrustScale = 8192;
// A light blow that would kill something standing well above where it came
// from may knock it forward off its ledge instead of back.
constexpr int32_t FallForwardDamageLimit = 40;
constexpr fixed_t FallForwardHeight = 0x400000;
constexpr int32_t FallForwardFactor = 4;
constexpr angle_t HalfTurn = 0x80000000;
// Retaliation keeps the new target this many tics.
constexpr int32_t RetaliationLock = 100;
constexpr int32_t MaxPainFlash = 100;
constexpr int32_t MaxPoison = 100;
// A PhoenixFX1 flame spares a body it barely burns (or burns to ashes
// anyway) the burning death.
constexpr int32_t FlameAshesHealth = -50;
constexpr int32_t FlameLightDamage = 25;
constexpr int32_t DefaultWoundHealth = 6;
// Lightning makes a hit monster glow (full-bright drawing) instead of flinch
// above this draw, and howl at or below the second.
constexpr int DrawFullBright = 0x10;
constexpr int LightningPainDraw = 95;
constexpr int HowlDraw = 127;
// Poison pains the body once every so many tics of the level.
constexpr int32_t PoisonPainPeriod = 64;
// The fourth game heals its players below this health from their kits.
constexpr int32_t MedicalHealthLimit = 50;
// The healing items of the second and third games, and what each heals.
constexpr int32_t SmallHealing = 25;
constexpr int32_t LargeHealing = 100;
constexpr int SoundChannelBody = 3;
// An item is in reach from this far below the toucher's feet up to its top.
constexpr fixed_t TouchReachBelow = 32 * FRACUNIT;

bool Has(uint32_t word, uint32_t bits)
{
	return (word & bits) != 0;
}

bool IsDestroyed(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

// A player's body is the actor its record names as body; a voodoo doll has
// the record but is not it.
bool IsPlayerBody(const AActor *actor)
{
	return actor != nullptr && actor->playerrecord != nullptr &&
	       static_cast<const AActor *>(actor->playerrecord->body) == actor;
}

bool HasGodMode(const FPlayer *player)
{
	return Has(player->stateFlags, PLF_GODMODE);
}

bool IsInvulnerable(const AActor *actor)
{
	return actor != nullptr && Has(actor->flagword2, AActor::MF2_INVULNERABLE);
}

// The classes of later games' natives are found by name without creating
// one: a game without them has no actor of them.
const FObjectClass *ClassNamed(const char *name)
{
	const FNameRef typeName(name, ENameLookup::NoCreate);
	if (typeName == NAME_None)
		return nullptr;
	return FObjectClass::FindClassByName(typeName);
}

bool IsOfClassNamed(AActor *actor, const char *name)
{
	const FObjectClass *type = ClassNamed(name);
	return actor != nullptr && type != nullptr && actor->FetchClass()->IsDescendantOf(type);
}

int32_t ScaleByFixed(int32_t amount, int64_t factor)
{
	return ClampToInt32((int64_t(amount) * factor) >> FRACBITS);
}

int32_t Subtract(int32_t value, int32_t amount)
{
	return ClampToInt32(int64_t(value) - amount);
}

int32_t SkillDamageFactor()
{
	return G_GetSkillValue(SKILLP_DamageFactor);
}

bool AutoUseHealth()
{
	return G_GetSkillValue(SKILLP_AutoUseHealth) != 0;
}

// Team hits and team poison are scaled in single precision, as the level's
// factor is a float; a factor out of range saturates and NaN gives 0.
int32_t ScaleForTeam(int32_t amount)
{
	return SaturateToInt32(double(float(amount) * LevelState.TeamDamage));
}

const FNameMap::FNode *ClassMapEntry(AActor *actor, FNameMap *FActorClassInfo::*map, FNameRef type)
{
	const FActorClassInfo *info = actor->FetchClass()->ActorInfo;
	if (info == nullptr || info->*map == nullptr)
		return nullptr;
	return (info->*map)->Find(uint32_t(type.GetIndex()));
}

int32_t ClassMetaInt(AActor *actor, int32_t key, int32_t fallback)
{
	return actor->FetchClass()->Meta.GetInt(key, fallback);
}

// The healing that would save the player from the blow covers what it takes
// beyond the last point.
void ConsumeHealingIfDying(FPlayer *player, int32_t damage)
{
	if (damage < player->health || player->morphTimeLeft != 0)
		return;
	if (!AutoUseHealth() && deathmatch == 0)
		return;
	P_ConsumeHealingItems(player, ClampToInt32(int64_t(damage) - player->health + 1));
}

// The fourth game's kits: each class in turn while the player is low. A use
// that leaves the health as it was ends that class, as a failed one does,
// so that an item which succeeds without healing cannot loop forever.
void UseMedicalItems(FPlayer *player, AActor *body)
{
	if (player->health >= MedicalHealthLimit || deathmatch != 0 || body == nullptr)
		return;
	for (const char *name : {"MedicalKit", "MedPatch"})
	{
		const FObjectClass *type = ClassNamed(name);
		if (type == nullptr)
			continue;
		while (player->health < MedicalHealthLimit)
		{
			AInventory *item = body->FindInventory(type);
			if (item == nullptr)
				break;
			const int32_t before = player->health;
			if (!body->UseInventory(item) || player->health == before)
				break;
		}
	}
}

// Uses up to count items of the class, each healing by amount; the number
// used. An item used up is destroyed and ends the run.
int32_t UseHealingItems(FPlayer *player, const FObjectClass *type, int32_t count, int32_t amount)
{
	AActor *body = player->body;
	AInventory *item = type != nullptr && body != nullptr ? body->FindInventory(type) : nullptr;
	int32_t used = 0;
	while (item != nullptr && used < count)
	{
		player->health = ClampToInt32(int64_t(player->health) + amount);
		++used;
		if (--item->Amount <= 0)
		{
			item->Destroy();
			break;
		}
	}
	return used;
}

int32_t CountOf(const AActor *body, const FObjectClass *type)
{
	if (body == nullptr || type == nullptr)
		return 0;
	const AInventory *item = body->FindInventory(type);
	return item != nullptr ? item->Amount : 0;
}

int32_t ItemsFor(int64_t needed, int32_t each)
{
	return ClampToInt32((needed + each - 1) / each);
}

// The push-back of a hit: away from the origin, stronger for heavier blows
// and lighter targets.
void ThrustTarget(AActor *target, AActor *inflictor, AActor *source, int32_t damage, uint32_t flags)
{
	const FPlayer *sourcePlayer = source != nullptr ? source->playerrecord : nullptr;
	const AWeapon *weapon = sourcePlayer != nullptr ? sourcePlayer->activeWeapon : nullptr;
	const int32_t kickback = weapon != nullptr ? weapon->Kickback : GameProfile.DefaultKickback;
	if (kickback == 0)
		return;
	AActor *origin = source != nullptr && Has(flags, DMG_ThrustFromSource) ? source : inflictor;
	angle_t angle = R_VectorAngle(origin->X, origin->Y, target->X, target->Y);
	// The product wraps as 32-bit arithmetic would, without the undefined
	// signed overflow; a mass of 0 counts as 1 and the quotient of the
	// lowest value by -1 is taken in 64 bits.
	const int32_t product = int32_t(uint32_t(damage) * uint32_t(ThrustScale) * uint32_t(kickback));
	const int64_t mass = target->mass != 0 ? target->mass : 1;
	const int64_t quotient = int64_t(product) / mass;
	fixed_t thrust = quotient < 0 || quotient > MaxThrust ? MaxThrust : fixed_t(quotient);
	if (damage < FallForwardDamageLimit && damage > target->health &&
	    int64_t(target->Z) - origin->Z > FallForwardHeight)
	{
		const bool forward = (TakeDamageRandom.NextByte() & 1) != 0;
		if (forward && thrust < MaxThrust && !Has(target->flagword1, AActor::MF_NOGRAVITY))
		{
			angle += HalfTurn;
			thrust *= FallForwardFactor;
		}
	}
	const int fine = int(angle >> AngleToFineShift);
	const fixed_t sine = FineSineTable[fine];
	const fixed_t cosine = FineSineTable[fine + FineAngles / 4];
	if (weapon != nullptr && inflictor == source && Has(weapon->WeaponFlags, AWeapon::STAFF2_KICKBACK))
	{
		target->MomX += FixedMul(KickWeaponThrust, cosine);
		target->MomY += FixedMul(KickWeaponThrust, sine);
		if (!Has(target->flagword1, AActor::MF_NOGRAVITY))
			target->MomZ += KickWeaponLift;
		return;
	}
	target->MomX += fixed_t((int64_t(thrust) * cosine) >> FRACBITS);
	target->MomY += fixed_t((int64_t(thrust) * sine) >> FRACBITS);
}

// Returns false when a modifier made the hit harmless.
bool ApplyInventoryModifiers(AActor *target, AActor *source, int32_t &damage, FNameRef type)
{
	if (source != nullptr && source->invchain != nullptr)
	{
		const int32_t before = damage;
		source->invchain->ScaleDamage(damage, type, damage, false);
		if (damage != before && damage <= 0)
			return false;
	}
	if (target->invchain != nullptr)
	{
		const int32_t before = damage;
		target->invchain->ScaleDamage(damage, type, damage, true);
		if (damage != before && damage <= 0)
			return false;
	}
	return true;
}

// Returns false when the type's factor or the death states refuse the hit.
bool ApplyTypeFactors(AActor *target, int32_t &damage, FNameRef type)
{
	if (type == NAME_Fire && Has(target->flagword4, AActor::MF4_FIRERESIST))
	{
		damage /= 2;
	}
	else if (const FNameMap::FNode *factor = ClassMapEntry(target, &FActorClassInfo::DamageFactors, type))
	{
		damage = ScaleByFixed(damage, factor->Value);
		if (damage <= 0)
			return false;
	}
	damage = target->FilterDamageByDeathType(damage, type);
	return damage != -1;
}

// The hit on an actor with a player record (its body, or a voodoo doll of
// it); false when the hit ends here. A doll whose player has no body left
// stands for the body itself.
bool HurtPlayer(AActor *target, AActor *source, int32_t &damage, FNameRef type, uint32_t flags)
{
	FPlayer *player = target->playerrecord;
	AActor *body = player->body != nullptr ? static_cast<AActor *>(player->body) : target;
	if (IsInvulnerable(target) && damage < KillAllDamageAmount)
		return false;
	if (player->botDriven != 0)
		player->botLookAround = 1;
	if (target->cursector != nullptr && (target->cursector->Special & 0xFF) == NoKillSectorType &&
	    damage >= target->health)
		damage = Subtract(target->health, 1);
	if (damage < GodModeDamageLimit && (HasGodMode(player) || IsInvulnerable(body)))
		return false;
	if (source != nullptr && source->playerrecord != player && P_IsTeammate(target, source))
	{
		LastHitWasTeamHit = true;
		if (damage < KillAllDamageAmount)
		{
			damage = ScaleForTeam(damage);
			if (damage <= 0)
				return false;
		}
	}
	if (!Has(flags, DMG_NoArmor) && body->invchain != nullptr)
	{
		body->invchain->ReduceDamage(damage, type, damage);
		if (damage <= 0)
			return false;
	}
	ConsumeHealingIfDying(player, damage);
	player->health = Subtract(player->health, damage);
	body->health = Subtract(body->health, damage);
	target->health = body->health;
	UseMedicalItems(player, body);
	if (player->body != nullptr)
		body->health = player->health;
	if (player->health < 0)
		player->health = 0;
	player->painFlashCount = int32_t(std::min<int64_t>(int64_t(player->painFlashCount) + damage, MaxPainFlash));
	player->lastHurtType = type;
	player->lastAttacker = source;
	return true;
}

void DrainHealth(AActor *target, AActor *source, int32_t damage)
{
	if (source == nullptr || source->playerrecord == nullptr || !Has(source->playerrecord->stateFlags, PLF_DRAIN))
		return;
	if (target->playerrecord == source->playerrecord)
		return;
	const int32_t before = source->health;
	P_AddHealth(source, damage / 2);
	if (source->health != before)
		S_PlayNamed(source, SoundChannelBody, "*drainhealth", 1.0f, ATTN_NORM);
}

void KillTarget(AActor *target, AActor *inflictor, AActor *source, int32_t damage, FNameRef type)
{
	target->counter1 = damage;
	const bool unmorphedBody = IsPlayerBody(target) && target->playerrecord->morphTimeLeft == 0;
	const bool sparedBurning = unmorphedBody && IsOfClassNamed(inflictor, "PhoenixFX1") &&
	                           (target->health <= FlameAshesHealth || damage <= FlameLightDamage);
	if (type != NAME_Fire || !sparedBurning)
		target->damagetype = type.GetIndex();
	if (source != nullptr && IsPlayerBody(source->seektarget) && IsOfClassNamed(source, "Minotaur"))
		source = source->seektarget;
	target->Die(source, inflictor);
}

// The howl of a monster the hit made glow or choke; one draw of the
// branch's stream.
void MaybeHowl(AActor *target, FRandomStream &stream)
{
	if (!Has(target->flagword3, AActor::MF3_ISMONSTER))
		return;
	if (stream.NextByte() <= HowlDraw)
		P_PlayHowlSound(target);
}

// Enters the pain state for the type when the class has one; false when
// the target was destroyed there.
bool EnterPain(AActor *target, FNameRef type)
{
	target->flagword1 |= AActor::MF_JUSTHIT;
	FActorState *pain = target->FindSubState(NAME_Pain, type.GetIndex(), false);
	if (pain == nullptr)
		return true;
	P_EnterState(target, pain);
	return !IsDestroyed(target);
}

// False when the target was destroyed by its pain state.
bool MaybeFlinch(AActor *target, AActor *inflictor, FNameRef type)
{
	int32_t chance = target->painchance;
	if (const FNameMap::FNode *entry = ClassMapEntry(target, &FActorClassInfo::PainChances, type))
		chance = int32_t(entry->Value);
	if (Has(target->flagword5, AActor::MF5_NOPAIN))
		return true;
	const int draw = TakeDamageRandom.NextByte();
	if (draw >= chance || Has(target->flagword1, AActor::MF_SKULLFLY))
		return true;
	if (IsOfClassNamed(inflictor, "Lightning"))
	{
		if (LightningDamageRandom.NextByte() <= LightningPainDraw)
			return EnterPain(target, type);
		target->drawflags |= DrawFullBright;
		MaybeHowl(target, LightningDamageRandom);
		return true;
	}
	if (!EnterPain(target, type))
		return false;
	if (IsOfClassNamed(inflictor, "PoisonCloud"))
		MaybeHowl(target, PoisonDamageRandom);
	return true;
}

void WakeToSee(AActor *target)
{
	if (target->curstate == target->spawnlabelstate && target->seelabelstate != nullptr)
		P_EnterState(target, target->seelabelstate);
}

void Retaliate(AActor *target, AActor *source)
{
	if (source == target->target)
	{
		target->targetlock = RetaliationLock;
		WakeToSee(target);
		return;
	}
	if (!target->IsHostileTarget(source))
		return;
	AActor *previous = target->previoustarget;
	if (previous == nullptr || (!IsPlayerBody(previous) && target->TIDtoHate == 0) || previous->health <= 0)
		target->previoustarget = target->target;
	target->target = source;
	target->targetlock = RetaliationLock;
	WakeToSee(target);
}

// The protections before any push-back; false when the hit is refused.
bool PassesFirstProtections(AActor *target, AActor *inflictor, int32_t damage, FNameRef type)
{
	if (!Has(target->flagword1, AActor::MF_SHOOTABLE))
		return false;
	if (damage < KillAllDamageAmount && Has(target->flagword4, AActor::MF4_SPECTRAL) &&
	    (inflictor == nullptr || !Has(inflictor->flagword4, AActor::MF4_SPECTRAL)))
		return false;
	if (target->health <= 0)
	{
		if (inflictor != nullptr && type == NAME_Ice)
			return false;
		if (Has(target->flagword1, AActor::MF_ICECORPSE))
		{
			target->MomX = target->MomY = target->MomZ = 0;
			target->statetics = 1;
		}
		return false;
	}
	if (damage >= KillAllDamageAmount || !IsInvulnerable(target))
		return true;
	if (IsPlayerBody(target))
		return GameProfile.GameType != UnpushableInvulnerableGame;
	return inflictor != nullptr && Has(inflictor->flagword3, AActor::MF3_FOILINVUL);
}

// A spectral inflictor's health says whom it spares; false when it spares
// the target or its special damage cancels the hit.
bool ApplyInflictor(AActor *target, AActor *inflictor, int32_t &damage)
{
	if (Has(inflictor->flagword4, AActor::MF4_SPECTRAL))
	{
		if (inflictor->health == -1 && IsPlayerBody(target))
			return false;
		if (inflictor->health == -2 && target->playerrecord == nullptr &&
		    Has(target->flagword4, AActor::MF4_SPECTRAL))
			return false;
	}
	damage = inflictor->ApplySpecialDamage(target, damage);
	return damage != -1;
}
}  // namespace

void P_InflictDamage(AActor *target, AActor *inflictor, AActor *source, int32_t damage, FNameRef type,
                     uint32_t flags)
{
	if (target == nullptr || IsDestroyed(target))
		return;
	if (!PassesFirstProtections(target, inflictor, damage, type))
		return;
	if (inflictor != nullptr && Has(inflictor->flagword5, AActor::MF5_PIERCEARMOR))
		flags |= DMG_NoArmor;
	LastHitDamageType = type;
	LastHitWasTeamHit = false;
	if (Has(target->flagword1, AActor::MF_STEALTH))
	{
		target->alpha = FRACUNIT;
		target->fadedir = -1;
	}
	if (Has(target->flagword1, AActor::MF_SKULLFLY))
		target->MomX = target->MomY = target->MomZ = 0;
	if (Has(target->flagword2, AActor::MF2_DORMANT))
		return;
	if (IsPlayerBody(target) && damage > 1)
		damage = ScaleByFixed(damage, SkillDamageFactor());
	if (inflictor != nullptr && !ApplyInflictor(target, inflictor, damage))
		return;
	if (!ApplyInventoryModifiers(target, source, damage, type))
		return;
	if (!ApplyTypeFactors(target, damage, type))
		return;
	if (inflictor != nullptr && inflictor != target && !Has(target->flagword1, AActor::MF_NOCLIP) &&
	    !Has(inflictor->flagword2, AActor::MF2_NODAMAGETHRUST))
		ThrustTarget(target, inflictor, source, damage, flags);
	if (target->playerrecord == nullptr)
		target->health = Subtract(target->health, damage);
	else if (!HurtPlayer(target, source, damage, type, flags))
		return;
	DrainHealth(target, source, damage);
	if (target->health <= 0)
	{
		KillTarget(target, inflictor, source, damage, type);
		return;
	}
	FActorState *wound = target->FindSubState(NAME_Wound, type.GetIndex(), false);
	if (wound != nullptr && target->health <= ClassMetaInt(target, ACMETA_WoundHealth, DefaultWoundHealth))
	{
		P_EnterState(target, wound);
		return;
	}
	if (!MaybeFlinch(target, inflictor, type))
		return;
	target->reactiontime = 0;
	if (source != nullptr)
		Retaliate(target, source);
}

void P_PoisonPlayer(FPlayer *player, AActor *poisoner, AActor *source, int32_t amount)
{
	if (player == nullptr || HasGodMode(player) || IsInvulnerable(player->body))
		return;
	if (source != nullptr && source->playerrecord != player && player->body != nullptr &&
	    P_IsTeammate(player->body, source))
	{
		amount = ScaleForTeam(amount);
		if (amount <= 0)
			return;
	}
	if (amount <= 0)
		return;
	player->poisonLeft = int32_t(std::min<int64_t>(int64_t(player->poisonLeft) + amount, MaxPoison));
	player->poisonSource = poisoner;
}

void P_PoisonDamage(FPlayer *player, AActor *source, int32_t damage, bool allowPain)
{
	AActor *body = player != nullptr ? player->body : nullptr;
	if (body == nullptr || body->health <= 0)
		return;
	if (damage < KillAllDamageAmount && IsInvulnerable(body))
		return;
	damage = ScaleByFixed(damage, SkillDamageFactor());
	if (damage < GodModeDamageLimit && (HasGodMode(player) || IsInvulnerable(body)))
		return;
	ConsumeHealingIfDying(player, damage);
	player->health = Subtract(player->health, damage);
	UseMedicalItems(player, body);
	if (player->health < 0)
		player->health = 0;
	player->lastAttacker = source;
	body->health = Subtract(body->health, damage);
	if (body->health <= 0)
	{
		body->counter1 = damage;
		if (source != nullptr && player->morphTimeLeft == 0)
			body->damagetype = source->damagetype;
		body->Die(source, source);
		return;
	}
	if (LevelState.HubTime % PoisonPainPeriod != 0 || !allowPain)
		return;
	FActorState *pain = body->FindSubState(NAME_Pain, body->damagetype, false);
	if (pain != nullptr)
		P_EnterState(body, pain);
}

void P_ConsumeHealingItems(FPlayer *player, int32_t needed)
{
	if (player == nullptr)
		return;
	AActor *body = player->body;
	const FObjectClass *small = ClassNamed("ArtiHealth");
	const FObjectClass *large = ClassNamed("ArtiSuperHealth");
	const int64_t smallCount = CountOf(body, small);
	const int64_t largeCount = CountOf(body, large);
	const bool autoUse = AutoUseHealth();
	if (autoUse && SmallHealing * smallCount >= needed)
	{
		UseHealingItems(player, small, ItemsFor(needed, SmallHealing), SmallHealing);
	}
	else if (LargeHealing * largeCount >= needed)
	{
		UseHealingItems(player, large, ItemsFor(needed, LargeHealing), LargeHealing);
	}
	else if (autoUse && LargeHealing * largeCount + SmallHealing * smallCount >= needed)
	{
		const int32_t used = UseHealingItems(player, small, ItemsFor(needed, SmallHealing), SmallHealing);
		const int64_t rest = int64_t(needed) - int64_t(SmallHealing) * used;
		UseHealingItems(player, large, ItemsFor(rest, LargeHealing), LargeHealing);
	}
	if (body != nullptr)
		body->health = player->health;
}

void P_TryTouchItem(AActor *item, AActor *toucher)
{
	const int64_t rise = int64_t(item->Z) - toucher->Z;
	if (rise > toucher->height || rise < -TouchReachBelow)
		return;
	if (toucher->health <= 0)
		return;
	FPlayer *player = toucher->playerrecord;
	if (player != nullptr && player->botDriven != 0 && IsPlayerBody(toucher) && player->botGoal == item)
	{
		player->botGoal = nullptr;
		player->botPrevGoal = item;
	}
	item->Touch(toucher);
}
