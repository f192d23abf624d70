// The launchers of missiles and the first step each new missile takes. All
// of them end in the first step, which may already explode the missile:
// they then return null, but the missile stays readable (lastMissile) until
// the end-of-tic clean-up. Aimed launches compute their flight in floating
// point exactly as the comments say, so that every build flies the same.
#include "play/actors/p_missiles.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "actordefs/defaults.h"
#include "core/dobject.h"
#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "game/d_userinfo.h"
#include "game/g_level.h"
#include "maps/r_defs.h"
#include "play/actors/actor.h"
#include "play/actors/p_aim.h"
#include "play/actors/p_bullet.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trymove.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

using namespace MoveShared;

AActor *lastMissile = nullptr;

namespace
{
FRandomStream CheckMissileSpawnRandom("CheckMissileSpawn");
FRandomStream SpawnMissileRandom("SpawnMissile");

constexpr int MissileSoundChannel = 2;
constexpr int ShooterSoundChannel = 1;
// A player's missile leaves this far below its bullets; anything else's
// this far above its middle.
constexpr fixed_t PlayerMissileDrop = 4 * FRACUNIT;
constexpr fixed_t OtherMissileRaise = 4 * FRACUNIT;
// The scatter of shots at a SHADOW destination: the aimed launch's signed
// draw in these angle units; the point launch's draw, masked, in fine steps.
constexpr int AimedShadowShift = 20;
constexpr int PointShadowMask = 0xFFF;

// The lastMissile reference is cleared or moved with its object.
void WalkLastMissile(const FReferenceTargets &targets, DObject *replacement, EReferenceScope)
{
	RedirectReference(lastMissile, targets, replacement);
}
[[maybe_unused]] const bool Registered = (DObject::AddPointerHolder(WalkLastMissile), true);

fixed_t Cosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}
fixed_t Sine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

// What the launchers read of a class before its missile exists. The
// default instance is never constructed, hence the access attribute.
struct FClassTraits
{
	uint32_t Flags3 = 0;
	fixed_t Speed = 0;
};

DEFAULTS_ACCESS FClassTraits TraitsOf(const FObjectClass *type)
{
	if (type == nullptr || type->Defaults == nullptr || type->Size < sizeof(AActor))
		return {};
	const AActor *defaults = reinterpret_cast<const AActor *>(type->Defaults);
	return {defaults->flagword3, defaults->speed};
}

uint32_t ClassFlags3(const FObjectClass *type)
{
	return TraitsOf(type).Flags3;
}

fixed_t ClassSpeed(const FObjectClass *type)
{
	return TraitsOf(type).Speed;
}

bool IsPlaneMarker(fixed_t z)
{
	return z == FloorSpawnZ || z == CeilingSpawnZ || z == RandomSpawnZ;
}

// An explicit height lowered by the foot clip; it may not become one of
// the creation's markers.
fixed_t ClippedHeight(fixed_t z, fixed_t footclip)
{
	const int64_t lowered = int64_t(z) - footclip;
	if (lowered <= int64_t(FloorSpawnZ))
		return FloorSpawnZ + 1;
	if (lowered >= int64_t(RandomSpawnZ))
		return RandomSpawnZ - 1;
	return fixed_t(lowered);
}

// Huggers start on their plane; other missiles at the height less the
// shooter's foot clip.
fixed_t LaunchHeight(const FObjectClass *type, const AActor *shooter, fixed_t z)
{
	const uint32_t flags = ClassFlags3(type);
	if ((flags & AActor::MF3_FLOORHUGGER) != 0)
		return FloorSpawnZ;
	if ((flags & AActor::MF3_CEILINGHUGGER) != 0)
		return CeilingSpawnZ;
	if (IsPlaneMarker(z) || shooter == nullptr)
		return z;
	return ClippedHeight(z, shooter->footclip);
}

bool IsHugger(const AActor *missile)
{
	return Has3(missile, AActor::MF3_FLOORHUGGER | AActor::MF3_CEILINGHUGGER);
}

// The see sound of a new missile: its own, or its shooter's voice for a
// SPAWNSOUNDSOURCE missile; with no shooter at the missile's point, unless
// its sector keeps its sounds silent.
void PlayLaunchSound(AActor *missile, AActor *shooter)
{
	if (missile->seesound == 0)
		return;
	if (!Has1(missile, AActor::MF_SPAWNSOUNDSOURCE))
	{
		S_PlayId(missile, MissileSoundChannel, missile->seesound, 1, ATTN_NORM);
		return;
	}
	if (shooter != nullptr)
	{
		S_PlayId(shooter, ShooterSoundChannel, missile->seesound, 1, ATTN_NORM);
		return;
	}
	const FSector *sector = missile->cursector;
	if (sector != nullptr && (sector->MoreFlags & SECF_SilentOrigin) != 0)
		return;
	S_SoundAtPosition(missile->X, missile->Y, missile->Z, ShooterSoundChannel, missile->seesound, 1, ATTN_NORM);
}

void FlyAlong(AActor *missile, angle_t angle, fixed_t speed)
{
	missile->Angle = angle;
	missile->MomX = FixedMul(speed, Cosine(angle));
	missile->MomY = FixedMul(speed, Sine(angle));
}

// A 64-bit quotient as 32 bits, saturated.
fixed_t SaturatedQuotient(int64_t numerator, int64_t denominator)
{
	return ClampToInt32(numerator / denominator);
}

// The flight from the shooter's point toward the destination at the
// missile's speed. Squares and their sum in single precision, the root and
// the scale in double, each component back through single precision: the
// same on every build (the build never fuses float products). A destination
// at the launch point has no direction and gives no flight.
void AimAtDestination(AActor *missile, fixed_t fromX, fixed_t fromY, fixed_t fromZ, fixed_t z,
                      const FMissileAimPoint &destination)
{
	const float dx = float(int64_t(destination.X) - fromX);
	const float dy = float(int64_t(destination.Y) - fromY);
	const bool hugger = IsHugger(missile);
	float dz = 0;
	if (!hugger)
	{
		int64_t rise = int64_t(destination.Z) - fromZ;
		if (int64_t(z) - fromZ >= destination.height)
			rise += int64_t(fromZ) + destination.height - z;
		dz = float(rise);
	}
	const float squares = hugger ? dx * dx + dy * dy : dx * dx + dy * dy + dz * dz;
	const double length = std::sqrt(double(squares));
	if (!(length > 0))
	{
		missile->MomX = missile->MomY = missile->MomZ = 0;
		return;
	}
	const double scale = double(missile->speed) / length;
	missile->MomX = SaturateToInt32(float(double(dx) * scale));
	missile->MomY = SaturateToInt32(float(double(dy) * scale));
	missile->MomZ = hugger ? 0 : SaturateToInt32(float(double(dz) * scale));
}

// Turns the horizontal flight by the fine angle of the table.
void RotateFlight(AActor *missile, uint32_t fine)
{
	const fixed_t cosine = FineSineTable[fine + FineAngles / 4], sine = FineSineTable[fine];
	const int64_t x = missile->MomX, y = missile->MomY;
	missile->MomX = fixed_t(uint32_t(((x * cosine) >> FRACBITS) - ((y * sine) >> FRACBITS)));
	missile->MomY = fixed_t(uint32_t(((x * sine) >> FRACBITS) + ((y * cosine) >> FRACBITS)));
}

// A player who aims by free look with little auto-aim keeps the first aim.
bool KeepsFirstAim(const AActor *shooter)
{
	const FPlayer *player = shooter->playerrecord;
	return player != nullptr && G_FreelookAllowed() && player->playerInfo.AimDistance <= FreeAimAutoAimLimit;
}

// Aims along the angle and, when that finds nothing and the shooter does
// not keep its first aim, either side of it. The angle becomes that of the
// try that found a target; the pitch is the last try's.
angle_t AutoAim(AActor *shooter, angle_t &angle)
{
	angle_t pitch = P_FindAimTarget(shooter, angle, PlayerMissileAimRange, 0, false);
	if (AimTarget != nullptr || KeepsFirstAim(shooter))
		return pitch;
	for (const angle_t turn : {AutoAimRetryAngle, angle_t(0) - AutoAimRetryAngle})
	{
		pitch = P_FindAimTarget(shooter, angle + turn, PlayerMissileAimRange, 0, false);
		if (AimTarget != nullptr)
		{
			angle += turn;
			return pitch;
		}
	}
	return pitch;
}

// The usual height of a player's missile: its bullets' less 4 units for a
// player's body, its middle + 4 for anything else; never below the floor.
fixed_t PlayerMissileHeight(AActor *shooter, fixed_t zOffset)
{
	int64_t z = int64_t(shooter->Z) + shooter->height / 2 - shooter->footclip + zOffset;
	const FPlayer *player = shooter->playerrecord;
	if (player != nullptr && shooter->FetchClass()->IsDescendantOf(&APlayerPawn::StaticClass))
	{
		const fixed_t attack = static_cast<APlayerPawn *>(shooter)->attackzoffset;
		z += FixedMul(player->crouchScale, fixed_t(uint32_t(attack) - uint32_t(PlayerMissileDrop)));
	}
	else
	{
		z += OtherMissileRaise;
	}
	if (z < shooter->FloorZ)
		z = shooter->FloorZ;
	return ClippedHeight(ClampToInt32(z), 0);
}

// A counted monster fired as a missile that dies at once no longer counts.
void UncountFailedMonster(AActor *missile)
{
	if ((missile->flagword1 & (AActor::MF_COUNTKILL | AActor::MF_FRIENDLY)) != AActor::MF_COUNTKILL)
		return;
	missile->flagword1 &= ~uint32_t(AActor::MF_COUNTKILL);
	--LevelState.TotalMonsters;
}
}  // namespace

bool P_FirstMissileStep(AActor *missile)
{
	if (missile == nullptr || IsDestroyed(missile))
		return false;
	if (Has4(missile, AActor::MF4_RANDOMIZE) && missile->statetics > 0)
	{
		missile->statetics -= CheckMissileSpawnRandom.NextByte() & 3;
		if (missile->statetics < 1)
			missile->statetics = 1;
	}
	const int shift = missile->speed >= FastMissileSpeed ? 3 : 1;
	missile->X = WrapAdd(missile->X, missile->MomX >> shift);
	missile->Y = WrapAdd(missile->Y, missile->MomY >> shift);
	missile->Z = WrapAdd(missile->Z, missile->MomZ >> shift);
	const bool moved = P_AttemptMove(missile, missile->X, missile->Y, false, false);
	if (IsDestroyed(missile))
		return false;
	AActor *blocker = PositionTest.TestBlockThing;
	if (moved || (blocker != nullptr && Has2(missile, AActor::MF2_RIPPER)))
		return true;
	UncountFailedMonster(missile);
	const FLine *line = PositionTest.TestBlockLine;
	if (line != nullptr && line->Special == HorizonSpecial)
	{
		missile->Destroy();
		return false;
	}
	P_DetonateMissile(missile, nullptr, blocker);
	return false;
}

AActor *P_SpawnAngledMissile(AActor *shooter, fixed_t z, const FObjectClass *type, angle_t angle, fixed_t momZ,
                             fixed_t speed, AActor *owner)
{
	if (shooter == nullptr || type == nullptr)
		return nullptr;
	AActor *missile = P_CreateActor(type, shooter->X, shooter->Y, LaunchHeight(type, shooter, z), true);
	if (missile == nullptr)
		return nullptr;
	PlayLaunchSound(missile, shooter);
	FlyAlong(missile, angle, speed);
	missile->target = owner != nullptr ? owner : shooter;
	missile->MomZ = momZ;
	return P_FirstMissileStep(missile) ? missile : nullptr;
}

AActor *P_SpawnAngledMissileMid(AActor *shooter, const FObjectClass *type, angle_t angle, fixed_t momZ)
{
	if (shooter == nullptr)
		return nullptr;
	const fixed_t z = ClippedHeight(ClampToInt32(int64_t(shooter->Z) + MissileLaunchHeight), 0);
	return P_SpawnAngledMissile(shooter, z, type, angle, momZ, ClassSpeed(type), nullptr);
}

AActor *P_SpawnAngledMissileZ(AActor *shooter, fixed_t z, const FObjectClass *type, angle_t angle, fixed_t momZ)
{
	return P_SpawnAngledMissile(shooter, z, type, angle, momZ, ClassSpeed(type), nullptr);
}

AActor *P_SpawnAngledMissileAimed(AActor *shooter, fixed_t z, AActor *destination, const FObjectClass *type)
{
	if (shooter == nullptr || destination == nullptr)
		return nullptr;
	angle_t angle = shooter->Angle;
	if (Has1(destination, AActor::MF_SHADOW))
		angle += angle_t(SpawnMissileRandom.SignedSpread()) << AimedShadowShift;
	const fixed_t speed = ClassSpeed(type);
	const fixed_t distance = P_RoughDistance(WrapSub(destination->X, shooter->X), WrapSub(destination->Y, shooter->Y));
	// A class of speed 0 would divide by zero: it takes the branch of a
	// destination reached at once.
	const int64_t tics = speed != 0 ? int64_t(distance) / speed : 0;
	const fixed_t momZ = tics != 0 ? SaturatedQuotient(int64_t(destination->Z) - shooter->Z, tics) : speed;
	return P_SpawnAngledMissile(shooter, z, type, angle, momZ, speed, nullptr);
}

namespace
{
AActor *LaunchAtPoint(fixed_t x, fixed_t y, fixed_t z, AActor *shooter, const FMissileAimPoint &destination,
                      const FObjectClass *type)
{
	const fixed_t height = LaunchHeight(type, shooter, z);
	AActor *missile = P_CreateActor(type, x, y, height, true);
	if (missile == nullptr)
		return nullptr;
	PlayLaunchSound(missile, shooter);
	missile->target = shooter;
	const fixed_t fromX = shooter != nullptr ? shooter->X : x;
	const fixed_t fromY = shooter != nullptr ? shooter->Y : y;
	const fixed_t fromZ = shooter != nullptr ? shooter->Z : missile->Z;
	AimAtDestination(missile, fromX, fromY, fromZ, missile->Z, destination);
	if (destination.Shadow)
	{
		const uint32_t steps = uint32_t(SpawnMissileRandom.SignedSpread() & PointShadowMask);
		RotateFlight(missile, (2 * steps) & (FineAngles - 1));
	}
	missile->Angle = R_VectorAngle(0, 0, missile->MomX, missile->MomY);
	return P_FirstMissileStep(missile) ? missile : nullptr;
}
}  // namespace

AActor *P_SpawnMissilyXYZ(fixed_t x, fixed_t y, fixed_t z, AActor *shooter, AActor *destination,
                          const FObjectClass *type)
{
	if (type == nullptr)
		return nullptr;
	if (destination == nullptr)
	{
		const char *from = shooter != nullptr ? shooter->FetchClass()->TypeName.GetText() : "nothing";
		C_Print("P_SpawnMissilyXYZ: Tried to shoot %s from %s with no dest\n", type->TypeName.GetText(), from);
		return nullptr;
	}
	const FMissileAimPoint point{destination->X, destination->Y, destination->Z, destination->height,
	                             Has1(destination, AActor::MF_SHADOW)};
	return LaunchAtPoint(x, y, z, shooter, point, type);
}

AActor *P_SpawnMissileZ(AActor *shooter, fixed_t z, AActor *destination, const FObjectClass *type)
{
	if (shooter == nullptr)
		return nullptr;
	return P_SpawnMissilyXYZ(shooter->X, shooter->Y, z, shooter, destination, type);
}

AActor *P_FireProjectileAt(AActor *shooter, AActor *destination, const FObjectClass *type)
{
	if (shooter == nullptr)
		return nullptr;
	const fixed_t z = ClippedHeight(ClampToInt32(int64_t(shooter->Z) + MissileLaunchHeight), 0);
	return P_SpawnMissilyXYZ(shooter->X, shooter->Y, z, shooter, destination, type);
}

AActor *P_FireProjectileAtPoint(AActor *shooter, const FMissileAimPoint &point, const FObjectClass *type)
{
	if (shooter == nullptr || type == nullptr)
		return nullptr;
	const fixed_t z = ClippedHeight(ClampToInt32(int64_t(shooter->Z) + MissileLaunchHeight), 0);
	return LaunchAtPoint(shooter->X, shooter->Y, z, shooter, point, type);
}

AActor *P_SpawnPlayerMissileAngle(AActor *shooter, fixed_t xOffset, fixed_t yOffset, fixed_t zOffset,
                                  const FObjectClass *type, angle_t angle, AActor **aimTarget)
{
	if (aimTarget != nullptr)
		*aimTarget = nullptr;
	if (shooter == nullptr || type == nullptr)
		return nullptr;
	const angle_t pitch = AutoAim(shooter, angle);
	if (aimTarget != nullptr)
		*aimTarget = AimTarget;
	const bool onPlane = zOffset == FloorSpawnZ || zOffset == CeilingSpawnZ;
	const fixed_t z = LaunchHeight(type, nullptr, onPlane ? zOffset : PlayerMissileHeight(shooter, zOffset));
	AActor *missile = P_CreateActor(type, WrapAdd(shooter->X, xOffset), WrapAdd(shooter->Y, yOffset), z, true);
	if (missile == nullptr)
		return nullptr;
	lastMissile = missile;
	PlayLaunchSound(missile, shooter);
	missile->Angle = angle;
	missile->target = shooter;
	const fixed_t speed = missile->speed;
	const fixed_t pitchCosine = Cosine(pitch);
	missile->MomX = FixedMul(FixedMul(Cosine(angle), pitchCosine), speed);
	missile->MomY = FixedMul(FixedMul(Sine(angle), pitchCosine), speed);
	missile->MomZ = FixedMul(-Sine(pitch), speed);
	return P_FirstMissileStep(missile) ? missile : nullptr;
}

AActor *P_SpawnPlayerMissileFacing(AActor *shooter, const FObjectClass *type, angle_t angle)
{
	return P_SpawnPlayerMissileAngle(shooter, 0, 0, 0, type, angle, nullptr);
}

AActor *P_FirePlayerProjectile(AActor *body, const FObjectClass *type)
{
	if (body == nullptr)
		return nullptr;
	return P_SpawnPlayerMissileFacing(body, type, body->Angle);
}
