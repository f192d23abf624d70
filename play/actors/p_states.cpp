// The actor state machine: entering a state (duration with the fast-monster
// rule, frame, brightness, the player-skin sprite, the action), following
// chains of zero-tic states, the per-tic countdown, and the small pickers of
// crash and conversation states. Actions may destroy the actor they run on,
// so every step that runs one checks the destroyed bit before going on.
#include "play/actors/p_mobj.h"

#include <unordered_set>

#include "actordefs/classmeta.h"
#include "actordefs/defaults.h"
#include "actordefs/info.h"
#include "console/c_print.h"
#include "core/objectclass.h"
#include "game/d_gameprofile.h"
#include "game/d_netgame.h"
#include "objects/a_commonactions.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_player.h"
#include "render/r_sprites.h"
#include "render/r_things.h"
#include "render/r_translate.h"

namespace
{
// The frozen colours: index 7 of the standard translations.
constexpr uint32_t FrozenTranslationIndex = 7;
// How far above the ceiling a hidden corpse is put.
constexpr fixed_t HiddenAboveCeiling = 4 * FRACUNIT;

// Classes whose zero-tic loop was already reported: one line per class.
std::unordered_set<const FObjectClass *> ReportedZeroTicLoops;

bool IsDestroyed(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

// Only positive durations are halved: a forever state (-1) would otherwise
// become a zero-tic one.
int32_t HalvedWhenFast(const AActor *actor, const FActorState *state, int32_t tics)
{
	if (tics <= 0 || !P_IsFastActor(actor))
		return tics;
	const bool faster = (actor->flagword5 & AActor::MF5_FASTER) != 0 && P_StateInRun(actor->seelabelstate, state);
	const bool fastMelee =
		(actor->flagword5 & AActor::MF5_FASTMELEE) != 0 && P_StateInRun(actor->meleelabelstate, state);
	if (!faster && !fastMelee)
		return tics;
	return tics - (tics >> 1);
}

bool IsPlayerBody(const AActor *actor)
{
	return actor->playerrecord != nullptr && actor->playerrecord->body == actor;
}

// A skin number comes from the peer's user info, so one outside the table
// keeps the class's own sprite.
bool SkinSprite(const AActor *actor, uint32_t &sprite)
{
	const int32_t skin = actor->playerrecord->playerInfo.Skin;
	if (skin < 0 || uint32_t(skin) >= Skins.Size())
		return false;
	sprite = uint32_t(Skins[skin].Sprite);
	return true;
}

// Steps 1 to 5 of entering a state: duration, frame, brightness, sprite.
void ShowState(AActor *actor, FActorState *state, bool skinRuleApplies)
{
	const int32_t oldSprite = actor->curstate != nullptr ? int32_t(actor->curstate->Sprite) : -1;
	actor->curstate = state;
	actor->statetics = HalvedWhenFast(actor, state, state->GetTics());
	P_ShowStateBrightness(actor, state);
	if (state->Sprite == KeepSpriteNumber)
		return;
	actor->frameindex = state->GetFrame();
	const bool spawnSprite = (actor->flagword4 & AActor::MF4_NOSKIN) == 0 && actor->spawnlabelstate != nullptr &&
	                         state->Sprite == actor->spawnlabelstate->Sprite;
	if (!spawnSprite)
	{
		actor->spriteindex = uint16_t(state->Sprite);
		return;
	}
	uint32_t sprite = state->Sprite;
	if (skinRuleApplies && IsPlayerBody(actor) && SkinSprite(actor, sprite))
	{
		actor->spriteindex = uint16_t(sprite);
		return;
	}
	if (int32_t(state->Sprite) != oldSprite)
		actor->spriteindex = uint16_t(state->Sprite);
}

void ReportZeroTicLoop(const AActor *actor)
{
	const FObjectClass *type = const_cast<AActor *>(actor)->FetchClass();
	if (!ReportedZeroTicLoops.insert(type).second)
		return;
	C_PrintAtLevel(PL_WARNING, "%s: a chain of zero-tic states does not end; it rests a tic.\n",
	               type->TypeName.GetText());
}

bool RemoveForNullState(AActor *actor)
{
	actor->curstate = nullptr;
	actor->Destroy();
	return false;
}

bool IsPredictedBody(const AActor *actor)
{
	return IsPlayerBody(actor) && (actor->playerrecord->stateFlags & PLF_PREDICTING) != 0;
}
}  // namespace

bool P_EnterState(AActor *actor, FActorState *state)
{
	if (NetDebugFile != nullptr && IsPredictedBody(actor))
		fprintf(NetDebugFile, "for pl %d: SetState while predicting!\n", int(actor->playerrecord - G_Players));
	for (int32_t zeroTicStates = 0; state != nullptr; ++zeroTicStates)
	{
		if (zeroTicStates >= MaxZeroTicStates)
		{
			ReportZeroTicLoop(actor);
			actor->statetics = 1;
			return true;
		}
		ShowState(actor, state, true);
		if (state->Action != nullptr)
		{
			CurrentActionState = state;
			state->Action(actor);
			if (IsDestroyed(actor))
				return false;
		}
		state = state->NextState;
		if (actor->statetics != 0)
			return true;
	}
	return RemoveForNullState(actor);
}

bool P_EnterStateNoAction(AActor *actor, FActorState *state)
{
	const bool skinRuleApplies = GameProfile.GameType != GAME_Talvo;
	for (int32_t zeroTicStates = 0; state != nullptr; ++zeroTicStates)
	{
		if (zeroTicStates >= MaxZeroTicStates)
		{
			ReportZeroTicLoop(actor);
			actor->statetics = 1;
			return true;
		}
		ShowState(actor, state, skinRuleApplies);
		state = state->NextState;
		if (actor->statetics != 0)
			return true;
	}
	return RemoveForNullState(actor);
}

bool P_StateInRun(const FActorState *first, const FActorState *state)
{
	for (const FActorState *run = first; run != nullptr; ++run)
	{
		if (run == state)
			return true;
		if (run->NextState != run + 1)
			return false;
	}
	return false;
}

void P_ForgetZeroTicLoopReports()
{
	ReportedZeroTicLoops.clear();
}

void P_CountDownState(AActor *actor)
{
	if (IsPredictedBody(actor))
		return;
	if (actor->statetics == -1)
	{
		P_NightmareRespawn(actor);
		return;
	}
	if (--actor->statetics != 0)
		return;
	P_EnterState(actor, actor->curstate != nullptr ? actor->curstate->NextState : nullptr);
}

DEFAULTS_ACCESS int32_t P_GibHealth(const AActor *actor)
{
	const FObjectClass *type = const_cast<AActor *>(actor)->FetchClass();
	const AActor *defaults = reinterpret_cast<const AActor *>(type->Defaults);
	const int32_t spawnHealth = defaults != nullptr ? defaults->health : actor->health;
	const int32_t standard = GameProfile.GameType == GAME_Tesk ? -spawnHealth : -(spawnHealth / 2);
	const int32_t limit = type->Meta.GetInt(ACMETA_GibHealth, standard);
	return limit > 0 ? -limit : limit;
}

void P_CheckCrashState(AActor *actor)
{
	if ((actor->flagword1 & AActor::MF_CORPSE) == 0)
		return;
	if ((actor->flagword3 & AActor::MF3_CRASHED) != 0 || (actor->flagword1 & AActor::MF_ICECORPSE) != 0)
		return;
	FActorState *crash = nullptr;
	if (actor->damagetype != 0)
		crash = actor->FindSubState(NAME_Crash, actor->damagetype, true);
	if (crash == nullptr)
	{
		if (actor->health < P_GibHealth(actor))
			crash = actor->FindSubState(NAME_Crash, NAME_Extreme, false);
		else
			crash = actor->FindState(NAME_Crash);
	}
	// Set first: the crash state's action may destroy the actor.
	actor->flagword3 |= AActor::MF3_CRASHED;
	if (crash != nullptr)
		P_EnterState(actor, crash);
}

void P_EnterConversationState(AActor *actor, EConversationState kind)
{
	static constexpr EPredefinedName Labels[] = {NAME_Greetings, NAME_Yes, NAME_No};
	if (uint32_t(kind) >= std::size(Labels))
		return;
	if (FActorState *state = actor->FindState(Labels[kind]))
		P_EnterState(actor, state);
}

void A_GenericFreezeDeath(AActor *actor)
{
	actor->translation = uint32_t(TRANSLATION_Standard) << 16 | FrozenTranslationIndex;
	A_FreezeDeath(actor);
}

void P_HideAboveCeiling(AActor *actor)
{
	actor->flagword1 &= ~(AActor::MF_SOLID | AActor::MF_SHOOTABLE | AActor::MF_FLOAT | AActor::MF_SKULLFLY);
	actor->flagword1 |= AActor::MF_CORPSE | AActor::MF_NOGRAVITY | AActor::MF_DROPOFF;
	actor->flagword2 &= ~AActor::MF2_CANPASS;
	actor->playerrecord = nullptr;
	actor->Z = fixed_t(int64_t(actor->CeilingZ) + HiddenAboveCeiling);
	actor->gravity = FRACUNIT;
	actor->MomX = actor->MomY = actor->MomZ = 0;
}
