// The attacks a weapon's states make for the player who holds it: bullets,
// missiles, punches and rails. Each runs with the player's body as the actor
// and does nothing for any other actor: there is no weapon to spend from and
// no player aim to follow.
//
// Float arguments become integers by rules that hold for every value (NaN,
// infinities and values out of range included), a call fires a bounded
// number of bullets with saturated damage, and the aim target is copied as
// soon as the aim ends, since the damage and a missile's first step run
// actions that may aim again.
#include "actordefs/d_genericactions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "actordefs/d_actionargs.h"
#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/defaults.h"
#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "objects/inventory/a_inventory.h"
#include "objects/inventory/wpn_ammo.h"
#include "play/actors/actor.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_bullet.h"
#include "play/actors/p_map.h"
#include "play/actors/p_missiles.h"
#include "play/actors/p_player.h"
#include "play/actors/p_weaponlayers.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"


namespace
{
constexpr int WeaponSoundChannel = 1;
constexpr float FullVolume = 1.0f;

// One degree as an angle, and the spread arguments' unit: a 255th of it.
constexpr double AngleUnitsPerDegree = 11930464.0;
constexpr double SpreadSteps = 255.0;

// A call fires at most this many bullets: the count is an expression or the
// damage property, either of which may ask for billions.
constexpr int32_t MaxBulletsPerCall = 1024;
// A bullet's and a punch's damage are the argument times 1 to 3 and 1 to 8.
constexpr int BulletDamageSteps = 3;
constexpr int PunchDamageSteps = 8;
// The punch's aim wanders by the signed draw shifted so.
constexpr int PunchSpreadShift = 18;

// A_FireBullets' bullet counts that are no plain count.
constexpr int32_t BulletsAccurate = 0;
constexpr int32_t BulletsOneSpread = -1;

FPlayer *PlayerOf(AActor *actor)
{
	return actor != nullptr ? actor->playerrecord : nullptr;
}


int32_t ScaledDamage(int32_t damage, int factor)
{
	return ClampToInt32(int64_t(damage) * factor);
}

// The puff a hitscan argument names, the bullet puff when it names none;
// null when neither exists.
const FObjectClass *PuffClassOf(int32_t word)
{
	if (const FObjectClass *type = DEF_ActorClassOfName(word))
		return type;
	const FObjectClass *type = FObjectClass::FindClassByName(FNameRef(NAME_BulletPuff));
	return type != nullptr && type->IsDescendantOf(&AActor::StaticClass) ? type : nullptr;
}

// The class's own damage type, read from its never-constructed defaults.
DEFAULTS_ACCESS FNameRef DamageTypeOf(const FObjectClass *puff)
{
	if (puff == nullptr || puff->Defaults == nullptr)
		return FNameRef(NAME_None);
	return FNameRef(EPredefinedName(reinterpret_cast<const AActor *>(puff->Defaults)->damagetype));
}

// Spends one shot of the mode in use when asked to and there is a weapon;
// false when there was too little, and then nothing is spent.
bool SpendShot(FPlayer *player, bool useAmmo)
{
	AWeapon *weapon = player->activeWeapon;
	if (!useAmmo || weapon == nullptr)
		return true;
	return WPN_SpendAmmo(weapon, weapon->bAltFire, true);
}

void PlayAttackSound(AActor *body, const FPlayer *player)
{
	if (player->activeWeapon == nullptr)
		return;
	S_PlayId(body, WeaponSoundChannel, player->activeWeapon->attacksound, FullVolume, ATTN_NORM);
}

// A spread argument in degrees times the signed draw: the factor and the
// sum wrap round the circle.
angle_t SpreadStep(double degrees, int draw)
{
	return DEF_AngleOfUnits(degrees * AngleUnitsPerDegree / SpreadSteps) * angle_t(draw);
}

struct FBulletShot
{
	AActor *Body;
	angle_t Angle;
	angle_t Pitch;
	fixed_t Range;
	int32_t Damage;
	const FObjectClass *Puff;
};

void FireAccurateBullet(const FBulletShot &shot)
{
	const int factor = 1 + CustomWpBulletRandom.NextByte() % BulletDamageSteps;
	P_FireHitscan(shot.Body, shot.Angle, shot.Range, shot.Pitch, ScaledDamage(shot.Damage, factor),
	              DamageTypeOf(shot.Puff), shot.Puff);
}

// The draws come one per statement: angle, pitch, then damage.
void FireSpreadBullet(const FBulletShot &shot, double horizontal, double vertical)
{
	const angle_t angle = shot.Angle + SpreadStep(horizontal, CustomWpBulletRandom.SignedSpread());
	const angle_t pitch = shot.Pitch + SpreadStep(vertical, CustomWpBulletRandom.SignedSpread());
	const int factor = 1 + CustomWpBulletRandom.NextByte() % BulletDamageSteps;
	P_FireHitscan(shot.Body, angle, shot.Range, pitch, ScaledDamage(shot.Damage, factor), DamageTypeOf(shot.Puff),
	              shot.Puff);
}

// The point offset whole units to the right of the facing.
void SideOffsetPoint(angle_t facing, int32_t offset, fixed_t &x, fixed_t &y)
{
	const angle_t right = facing - ANGLE_90;
	const int64_t sine = FineSineTable[right >> AngleToFineShift];
	const int64_t cosine = FineSineTable[(right >> AngleToFineShift) + FineAngles / 4];
	x = ClampToInt32(int64_t(offset) * cosine);
	y = ClampToInt32(int64_t(offset) * sine);
}

// Turns the missile's flight by the angle, keeping its horizontal speed.
void TurnMissile(AActor *missile, angle_t by)
{
	const fixed_t speed = SaturateToInt32(std::hypot(double(missile->MomX), double(missile->MomY)));
	missile->Angle += by;
	const unsigned fine = missile->Angle >> AngleToFineShift;
	missile->MomX = FixedMul(speed, FineSineTable[fine + FineAngles / 4]);
	missile->MomY = FixedMul(speed, FineSineTable[fine]);
}

constexpr int32_t SpectralPlayerMissileHealth = -1;

// A double as a float the trail can use: NaN 0, the rest limited to the
// float range, outside which the conversion is undefined.
float FiniteFloat(double value)
{
	if (std::isnan(value))
		return 0.0f;
	return float(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

// A colour argument as the trail takes it: its colour, 0 when left out,
// -1 for "none".
int32_t TrailColor(int32_t word)
{
	if (word == ColorNone)
		return ColorNone;
	return word & ~ColorGivenBit;
}
}  // namespace

void A_FireBullets(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	const FActionArguments args = DEF_ActionArguments(actor, 7);
	if (player == nullptr || !args)
		return;
	if (!SpendShot(player, args.Flag(5)))
		return;
	const double horizontal = args.Float(0);
	const double vertical = args.Float(1);
	const int32_t bullets = args.Int(2);
	const int32_t damage = args.Int(3);
	fixed_t range = DEF_FixedOfUnits(args.Float(6));
	if (range == 0)
		range = BulletRange;
	P_EnterMeleeState(actor);
	P_AutoAimSlope(actor);
	const FBulletShot shot = {actor, actor->Angle, AutoAimPitch, range, damage, PuffClassOf(args.Word(4))};
	PlayAttackSound(actor, player);

	if (bullets == BulletsAccurate || (bullets == 1 && player->refireCount == 0))
	{
		FireAccurateBullet(shot);
		return;
	}
	if (bullets == BulletsOneSpread)
	{
		FireSpreadBullet(shot, horizontal, vertical);
		return;
	}
	const int32_t count = bullets < MaxBulletsPerCall ? bullets : MaxBulletsPerCall;
	for (int32_t i = 0; i < count; ++i)
		FireSpreadBullet(shot, horizontal, vertical);
}

void A_FireCustomMissile(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	const FActionArguments args = DEF_ActionArguments(actor, 6);
	if (player == nullptr || !args)
		return;
	if (!SpendShot(player, args.Flag(2)))
		return;
	const FObjectClass *type = DEF_ActorClassOfName(args.Word(0));
	if (type == nullptr)
		return;
	const angle_t turn = DEF_AngleOfDegrees(args.Float(1));
	const bool aimAtAngle = args.Int(5) != 0;
	fixed_t x = 0, y = 0;
	SideOffsetPoint(actor->Angle, args.Int(3), x, y);
	const fixed_t height = DEF_FixedOfUnits(args.Float(4));
	const angle_t angle = aimAtAngle ? actor->Angle + turn : actor->Angle;
	AActor *aimed = nullptr;
	AActor *missile = P_SpawnPlayerMissileAngle(actor, x, y, height, type, angle, &aimed);
	if (missile == nullptr)
		return;
	if (aimed != nullptr && (missile->flagword2 & AActor::MF2_SEEKERMISSILE) != 0)
		missile->seektarget = aimed;
	if (!aimAtAngle)
		TurnMissile(missile, turn);
	if ((missile->flagword4 & AActor::MF4_SPECTRAL) != 0)
		missile->health = SpectralPlayerMissileHealth;
}

void A_CustomPunch(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	const FActionArguments args = DEF_ActionArguments(actor, 5);
	if (player == nullptr || !args)
		return;
	int32_t damage = args.Int(0);
	if (args.Int(1) == 0)
		damage = ScaledDamage(damage, 1 + CustomWpPunchRandom.NextByte() % PunchDamageSteps);
	const angle_t angle = actor->Angle + (angle_t(CustomWpPunchRandom.SignedSpread()) << PunchSpreadShift);
	fixed_t range = DEF_FixedOfUnits(args.Float(4));
	if (range == 0)
		range = MeleeAttackRange;
	const angle_t pitch = P_FindAimTarget(actor, angle, range, 0, false);
	AActor *const aimed = AimTarget;
	// Swung at nothing, a punch costs nothing.
	if (aimed != nullptr && !SpendShot(player, args.Flag(2)))
		return;
	const FObjectClass *puff = PuffClassOf(args.Word(3));
	P_FireHitscan(actor, angle, range, pitch, damage, DamageTypeOf(puff), puff);
	if (aimed == nullptr)
		return;
	PlayAttackSound(actor, player);
	actor->Angle = R_VectorAngle(actor->X, actor->Y, aimed->X, aimed->Y);
}

void A_RailAttack(AActor *actor)
{
	FPlayer *player = PlayerOf(actor);
	const FActionArguments args = DEF_ActionArguments(actor, 8);
	if (player == nullptr || !args)
		return;
	if (!SpendShot(player, args.Flag(2)))
		return;
	FRailAttack rail;
	rail.damage = args.Int(0);
	rail.sideOffset = args.Int(1);
	rail.color1 = TrailColor(args.Word(3));
	rail.color2 = TrailColor(args.Word(4));
	rail.silent = args.Int(5) != 0;
	rail.maxDiff = FiniteFloat(args.Float(6));
	rail.puffClass = DEF_ActorClassOfName(args.Word(7));
	P_FireRail(actor, rail);
}
