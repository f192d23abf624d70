// The generic actions with which a defined monster or projectile attacks:
// hitscan bullets, rails, missiles, melee blows, the melee-or-missile
// attacks driven by the class's metadata, and radius damage and thrust.
//
// Every number that comes from a definition is taken as it could be written:
// floats of any size (or NaN) become distances, angles and pitches by one
// saturating or wrapping rule, products that could pass 32 bits are taken in
// 64 and saturated, and counts and chains that content could make endless
// are bounded.
#include "actordefs/d_monsterattacks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "actordefs/classmeta.h"
#include "actordefs/d_actionargs.h"
#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/d_genericactions.h"
#include "actordefs/defaults.h"
#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_effect.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_monsteractions.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

namespace
{
constexpr int SoundChannelWeapon = 1;
constexpr float FullVolume = 1.0f;

// The mode bits of the custom missile's flags and the rest of them.
enum ECustomMissileFlags : int32_t
{
	CMF_AimMode = 0x3,
	CMF_TrackOwner = 0x4,
	CMF_CheckTarget = 0x8,
};
enum ECustomMissileAim : int32_t
{
	CMF_AimFromOffset = 0,
	CMF_AimFromSpawn = 1,
	CMF_AimDirection = 2,
};

// The words of each call.
constexpr int32_t CustomMissileWords = 6;
constexpr int32_t CustomMeleeWords = 5;
constexpr int32_t CustomComboWords = 6;
constexpr int32_t BasicAttackWords = 4;
constexpr int32_t BlastWords = 3;

// The argument words of the running action, or null without a block.
const int32_t *ArgumentWords(int32_t count)
{
	const int32_t index = DEF_GetActionParamIndex(count);
	if (index < 0)
		return nullptr;
	return &ActionCallWords.ActionArgumentWords[unsigned(index)];
}

fixed_t FineSineOf(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}
fixed_t FineCosineOf(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

fixed_t SaturatedSum(int64_t a, int64_t b)
{
	return ClampToInt32(a + b);
}

// The actor class a class argument or metadata value names, or null.
// A class's defaults are a block of bytes laid out as its actor, not a
// constructed object: they are read only through these.
DEFAULTS_ACCESS bool DefaultIsMissile(const FObjectClass *type)
{
	if (type == nullptr || type->Defaults == nullptr)
		return false;
	return (reinterpret_cast<const AActor *>(type->Defaults)->flagword1 & AActor::MF_MISSILE) != 0;
}

DEFAULTS_ACCESS int32_t DefaultDamageType(const FObjectClass *type)
{
	if (type == nullptr || type->Defaults == nullptr)
		return 0;
	return reinterpret_cast<const AActor *>(type->Defaults)->damagetype;
}

// A damage-type argument of 0 is a melee blow.
FNameRef DamageTypeAt(int32_t word)
{
	if (word <= 0 || word >= NameTable.Count())
		return FNameRef(NAME_Melee);
	return FNameRef(EPredefinedName(word));
}

void PlayWeaponSound(AActor *actor, int32_t sound)
{
	if (sound == 0)
		return;
	S_PlayId(actor, SoundChannelWeapon, sound, FullVolume, ATTN_NORM);
}

bool HasFlag1(const AActor *actor, uint32_t flag)
{
	return (actor->flagword1 & flag) != 0;
}
bool HasFlag2(const AActor *actor, uint32_t flag)
{
	return (actor->flagword2 & flag) != 0;
}
bool HasFlag4(const AActor *actor, uint32_t flag)
{
	return (actor->flagword4 & flag) != 0;
}

// A melee blow on the actor's target, which it reaches.
void StrikeTarget(AActor *actor, int32_t damage, FNameRef damageType, bool bleed)
{
	AActor *victim = actor->target;
	P_InflictDamage(victim, actor, actor, damage, damageType, 0);
	if (bleed)
		P_TraceBleedFrom(damage, victim, actor);
}

// The launcher fires from the feet + 32: the actor is raised by the rest of
// the height for the shot and put back after it.
AActor *FireFromHeight(AActor *actor, const FObjectClass *type, fixed_t height)
{
	const fixed_t z = actor->Z;
	actor->Z = SaturatedSum(z, int64_t(height) - MissileLaunchHeight);
	AActor *missile = P_FireProjectileAt(actor, actor->target, type);
	actor->Z = z;
	return missile;
}

// A spectral missile hurts only spectral things; its health says so.
constexpr int32_t SpectralMissileHealth = -2;

// What a missile fired at the actor's target takes from its shooter.
void MarkAimedMissile(AActor *actor, AActor *missile)
{
	if (HasFlag2(missile, AActor::MF2_SEEKERMISSILE))
		missile->seektarget = actor->target;
	if (HasFlag4(missile, AActor::MF4_SPECTRAL))
		missile->health = SpectralMissileHealth;
}

// --- The custom missile.

// The side offset's point to the right of the facing, in 64 bits: the
// offset is an unbounded integer.
void SideOffset(const AActor *actor, int32_t offset, fixed_t &dx, fixed_t &dy)
{
	const angle_t right = actor->Angle - ANGLE_90;
	dx = ClampToInt32(int64_t(offset) * FineCosineOf(right));
	dy = ClampToInt32(int64_t(offset) * FineSineOf(right));
}

fixed_t CrouchOffsetOf(const AActor *actor)
{
	return actor->playerrecord != nullptr ? actor->playerrecord->crouchEyeOffset : 0;
}

struct FCustomMissileCall
{
	const FObjectClass *Type;
	fixed_t Height;
	int32_t Offset;
	angle_t Angle;
	int32_t Flags;
	angle_t Pitch;
};

AActor *LaunchCustomMissile(AActor *actor, const FCustomMissileCall &call)
{
	fixed_t dx = 0, dy = 0;
	SideOffset(actor, call.Offset, dx, dy);
	switch (call.Flags & CMF_AimMode)
	{
	case CMF_AimFromOffset:
	{
		const fixed_t x = actor->X, y = actor->Y, z = actor->Z;
		actor->X = fixed_t(uint32_t(x) + uint32_t(dx));
		actor->Y = fixed_t(uint32_t(y) + uint32_t(dy));
		actor->Z = SaturatedSum(z, int64_t(call.Height) + CrouchOffsetOf(actor) - MissileLaunchHeight);
		AActor *missile = P_FireProjectileAt(actor, actor->target, call.Type);
		actor->X = x;
		actor->Y = y;
		actor->Z = z;
		return missile;
	}
	case CMF_AimFromSpawn:
		return P_SpawnMissilyXYZ(fixed_t(uint32_t(actor->X) + uint32_t(dx)), fixed_t(uint32_t(actor->Y) + uint32_t(dy)),
		                         SaturatedSum(actor->Z, call.Height), actor, actor->target, call.Type);
	case CMF_AimDirection:
	{
		AActor *missile = P_SpawnAngledMissileZ(actor, SaturatedSum(actor->Z, call.Height), call.Type, actor->Angle, 0);
		if (missile == nullptr)
			return nullptr;
		missile->MomX = FixedMul(FineCosineOf(call.Pitch), missile->speed);
		missile->MomY = 0;
		missile->MomZ = FixedMul(FineSineOf(call.Pitch), missile->speed);
		return missile;
	}
	default:
		return nullptr;
	}
}

// Turns the missile by the angle, its horizontal speed kept.
void TurnMissile(AActor *missile, angle_t angle)
{
	const double length = std::hypot(double(missile->MomX), double(missile->MomY));
	const fixed_t speed = SaturateToInt32(length);
	missile->Angle += angle;
	missile->MomX = FixedMul(speed, FineCosineOf(missile->Angle));
	missile->MomY = FixedMul(speed, FineSineOf(missile->Angle));
}

// A missile, or with tracking one that was a missile by class (it has
// exploded since).
bool CountsAsMissile(AActor *actor, bool trackDead)
{
	if (HasFlag1(actor, AActor::MF_MISSILE))
		return true;
	if (!trackDead)
		return false;
	return DefaultIsMissile(actor->FetchClass());
}

// Whoever fired the first missile of a chain of missiles firing missiles,
// so that kills are credited to it. A chain that does not end within the
// limit (scripts can close it into a cycle) gives the shooter's own target.
AActor *MissileChainOwner(AActor *shooter, bool trackDead)
{
	AActor *owner = shooter;
	for (int32_t links = 0; CountsAsMissile(owner, trackDead) && owner->target != nullptr; ++links)
	{
		if (links == MaxOwnerLinks)
			return shooter->target;
		owner = owner->target;
	}
	return owner;
}

void SetMissileOwner(AActor *actor, AActor *missile, int32_t flags)
{
	const bool trackDead = (flags & CMF_TrackOwner) != 0;
	if (!CountsAsMissile(actor, trackDead))
	{
		if (HasFlag2(missile, AActor::MF2_SEEKERMISSILE))
			missile->seektarget = actor->target;
		return;
	}
	missile->target = MissileChainOwner(actor, trackDead);
	// A projectile's seeker passes on what the projectile itself was seeking.
	if (HasFlag2(missile, AActor::MF2_SEEKERMISSILE))
		missile->seektarget = actor->seektarget;
}

// --- Hitscans.

// A_BulletAttack's bullets: the signed draw shifted so, and 3 times 1 to 5
// damage.
constexpr int BulletSpreadShift = 20;
constexpr int32_t BulletDamageUnit = 3;
constexpr int BulletDamageSteps = 5;
// The custom bullets' damage factors: 1 to 3.
constexpr int CustomBulletDamageSteps = 3;
// A spread of n degrees turns each unit of the signed draw by n / 255
// degrees, the angle divided as an unsigned number.
constexpr angle_t SpreadDivisor = 255;
// The spread of the railgun's aim at a SHADOW target: the signed draw
// shifted so.
constexpr int RailShadowShift = 21;
// The railgun aims where its target was this many tics ago.
constexpr int64_t RailLeadTics = 3;
constexpr int32_t CustomBulletWords = 7;
constexpr int32_t CustomRailgunWords = 8;

int32_t BulletCount(int32_t requested)
{
	return std::clamp(requested, 0, MaxBulletsPerAttack);
}

// "BulletPuff" comes only with the first game's content; without it a bullet
// makes no puff and hits just the same.
const FObjectClass *StandardPuffClass()
{
	return DEF_ActorClassOfName(NAME_BulletPuff);
}

FNameRef PuffDamageType(const FObjectClass *puff)
{
	const int32_t damageType = DefaultDamageType(puff);
	if (damageType <= 0 || damageType >= NameTable.Count())
		return FNameRef();
	return FNameRef(EPredefinedName(damageType));
}

struct FCustomBulletCall
{
	angle_t HorizontalSpread;  // per unit of the signed draw
	angle_t VerticalSpread;
	int32_t Bullets;
	int32_t Damage;
	const FObjectClass *Puff;
	fixed_t Range;
};

// The draws come one per statement, so that their order never depends on
// the compiler: horizontal, vertical, damage.
void FireCustomBullets(AActor *actor, const FCustomBulletCall &call)
{
	const FObjectClass *puff = call.Puff != nullptr ? call.Puff : StandardPuffClass();
	const angle_t aimPitch = P_FindAimTarget(actor, actor->Angle, MonsterMissileRange, 0, false);
	PlayWeaponSound(actor, actor->attacksound);
	const fixed_t range = call.Range != 0 ? call.Range : MonsterMissileRange;
	const FNameRef damageType = PuffDamageType(puff);
	for (int32_t i = 0; i < call.Bullets; ++i)
	{
		const int horizontal = CustomBulletRandom.SignedSpread();
		const angle_t angle = actor->Angle + call.HorizontalSpread * uint32_t(horizontal);
		const int vertical = CustomBulletRandom.SignedSpread();
		const angle_t pitch = aimPitch + call.VerticalSpread * uint32_t(vertical);
		const int64_t factor = CustomBulletRandom.NextByte() % CustomBulletDamageSteps + 1;
		const int32_t damage = ClampToInt32(int64_t(call.Damage) * factor);
		P_FireHitscan(actor, angle, range, pitch, damage, damageType, puff);
	}
}

// A trail colour word: "none" draws none, a given colour is itself, one
// left out is random.
int32_t RailColor(int32_t word)
{
	if (word == ColorNone)
		return -1;
	return word & 0xFFFFFF;
}

float RailDrift(double drift)
{
	if (!std::isfinite(drift))
		return 0.0f;
	return float(std::clamp(drift, -double(FLT_MAX), double(FLT_MAX)));
}

// Turns toward where the target was a few tics ago, so that a moving target
// can sidestep the rail.
void LeadTarget(AActor *actor, const AActor *victim)
{
	const fixed_t x = ClampToInt32(int64_t(victim->X) - RailLeadTics * victim->MomX);
	const fixed_t y = ClampToInt32(int64_t(victim->Y) - RailLeadTics * victim->MomY);
	actor->Angle = R_VectorAngle(actor->X, actor->Y, x, y);
	if (!HasFlag1(victim, AActor::MF_SHADOW))
		return;
	const int spread = CustomRailgunRandom.SignedSpread();
	actor->Angle += uint32_t(spread) << RailShadowShift;
}
}  // namespace

void A_BulletAttack(AActor *actor)
{
	if (actor->target == nullptr)
		return;
	A_FaceTarget(actor);
	const angle_t pitch = P_FindAimTarget(actor, actor->Angle, MonsterMissileRange, 0, false);
	PlayWeaponSound(actor, actor->attacksound);
	const int32_t bullets = BulletCount(actor->GetMissileDamage(0, 1));
	const FObjectClass *puff = StandardPuffClass();
	for (int32_t i = 0; i < bullets; ++i)
	{
		const int spread = CustomBulletRandom.SignedSpread();
		const angle_t angle = actor->Angle + (uint32_t(spread) << BulletSpreadShift);
		const int32_t damage = BulletDamageUnit * (CustomBulletRandom.NextByte() % BulletDamageSteps + 1);
		P_FireHitscan(actor, angle, MonsterMissileRange, pitch, damage, FNameRef(), puff);
	}
}

void A_CustomBulletAttack(AActor *actor)
{
	const int32_t *words = ArgumentWords(CustomBulletWords);
	if (words == nullptr)
		return;
	const bool aimFacing = DEF_EvaluateExpressionInt(words[6], actor) != 0;
	if (actor->target == nullptr && !aimFacing)
		return;
	const FCustomBulletCall call{DEF_AngleOfDegrees(DEF_EvaluateExpressionFloat(words[0], actor)) / SpreadDivisor,
	                             DEF_AngleOfDegrees(DEF_EvaluateExpressionFloat(words[1], actor)) / SpreadDivisor,
	                             BulletCount(DEF_EvaluateExpressionInt(words[2], actor)),
	                             DEF_EvaluateExpressionInt(words[3], actor),
	                             DEF_ActorClassOfName(words[4]),
	                             DEF_FixedOfUnits(DEF_EvaluateExpressionFloat(words[5], actor))};
	if (actor->target != nullptr && !aimFacing)
		A_FaceTarget(actor);
	FireCustomBullets(actor, call);
}

void A_CustomRailgun(AActor *actor)
{
	const int32_t *words = ArgumentWords(CustomRailgunWords);
	if (words == nullptr)
		return;
	const bool aim = DEF_EvaluateExpressionInt(words[5], actor) != 0;
	AActor *victim = actor->target;
	if (aim && victim == nullptr)
		return;
	FRailAttack rail;
	rail.damage = DEF_EvaluateExpressionInt(words[0], actor);
	rail.sideOffset = DEF_EvaluateExpressionInt(words[1], actor);
	rail.color1 = RailColor(words[2]);
	rail.color2 = RailColor(words[3]);
	rail.silent = DEF_EvaluateExpressionInt(words[4], actor) != 0;
	rail.maxDiff = RailDrift(DEF_EvaluateExpressionFloat(words[6], actor));
	rail.puffClass = DEF_ActorClassOfName(words[7]);
	if (HasFlag1(actor, AActor::MF_STEALTH))
		actor->fadedir = 1;
	actor->flagword1 &= ~uint32_t(AActor::MF_AMBUSH);
	if (aim)
		actor->Angle = R_VectorAngle(actor->X, actor->Y, victim->X, victim->Y);
	actor->Pitch = int32_t(P_FindAimTarget(actor, actor->Angle, MonsterMissileRange, 0, false));
	if (aim)
		LeadTarget(actor, victim);
	P_FireRail(actor, rail);
}

void A_CustomMissile(AActor *actor)
{
	const int32_t *words = ArgumentWords(CustomMissileWords);
	if (words == nullptr)
		return;
	const int32_t flags = DEF_EvaluateExpressionInt(words[4], actor);
	const int32_t aim = flags & CMF_AimMode;
	if (actor->target == nullptr && aim != CMF_AimDirection)
	{
		if ((flags & CMF_CheckTarget) != 0 && actor->seelabelstate != nullptr)
			P_EnterState(actor, actor->seelabelstate);
		return;
	}
	const FObjectClass *type = DEF_ActorClassOfName(words[0]);
	if (type == nullptr)
		return;
	const FCustomMissileCall call{type,
	                              DEF_FixedOfUnits(DEF_EvaluateExpressionFloat(words[1], actor)),
	                              DEF_EvaluateExpressionInt(words[2], actor),
	                              DEF_AngleOfDegrees(DEF_EvaluateExpressionFloat(words[3], actor)),
	                              flags,
	                              DEF_AngleOfDegrees(DEF_EvaluateExpressionFloat(words[5], actor))};
	AActor *missile = LaunchCustomMissile(actor, call);
	if (missile == nullptr)
		return;
	TurnMissile(missile, call.Angle);
	SetMissileOwner(actor, missile, flags);
	if (HasFlag4(missile, AActor::MF4_SPECTRAL))
		missile->health = SpectralMissileHealth;
}

void A_CustomMeleeAttack(AActor *actor)
{
	const int32_t *words = ArgumentWords(CustomMeleeWords);
	if (words == nullptr || actor->target == nullptr)
		return;
	const int32_t damage = DEF_EvaluateExpressionInt(words[0], actor);
	const bool bleed = DEF_EvaluateExpressionNot(words[4], actor) != 0;
	A_FaceTarget(actor);
	if (!actor->CheckMeleeRange())
	{
		PlayWeaponSound(actor, words[2]);
		return;
	}
	PlayWeaponSound(actor, words[1]);
	StrikeTarget(actor, damage, DamageTypeAt(words[3]), bleed);
}

void A_CustomComboAttack(AActor *actor)
{
	const int32_t *words = ArgumentWords(CustomComboWords);
	if (words == nullptr || actor->target == nullptr)
		return;
	const fixed_t height = DEF_FixedOfUnits(DEF_EvaluateExpressionFloat(words[1], actor));
	const int32_t damage = DEF_EvaluateExpressionInt(words[2], actor);
	const bool bleed = DEF_EvaluateExpressionNot(words[5], actor) != 0;
	A_FaceTarget(actor);
	if (actor->CheckMeleeRange())
	{
		PlayWeaponSound(actor, words[3]);
		StrikeTarget(actor, damage, DamageTypeAt(words[4]), bleed);
		return;
	}
	const FObjectClass *type = DEF_ActorClassOfName(words[0]);
	if (type == nullptr)
		return;
	if (AActor *missile = FireFromHeight(actor, type, height))
		MarkAimedMissile(actor, missile);
}

void DEF_MonsterBasicAttack(AActor *actor, bool meleeAllowed, bool missileAllowed)
{
	int32_t meleeDamage = 0, meleeSound = 0, missileName = 0;
	fixed_t missileHeight = MissileLaunchHeight;
	if (const int32_t *words = ArgumentWords(BasicAttackWords))
	{
		meleeDamage = words[0];
		meleeSound = words[1];
		missileName = words[2];
		missileHeight = words[3];
	}
	else
	{
		const FClassMetaList &meta = actor->FetchClass()->Meta;
		meleeDamage = meta.GetInt(ACMETA_MeleeDamage, 0);
		meleeSound = meta.GetInt(ACMETA_MeleeSound, 0);
		missileName = meta.GetInt(ACMETA_MissileName, 0);
		missileHeight = meta.GetFixed(ACMETA_MissileHeight, MissileLaunchHeight);
	}
	if (actor->target == nullptr)
		return;
	A_FaceTarget(actor);
	if (meleeAllowed && meleeDamage > 0 && actor->CheckMeleeRange())
	{
		const int64_t factor = 1 + (CustomMeleeRandom.NextByte() & 7);
		const int32_t damage = ClampToInt32(int64_t(meleeDamage) * factor);
		PlayWeaponSound(actor, meleeSound);
		StrikeTarget(actor, damage, FNameRef(NAME_Melee), true);
		return;
	}
	if (!missileAllowed)
		return;
	const FObjectClass *type = DEF_ActorClassOfName(missileName);
	if (type == nullptr)
		return;
	if (AActor *missile = FireFromHeight(actor, type, missileHeight))
		MarkAimedMissile(actor, missile);
}

void A_BasicAttack(AActor *actor)
{
	DEF_MonsterBasicAttack(actor, true, true);
}

void A_MeleeAttack(AActor *actor)
{
	DEF_MonsterBasicAttack(actor, true, false);
}

void A_MissileAttack(AActor *actor)
{
	DEF_MonsterBasicAttack(actor, false, true);
}

void A_Explode(AActor *actor)
{
	int32_t damage = 0, distance = 0;
	bool hurtSource = true;
	if (const int32_t *words = ArgumentWords(BlastWords))
	{
		damage = DEF_EvaluateExpressionInt(words[0], actor);
		distance = DEF_EvaluateExpressionInt(words[1], actor);
		hurtSource = DEF_EvaluateExpressionNot(words[2], actor) != 0;
		if (damage == 0)
			damage = DefaultBlastAmount;
		if (distance == 0)
			distance = damage;
	}
	else
	{
		const FClassMetaList &meta = actor->FetchClass()->Meta;
		damage = meta.GetInt(ACMETA_ExplosionDamage, DefaultBlastAmount);
		distance = meta.GetInt(ACMETA_ExplosionRadius, damage);
		hurtSource = meta.GetInt(ACMETA_DontHurtShooter, 0) == 0;
	}
	P_ExplodeAround(actor, damage, distance, hurtSource, true);
}

void A_RadiusThrust(AActor *actor)
{
	int32_t force = DefaultBlastAmount, distance = DefaultBlastAmount;
	bool affectSource = true;
	if (const int32_t *words = ArgumentWords(BlastWords))
	{
		force = DEF_EvaluateExpressionInt(words[0], actor);
		distance = DEF_EvaluateExpressionInt(words[1], actor);
		affectSource = DEF_EvaluateExpressionNot(words[2], actor) != 0;
		if (force == 0)
			force = DefaultBlastAmount;
		if (distance == 0)
			distance = force;
	}
	P_ExplodeAround(actor, force, distance, affectSource, false);
}
