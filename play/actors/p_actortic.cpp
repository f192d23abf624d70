// The actor tic and its movement. The order of the steps, the constants and
// the single-precision gravity products are fixed: demos and network games
// replay only when every machine moves every actor the same way.
#include "play/actors/p_actortic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/m_fixed.h"
#include "core/m_misc.h"
#include "core/m_random.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "objects/a_sectoraction.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/actors/p_slide.h"
#include "play/actors/p_trymove.h"
#include "play/world/p_terrain.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"
#include "sound/s_sndinfo.h"

using namespace MoveShared;

namespace
{
// Carries an actor through one tic. Tick runs the inventory, stops frozen actors, gathers the push
// of scrolling floors and steep slopes, moves horizontally in short steps, then vertically, and
// finally updates the water level and counts down the state. Collision results travel in the
// shared PositionTest: the horizontal move leaves the blocking thing or line there, and the
// missile, sliding and vertical code read it. Many of these steps can destroy the actor, so
// callers test IsDestroyed before touching it again. Predicted actors move but skip lasting
// effects such as sector triggers, landing damage and state changes.
FRandomStream BounceRandom("Bounce");

constexpr uint32_t CompatNoPassover = 0x10;
constexpr uint32_t CompatWallRun = 0x40;
constexpr uint32_t CompatMirelScroll = 0x400;
constexpr uint32_t CompatVaskScroll = 0x8000;

constexpr fixed_t MaxStepMove = 30 * FRACUNIT;
// This is 7.5 units, a quarter of the dry limit.
constexpr fixed_t MaxWaterStepMove = 15 * FRACUNIT / 2;
constexpr fixed_t DeepCrouchOffset = -10 * FRACUNIT;
constexpr fixed_t ClampCrouchScale = 3 * FRACUNIT / 4;
constexpr fixed_t StepMargin = FRACUNIT;  // a step is the radius less this
// Above this a scroll push feeds the momentum, by 3/32 a tic.
constexpr fixed_t StrongScroll = 0xAAAA;
constexpr fixed_t ScrollIntoMomentum = 0x1800;
constexpr fixed_t StopSpeed = 0x1000;
constexpr fixed_t CorpseSlideSpeed = 0x4000;
constexpr fixed_t BobFriction = 0xE800;
constexpr fixed_t ClimbOutSpeed = 7 * FRACUNIT / 2;
constexpr fixed_t FlyBobFriction = 0xEB00;
constexpr int32_t FlyBobRate = 102;
constexpr fixed_t CorpseSinkSpeed = -0x2AAA;
constexpr fixed_t SinkSpeed = -FRACUNIT / 2;
constexpr double GravityScale = 81.92;
constexpr float LandingScale = 655.36f;
constexpr fixed_t DeadlyFallSpeed = -23 * FRACUNIT;
constexpr fixed_t HardLandingSpeed = -8 * FRACUNIT;
constexpr fixed_t GruntLandingSpeed = -12 * FRACUNIT;
constexpr int32_t FallingDamage = 1000000;
constexpr int32_t LandingJumpDelay = 7;
constexpr fixed_t VerticalDragStop = 0x4000;
constexpr fixed_t VerticalDrag = 0xE800;
constexpr uint32_t VisibilityPulseBit = 0x40;  // effectbits
constexpr fixed_t PulseStep = 0x800;
constexpr fixed_t PulseLow = 0x4000;
constexpr fixed_t StealthFadeIn = 3744;
constexpr fixed_t StealthFadeOut = 2808;
constexpr uint32_t StealthClearStyleBit = 0x2u << 24;  // bit 1 of the render style's fourth byte
constexpr uint8_t HorizonSpecial = 9;
constexpr int SeeSoundChannel = 2;
// Slopes: steep from this normal z down; pushed on unless above the push
// limit with a flat floor within a step.
constexpr fixed_t SteepNormalZ = 0xB504;
constexpr fixed_t PushNormalZ = 0x78AE;
constexpr fixed_t BounceOffActorKeep = 3 * FRACUNIT / 4;
constexpr angle_t OneDegree = ANGLE_90 / 90;
constexpr fixed_t OldCurrent84 = 0x95555;

// Sector currents that push players' bodies.
constexpr int8_t CurrentPairs[24][2] = {{0, 1},  {0, 2},  {0, 4},   {-1, 0},  {-2, 0},  {-4, 0},
                                        {0, -1}, {0, -2}, {0, -4},  {1, 0},   {2, 0},   {4, 0},
                                        {1, 1},  {2, 2},  {4, 4},   {-1, 1},  {-2, 2},  {-4, 4},
                                        {-1, -1}, {-2, -2}, {-4, -4}, {1, -1}, {2, -2}, {4, -4}};
constexpr int32_t OldCurrentSpeeds[3] = {5, 10, 25};
constexpr uint8_t OldCurrentAngles[8] = {64, 0, 192, 128, 96, 32, 224, 160};
constexpr uint8_t CarryDirections[4] = {6, 9, 1, 4};
constexpr int32_t OldCarrySpeeds[5] = {5, 10, 25, 30, 35};
constexpr fixed_t WindStrengths[3] = {10240, 20480, 51200};

bool Compat(uint32_t bit)
{
	return (EffectiveCompatFlags & bit) != 0;
}

int64_t TopOf(const AActor *thing)
{
	// Widened to 64 bits so that a height near the top of the fixed-point range cannot wrap in
	// comparisons.
	return int64_t(thing->Z) + thing->height;
}

fixed_t Cosine(angle_t angle)
{
	// Cosine is sine a quarter turn further on; the index is not masked, so the table must run a
	// quarter turn past the full circle.
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

fixed_t Sine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

float SectorGravityFactor(const AActor *actor)
{
	return actor->cursector != nullptr ? actor->cursector->GravityFactor : 1.0f;
}

bool PressesMovementKey(const AActor *actor)
{
	const FPlayer *player = actor->playerrecord;
	return player != nullptr && (player->ticCmd.UserCmd.ForwardSpeed != 0 || player->ticCmd.UserCmd.SideSpeed != 0);
}

void ResetEyeHeightSpeed(AActor *actor)
{
	FPlayer *player = BodyPlayer(actor);
	if (player == nullptr)
		return;
	const int64_t standard = int64_t(P_ClassViewHeight(actor->FetchClass())) + player->crouchEyeDelta;
	// The speed is an eighth of the gap to the standard height, so the eye eases back: 8 units too
	// low gives 1 unit per tic. This has to be called after eyeHeight was changed.
	player->eyeHeightSpeed = fixed_t((standard - player->eyeHeight) >> 3);
}

void TriggerSector(FSector *sector, AActor *actor, uint32_t events)
{
	if (sector != nullptr && sector->ActionChain != nullptr)
		sector->ActionChain->TriggerAction(actor, events);
}

bool HasWaterTransfer(const FSector *sector)
{
	return sector->HeightSector != nullptr && (sector->HeightSector->MoreFlags & SECF_IgnoreHeightSec) == 0;
}

void StopBob(FPlayer *player)
{
	if (player != nullptr)
		player->bobVelX = player->bobVelY = 0;
}

void PlaySeeSound(AActor *actor)
{
	if (actor->seesound != 0)
		S_PlayId(actor, SeeSoundChannel, actor->seesound, 1, ATTN_IDLE);
}

// ---- Scrolling -------------------------------------------------------------

void AddSpecialCurrent(const FSector *sector, fixed_t &dx, fixed_t &dy)
{
	// The low byte holds the special proper; higher bits are left out of the comparison.
	const int special = sector->Special & 0xFF;
	const bool oldScroll = Compat(CompatMirelScroll);
	if (special >= 201 && special <= 224)
	{
		const int i = special - 201;
		if (!oldScroll)
		{
			// The table's x is stored with the opposite sign. Special 204 has index 3 and the pair
			// -1, 0, so it pushes by half a unit toward positive x.
			dx = WrapAdd(dx, -CurrentPairs[i][0] * (FRACUNIT / 2));
			dy = WrapAdd(dy, CurrentPairs[i][1] * (FRACUNIT / 2));
			return;
		}
		// The older scheme splits the index differently: the remainder by 3 picks the speed, the
		// quotient the direction. Index 3 gives 5/3 units at angle 0.
		const fixed_t speed = fixed_t(int64_t(OldCurrentSpeeds[i % 3]) * FRACUNIT / 3);
		const angle_t angle = angle_t(OldCurrentAngles[i / 3]) << 24;
		dx = WrapAdd(dx, FixedMul(speed, Cosine(angle)));
		dy = WrapAdd(dy, FixedMul(speed, Sine(angle)));
		return;
	}
	if (special >= 225 && special <= 244)
	{
		const int i = special - 225;
		const int d = CarryDirections[i / 5];
		// Five speeds per direction; in the newer scheme they double from half a unit to 8 units.
		const fixed_t speed = oldScroll ? fixed_t(int64_t(OldCarrySpeeds[i % 5]) * FRACUNIT / 3) : 1 << (i % 5 + 15);
		// The direction packs two 2-bit values, each one too high: 6 has 2 in the low pair and 1
		// in the next, which gives +1 in x and 0 in y.
		dx = WrapAdd(dx, ((d & 3) - 1) * speed);
		dy = WrapAdd(dy, (((d & 0xC) >> 2) - 1) * speed);
		return;
	}
	if (special == 84)
	{
		dx = WrapAdd(dx, oldScroll ? OldCurrent84 : 4 * FRACUNIT);
		return;
	}
	if (special == 118)
	{
		// The tag encodes the push: the last digit is the speed in steps of two thirds of a unit,
		// the digit before it the direction in eighths of a turn. Tag 123 gives 2 units at 90
		// degrees.
		const int v = sector->Tag - 100;
		const fixed_t speed = fixed_t(int64_t(v % 10) * FRACUNIT * 2 / 3);
		const angle_t angle = (ANGLE_90 / 2) * angle_t((v / 10) & 7);
		dx = WrapAdd(dx, FixedMul(speed, Cosine(angle)));
		dy = WrapAdd(dy, FixedMul(speed, Sine(angle)));
	}
}

// Whether a sector's push reaches the actor: only on the floor, or in the
// water of a height transfer.
bool PushReaches(const AActor *actor, const FSector *sector)
{
	const bool water = HasWaterTransfer(sector);
	// A thing without gravity is not carried by a plain floor, even when it touches it.
	if (Has1(actor, AActor::MF_NOGRAVITY) && !water)
		return false;
	const fixed_t floor = sector->FloorPlane.HeightAt(actor->X, actor->Y);
	if (actor->Z <= floor)
		return true;
	return water && actor->Z <= sector->HeightSector->FloorPlane.HeightAt(actor->X, actor->Y);
}

void ScrollPush(AActor *actor, fixed_t &pushX, fixed_t &pushY)
{
	pushX = pushY = 0;
	const bool body = BodyPlayer(actor) != nullptr;
	const int32_t *scrolls = LevelState.SectorScrolls;
	// Without scroll data there is still work for a player's body, since sector specials push it
	// as well.
	if ((scrolls == nullptr && !body) || Has1(actor, AActor::MF_NOCLIP | AActor::MF_NOSECTOR))
		return;
	int64_t sumX = 0, sumY = 0;
	int countX = 0, countY = 0;
	for (const FSecnode *node = actor->touchlist; node != nullptr; node = node->thingNext)
	{
		const FSector *sector = node->sector;
		fixed_t dx = 0, dy = 0;
		if (scrolls != nullptr)
		{
			// The array holds an x and a y value for each sector, in the order of Level.Sectors.
			const size_t index = size_t(sector - Level.Sectors.begin());
			dx = scrolls[2 * index];
			dy = scrolls[2 * index + 1];
		}
		if (body)
			AddSpecialCurrent(sector, dx, dy);
		if ((dx == 0 && dy == 0) || !PushReaches(actor, sector))
			continue;
		sumX += dx;
		sumY += dy;
		// The axes are counted apart, so a sector that pushes only in y does not thin out the
		// average in x.
		countX += dx != 0;
		countY += dy != 0;
	}
	// Averaging keeps an actor that straddles two equal scrollers at their speed: 2 and 2 units
	// sum to 4 and give 2. With CompatVaskScroll, actors other than player bodies get the plain
	// sum.
	if (body || !Compat(CompatVaskScroll))
	{
		if (countX > 1)
			sumX /= countX;
		if (countY > 1)
			sumY /= countY;
	}
	pushX = fixed_t(uint32_t(uint64_t(sumX)));
	pushY = fixed_t(uint32_t(uint64_t(sumY)));
}

// ---- Horizontal movement ---------------------------------------------------

void PushByWind(AActor *actor)
{
	if (!Has2(actor, AActor::MF2_WINDTHRUST) || actor->WaterLevel >= 2 || Has1(actor, AActor::MF_NOCLIP) ||
	    actor->cursector == nullptr)
		return;
	const int special = actor->cursector->Special & 0xFF;
	if (special < 40 || special > 51)
		return;
	// Twelve specials form four directions of three strengths. Special 44 has offset 4: remainder
	// 1 picks 20480, quotient 1 pushes toward positive y.
	const fixed_t strength = WindStrengths[(special - 40) % 3];
	switch ((special - 40) / 3)
	{
	case 0: actor->MomX = WrapAdd(actor->MomX, strength); break;
	case 1: actor->MomY = WrapAdd(actor->MomY, strength); break;
	case 2: actor->MomY = WrapSub(actor->MomY, strength); break;
	default: actor->MomX = WrapSub(actor->MomX, strength); break;
	}
}

void ClampMomentum(AActor *actor, fixed_t maxMove)
{
	const FPlayer *player = actor->playerrecord;
	const bool clamp = (BodyPlayer(actor) != nullptr && Compat(CompatWallRun)) || actor->WaterLevel > 0 ||
	                   (player != nullptr && player->crouchScale < ClampCrouchScale);
	if (!clamp)
		return;
	auto ratio = [maxMove](fixed_t momentum) {
		const fixed_t clamped = std::clamp(momentum, fixed_t(-maxMove), maxMove);
		return FixedDiv(clamped, momentum);
	};
	// One factor for both axes keeps the direction. With a limit of 30, a momentum of 60 and 20
	// has the ratios 0.5 and 1, and becomes 30 and 10.
	const fixed_t factor = std::min(ratio(actor->MomX), ratio(actor->MomY));
	actor->MomX = FixedMul(actor->MomX, factor);
	actor->MomY = FixedMul(actor->MomY, factor);
}

fixed_t ApplyScroll(fixed_t &momentum, fixed_t push)
{
	// The returned value is this tic's move. A strong push works through the momentum and so
	// lasts: 2 units add 0x3000 to it. A weak push is added to the move alone and ends with the
	// scroller.
	if (std::llabs(push) > StrongScroll)
	{
		momentum = WrapAdd(momentum, FixedMul(push, ScrollIntoMomentum));
		return momentum;
	}
	return WrapAdd(momentum, push);
}

void StopCharging(AActor *actor)
{
	actor->flagword1 &= ~AActor::MF_SKULLFLY;
	actor->MomX = actor->MomY = actor->MomZ = 0;
	if (Has2(actor, AActor::MF2_DORMANT))
	{
		// Zero duration would let the state run on; -1 holds a dormant actor in it. The duration
		// is set only if entering the state succeeded.
		if (P_EnterState(actor, actor->spawnlabelstate))
			actor->statetics = -1;
		return;
	}
	P_EnterState(actor, actor->seelabelstate != nullptr ? actor->seelabelstate : actor->spawnlabelstate);
}

int32_t StepCount(const AActor *actor, fixed_t xmove, fixed_t ymove)
{
	// Steps shorter than the radius keep a fast actor from jumping over an obstacle. With radius
	// 20 the limit is 19, so a move of 40 takes 40 / 19 + 1 = 3 steps. MaxMoveSteps caps the
	// count, and a radius of one unit or less uses the general limit.
	fixed_t maxStep = WrapSub(actor->radius, StepMargin);
	if (maxStep <= 0)
		maxStep = MaxStepMove;
	const int64_t larger = std::max(std::llabs(xmove), std::llabs(ymove));
	if (larger <= maxStep)
		return 1;
	return int32_t(std::min<int64_t>(larger / maxStep + 1, MaxMoveSteps));
}

fixed_t StepPoint(fixed_t start, fixed_t move, int32_t k, int32_t steps)
{
	// Each point is worked out from the start and multiplied before it is divided, so rounding
	// does not build up and the last step lands exactly on start plus move.
	return WrapAdd(start, fixed_t(int64_t(move) * k / steps));
}

// A missile ran into a wall or an actor: it bounces, is reflected, vanishes
// into the sky or explodes.
void MissileContact(AActor *missile)
{
	// No blocking thing means that a wall or plane stopped the missile. A branch that handles the
	// contact returns; whatever is left falls through to the sky test and the explosion.
	AActor *blocker = PositionTest.TestBlockThing;
	if (blocker == nullptr)
	{
		if (P_BounceOffWall(missile))
		{
			// The bounce itself may destroy the missile, so this is tested before the sound uses
			// it.
			if (!IsDestroyed(missile) && !Has3(missile, AActor::MF3_NOWALLBOUNCESND))
				PlaySeeSound(missile);
			return;
		}
	}
	else if (Has2(missile, AActor::MF2_TALVOBOUNCE))
	{
		const bool living = BodyPlayer(blocker) != nullptr || Has3(blocker, AActor::MF3_ISMONSTER);
		// A living blocker is hit rather than bounced off, unless the missile bounces on actors or
		// the blocker reflects.
		if (!Has5(missile, AActor::MF5_BOUNCEONACTORS) && !Has2(blocker, AActor::MF2_REFLECTIVE) && living)
		{
			P_DetonateMissile(missile, nullptr, blocker);
			return;
		}
		// The bounce leads straight away from the blocker, turned by -8 to +7 degrees. A negative
		// turn works because unsigned angles wrap. Three quarters of the speed remain.
		const int32_t turn = int32_t(BounceRandom.NextByte() % 16) - 8;
		const angle_t angle = R_VectorAngle(blocker->X, blocker->Y, missile->X, missile->Y) + angle_t(turn) * OneDegree;
		const fixed_t speed = FixedMul(P_RoughDistance(missile->MomX, missile->MomY), BounceOffActorKeep);
		missile->Angle = angle;
		missile->MomX = FixedMul(speed, Cosine(angle));
		missile->MomY = FixedMul(speed, Sine(angle));
		if (!Has4(missile, AActor::MF4_NOBOUNCESOUND))
			PlaySeeSound(missile);
		return;
	}
	else if (Has2(blocker, AActor::MF2_REFLECTIVE))
	{
		angle_t angle = R_VectorAngle(blocker->X, blocker->Y, missile->X, missile->Y);
		// Zero means that the blocker reflects the missile, along the angle as ReflectAngle left
		// it; other results go on to the explosion.
		if (missile->ReflectAngle(blocker, angle) == 0)
		{
			missile->Angle = angle;
			const fixed_t speed = missile->speed >> 1;
			missile->MomX = FixedMul(speed, Cosine(angle));
			missile->MomY = FixedMul(speed, Sine(angle));
			missile->MomZ = -(missile->MomZ / 2);
			// The old target must be saved before the next assignment: a seeker now hunts its
			// shooter, and the blocker takes over as the missile's owner.
			if (Has2(missile, AActor::MF2_SEEKERMISSILE))
				missile->seektarget = missile->target;
			missile->target = blocker;
			return;
		}
	}
	const FLine *ceilingLine = PositionTest.TestCeilingLine;
	const FSector *beyond = ceilingLine != nullptr ? ceilingLine->BackSector : nullptr;
	// A missile that meets the line at or above a sky ceiling behind it vanishes without
	// exploding.
	const bool intoSky = beyond != nullptr && beyond->CeilingTexture == LevelSkyFlat &&
	                     missile->Z >= beyond->CeilingPlane.HeightAt(missile->X, missile->Y) &&
	                     !Has3(missile, AActor::MF3_SKYEXPLODE);
	FLine *line = PositionTest.TestBlockLine;
	if (intoSky || (line != nullptr && line->Special == HorizonSpecial))
	{
		missile->Destroy();
		return;
	}
	P_DetonateMissile(missile, line, blocker);
}

// The blocked actor tries the step's parts along each axis.
void SlideAroundActor(AActor *actor, fixed_t stepX, fixed_t stepY)
{
	FPlayer *player = BodyPlayer(actor);
	// The y part is tried before x, and the order decides the result when both would fit. The axis
	// that was given up loses its momentum, and both do when neither part fits.
	fixed_t x = 0, y = stepY;
	bool onfloor = P_AdjustMoveForSlope(actor, x, y);
	if (P_AttemptMove(actor, WrapAdd(actor->X, x), WrapAdd(actor->Y, y), true, onfloor))
	{
		actor->MomX = 0;
		if (player != nullptr)
			player->bobVelX = 0;
		return;
	}
	// Both parts are set again because the slope adjustment may have changed them in the first
	// try.
	x = stepX;
	y = 0;
	onfloor = P_AdjustMoveForSlope(actor, x, y);
	if (P_AttemptMove(actor, WrapAdd(actor->X, x), WrapAdd(actor->Y, y), true, onfloor))
	{
		actor->MomY = 0;
		if (player != nullptr)
			player->bobVelY = 0;
		return;
	}
	actor->MomX = actor->MomY = 0;
	StopBob(player);
}

void ApplyFriction(AActor *actor)
{
	FPlayer *player = BodyPlayer(actor);
	int32_t factor = 0;
	const fixed_t friction = P_ThingFriction(actor, factor);
	actor->MomX = FixedMul(actor->MomX, friction);
	actor->MomY = FixedMul(actor->MomY, friction);
	if (player != nullptr)
	{
		// The view bob fades at its own fixed rate, whatever the friction of the floor.
		player->bobVelX = FixedMul(player->bobVelX, BobFriction);
		player->bobVelY = FixedMul(player->bobVelY, BobFriction);
	}
}

void SlowDown(AActor *actor)
{
	FPlayer *player = BodyPlayer(actor);
	if (player != nullptr && (player->stateFlags & PLF_LEADBOOTS) != 0)
	{
		actor->MomX = actor->MomY = 0;
		StopBob(player);
	}
	if (Has1(actor, AActor::MF_MISSILE | AActor::MF_SKULLFLY))
		return;
	const bool flying = Has2(actor, AActor::MF2_FLIGHTMODE) && Has1(actor, AActor::MF_NOGRAVITY);
	// In dry air nothing slows down except a player, and that only where the level sets an air
	// friction other than one. Standing on an actor counts as ground.
	if (actor->Z > actor->FloorZ && !Has2(actor, AActor::MF2_ONACTOR) && !flying && actor->WaterLevel == 0)
	{
		if (player == nullptr || LevelState.AirFriction == FRACUNIT)
			return;
		const fixed_t air = LevelState.AirFriction;
		actor->MomX = FixedMul(actor->MomX, air);
		actor->MomY = FixedMul(actor->MomY, air);
		player->bobVelX = FixedMul(player->bobVelX, air);
		player->bobVelY = FixedMul(player->bobVelY, air);
		return;
	}
	// A corpse whose centre hangs over a lower floor keeps sliding without friction, so it does
	// not come to rest on the edge while it moves faster than a quarter unit.
	if (Has1(actor, AActor::MF_CORPSE) &&
	    (std::llabs(actor->MomX) > CorpseSlideSpeed || std::llabs(actor->MomY) > CorpseSlideSpeed) &&
	    actor->cursector != nullptr && actor->cursector->FloorPlane.HeightAt(actor->X, actor->Y) < actor->FloorZ)
		return;
	// Below a sixteenth of a unit the actor is stopped outright, since friction alone would leave
	// a long crawl. A player who holds a movement key goes on to normal friction.
	if (std::llabs(actor->MomX) < StopSpeed && std::llabs(actor->MomY) < StopSpeed)
	{
		if (player == nullptr || !PressesMovementKey(actor))
		{
			if (player != nullptr && !IsPredicted(actor))
				static_cast<APlayerPawn *>(actor)->EnterStandAnimation();
			actor->MomX = actor->MomY = 0;
			StopBob(player);
			return;
		}
	}
	ApplyFriction(actor);
}

// ---- Vertical movement -----------------------------------------------------

int32_t GravityStep(const AActor *actor)
{
	// With a level gravity of 800, a sector factor of 1 and an actor gravity of 65536, step is
	// 800, and 800 * 81.92 = 65536 makes one unit per tic. Regrouping the float products could
	// change the rounding.
	const float g = LevelState.Gravity * SectorGravityFactor(actor) * (1.0f / 65536.0f);
	const float step = float(actor->gravity) * g;
	return SaturateToInt32(double(step) * GravityScale);
}

fixed_t LandingThreshold(const AActor *actor)
{
	// At a level gravity of 800 and a sector factor of 1 this comes to -8 units per tic; the
	// threshold grows with gravity.
	const float threshold = LandingScale * LevelState.Gravity * SectorGravityFactor(actor);
	return fixed_t(uint32_t(-int64_t(SaturateToInt32(double(threshold)))));
}

void FallWithGravity(AActor *actor)
{
	// Something alive in water does not sink by itself, but a player who presses no movement key
	// does.
	const bool falls = actor->WaterLevel == 0 || Has1(actor, AActor::MF_CORPSE) ||
	                   (actor->playerrecord != nullptr && !PressesMovementKey(actor));
	if (!falls)
		return;
	const fixed_t old = actor->MomZ;
	const fixed_t fallen = fixed_t(uint32_t(int64_t(old) - GravityStep(actor)));
	if (actor->WaterLevel <= 1)
	{
		actor->MomZ = fallen;
		return;
	}
	// In deep water gravity is damped. From rest with a pull of one unit, -1 is beyond the sink
	// speed of -0.5, so -0.5 is taken. Rising at 2 units, the speed loses just an eighth of the
	// pull and becomes 1.875. A fall already faster than the sink speed is not sped up further.
	const fixed_t sink = Has1(actor, AActor::MF_CORPSE) ? CorpseSinkSpeed : SinkSpeed;
	if (fallen < sink)
		actor->MomZ = old < sink ? old : sink;
	else
		actor->MomZ = WrapAdd(old, fixed_t((int64_t(fallen) - old) >> 3));
}

void FloatTowardTarget(AActor *actor)
{
	const AActor *target = actor->target;
	if (!Has1(actor, AActor::MF_FLOAT) || Has2(actor, AActor::MF2_DORMANT) || target == nullptr ||
	    Has1(actor, AActor::MF_SKULLFLY | AActor::MF_INFLOAT))
		return;
	// The goal is half of this actor's own height above the target's base.
	const int64_t delta = int64_t(target->Z) + (actor->height >> 1) - actor->Z;
	const int64_t distance = P_RoughDistance(WrapSub(actor->X, target->X), WrapSub(actor->Y, target->Y));
	// It climbs or sinks only when the target is near for the height difference: with 40 units of
	// height it must be closer than 120.
	if (delta == 0 || distance >= 3 * std::llabs(delta))
		return;
	actor->Z = delta < 0 ? WrapSub(actor->Z, actor->floatspeed) : WrapAdd(actor->Z, actor->floatspeed);
	actor->MomZ = 0;
}

bool IsFirstGameNoClipMissile(const AActor *actor)
{
	return GameProfile.GameType == GAME_Tesk && Has1(actor, AActor::MF_NOCLIP);
}

void Splash(AActor *actor)
{
	if (!Has2(actor, AActor::MF2_FLOATBOB) && !Has3(actor, AActor::MF3_DONTSPLASH))
		P_FloorImpactSplash(actor);
}

enum class EVertical
{
	GoOn,
	Stop,
};

EVertical LandOnFloor(AActor *actor)
{
	// The sector action fires just when the actor meets its own sector's floor, not a higher floor
	// that it overlaps.
	if (!IsPredicted(actor) && actor->cursector != nullptr &&
	    actor->Z == actor->cursector->FloorPlane.HeightAt(actor->X, actor->Y))
	{
		TriggerSector(actor->cursector, actor, SECSPAC_HitFloor);
		if (IsDestroyed(actor))
			return EVertical::Stop;
		// The action may have moved the actor or the floor; if it is now above the floor, there is
		// no landing to handle.
		if (actor->Z > actor->FloorZ)
			return EVertical::GoOn;
	}
	if (!Has1(actor, AActor::MF_MISSILE) || IsFirstGameNoClipMissile(actor))
	{
		// The fall speed is judged here, before MomZ is cleared below. The damage may destroy the
		// monster, hence the test that follows.
		if (Has3(actor, AActor::MF3_ISMONSTER) && actor->MomZ < DeadlyFallSpeed &&
		    (LevelState.Flags2 & LEVEL2_MonsterFallingDamage) != 0)
			P_InflictDamage(actor, nullptr, nullptr, FallingDamage, NAME_Falling, 0);
		if (IsDestroyed(actor))
			return EVertical::Stop;
		actor->Z = actor->FloorZ;
		if (actor->MomZ < 0)
		{
			Splash(actor);
			// A frozen body that falls faster than 8 units per tic stops dead, with one tic left
			// in its state.
			if (actor->damagetype == NAME_Ice && actor->MomZ < HardLandingSpeed)
			{
				actor->MomX = actor->MomY = actor->MomZ = 0;
				actor->statetics = 1;
				return EVertical::Stop;
			}
			actor->LandedOnFloor();
			if (FPlayer *player = BodyPlayer(actor))
			{
				player->jumpDelayTics = LandingJumpDelay;
				// Has to run before MomZ is cleared, as P_PlayerLanded reads the impact speed from
				// it.
				if (actor->MomZ < HardLandingSpeed && !Has1(actor, AActor::MF_NOGRAVITY))
					P_PlayerLanded(actor, nullptr);
			}
			actor->MomZ = 0;
		}
		if (Has1(actor, AActor::MF_SKULLFLY))
			actor->MomZ = WrapSub(0, actor->MomZ);
		P_CheckCrashState(actor);
		return IsDestroyed(actor) ? EVertical::Stop : EVertical::GoOn;
	}
	actor->Z = actor->FloorZ;
	// From here on a missile has met the floor. The first matching case wins: bounce, stop without
	// exploding, hug the floor, vanish in the sky, and last explode. Stop tells P_MoveVertically
	// to skip the rest of its work.
	if ((actor->flagword2 & AActor::MF2_TESKBOUNCE) != 0)
	{
		if (actor->floorsource != nullptr)
			actor->BouncePlane(&actor->floorsource->FloorPlane);
		return EVertical::Stop;
	}
	if (Has3(actor, AActor::MF3_NOEXPLODEFLOOR))
	{
		actor->MomZ = 0;
		Splash(actor);
		return EVertical::Stop;
	}
	if (Has3(actor, AActor::MF3_FLOORHUGGER))
		return EVertical::Stop;
	if (actor->floorsource != nullptr && actor->floorsource->FloorTexture == LevelSkyFlat &&
	    !Has3(actor, AActor::MF3_SKYEXPLODE))
	{
		actor->Destroy();
		return EVertical::Stop;
	}
	Splash(actor);
	P_DetonateMissile(actor, nullptr, nullptr);
	return EVertical::Stop;
}

EVertical HitCeiling(AActor *actor)
{
	if (!IsPredicted(actor) && actor->cursector != nullptr &&
	    actor->CeilingZ == actor->cursector->CeilingPlane.HeightAt(actor->X, actor->Y))
	{
		TriggerSector(actor->cursector, actor, SECSPAC_HitCeiling);
		if (IsDestroyed(actor))
			return EVertical::Stop;
		// As with the floor, a ceiling that the action has moved out of the way ends the contact.
		if (TopOf(actor) <= actor->CeilingZ)
			return EVertical::GoOn;
	}
	actor->Z = WrapSub(actor->CeilingZ, actor->height);
	if ((actor->flagword2 & AActor::MF2_TESKBOUNCE) != 0)
	{
		if (actor->ceilingsource != nullptr)
			actor->BouncePlane(&actor->ceilingsource->CeilingPlane);
		return EVertical::Stop;
	}
	if (actor->MomZ > 0)
		actor->MomZ = 0;
	if (Has1(actor, AActor::MF_SKULLFLY))
		actor->MomZ = WrapSub(0, actor->MomZ);
	if (!Has1(actor, AActor::MF_MISSILE) || IsFirstGameNoClipMissile(actor))
		return EVertical::GoOn;
	if (Has3(actor, AActor::MF3_CEILINGHUGGER))
		return EVertical::Stop;
	if (actor->ceilingsource != nullptr && actor->ceilingsource->CeilingTexture == LevelSkyFlat &&
	    !Has3(actor, AActor::MF3_SKYEXPLODE))
	{
		actor->Destroy();
		return EVertical::Stop;
	}
	P_DetonateMissile(actor, nullptr, nullptr);
	return EVertical::Stop;
}

// ---- The tic ---------------------------------------------------------------

void TickInventory(AActor *actor)
{
	for (AInventory *item = actor->invchain; item != nullptr && item->Owner == actor;)
	{
		// The next item is read first, because TickEffect may remove the current item from the
		// chain.
		AInventory *next = static_cast<AInventory *>(item->invchain);
		item->TickEffect();
		if (IsDestroyed(actor))
			return;
		item = next;
	}
}

// Whether a frozen world stops the actor this tic.
bool IsFrozen(const AActor *actor)
{
	const FPlayer *player = BodyPlayer(actor);
	// The bot freeze holds everything but the bodies of human players, while the level's time
	// freeze spares only players with PLF_TIMEFREEZE.
	if ((BotController.freezeFlags & DTavinMaster::BOTFREEZE_On) != 0 && (player == nullptr || player->botDriven))
		return true;
	return (LevelState.Flags2 & LEVEL2_TimeFreeze) != 0 &&
	       (player == nullptr || (player->stateFlags & PLF_TIMEFREEZE) == 0);
}

void ApplyVerticalDrag(AActor *actor)
{
	if (!Has4(actor, AActor::MF4_VERTICALDRAG) || actor->health <= 0)
		return;
	// Below a quarter unit the drag ends and clears its own flag, so later vertical movement is
	// not braked.
	if (std::llabs(actor->MomZ) < VerticalDragStop)
	{
		actor->MomZ = 0;
		actor->flagword4 &= ~AActor::MF4_VERTICALDRAG;
		return;
	}
	actor->MomZ = FixedMul(actor->MomZ, VerticalDrag);
}

void Fade(AActor *actor)
{
	if ((actor->effectbits & VisibilityPulseBit) != 0)
	{
		// The pulse turns round at its limits: from full alpha, 24 tics of 0x800 lead down to
		// 0x4000, and then the direction flips.
		if (actor->fadedir < 1)
		{
			actor->alpha -= PulseStep;
			if (actor->alpha <= PulseLow)
				actor->fadedir = 1;
		}
		else
		{
			actor->alpha += PulseStep;
			if (actor->alpha >= FRACUNIT)
				actor->fadedir = -1;
		}
		return;
	}
	if (!Has1(actor, AActor::MF_STEALTH))
		return;
	actor->renderstyle &= ~StealthClearStyleBit;
	// A stealth fade ends at its limit by setting fadedir to zero. A full fade in takes 18 tics, a
	// full fade out 24.
	if (actor->fadedir > 0)
	{
		actor->alpha += StealthFadeIn;
		if (actor->alpha >= FRACUNIT)
		{
			actor->alpha = FRACUNIT;
			actor->fadedir = 0;
		}
	}
	else if (actor->fadedir < 0)
	{
		actor->alpha -= StealthFadeOut;
		if (actor->alpha <= 0)
		{
			actor->alpha = 0;
			actor->fadedir = 0;
		}
	}
}

void SlideDownSteepSlope(AActor *actor)
{
	if (!Has1(actor, AActor::MF_SOLID) || Has1(actor, AActor::MF_NOGRAVITY | AActor::MF_NOCLIP | AActor::MF_NOBLOCKMAP) ||
	    actor->MomZ > 0 || actor->Z != actor->FloorZ || actor->floorsource == nullptr)
		return;
	const FSectorPlane &plane = actor->floorsource->FloorPlane;
	// C is the upward part of the floor's normal, so a smaller value means a steeper slope.
	if (plane.C > SteepNormalZ)
		return;
	const fixed_t h = plane.HeightAt(actor->X, actor->Y);
	if (h > actor->FloorZ)
		return;
	// On a slope between the two limits, with its floor within a step, one touched sector with a
	// flatter floor is enough to hold the actor.
	if (plane.C > PushNormalZ && int64_t(h) >= int64_t(actor->FloorZ) - actor->maxstepheight)
	{
		for (const FSecnode *node = actor->touchlist; node != nullptr; node = node->thingNext)
		{
			if (node->sector->FloorPlane.C > SteepNormalZ)
				return;
		}
	}
	// The horizontal part of the normal points downhill, so adding it speeds the actor down the
	// slope in each tic.
	actor->MomX = WrapAdd(actor->MomX, plane.A);
	actor->MomY = WrapAdd(actor->MomY, plane.B);
}

// Things that stand on others: the step onto what the vertical move would
// run into.
void MoveVerticallyOverActors(AActor *actor)
{
	const bool passes = Has2(actor, AActor::MF2_CANPASS) || Has1(actor, AActor::MF_PICKUPITEM);
	if (!passes || Compat(CompatNoPassover))
	{
		P_MoveVertically(actor);
		return;
	}
	// A result means that the vertical move would run into this actor; the normal move is then
	// replaced by standing on it.
	AActor *onto = P_ProbeVerticalMove(actor);
	if (onto == nullptr)
	{
		P_MoveVertically(actor);
		actor->flagword2 &= ~AActor::MF2_ONACTOR;
		return;
	}
	FPlayer *player = BodyPlayer(actor);
	// The impact speed has to be judged here, before MomZ is cleared below.
	if (player != nullptr && !Has1(actor, AActor::MF_NOGRAVITY) && actor->MomZ < LandingThreshold(actor))
		P_PlayerLanded(actor, onto);
	const int64_t rise = TopOf(onto) - actor->Z;
	if (rise <= actor->maxstepheight)
	{
		if (player != nullptr)
		{
			// The eye drops by what the body rises, so the view climbs smoothly. Stepping up 16
			// units takes an eye height of 41 to 25, and the speed is raised to at least 2 units
			// per tic.
			player->eyeHeight = fixed_t(uint32_t(int64_t(player->eyeHeight) - rise));
			const int64_t standard = int64_t(P_ClassViewHeight(actor->FetchClass())) + player->crouchEyeDelta;
			const fixed_t speed = fixed_t((standard - player->eyeHeight) >> 3);
			if (player->eyeHeightSpeed < speed)
				player->eyeHeightSpeed = speed;
		}
		actor->Z = fixed_t(TopOf(onto));
	}
	// The flag lets SlowDown apply ground friction although Z is above FloorZ.
	actor->flagword2 |= AActor::MF2_ONACTOR;
	actor->MomZ = 0;
	P_CheckCrashState(actor);
}

void StepVertically(AActor *actor, bool blockedByActor)
{
	// A horizontal block by an actor also leads to the vertical check, because the actor may be
	// able to step onto it.
	if (actor->MomZ != 0 || blockedByActor)
	{
		MoveVerticallyOverActors(actor);
		return;
	}
	if (actor->Z == actor->FloorZ)
	{
		P_CheckCrashState(actor);
		return;
	}
	if (Has2(actor, AActor::MF2_FLOATBOB))
	{
		// The wave's current offset is taken off Z to see whether the actor would rest on the
		// floor without it. The mask needs BobPhases to be a power of two.
		const fixed_t bob = BobWave[uint32_t(actor->bobphase + LevelState.LevelTime) & (BobPhases - 1)];
		if (WrapSub(actor->Z, bob) == actor->FloorZ)
		{
			if (actor->Z <= actor->FloorZ)
				P_CheckCrashState(actor);
			return;
		}
	}
	MoveVerticallyOverActors(actor);
}
}  // namespace

void AActor::AdjustFloorClip()
{
	if ((flagword3 & MF3_KEEPFOOTCLIP) != 0)
		return;
	const fixed_t old = footclip;
	fixed_t shallowest = INT32_MAX;
	for (const FSecnode *node = touchlist; node != nullptr; node = node->thingNext)
	{
		const FSector *sector = node->sector;
		if (sector->FloorPlane.HeightAt(X, Y) != Z)
			continue;
		const fixed_t clip = P_TerrainOfFlat(sector->FloorTexture).footclip;
		// The shallowest clip wins, so touching one solid floor at the same height keeps the feet
		// from sinking. Floors at another height are ignored.
		if (clip < shallowest)
			shallowest = clip;
	}
	footclip = shallowest == INT32_MAX ? 0 : shallowest;
	FPlayer *player = BodyPlayer(this);
	if (player == nullptr || footclip == old)
		return;
	// The eye height takes the same change as the clip, and the call below lets it ease back to
	// the standard height.
	player->eyeHeight = WrapAdd(player->eyeHeight, WrapSub(footclip, old));
	ResetEyeHeightSpeed(this);
}

bool AActor::UpdateWaterLevel(fixed_t, bool splash)
{
	const uint8_t old = WaterLevel;
	WaterLevel = 0;
	FSector *sector = cursector;
	if (sector == nullptr)
		return false;
	uint8_t level = 0;
	fixed_t splashZ = FloorSpawnZ;
	bool transferOnly = false;
	if ((sector->MoreFlags & SECF_UnderWaterMask) != 0)
	{
		level = 3;
	}
	else if (HasWaterTransfer(sector))
	{
		const FSector *heights = sector->HeightSector;
		const fixed_t f = heights->FloorPlane.HeightAt(X, Y);
		splashZ = f;
		if (Z < f)
		{
			level = 1;
			// Level 1 means feet in the water, 2 more than half the body, 3 the eyes or the top of
			// the body. With a height of 56, a surface 30 above Z passes the half of 28 and gives
			// level 2.
			if (int64_t(Z) < int64_t(f) - (height >> 1))
				level = 2;
			if (int64_t(f) >= TopOf(this) ||
			    (playerrecord != nullptr && int64_t(f) >= int64_t(Z) + playerrecord->eyeHeight))
				level = 3;
		}
		else if (TopOf(this) > heights->CeilingPlane.HeightAt(X, Y))
		{
			level = 3;
		}
		transferOnly = (heights->MoreFlags & SECF_UnderWaterMask) == 0;
	}
	WaterLevel = level;
	bool liquid = false;
	// The splash belongs to the moment of entry, so it needs the stored state to be zero and the
	// new level to be above it.
	if (waterfloorstate == 0 && level != 0 && splash)
		liquid = P_TerrainSplash(this, sector, splashZ);
	waterfloorstate = level;
	// A transfer without the underwater flag gives a splash but no swimming: waterfloorstate keeps
	// the new level, while WaterLevel goes back to the old one.
	if (transferOnly)
		WaterLevel = old;
	return liquid;
}

const FTerrainRecord &P_GetFloorTerrain(const AActor *actor)
{
	int texture = actor->floortexture;
	// Zero in the actor's own field stands for no stored texture, and the sector's floor is used
	// instead.
	if (texture == 0 && actor->cursector != nullptr)
		texture = actor->cursector->FloorTexture;
	return P_TerrainOfFlat(texture);
}

void P_ThrustActor(AActor *actor, angle_t angle, fixed_t speed)
{
	actor->MomX = WrapAdd(actor->MomX, FixedMul(speed, Cosine(angle)));
	actor->MomY = WrapAdd(actor->MomY, FixedMul(speed, Sine(angle)));
}

void P_FloorImpactSplash(AActor *actor)
{
	if (Has2(actor, AActor::MF2_FLOATBOB) || Has3(actor, AActor::MF3_DONTSPLASH))
		return;
	for (const FSecnode *node = actor->touchlist; node != nullptr; node = node->thingNext)
	{
		FSector *sector = node->sector;
		if (sector->FloorPlane.HeightAt(actor->X, actor->Y) != actor->Z)
			continue;
		// With a water transfer the surface is not the real floor, and UpdateWaterLevel makes the
		// splash there. The first sector whose floor is at Z settles the matter either way.
		if (!HasWaterTransfer(sector))
			P_TerrainSplash(actor, sector, FloorSpawnZ);
		return;
	}
}

void P_CheckTransferTriggers(AActor *actor, fixed_t oldZ, bool oldIsEye)
{
	FSector *sector = actor->cursector;
	if (IsPredicted(actor) || sector == nullptr || sector->HeightSector == nullptr || sector->ActionChain == nullptr)
		return;
	const FSector *heights = sector->HeightSector;
	const int64_t eye = actor->playerrecord != nullptr ? actor->playerrecord->eyeHeight : actor->height >> 1;
	// oldZ may be given as an eye height or as a base height; only the base needs the eye offset
	// added.
	const int64_t oldEye = int64_t(oldZ) + (oldIsEye ? 0 : eye);
	const int64_t newEye = int64_t(actor->Z) + eye;
	const fixed_t f = heights->FloorPlane.HeightAt(actor->X, actor->Y);
	const fixed_t c = heights->CeilingPlane.HeightAt(actor->X, actor->Y);
	if (oldZ > f && actor->Z <= f)
		TriggerSector(sector, actor, SECSPAC_HitFakeFloor);
	// One side of each test includes equality and the other does not, so an eye that rests exactly
	// on the surface fires once and not again in each tic.
	if (oldEye <= f && newEye > f)
		TriggerSector(sector, actor, SECSPAC_EyesSurface);
	else if (oldEye > f && newEye <= f)
		TriggerSector(sector, actor, SECSPAC_EyesDive);
	if ((heights->MoreFlags & SECF_FakeFloorOnly) != 0)
		return;
	if (oldEye <= c && newEye > c)
		TriggerSector(sector, actor, SECSPAC_EyesAboveC);
	else if (oldEye > c && newEye <= c)
		TriggerSector(sector, actor, SECSPAC_EyesBelowC);
}

void P_PlayerLanded(AActor *actor, AActor *onto)
{
	FPlayer *player = BodyPlayer(actor);
	// The dip of the view comes before the test for prediction, so it also shows while the move is
	// only predicted; damage and sounds do not.
	if (player != nullptr)
		player->eyeHeightSpeed = actor->MomZ >> 3;
	if (IsPredicted(actor))
		return;
	P_LandingDamage(actor);
	if (actor->playerrecord == nullptr || actor->playerrecord->morphTimeLeft != 0 || actor->health <= 0)
		return;
	bool grunted = false;
	if (actor->MomZ < GruntLandingSpeed)
	{
		S_PlayNamed(actor, SeeSoundChannel, "*grunt", 1, ATTN_NORM);
		grunted = true;
	}
	// Liquid silences the landing sound, but not when the player came down on another actor.
	if (onto == nullptr && P_GetFloorTerrain(actor).liquid != 0)
		return;
	// If both names lead to the same sound for this player, the grunt already covers it.
	if (grunted && S_ResolveActorPlayerSound(actor, S_SoundIdOf("*grunt")) ==
	                   S_ResolveActorPlayerSound(actor, S_SoundIdOf("*land")))
		return;
	S_PlayNamed(actor, 0, "*land", 1, ATTN_NORM);
}

void P_MoveHorizontally(AActor *actor, fixed_t scrollX, fixed_t scrollY)
{
	FPositionTest &test = PositionTest;
	FPlayer *player = BodyPlayer(actor);
	const FPlayer *record = actor->playerrecord;
	fixed_t maxMove = MaxStepMove;
	if (actor->WaterLevel > 0 && !Has1(actor, AActor::MF_MISSILE) &&
	    !(record != nullptr && record->crouchEyeOffset < DeepCrouchOffset))
		maxMove = MaxWaterStepMove;
	PushByWind(actor);
	ClampMomentum(actor, maxMove);
	// The push is added after clamping, so scrollers can carry an actor past the limit on its own
	// momentum.
	fixed_t xmove = ApplyScroll(actor->MomX, scrollX);
	fixed_t ymove = ApplyScroll(actor->MomY, scrollY);
	if (xmove == 0 && ymove == 0)
	{
		if (Has1(actor, AActor::MF_SKULLFLY))
			StopCharging(actor);
		return;
	}

	const bool onfloor = P_AdjustMoveForSlope(actor, xmove, ymove);
	int32_t steps = StepCount(actor, xmove, ymove);
	test.RipperPass = Has2(actor, AActor::MF2_RIPPER);
	// A new move forgets the last ripped thing, so a ripper can hurt it again in the next tic.
	if (test.RipperPass)
		test.LastRippedThing = nullptr;
	const bool pushed = scrollX != 0 || scrollY != 0;
	const bool wallRun = player != nullptr && Compat(CompatWallRun);
	fixed_t startX = actor->X, startY = actor->Y;
	for (int32_t k = 1; k <= steps; ++k)
	{
		const fixed_t x = StepPoint(startX, xmove, k, steps), y = StepPoint(startY, ymove, k, steps);
		if (P_AttemptMove(actor, x, y, true, onfloor))
		{
			if (IsDestroyed(actor))
				return;
			// The move succeeded but the actor stands somewhere else, so the course is shifted
			// there. With a move of 30, after step 1 of 3, the start becomes X less 10, and step 2
			// aims at X plus 10. Momentum cleared on the way ends the movement.
			if (actor->X == x && actor->Y == y)
				continue;
			if (actor->MomX == 0 && actor->MomY == 0)
				break;
			startX = WrapSub(actor->X, fixed_t(int64_t(xmove) * k / steps));
			startY = WrapSub(actor->Y, fixed_t(int64_t(ymove) * k / steps));
			continue;
		}
		if (IsDestroyed(actor))
			return;
		const bool slides = Has2(actor, AActor::MF2_SLIDESONWALLS | AActor::MF2_BLASTED) || pushed;
		if (Has1(actor, AActor::MF_MISSILE))
		{
			MissileContact(actor);
			test.RipperPass = false;
			return;
		}
		// Without a sliding flag or an outside push, a blocked actor stops dead.
		if (!slides)
		{
			actor->MomX = actor->MomY = 0;
			break;
		}
		const fixed_t stepX = fixed_t(int64_t(xmove) / steps), stepY = fixed_t(int64_t(ymove) / steps);
		if (test.TestBlockThing != nullptr)
		{
			SlideAroundActor(actor, stepX, stepY);
			break;
		}
		// A player who wades or swims against a two-sided line gets an upward speed of 3.5 units,
		// enough of a lift to climb the edge.
		if (player != nullptr && (actor->WaterLevel == 1 || actor->WaterLevel == 2) && PressesMovementKey(actor) &&
		    test.TestBlockLine != nullptr && test.TestBlockLine->BackSector != nullptr)
			actor->MomZ = ClimbOutSpeed;
		// The wall run mode slides with the whole momentum at each blocked step; otherwise just
		// one step's share is used.
		if (wallRun)
			P_SlideAlongWalls(actor, actor->MomX, actor->MomY, 1);
		else
			P_SlideAlongWalls(actor, stepX, stepY, steps);
		if (IsDestroyed(actor))
			return;
		if (actor->MomX == 0 && actor->MomY == 0)
			break;
		if (!wallRun)
		{
			// The remaining steps follow the momentum that the slide left. This must precede the
			// new start point, which is computed from xmove and ymove.
			xmove = actor->MomX;
			ymove = actor->MomY;
		}
		startX = WrapSub(actor->X, fixed_t(int64_t(xmove) * k / steps));
		startY = WrapSub(actor->Y, fixed_t(int64_t(ymove) * k / steps));
	}
	test.RipperPass = false;
	SlowDown(actor);
}

void P_MoveVertically(AActor *actor)
{
	FPlayer *player = BodyPlayer(actor);
	if (player != nullptr && actor->Z < actor->FloorZ)
	{
		// A floor that has come up under the player lowers the eye by the same amount, so the view
		// rises smoothly instead of jumping.
		player->eyeHeight = WrapSub(player->eyeHeight, WrapSub(actor->FloorZ, actor->Z));
		ResetEyeHeightSpeed(actor);
	}
	const bool bobs = Has2(actor, AActor::MF2_FLOATBOB);
	// Most actors move first and gain gravity for the next tic; bobbing ones gain it first.
	// Swapping the two would change their paths.
	if (!bobs)
		actor->Z = WrapAdd(actor->Z, actor->MomZ);
	if (actor->Z > actor->FloorZ && !Has1(actor, AActor::MF_NOGRAVITY))
		FallWithGravity(actor);
	if (bobs)
		actor->Z = WrapAdd(actor->Z, actor->MomZ);
	FloatTowardTarget(actor);
	if (player != nullptr && Has1(actor, AActor::MF_NOGRAVITY) && actor->Z > actor->FloorZ)
	{
		// A flying player drifts on a sine of the level time, up to an eighth of a unit per tic,
		// while vertical speed fades by friction.
		const uint32_t fine = uint32_t(FlyBobRate * uint32_t(LevelState.LevelTime)) & (FineAngles - 1);
		actor->Z = WrapAdd(actor->Z, FineSineTable[fine] / 8);
		actor->MomZ = FixedMul(actor->MomZ, FlyBobFriction);
	}
	if (actor->WaterLevel > 0 && !Has1(actor, AActor::MF_NOGRAVITY) && actor->cursector != nullptr)
		actor->MomZ = FixedMul(actor->MomZ, actor->cursector->Friction);

	// The floor comes before the ceiling test, which needs the corrected Z. A stop on either side
	// also leaves out the transfer triggers.
	if (actor->Z <= actor->FloorZ && LandOnFloor(actor) == EVertical::Stop)
		return;
	if (Has2(actor, AActor::MF2_FLOORCLIP) && !Has3(actor, AActor::MF3_KEEPFOOTCLIP))
		actor->AdjustFloorClip();
	if (TopOf(actor) > actor->CeilingZ && HitCeiling(actor) == EVertical::Stop)
		return;
	P_CheckTransferTriggers(actor, actor->ticstartz, false);
}

void AActor::Tick()
{
	if (curstate == nullptr)
	{
		Destroy();
		return;
	}
	// Stored before anything can move the actor; P_MoveVertically uses ticstartz to find the
	// surfaces crossed during the tic.
	ticstartx = X;
	ticstarty = Y;
	ticstartz = Z;
	TickInventory(this);
	if (IsDestroyed(this) || Has1(this, MF_SUSPENDED) || IsFrozen(this))
		return;
	BotController.NoticeActor(this);
	const fixed_t oldZ = Z;
	ApplyVerticalDrag(this);
	Fade(this);
	fixed_t pushX = 0, pushY = 0;
	ScrollPush(this, pushX, pushY);
	SlideDownSteepSlope(this);
	// A standing missile would leave P_MoveHorizontally before any collision test; the smallest
	// possible push keeps it able to hit things.
	if (Has1(this, MF_MISSILE) && MomX == 0 && MomY == 0 && damage != 0)
		MomX = 1;
	// The horizontal move can return without testing a position, and a thing left from another
	// actor would then mislead StepVertically.
	PositionTest.TestBlockThing = nullptr;
	P_MoveHorizontally(this, pushX, pushY);
	if (IsDestroyed(this))
		return;
	if (MomX == 0 && MomY == 0)
		flagword2 &= ~MF2_BLASTED;
	// The bob is added as the difference for this tic, apart from MomZ, so gravity and landing do
	// not take it for speed.
	if (Has2(this, MF2_FLOATBOB))
		Z = WrapAdd(Z, BobWaveDelta[uint32_t(bobphase + LevelState.LevelTime) & (BobPhases - 1)]);
	StepVertically(this, PositionTest.TestBlockThing != nullptr);
	if (IsDestroyed(this))
		return;
	UpdateWaterLevel(oldZ, true);
	// Prediction moves the actor but must not advance its states.
	if (IsPredicted(this))
		return;
	P_CountDownState(this);
}
