// What becomes of a missile in flight: its explosion (state, decal, render
// style, sound), its bounce off floors and ceilings, and the steering of
// seekers; also the facing of walkers along their movement direction.
#include "play/actors/p_missiles.h"

#include <algorithm>
#include <cstdint>

#include "actordefs/d_dehacked.h"
#include "actordefs/defaults.h"
#include "console/c_cvars.h"
#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "core/name.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/decals.h"
#include "play/actors/actor.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_monsteractions.h"
#include "play/actors/p_moveshared.h"
#include "play/world/p_terrain.h"
#include "render/r_blendstyle.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

using namespace MoveShared;

namespace
{
FRandomStream ExplodeMissileRandom("ExplodeMissile");

constexpr int MissileSoundChannel = 2;
// A TESKBOUNCE missile under gravity stops bouncing once it leaves a bounce
// slower than this.
constexpr fixed_t BounceStopSpeed = 3 * FRACUNIT;
// The nearest point on a line is placed with this many fraction bits.
constexpr int NearestPointBits = 30;

fixed_t Cosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}
fixed_t Sine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

// The state a missile explodes into on what it hit.
FActorState *ExplosionState(const AActor *missile, const AActor *hit)
{
	FActorState *state = nullptr;
	if (hit != nullptr && Has1(hit, AActor::MF_SHOOTABLE | AActor::MF_CORPSE))
	{
		if (Has1(hit, AActor::MF_NOBLOOD))
			state = missile->FindState(NAME_Crash);
		if (state == nullptr)
			state = missile->FindSubState(NAME_Death, NAME_Extreme, false);
	}
	if (state == nullptr)
		state = missile->FindState(NAME_Death);
	return state;
}

// The decal class property holds a name index until the decal library
// resolves it.
const char *DecalNameOf(const AActor *missile)
{
	const int32_t index = int32_t(uintptr_t(missile->decal));
	if (index <= 0 || index >= NameTable.Count())
		return nullptr;
	return NameTable.TextAt(index);
}

// The side of the line facing the missile, or the other one when that has
// no sidedef; null when neither has.
FSide *FacingSide(const AActor *missile, const FLine *line)
{
	const int back = P_LineSideOfPoint(missile->X, missile->Y, line);
	int32_t index = back != 0 ? line->SideBack : line->SideFront;
	if (index < 0)
		index = back != 0 ? line->SideFront : line->SideBack;
	if (index < 0 || index >= int32_t(Level.Sides.Size()))
		return nullptr;
	return &Level.Sides[uint32_t(index)];
}

// The point of the line nearest the missile. The fraction along the line is
// taken in double precision and clamped to the line (a fixed-point product
// of 30 fraction bits would not fit 64 bits).
void NearestPointOnLine(const AActor *missile, const FLine *line, fixed_t &x, fixed_t &y)
{
	const FVertex &start = *line->StartVertex;
	const double dx = line->Dx, dy = line->Dy;
	const double along = (double(int64_t(missile->X) - start.X) * dx + double(int64_t(missile->Y) - start.Y) * dy);
	const double lengthSquared = dx * dx + dy * dy;
	if (along <= 0 || lengthSquared <= 0)
	{
		x = start.X;
		y = start.Y;
		return;
	}
	if (along >= lengthSquared)
	{
		x = line->EndVertex->X;
		y = line->EndVertex->Y;
		return;
	}
	const int64_t fraction = int64_t(std::clamp(along / lengthSquared, 0.0, 1.0) * double(int64_t(1) << NearestPointBits));
	x = fixed_t(start.X + ((int64_t(line->Dx) * fraction) >> NearestPointBits));
	y = fixed_t(start.Y + ((int64_t(line->Dy) * fraction) >> NearestPointBits));
}

void LeaveImpactDecal(const AActor *missile, const FLine *line)
{
	if (!cl_missiledecals)
		return;
	const char *name = DecalNameOf(missile);
	if (name == nullptr)
		return;
	FSide *side = FacingSide(missile, line);
	if (side == nullptr)
		return;
	fixed_t x = 0, y = 0;
	NearestPointOnLine(missile, line, x, y);
	DECAL_SpawnImpactByName(name, x, y, missile->Z, side, 0);
}

// Patched explosions are drawn translucent or added: the patch's style and
// alpha when it set one, else the console's choice.
void StyleDehackedExplosion(AActor *missile)
{
	const int32_t style = DehackedMiscValues.ExplosionStyle;
	if (style != NoPatchExplosionStyle)
	{
		missile->renderstyle = RenderStyleTable[style >= 0 && style < NumRenderStyles ? style : 0];
		missile->alpha = DehackedMiscValues.ExplosionAlpha;
		return;
	}
	if (addrocketexplosion)
	{
		missile->renderstyle = STYLE_Add;
		missile->alpha = FRACUNIT;
		return;
	}
	missile->renderstyle = STYLE_Translucent;
	missile->alpha = DefaultExplosionAlpha;
}

void FinishExplosion(AActor *missile)
{
	if (Has5(missile, AActor::MF5_DEHEXPLOSION))
		StyleDehackedExplosion(missile);
	if (Has4(missile, AActor::MF4_RANDOMIZE))
	{
		missile->statetics -= ExplodeMissileRandom.NextByte() & 3;
		if (missile->statetics < 1)
			missile->statetics = 1;
	}
	missile->flagword1 &= ~uint32_t(AActor::MF_MISSILE);
	if (missile->deathsound != 0)
	{
		const int attenuation = Has3(missile, AActor::MF3_FULLVOLDEATH) ? ATTN_NONE : ATTN_NORM;
		S_PlayId(missile, MissileSoundChannel, missile->deathsound, 1, attenuation);
	}
}

bool HasWaterTransfer(const FSector *sector)
{
	return sector->HeightSector != nullptr && (sector->HeightSector->MoreFlags & SECF_IgnoreHeightSec) == 0;
}

// The splash of a missile landing on its floor; whether that floor is a
// liquid.
bool SplashesIntoLiquid(AActor *missile)
{
	if (missile->Z > missile->FloorZ || Has2(missile, AActor::MF2_FLOATBOB) || Has3(missile, AActor::MF3_DONTSPLASH))
		return false;
	for (const FSecnode *node = missile->touchlist; node != nullptr; node = node->thingNext)
	{
		FSector *sector = node->sector;
		if (sector->FloorPlane.HeightAt(missile->X, missile->Y) != missile->Z || HasWaterTransfer(sector))
			continue;
		return P_TerrainSplash(missile, sector, FloorSpawnZ);
	}
	return false;
}

fixed_t ScaledComponent(fixed_t momentum, int64_t twiceDot, fixed_t normal)
{
	return fixed_t(uint32_t(int64_t(momentum) - ((twiceDot * normal) >> FRACBITS)));
}
}  // namespace

void P_DetonateMissile(AActor *missile, FLine *line, AActor *target)
{
	if (missile == nullptr || IsDestroyed(missile))
		return;
	if (Has3(missile, AActor::MF3_EXPLODEONCOUNT))
	{
		missile->counter2 = int32_t(uint32_t(missile->counter2) + 1);
		if (missile->counter2 < missile->counter1)
			return;
	}
	missile->MomX = missile->MomY = missile->MomZ = 0;
	missile->effectbits = 0;
	// A missile with no state to explode into stays where it is, stopped.
	FActorState *state = ExplosionState(missile, target);
	if (state != nullptr && !P_EnterState(missile, state))
		return;
	if (line != nullptr)
	{
		if (line->Special == HorizonSpecial)
		{
			missile->Destroy();
			return;
		}
		LeaveImpactDecal(missile, line);
	}
	if (state != nullptr)
		FinishExplosion(missile);
}

void AActor::BouncePlane(const FSectorPlane *plane)
{
	if (plane == nullptr)
		return;
	if (SplashesIntoLiquid(this))
	{
		if ((flagword5 & MF5_EXPLODEONWATER) != 0)
		{
			P_DetonateMissile(this, nullptr, nullptr);
			return;
		}
		if ((flagword3 & MF3_CANBOUNCEWATER) == 0)
		{
			Destroy();
			return;
		}
	}
	if (bouncecount > 0 && --bouncecount == 0)
	{
		P_DetonateMissile(this, nullptr, nullptr);
		return;
	}
	const int64_t dot = (int64_t(MomX) * plane->A + int64_t(MomY) * plane->B + int64_t(MomZ) * plane->C) >> FRACBITS;
	MomX = ScaledComponent(MomX, 2 * dot, plane->A);
	MomY = ScaledComponent(MomY, 2 * dot, plane->B);
	MomZ = ScaledComponent(MomZ, 2 * dot, plane->C);
	if ((flagword2 & MF2_TESKBOUNCE) == MF2_MORVANEBOUNCE)
	{
		Angle = R_VectorAngle(0, 0, MomX, MomY);
		FActorState *death = FindState(NAME_Death);
		if (death == nullptr)
			return;
		flagword1 |= MF_INFLOAT;
		if (P_EnterState(this, death))
			flagword1 &= ~uint32_t(MF_INFLOAT);
		return;
	}
	MomX = FixedMul(MomX, bouncefactor);
	MomY = FixedMul(MomY, bouncefactor);
	MomZ = FixedMul(MomZ, bouncefactor);
	Angle = R_VectorAngle(0, 0, MomX, MomY);
	if ((flagword4 & MF4_NOBOUNCESOUND) == 0 && seesound != 0)
		S_PlayId(this, MissileSoundChannel, seesound, 1, ATTN_IDLE);
	if ((flagword2 & MF2_TESKBOUNCE) == MF2_TESKBOUNCE && (flagword1 & MF_NOGRAVITY) == 0 && MomZ < BounceStopSpeed)
		flagword2 &= ~uint32_t(MF2_TESKBOUNCE);
}

bool P_TurnDirectionTo(const AActor *actor, const AActor *other, angle_t &delta)
{
	constexpr angle_t HalfCircle = 0x80000000u;
	const angle_t a = actor->Angle;
	const angle_t b = R_VectorAngle(actor->X, actor->Y, other->X, other->Y);
	const angle_t d = a < b ? b - a : a - b;
	const bool shortWay = d <= HalfCircle;
	delta = shortWay ? d : ~d;
	return (a < b) == shortWay;
}

bool P_SteerSeekerMissile(AActor *missile, angle_t threshold, angle_t maxTurn)
{
	if (missile == nullptr)
		return false;
	AActor *target = missile->seektarget;
	if (target == nullptr || missile->speed == 0)
		return false;
	if (!Has1(target, AActor::MF_SHOOTABLE))
	{
		missile->seektarget = nullptr;
		return false;
	}
	angle_t delta = 0;
	const bool increase = P_TurnDirectionTo(missile, target, delta);
	if (delta > threshold)
		delta = std::min(delta / 2, maxTurn);
	missile->Angle = increase ? missile->Angle + delta : missile->Angle - delta;
	missile->MomX = FixedMul(missile->speed, Cosine(missile->Angle));
	missile->MomY = FixedMul(missile->speed, Sine(missile->Angle));
	const int64_t missileTop = int64_t(missile->Z) + missile->height;
	const int64_t targetTop = int64_t(target->Z) + target->height;
	if (missileTop < target->Z || targetTop < missile->Z)
	{
		const fixed_t distance = P_RoughDistance(WrapSub(target->X, missile->X), WrapSub(target->Y, missile->Y));
		const int64_t tics = std::max<int64_t>(1, int64_t(distance) / missile->speed);
		const int64_t rise = (int64_t(target->Z) + target->height / 2) - (int64_t(missile->Z) + missile->height / 2);
		missile->MomZ = ClampToInt32(rise / tics);
	}
	return true;
}

