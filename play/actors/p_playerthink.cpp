// The per-tic think of a present player, in the fixed order every machine
// of a game runs it: the debug line, the field of view, input filtering,
// crouching, looking, the quick turn, movement, jumping and flying, the view
// height, and then the parts prediction skips (sector and terrain effects,
// use, the morph clock, the weapon layers, the counters and hazards).
#include "play/actors/p_playerthink.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/m_error.h"
#include "game/d_net.h"
#include "game/d_netgame.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "objects/a_morph.h"
#include "play/actors/p_actortic.h"
#include "play/actors/p_map.h"
#include "play/actors/p_playerthinkshared.h"
#include "play/actors/p_trymove.h"
#include "play/actors/p_uselines.h"
#include "play/world/p_specials.h"
#include "sound/s_sndinfo.h"
#include "sound/s_sound.h"
#include "sound/s_soundtable.h"

FPlayerThinkState PlayerThink;

namespace
{
using namespace MoveShared;
using namespace PlayerThinkShared;

constexpr int FallingScreamChannel = 2;
constexpr int JumpSoundChannel = 4;

void WriteTicLine(const FPlayer *player)
{
	// The line is written before the command is changed, so it shows the input as it arrived. The
	// flush gets it to the file even if the program stops later in this tic.
	if (NetDebugFile == nullptr || IsPredicting(player))
		return;
	const AActor *body = player->body;
	const FUserCmd &cmd = player->ticCmd.UserCmd;
	fprintf(NetDebugFile, "tic %d for pl %d: (%d, %d, %d, %u) b:%02x p:%d y:%d f:%d s:%d u:%d\n", Net.GameTicCount,
	        PlayerNumber(player), body->X, body->Y, body->Z, unsigned(body->Angle >> AngleToFineShift),
	        unsigned(cmd.ButtonBits), cmd.PitchDelta, cmd.YawDelta, cmd.ForwardSpeed, cmd.SideSpeed, cmd.UpSpeed);
	fflush(NetDebugFile);
}

void ApproachWantedFov(FPlayer *player)
{
	if (player->currentFov == player->wantedFov)
		return;
	const float gap = player->wantedFov - player->currentFov;
	if (std::fabs(gap) < FovSnapDegrees)
	{
		player->currentFov = player->wantedFov;
		return;
	}
	// Each tic closes a fraction of the gap, but at least FovSnapDegrees. A bare fraction would
	// shrink along with the gap and creep on without arriving; smaller gaps were closed above.
	const float step = std::max(FovSnapDegrees, std::fabs(gap) * FovApproachRate);
	player->currentFov += gap > 0 ? step : -step;
}

void FilterInput(FPlayer *player)
{
	FUserCmd &cmd = player->ticCmd.UserCmd;
	if (Game.GameState == GS_TitleLevel)
	{
		cmd = FUserCmd{};
		return;
	}
	// The command is changed in place, so the later steps see the filtered one. A locked player
	// keeps only the use button and loses a quick turn under way; a frozen one can still turn and
	// press buttons.
	if (player->stateFlags & PLF_LOCKED)
	{
		cmd.ButtonBits &= BT_Use;
		cmd.PitchDelta = cmd.YawDelta = cmd.RollDelta = 0;
		cmd.ForwardSpeed = cmd.SideSpeed = cmd.UpSpeed = 0;
		player->quickTurnTics = 0;
	}
	else if (player->stateFlags & PLF_FROZEN)
		cmd.ForwardSpeed = cmd.SideSpeed = cmd.UpSpeed = 0;
	// Jump wins when both are held, so Crouch then sees its button as released and lets the player
	// rise.
	if (cmd.ButtonBits & BT_Jump)
		cmd.ButtonBits &= uint8_t(~BT_Crouch);
}

void ResetCrouch(FPlayer *player)
{
	player->crouchScale = FRACUNIT;
	player->crouchEyeDelta = 0;
	player->crouchEyeOffset = 0;
	player->crouchMotion = 0;
	player->crouchToggle = 0;
}

// Whether the body fits at its own place with the class height scaled; its
// own height comes back either way.
bool FitsAtScale(APlayerPawn *body, fixed_t scale)
{
	const fixed_t height = body->height;
	// This height is only for the trial move. The lasting one comes from APlayerPawn::Tick, which
	// works it out from crouchScale.
	body->height = FixedMul(ClassHeight(body), scale);
	const bool fits = P_AttemptMove(body, body->X, body->Y, false, false);
	body->height = height;
	return fits;
}

// One crouch step down (-1) or up (1); whether the scale changed.
bool StepCrouch(FPlayer *player, int direction)
{
	APlayerPawn *body = player->body;
	if (direction < 0)
	{
		if (player->crouchScale <= CrouchedScale)
			return false;
		player->crouchMotion = -1;
		player->crouchScale -= CrouchStep;
		FitsAtScale(body, player->crouchScale);
		return true;
	}
	// Rising needs headroom, summed in 64 bits so that it cannot overflow, and then a body that
	// fits one step taller; otherwise the step is taken back below. A step past either end of the
	// range is trimmed by ApplyCrouchScale.
	if (player->crouchScale >= FRACUNIT || int64_t(body->Z) + body->height >= body->CeilingZ)
		return false;
	player->crouchMotion = 1;
	player->crouchScale += CrouchStep;
	if (FitsAtScale(body, player->crouchScale))
		return true;
	player->crouchScale -= CrouchStep;
	return false;
}

void ApplyCrouchScale(FPlayer *player)
{
	APlayerPawn *body = player->body;
	const fixed_t viewHeight = PawnViewHeight(body);
	const fixed_t oldEyeHeight = player->eyeHeight;
	player->crouchScale = std::clamp(player->crouchScale, CrouchedScale, fixed_t(FRACUNIT));
	// With a view height of 41 units and a scale of half FRACUNIT, the eye is at 20.5 and
	// crouchEyeDelta is -20.5. The trigger check needs the eye height from before the step, which
	// is why it was saved above.
	player->eyeHeight = FixedMul(viewHeight, player->crouchScale);
	player->crouchEyeDelta = WrapSub(player->eyeHeight, viewHeight);
	P_CheckTransferTriggers(body, WrapAdd(body->Z, oldEyeHeight), true);
}

void Crouch(FPlayer *player)
{
	if (IsMorphed(player) || player->health < 1 || !G_CrouchAllowed())
	{
		ResetCrouch(player);
		return;
	}
	if ((player->stateFlags & PLF_LOCKED) == 0)
	{
		const bool held = (player->ticCmd.UserCmd.ButtonBits & BT_Crouch) != 0;
		// Zero lets the button decide; another value is itself the direction. A held button
		// cancels it from the next tic on: after Jump has set 1, the player still goes up in this
		// tic and down in the one after.
		int direction = player->crouchToggle;
		if (direction == 0)
			direction = held ? -1 : 1;
		else if (held)
			player->crouchToggle = 0;
		if (StepCrouch(player, direction))
			ApplyCrouchScale(player);
	}
	const fixed_t standing = PawnViewHeight(player->body);
	// Worked out even in tics without a step. It is 0 at full scale, which is how Jump tells a
	// standing player from a crouched one.
	player->crouchEyeOffset = WrapSub(0, FixedMul(FRACUNIT - player->crouchScale, standing));
}

void Look(FPlayer *player)
{
	AActor *body = player->body;
	const int16_t pitch = player->ticCmd.UserCmd.PitchDelta;
	if (!G_FreelookAllowed() || pitch == CenterViewPitch)
	{
		body->Pitch = 0;
		return;
	}
	if (pitch == 0)
		return;
	// Taken in 64 bits: a pitch near either end of its range must not wrap
	// round to the other side.
	const int64_t wanted = int64_t(body->Pitch) - (int64_t(pitch) << 16);
	// A positive delta looks up, toward lower pitch values, so only the limit on the side of the
	// move has to be checked.
	if (pitch > 0)
		body->Pitch = int32_t(std::max<int64_t>(wanted, LookUpLimit));
	else
		body->Pitch = int32_t(std::min<int64_t>(wanted, LookDownLimit));
}

bool Pressed(const FPlayer *player, uint8_t button)
{
	return (player->ticCmd.UserCmd.ButtonBits & button) != 0 && (player->previousButtons & button) == 0;
}

void Jump(FPlayer *player)
{
	APlayerPawn *body = player->body;
	// The order is one of precedence: a crouched player stands up instead, a swimmer or flyer gets
	// a fixed speed, and only a body on the floor with no delay left has its jump speed added.
	if (player->crouchEyeOffset != 0)
	{
		player->crouchToggle = 1;
		return;
	}
	if (body->WaterLevel >= 2)
	{
		body->MomZ = SwimUpSpeed;
		return;
	}
	if (Has1(body, AActor::MF_NOGRAVITY))
	{
		body->MomZ = FlyUpSpeed;
		return;
	}
	if (!G_JumpAllowed() || !PlayerThink.onFloor || player->jumpDelayTics != 0)
		return;
	// With the default jumpz of 8 units, a high jump adds 16.
	const fixed_t speed = (player->stateFlags & PLF_HIGHJUMP) ? WrapAdd(body->jumpz, body->jumpz) : body->jumpz;
	body->MomZ = WrapAdd(body->MomZ, speed);
	if (!IsPredicting(player))
		S_PlayNamed(body, JumpSoundChannel, "*jump", 1, ATTN_NORM);
	body->flagword2 &= ~AActor::MF2_ONACTOR;
	player->jumpDelayTics = JumpDelay;
}

void MoveUp(FPlayer *player)
{
	APlayerPawn *body = player->body;
	int16_t &up = player->ticCmd.UserCmd.UpSpeed;
	// This value is an order and not a speed, so it is tested before the clamp could turn it into
	// one.
	if (up == StopFlyingUpMove)
	{
		if (Has1(body, AActor::MF_NOGRAVITY) && body->WaterLevel < 2)
			body->flagword1 &= ~AActor::MF_NOGRAVITY;
		return;
	}
	if (up == 0)
		return;
	up = std::clamp<int16_t>(up, -UpMoveLimit, UpMoveLimit);
	if (body->WaterLevel >= 2 || Has2(body, AActor::MF2_FLIGHTMODE))
	{
		body->MomZ = int32_t(up) * UpMoveScale;
		if (body->WaterLevel < 2 && !Has1(body, AActor::MF_NOGRAVITY))
		{
			body->flagword2 |= AActor::MF2_FLIGHTMODE;
			body->flagword1 |= AActor::MF_NOGRAVITY;
		}
		return;
	}
	if (up <= 0 || IsPredicting(player))
		return;
	if (AInventory *wings = body->FindInventoryByName("ArtiFly"))
		body->UseInventory(wings);
}

void ScreamWhileFalling(FPlayer *player)
{
	APlayerPawn *body = player->body;
	// Downward speeds are negative, so the fastest fall is the lower bound of the range and the
	// slowest the upper one.
	if (body->MomZ < FallingScreamFastest || body->MomZ > FallingScreamSlowest || IsMorphed(player) ||
	    body->WaterLevel != 0)
		return;
	const uint32_t id = S_ResolveActorPlayerSound(body, S_SoundIdOf("*falling"));
	if (id != 0 && !S_IsActorPlayingSound(body, FallingScreamChannel, int(id)))
		S_PlayId(body, FallingScreamChannel, int(id), 1, ATTN_NORM);
}

void ApplySurroundings(FPlayer *player)
{
	APlayerPawn *body = player->body;
	const FSector *sector = body->cursector;
	if (sector != nullptr && (sector->Special != 0 || sector->DamageAmount != 0))
		P_ApplySectorToPlayer(player);
	P_CheckTerrainDamage(player, P_GetFloorTerrain(body));
}

void RunMorphClock(FPlayer *player)
{
	if (!IsMorphed(player))
		return;
	// Counted down to 0 and no further: a negative count would read as
	// still pecking.
	if (player->peckTics != 0)
		player->peckTics = std::max(0, player->peckTics - PeckStep);
	if (--player->morphTimeLeft == 0)
		P_RestorePlayerForm(player, false);
}

void CountDown(int32_t &counter)
{
	if (counter != 0)
		--counter;
}

// What prediction leaves out: everything the world or the other players
// would notice.
void RunWorldEffects(FPlayer *player)
{
	ApplySurroundings(player);
	ScreamWhileFalling(player);
	if (Pressed(player, BT_Use))
		P_UseLines(player);
	RunMorphClock(player);
	P_TickWeaponLayers(player);
	CountDown(player->painFlashCount);
	CountDown(player->pickupFlashCount);
	P_RunPlayerHazards(player);
}
}  // namespace

void P_RunPlayerTic(FPlayer *player)
{
	APlayerPawn *body = player->body;
	if (body == nullptr)
		I_RaiseError("No player %d start\n", PlayerNumber(player) + 1);
	FUserCmd &cmd = player->ticCmd.UserCmd;

	WriteTicLine(player);
	ApproachWantedFov(player);
	CountDown(player->inventoryBarTics);
	// The player's state decides. The body's flag is written anew in each tic, so a change made to
	// it elsewhere does not last.
	if (player->stateFlags & PLF_NOCLIP)
		body->flagword1 |= AActor::MF_NOCLIP;
	else
		body->flagword1 &= ~AActor::MF_NOCLIP;
	// The flag forces one tic of forward charge and is cleared at once. It is handled before
	// FilterInput so that a locked or frozen player still gets no forward speed.
	if (Has1(body, AActor::MF_JUSTATTACKED))
	{
		body->flagword1 &= ~AActor::MF_JUSTATTACKED;
		cmd.YawDelta = 0;
		cmd.ForwardSpeed = ChargeForwardMove;
		cmd.SideSpeed = 0;
	}
	FilterInput(player);
	Crouch(player);

	if (player->lifeState == PST_Dead)
	{
		ResetCrouch(player);
		P_DeadPlayerThink(player);
		return;
	}
	if (player->jumpDelayTics != 0)
		--player->jumpDelayTics;
	if (IsMorphed(player) && !IsPredicting(player))
		body->MorphedTick();
	Look(player);
	if (Pressed(player, BT_QuickTurn))
		player->quickTurnTics = QuickTurnTics;

	// A reaction time of 18 means 18 tics without movement, jumping or flying input, though Look
	// has already run by then.
	if (body->reactiontime != 0)
		--body->reactiontime;
	else
	{
		P_ApplyPlayerMovement(player);
		if (cmd.ButtonBits & BT_Jump)
			Jump(player);
		MoveUp(player);
	}
	P_CalcViewHeight(player);
	if (!IsPredicting(player))
		RunWorldEffects(player);
	// The filtered buttons are stored. A quick turn button held through a lock was stripped from
	// them, so it counts as newly pressed once the lock ends.
	player->previousButtons = cmd.ButtonBits;
}
