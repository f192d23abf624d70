// What hurts or heals a living player over time (hazard exposure, poison,
// regeneration, degeneration past the maximum, drowning), the refill of air,
// and the damage of landing hard. Every rhythm counts level tics, so all
// machines of a game deal the same damage on the same tic.
#include "play/actors/p_playerthink.h"

#include <algorithm>
#include <cstdlib>

#include "actordefs/d_dehacked.h"
#include "game/d_gameflags.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_playerthinkshared.h"
#include "sound/s_sound.h"

namespace
{
using namespace MoveShared;
using namespace PlayerThinkShared;

constexpr int GaspChannel = 2;
constexpr int RegenerateChannel = 3;
constexpr int LandChannel = 0;

// With a mask of the form 2^n - 1 this holds once every 2^n tics; a mask of 31, for example, would
// pass every 32nd tic.
bool OnRhythm(int32_t mask) { return (LevelState.HubTime & mask) == 0; }

void RunHazard(FPlayer *player)
{
	// The count drops before the test, so damage depends on what is left after this tic and stops
	// once that is at or below HazardLimit.
	if (player->hazardTics != 0)
		--player->hazardTics;
	if (OnRhythm(HazardRhythmMask) && player->hazardTics > HazardLimit)
		P_InflictDamage(player->body, nullptr, nullptr, HazardDamage, NAME_Slime, 0);
}

void RunPoison(FPlayer *player)
{
	if (player->poisonLeft == 0 || !OnRhythm(PoisonRhythmMask))
		return;
	// The last step may be larger than the poison left; the clamp ends it at 0, which the test
	// above takes as "not poisoned".
	player->poisonLeft = std::max(0, player->poisonLeft - PoisonStep);
	P_PoisonDamage(player, player->poisonSource, PoisonDamagePerStep, true);
}

void Regenerate(FPlayer *player)
{
	// A player at health 0 is not healed, so regeneration cannot bring back the dead.
	if (!OnRhythm(RegenerationRhythmMask) || (player->stateFlags & PLF_REGENERATION) == 0 || player->health == 0)
		return;
	APlayerPawn *body = player->body;
	const int32_t before = body->health;
	P_AddHealth(body, RegenerationAmount);
	// The sound plays only if health really changed, so a player who can gain no more stays quiet.
	if (body->health != before)
		S_PlayNamed(body, RegenerateChannel, "*regenerate", 1, ATTN_NORM);
}

void Degenerate(FPlayer *player)
{
	if (!sv_degeneration || LevelState.HubTime % DegenerationRhythm != 0)
		return;
	const int32_t maximum = DehackedMiscValues.MaxHealth;
	if (player->health <= maximum)
		return;
	// An excess below DegenerationSnap drops to the maximum at once, a larger one by 1 each time.
	// The difference is taken in 64 bits so that extreme values cannot overflow.
	player->health = int64_t(player->health) - maximum < DegenerationSnap ? maximum : player->health - 1;
	// Health is held in both the record and the body, and the two must stay equal.
	player->body->health = player->health;
}

bool BreathesFreely(const FPlayer *player)
{
	const APlayerPawn *body = player->body;
	return body->WaterLevel < 3 || Has2(body, AActor::MF2_INVULNERABLE) || (player->stateFlags & PLF_GODMODE) != 0;
}

void Drown(FPlayer *player)
{
	// An air supply of 0 or less turns drowning off for the level.
	if (LevelState.AirSupply <= 0)
		return;
	if (BreathesFreely(player))
	{
		// This runs each tic the player can breathe and pushes the deadline ahead again, so the
		// full supply counts from the last breath.
		P_GaspForAir(player->body);
		return;
	}
	if (LevelState.HubTime < player->airRunsOut || !OnRhythm(DrowningRhythmMask))
		return;
	const int64_t withoutAir = int64_t(LevelState.HubTime) - player->airRunsOut;
	// Damage grows by one for each full second without air: 2 * TICRATE tics past the deadline
	// give DrowningBaseDamage + 2. The cap is applied before narrowing to 32 bits.
	const int32_t damage = int32_t(std::min<int64_t>(DrowningBaseDamage + withoutAir / TICRATE, INT32_MAX));
	P_InflictDamage(player->body, nullptr, nullptr, damage, NAME_Drowning, 0);
}

// The server settings and the level flags add up, so one may ask for the old mode and the other
// for the new, which gives the combined mode.
uint32_t FallingDamageMode()
{
	uint32_t mode = 0;
	if (sv_oldfalldamage)
		mode |= FDM_Old;
	if (sv_falldamage)
		mode |= FDM_New;
	if (LevelState.Flags & LEVEL_OldFallingDamage)
		mode |= FDM_Old;
	if (LevelState.Flags & LEVEL_FallingDamage)
		mode |= FDM_New;
	return mode;
}

// The falling damage of each mode for a landing at speed v (16.16); 0 for
// none.
int32_t NewFallingDamage(const AActor *actor, int64_t v)
{
	if (v <= 23 * FRACUNIT)
		return 0;
	if (v >= 63 * FRACUNIT)
		return FallingDeathDamage;
	// 45590 is 16/23 in 16.16, so the damage starts at about 1 just above 23 units a tic. At 40
	// units m is about 27.8, m * m / 10 about 77.4, and the damage 77 - 24 = 53.
	const fixed_t m = FixedMul(fixed_t(v), 45590);
	int32_t damage = int32_t((FixedMul(m, m) / 10) >> FRACBITS) - 24;
	// Below 39 units a tic, damage above the body's health is cut to leave 1 health. With health
	// 30, a landing at 38 units would deal 45 and deals 29. A body already at health 1 gets no
	// such mercy.
	if (actor->MomZ > -39 * FRACUNIT && damage > actor->health && actor->health != 1)
		damage = int32_t(std::max<int64_t>(int64_t(actor->health) - 1, INT32_MIN));
	return damage;
}

int32_t OldFallingDamage(int64_t v)
{
	if (v <= 19 * FRACUNIT)
		return 0;
	if (v >= 84 * FRACUNIT)
		return FallingDeathDamage;
	// The square of a 16.16 speed has 32 fraction bits, so shifting by 39 also divides by 128. At
	// 40 units: 1600 * 11 / 128 = 137, less 30 is 107, halved 53. Just above 19 units this comes
	// to 0, which is raised to 1.
	const int32_t damage = int32_t((((v * v * 11) >> 39) - 30) / 2);
	return std::max(damage, 1);
}

int32_t CombinedFallingDamage(int64_t v)
{
	if (v <= 20 * FRACUNIT)
		return 0;
	// Just above 20 units this already gives 52, and 40 units give 104. There is no fixed death
	// value in this mode.
	return int32_t(v / 25000);
}
}  // namespace

// Damage from hazards and poison comes before regeneration, which tests for health 0. The body
// must exist, as the steps use it unchecked.
void P_RunPlayerHazards(FPlayer *player)
{
	RunHazard(player);
	RunPoison(player);
	Regenerate(player);
	Degenerate(player);
	Drown(player);
}

void P_GaspForAir(AActor *body)
{
	FPlayer *player = body != nullptr ? body->playerrecord : nullptr;
	if (player == nullptr)
		return;
	// The gasp depends on the old deadline, so this test must come before the refill overwrites
	// it.
	if (player->airRunsOut < LevelState.HubTime)
		S_PlayNamed(body, GaspChannel, "*gasp", 1, ATTN_NORM);
	player->airRunsOut = ClampToInt32(int64_t(LevelState.HubTime) + LevelState.AirSupply);
}

void P_LandingDamage(AActor *actor)
{
	const uint32_t mode = FallingDamageMode();
	// Widened before taking the absolute value, since that of INT32_MIN does not fit in 32 bits.
	const int64_t v = std::llabs(int64_t(actor->MomZ));
	int32_t damage = 0;
	if (mode == FDM_New)
		damage = NewFallingDamage(actor, v);
	else if (mode == FDM_Old)
		damage = OldFallingDamage(v);
	else if (mode == (FDM_New | FDM_Old))
		damage = CombinedFallingDamage(v);
	// A body already dead takes nothing more from landing.
	if (damage <= 0)
		return;
	if (FPlayer *player = actor->playerrecord)
	{
		S_PlayNamed(actor, LandChannel, "*land", 1, ATTN_NORM);
		P_AlertMonstersBySound(actor, actor, false);
		// God mode swaps only the fatal amount for GodModeFallingDamage; smaller damage is passed
		// on as computed.
		if (damage == FallingDeathDamage && (player->stateFlags & PLF_GODMODE))
			damage = GodModeFallingDamage;
	}
	P_InflictDamage(actor, nullptr, nullptr, damage, NAME_Falling, 0);
}
