// Where a player's eyes are: the eye height that springs back after steps and
// landings, the bob of walking and standing, the clearance from floor and
// ceiling; and the death think, whose eyes sink to the floor while the body
// turns to face its killer.
#include "play/actors/p_playerthink.h"

#include <algorithm>
#include <cstdlib>

#include "game/d_gameflags.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "play/actors/p_playerthinkshared.h"
#include "render/r_tables.h"

namespace
{
using namespace MoveShared;
using namespace PlayerThinkShared;

// (bobVelX² + bobVelY²) >> 16 scaled by the player's move bob, capped at
// 16.0 before it is narrowed (the sum alone can pass 32 bits many times).
// A negative move bob leaves no bob.
fixed_t ScaledBob(uint64_t amount, fixed_t moveBob)
{
	if (moveBob <= 0)
		return 0;
	const uint64_t scale = uint64_t(moveBob);
	// The smallest product whose 16.16 value passes the cap.
	constexpr uint64_t overCap = (uint64_t(MaxBobAmount) + 1) << FRACBITS;
	// The cap is tested by division before multiplying, so amount * scale cannot overflow 64 bits.
	// With a scale of 0x4000 the limit is 1048577 * 4 = 4194308: an amount of 4194304 still
	// multiplies out to exactly 16.0, while 4194308 returns the cap here.
	if (amount >= (overCap + scale - 1) / scale)
		return MaxBobAmount;
	return fixed_t((amount * scale) >> FRACBITS);
}

int32_t BobAngle(int32_t period)
{
	// Widened before multiplying so a long game time does not overflow, then wrapped by the mask,
	// which needs FineAngles to be a power of two. With a period of 20, tic 5 gives FineAngles /
	// 4, the top of the sine.
	return int32_t((int64_t(LevelState.HubTime) * FineAngles / period) & (FineAngles - 1));
}

// The bob of the eyes this tic; sets bobAmount.
fixed_t Bob(FPlayer *player)
{
	const APlayerPawn *body = player->body;
	bool still = false;
	if (Has1(body, AActor::MF_NOGRAVITY) && !PlayerThink.onFloor)
		player->bobAmount = FlyingBobAmount;
	else
	{
		const int64_t x = player->bobVelX;
		const int64_t y = player->bobVelY;
		// The squares are added unsigned, since two of 2^62 would overflow a signed 64-bit sum. A
		// sum under 65536 shifts to 0 and counts as standing still: velocities of 200 and 100 raw
		// units give 50000.
		const uint64_t amount = (uint64_t(x * x) + uint64_t(y * y)) >> FRACBITS;
		still = amount == 0;
		player->bobAmount = still ? 0 : ScaledBob(amount, player->playerInfo.MoveBob);
	}
	if (!still)
	{
		const fixed_t swing = player->bobAmount >> (body->WaterLevel >= 2 ? 2 : 1);
		return FixedMul(FineSineTable[BobAngle(MoveBobPeriod)], swing);
	}
	if (player->health > 0)
		return FixedMul(player->playerInfo.StillBob, FineSineTable[BobAngle(StillBobPeriod)]);
	return 0;
}

// The eye height springs back towards the standing height, never below half
// of it.
void SpringEyeHeight(FPlayer *player, fixed_t standing)
{
	// A speed of 0 means at rest: the eyes then stay where they are unless they lie outside the
	// two limits below.
	player->eyeHeight = WrapAdd(player->eyeHeight, player->eyeHeightSpeed);
	if (player->eyeHeight > standing)
	{
		player->eyeHeight = standing;
		player->eyeHeightSpeed = 0;
	}
	else if (player->eyeHeight < standing / 2)
	{
		player->eyeHeight = standing / 2;
		if (player->eyeHeightSpeed <= 0)
			player->eyeHeightSpeed = 1;
	}
	if (player->eyeHeightSpeed == 0)
		return;
	player->eyeHeightSpeed = WrapAdd(player->eyeHeightSpeed, EyeHeightSpringStep);
	// A downward speed of a quarter unit becomes exactly 0 here, which would read as at rest and
	// leave the eyes low; 1 keeps the spring going upwards.
	if (player->eyeHeightSpeed == 0)
		player->eyeHeightSpeed = 1;
}

fixed_t UnderCeiling(const AActor *body, int64_t z)
{
	return ClampToInt32(std::min(z, int64_t(body->CeilingZ) - EyeClearance));
}

fixed_t InsideRoom(const AActor *body, int64_t z)
{
	// The floor limit is applied last and wins in a room under 8 units high: with the floor at 0
	// and the ceiling at 6 the eye goes to 2, then to 4.
	z = std::min(z, int64_t(body->CeilingZ) - EyeClearance);
	return ClampToInt32(std::max(z, int64_t(body->FloorZ) + EyeClearance));
}

void SinkEyes(FPlayer *player)
{
	AActor *body = player->body;
	if (body->FetchClass()->IsDescendantOf(&APlayerChunk::StaticClass))
	{
		player->eyeHeight = DeadEyeHeight;
		player->eyeHeightSpeed = 0;
		if (PlayerThink.onFloor && body->Pitch > ChunkRestPitch)
			body->Pitch += int32_t((int64_t(ChunkRestPitch) - body->Pitch) / 8);
		return;
	}
	if (Has1(body, AActor::MF_ICECORPSE))
		return;
	if (player->eyeHeight > DeadEyeHeight)
		player->eyeHeight = WrapSub(player->eyeHeight, FRACUNIT);
	// Catches the last partial step as well as eyes that began lower: 6.5 drops to 5.5 and is set
	// back to 6.
	if (player->eyeHeight < DeadEyeHeight)
		player->eyeHeight = DeadEyeHeight;
	player->eyeHeightSpeed = 0;
	if (std::llabs(int64_t(body->Pitch)) < DeadPitchStep)
		body->Pitch = 0;
	else
		body->Pitch += body->Pitch > 0 ? -DeadPitchStep : DeadPitchStep;
}

void FadeDeathCounters(FPlayer *player)
{
	if (player->painFlashCount != 0)
		--player->painFlashCount;
	if (player->poisonLeft != 0)
		--player->poisonLeft;
}

void FaceKiller(FPlayer *player)
{
	AActor *body = player->body;
	const AActor *attacker = player->lastAttacker;
	if (attacker == nullptr || attacker == body)
	{
		FadeDeathCounters(player);
		return;
	}
	const angle_t toward = R_VectorAngle(body->X, body->Y, attacker->X, attacker->Y);
	// Unsigned subtraction wraps, so a difference below 180 degrees means the shorter way is to
	// raise the angle; gap is its size either way.
	const angle_t delta = toward - body->Angle;
	const bool left = delta < ANGLE_180;
	const angle_t gap = left ? delta : angle_t(0) - delta;
	if (gap < FacingKillerAngle)
		FadeDeathCounters(player);
	// Gaps of 40 degrees or more turn the full 5 degrees; a gap of 16 turns 2, so the turn slows
	// as it closes.
	const angle_t turn = std::min<angle_t>(gap / 8, DeadTurnLimit);
	body->Angle += left ? turn : angle_t(0) - turn;
}

bool MayRespawn(const FPlayer *player)
{
	const bool use = (player->ticCmd.UserCmd.ButtonBits & BT_Use) != 0;
	const bool forced = (deathmatch != 0 || alwaysapplydmflags) && sv_forcerespawn;
	if (!(use || forced) || sv_norespawn)
		return false;
	// A player pressing use need not wait for respawnTime; a bot or a forced respawn must.
	return LevelState.HubTime >= player->respawnTime || (use && !player->botDriven);
}

void Respawn(FPlayer *player)
{
	player->bodyClass = nullptr;
	const bool again = Game.MultiplayerGame || (LevelState.Flags2 & LEVEL2_AllowRespawn) != 0;
	player->lifeState = again ? PST_Reborn : PST_Entering;
	if (player->body->counter1 > RespawnCounterLimit)
		player->body->counter1 = 0;
}
}  // namespace

void P_CalcViewHeight(FPlayer *player)
{
	APlayerPawn *body = player->body;
	// Called ahead of the lead boots return because it also sets bobAmount.
	const fixed_t bob = Bob(player);
	const fixed_t standing = WrapAdd(PawnViewHeight(body), player->crouchEyeDelta);
	if (player->stateFlags & PLF_LEADBOOTS)
	{
		player->eyeZ = UnderCeiling(body, int64_t(body->Z) + standing);
		return;
	}
	if (player->lifeState == PST_Live)
		SpringEyeHeight(player, standing);
	int64_t eye = int64_t(body->Z) + player->eyeHeight + (IsMorphed(player) ? 0 : bob);
	if (body->footclip != 0 && player->lifeState != PST_Dead && body->Z <= body->FloorZ)
		eye -= body->footclip;
	player->eyeZ = InsideRoom(body, eye);
}

void P_DeadPlayerThink(FPlayer *player)
{
	AActor *body = player->body;
	P_TickWeaponLayers(player);
	// Set before SinkEyes and the bob, which both read it.
	PlayerThink.onFloor = body->Z <= body->FloorZ;
	SinkEyes(player);
	P_CalcViewHeight(player);
	FaceKiller(player);
	if (MayRespawn(player))
		Respawn(player);
}
