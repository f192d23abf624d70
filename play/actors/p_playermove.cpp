// A player's turning and horizontal thrust from the tic command. The thrust
// is the move times the floor's move factor, scaled to the tic rate in 64
// bits; in the air only the level's air control of it is left. The view bob
// follows the same pushes.
#include "play/actors/p_playerthink.h"

#include <cstdio>

#include "game/d_netgame.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "maps/r_defs.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_playerthinkshared.h"
#include "play/actors/p_trymove.h"
#include "render/r_tables.h"

namespace
{
using namespace MoveShared;
using namespace PlayerThinkShared;

void Turn(FPlayer *player)
{
	AActor *body = player->body;
	// While a quick turn runs, its fixed step replaces the command's yaw, which is dropped for
	// those tics.
	if (player->quickTurnTics != 0)
	{
		--player->quickTurnTics;
		body->Angle += QuickTurnStep;
		return;
	}
	// The 16-bit yaw fills the upper half of the 32-bit angle, so 16384 turns by 90 degrees. The
	// shift is done unsigned so that negative turns wrap around the circle.
	body->Angle += uint32_t(int32_t(player->ticCmd.UserCmd.YawDelta)) << 16;
}

// move x moveFactor x 35 / 8960 in plain integers; a product past 64 bits or
// a thrust past 32 saturates.
fixed_t Thrust(int32_t move, int32_t moveFactor)
{
	int64_t product = 0;
	// Two 32-bit factors always fit in 64 bits, so only the multiplication by ThrustNumerator can
	// overflow, and the sign of the first product picks the limit.
	if (__builtin_mul_overflow(int64_t(move) * moveFactor, ThrustNumerator, &product))
		return (int64_t(move) * moveFactor) < 0 ? INT32_MIN : INT32_MAX;
	return ClampToInt32(product / ThrustDenominator);
}

void PushBob(FPlayer *player, angle_t angle, int32_t bobFactor, int16_t command)
{
	// The shift by 8 equals Thrust's 35 / 8960, which is 1/256: factor 2048 and command 6400 give
	// 51200 in both. The command is the raw one, so class speed does not change the bob.
	const fixed_t push = fixed_t(uint32_t(uint64_t(int64_t(bobFactor) * command) >> 8));
	player->bobVelX = WrapAdd(player->bobVelX, FixedMul(push, FineCosine(angle)));
	player->bobVelY = WrapAdd(player->bobVelY, FixedMul(push, FineSine(angle)));
}

void PushBody(AActor *body, angle_t angle, fixed_t thrust)
{
	body->MomX = WrapAdd(body->MomX, FixedMul(thrust, FineCosine(angle)));
	body->MomY = WrapAdd(body->MomY, FixedMul(thrust, FineSine(angle)));
}

// Swimming and flying bodies go where they look.
fixed_t TiltForward(AActor *body, fixed_t thrust)
{
	// Water of any depth or missing gravity counts as free movement.
	const bool free = body->WaterLevel != 0 || Has1(body, AActor::MF_NOGRAVITY);
	if (!free || body->Pitch == 0)
		return thrust;
	const angle_t pitch = angle_t(body->Pitch);
	const fixed_t rise = FixedMul(thrust, FineSine(pitch));
	// Positive pitch looks down, so a negative rise means moving upward. At water level 1 that
	// upward part is dropped, so wading players cannot climb out of the water by looking up.
	if (!(body->WaterLevel == 1 && rise < 0))
		body->MomZ = WrapSub(body->MomZ, rise);
	// The rest stays horizontal: at a pitch of 30 degrees half the thrust goes down and about 87
	// percent goes forward.
	return FixedMul(thrust, FineCosine(pitch));
}

void WriteMoveLine(const FPlayer *player, fixed_t forward, fixed_t side, int32_t moveFactor, fixed_t friction)
{
	if (NetDebugFile == nullptr)
		return;
	const AActor *body = player->body;
	fprintf(NetDebugFile, "move player for pl %d%c: (%d,%d,%d) (%d,%d) %d %d w%d [", PlayerNumber(player),
	        IsPredicting(player) ? 'p' : ' ', body->X, body->Y, body->Z, forward, side, moveFactor, friction,
	        int(body->WaterLevel));
	const FSector *first = Level.Sectors.Size() > 0 ? &Level.Sectors[0] : nullptr;
	// Lists the sectors the body touches by their index, taken as the distance from the first
	// sector of the level.
	for (const FSecnode *node = body->touchlist; node != nullptr; node = node->thingNext)
	{
		if (first != nullptr && node->sector != nullptr)
			fprintf(NetDebugFile, " %d", int(node->sector - first));
	}
	fputs("]\n", NetDebugFile);
	// Flushed after each line so that the log is complete up to the last move if the game stops
	// abruptly.
	fflush(NetDebugFile);
}
}  // namespace

void P_ApplyPlayerMovement(FPlayer *player)
{
	APlayerPawn *body = player->body;
	const FUserCmd &cmd = player->ticCmd.UserCmd;
	Turn(player);
	// Set before the early return below, so the floor state is fresh even on tics without a move
	// command.
	PlayerThink.onFloor = body->Z <= body->FloorZ || Has2(body, AActor::MF2_ONACTOR);
	if (cmd.ForwardSpeed == 0 && cmd.SideSpeed == 0)
		return;

	fixed_t friction = 0;
	int32_t moveFactor = P_ThingMoveFactor(body, friction);
	// Friction at or above NormalFrictionForBob takes the fixed factor; below it the bob follows
	// the floor's real move factor.
	int32_t bobFactor = friction < NormalFrictionForBob ? moveFactor : NormalBobFactor;
	if (!PlayerThink.onFloor && !Has1(body, AActor::MF_NOGRAVITY) && body->WaterLevel == 0)
	{
		// Bob and thrust are cut by the same air control, so the view does not sway more than the
		// body is pushed.
		bobFactor = FixedMul(bobFactor, LevelState.AirControl);
		moveFactor = FixedMul(moveFactor, LevelState.AirControl);
	}

	// Scaled copies; the command stays unchanged because PushBob needs its original speeds.
	int32_t forward = cmd.ForwardSpeed;
	int32_t side = cmd.SideSpeed;
	body->ScaleMoveInput(forward, side);
	forward = FixedMul(forward, body->speed);
	side = FixedMul(side, body->speed);
	// A crouch scale of one half halves thrust and bob alike. Morphed players are exempt.
	if (!IsMorphed(player) && player->crouchScale < FRACUNIT)
	{
		forward = FixedMul(forward, player->crouchScale);
		side = FixedMul(side, player->crouchScale);
		bobFactor = FixedMul(bobFactor, player->crouchScale);
	}

	fixed_t forwardThrust = Thrust(forward, moveFactor);
	const fixed_t sideThrust = Thrust(side, moveFactor);
	// The test is on the scaled thrust, so a command scaled down to nothing pushes neither the
	// body nor the bob.
	if (forwardThrust != 0)
	{
		PushBob(player, body->Angle, bobFactor, cmd.ForwardSpeed);
		forwardThrust = TiltForward(body, forwardThrust);
		PushBody(body, body->Angle, forwardThrust);
	}
	if (sideThrust != 0)
	{
		// Positive side speed goes to the right, a quarter turn clockwise from the facing. Unlike
		// the forward thrust it is never tilted by pitch.
		PushBob(player, body->Angle - ANGLE_90, bobFactor, cmd.SideSpeed);
		PushBody(body, body->Angle - ANGLE_90, sideThrust);
	}
	WriteMoveLine(player, forwardThrust, sideThrust, moveFactor, friction);

	// Predicted tics are undone after the frame, so they do not start the walk animation.
	if (!IsPredicting(player))
		body->EnterWalkAnimation();
	// The first tic with a move command brings the view back to the body, and clearing the bit
	// makes it happen once.
	if (player->stateFlags & PLF_VIEWTOBODY)
	{
		player->viewTarget = body;
		player->stateFlags &= ~PLF_VIEWTOBODY;
	}
}
