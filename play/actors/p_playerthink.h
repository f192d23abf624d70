// The player think: what a player's tic command does to the body each game
// tic (turning, thrust, looking, jumping, crouching, flying and swimming),
// the eye height and view bob, the death think, the timers and hazards of a
// living player, the air supply and the falling damage of landing actors.
// Prediction runs the same think on a copy of the player, so everything the
// world would notice is skipped while PLF_PREDICTING is set.
#pragma once

#include <cstdint>

#include "core/basictypes.h"

class AActor;
struct FPlayer;

// Module state the movement and the death think leave for the jump, the view
// height and prediction.
struct FPlayerThinkState
{
	// The body touched its floor or stood on an actor when last looked at.
	bool onFloor = false;

	void Reset() { *this = FPlayerThinkState{}; }
};
extern FPlayerThinkState PlayerThink;

// Turning and horizontal thrust from the tic command.
void P_ApplyPlayerMovement(FPlayer *player);
// The eye height, the bob and the view's absolute height eyeZ.
void P_CalcViewHeight(FPlayer *player);
// The think of a dead player: the eyes sink, the body turns to its killer,
// and the use button asks for a respawn.
void P_DeadPlayerThink(FPlayer *player);
// A player whose air ran out gasps; the air is refilled to the level's supply
// either way. Bodies without a player are left alone.
void P_GaspForAir(AActor *body);

// A pitch command that centres the view, and an up move that stops flying.
constexpr int16_t CenterViewPitch = -32768;
constexpr int16_t StopFlyingUpMove = -32768;

// A quick turn: 9 tics of 20 degrees.
constexpr uint8_t QuickTurnTics = 9;
constexpr angle_t QuickTurnStep = 0x0E38E38E;
// Looking up stops at 32 degrees, looking down at 56.
constexpr int32_t LookUpLimit = -0x16C16C00;
constexpr int32_t LookDownLimit = 0x27D27D00;
// The bob never swings more than 16 units; the still bob takes 120 tics a
// swing, the walking bob 20.
constexpr fixed_t MaxBobAmount = 16 * FRACUNIT;
constexpr int32_t StillBobPeriod = 120;
constexpr int32_t MoveBobPeriod = 20;
// A flying body off its floor bobs half a unit.
constexpr fixed_t FlyingBobAmount = FRACUNIT / 2;
// The eyes stay this far inside the floor and the ceiling.
constexpr fixed_t EyeClearance = 4 * FRACUNIT;
// A crouch takes 6 steps of 1/12 between half and full height.
constexpr fixed_t CrouchStep = 5461;
constexpr fixed_t CrouchedScale = FRACUNIT / 2;
// Tics between two jumps.
constexpr int32_t JumpDelay = 18;
// What the jump button does in water and in flight.
constexpr fixed_t SwimUpSpeed = 4 * FRACUNIT;
constexpr fixed_t FlyUpSpeed = 3 * FRACUNIT;
// Up moves are clamped to this, then scaled by UpMoveScale to momentum.
constexpr int16_t UpMoveLimit = 768;
constexpr int32_t UpMoveScale = 512;
// Where a dead player's eyes come to rest.
constexpr fixed_t DeadEyeHeight = 6 * FRACUNIT;
// A body that attacked by charging runs straight ahead for a tic.
constexpr int16_t ChargeForwardMove = 100 * 256;
// The field of view jumps the last 7 degrees at once and otherwise closes a
// fortieth of the gap, at least 7 degrees, each tic.
constexpr float FovSnapDegrees = 7.0f;
constexpr float FovApproachRate = 0.025f;
// How the eye height springs back after a step or a landing: the speed grows
// by a quarter unit a tic.
constexpr fixed_t EyeHeightSpringStep = FRACUNIT / 4;
// The friction at and above which a floor counts as normal for the bob, and
// the bob factor used there.
constexpr fixed_t NormalFrictionForBob = 0xE800;
constexpr int32_t NormalBobFactor = 2048;
// Thrust is the move times the move factor times 35 / 8960.
constexpr int64_t ThrustNumerator = 35;
constexpr int64_t ThrustDenominator = 8960;

// Rhythms of the timed effects, in level tics (masks and a divisor).
constexpr int32_t HazardRhythmMask = 31;
constexpr int32_t PoisonRhythmMask = 15;
constexpr int32_t RegenerationRhythmMask = 31;
constexpr int32_t DegenerationRhythm = 35;
constexpr int32_t DrowningRhythmMask = 31;
// Hazard exposure above this hurts, HazardDamage at a time.
constexpr int32_t HazardLimit = 560;
constexpr int32_t HazardDamage = 5;
constexpr int32_t PoisonStep = 5;
constexpr int32_t PoisonDamagePerStep = 1;
constexpr int32_t RegenerationAmount = 5;
constexpr int32_t DegenerationSnap = 5;
// Drowning deals 2 and 1 more for every second without air.
constexpr int32_t DrowningBaseDamage = 2;
// The falling scream plays while the body drops between these speeds.
constexpr fixed_t FallingScreamFastest = -40 * FRACUNIT;
constexpr fixed_t FallingScreamSlowest = -35 * FRACUNIT;
// Morphed attacks count down 3 a tic.
constexpr int32_t PeckStep = 3;

// The death think's view: a detached head looks 19 degrees up, moving an
// eighth of the way each tic; other bodies level the view 3 degrees a tic.
constexpr int32_t ChunkRestPitch = -19 * 0xB60B60;
constexpr int32_t DeadPitchStep = 0x2222220;
// A dead body turns to its killer by an eighth of the angle, at most 5
// degrees a tic; within 10 degrees the flashes fade.
constexpr angle_t DeadTurnLimit = 0x38E38E0;
constexpr angle_t FacingKillerAngle = 10 * 0xB60B60;
// The body's first counter, the last damage, is kept small by a respawn.
constexpr int32_t RespawnCounterLimit = 2;

// Falling damage modes: the dmflags bits, which the level's falling-damage
// flags map onto.
enum EFallingDamageMode : uint32_t
{
	FDM_Old = 0x8,
	FDM_New = 0x10,
};
// A fall this fast or faster kills outright.
constexpr int32_t FallingDeathDamage = 1000000;
// What an outright kill leaves a god-mode player to take.
constexpr int32_t GodModeFallingDamage = 999;
