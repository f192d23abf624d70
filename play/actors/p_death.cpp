// An actor's death: the corpse it becomes, its death special, the kill
// counts and the deathmatch score, the dead player's bookkeeping and the
// death state; and the kill of every monster on the map.
#include "play/actors/actor.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "actordefs/classmeta.h"
#include "actordefs/d_dehacked.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/stringtable.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/d_netgame.h"
#include "game/d_userinfotext.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/b_announcer.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_obituary.h"
#include "play/actors/p_player.h"
#include "play/world/p_lnspec.h"
#include "scripting/p_script.h"
#include "ui/menus/am_automap.h"
#include "ui/statusbar/hudmessages.h"
#include "ui/statusbar/sbar.h"

namespace
{
// Takes an actor from its last hit to its death state, in an order set by AActor::Die. Carried
// items are told first, missiles detonate and leave early, and other actors become lowered
// corpses, run their special, are scored and then enter a state chosen by damage type, ice or gib
// health. Scoring reads the victim's streaks before the player bookkeeping zeroes them. Choosing
// the state comes last because it can rewrite the damage type or destroy the actor. The kill-all
// walk is separate: it calls KillAllDamage on awake monsters and bounds itself by a visit count.
FRandomStream ActorDieRandom("ActorDie");
FRandomStream BotRespawnRandom("BotRespawn");

constexpr uint32_t LoseFragBit = 0x8000;
constexpr int DeathScriptType = 3;
constexpr int32_t RespawnDelayTics = 35;
// Frags further apart than this start a new multi-kill.
constexpr int32_t MultiKillWindow = 105;
constexpr int32_t SpreeStep = 5;
constexpr int32_t LastSpreeMessage = 25;
constexpr uint32_t SpreeMessageId = MakeHUDMessageId('K', 'S', 'P', 'R');
constexpr uint32_t MultiKillMessageId = MakeHUDMessageId('M', 'K', 'I', 'L');
constexpr int SpreeTextColor = 9;
constexpr int MultiKillTextColor = 6;
constexpr float ScoreMessageX = 1.5f;
constexpr float SpreeMessageY = 0.2f;
constexpr float MultiKillMessageY = 0.8f;
constexpr float ScoreMessageHold = 3.0f;
constexpr float ScoreMessageFadeOut = 0.5f;
// The walk of every monster visits at most this many beyond twice the
// actors it started with: deaths that spawn monsters cannot keep it going.
constexpr int64_t KillAllExtraVisits = 1024;

constexpr int AllTickingStats = 128;

bool IsDestroyed(const DObject *object)
{
	return (object->ObjectFlags & OF_PendingDestroy) != 0;
}

// The link must hold both ways: an actor that still points at a player whose body is now another
// actor does not count.
bool IsPlayersBody(const AActor *actor)
{
	return actor != nullptr && actor->playerrecord != nullptr && actor->playerrecord->body == actor;
}

// The pointer must lie inside G_Players, since the number is its distance from the start of that
// array.
int PlayerNumber(const FPlayer *player)
{
	return int(player - G_Players);
}

bool CountsAsKill(const AActor *actor)
{
	return (actor->flagword1 & AActor::MF_COUNTKILL) != 0 && (actor->flagword1 & AActor::MF_FRIENDLY) == 0;
}

void TraceDeath(const AActor *actor)
{
	if (NetDebugFile == nullptr || actor->playerrecord == nullptr)
		return;
	const FPlayer *player = actor->playerrecord;
	const bool predicting = (player->stateFlags & PLF_PREDICTING) != 0;
	fprintf(NetDebugFile, "died (%d) on tic %d (%s)\n", PlayerNumber(player), Net.GameTicCount,
	        predicting ? "predicting" : "real");
}

// An item's hook may take other items out of the chain or destroy them:
// the chain is read first, and only items still carried are told.
void TellInventoryOfDeath(AActor *owner)
{
	TArray<AInventory *> items;
	for (AInventory *item = owner->invchain; item != nullptr; item = item->invchain)
		items.Push(item);
	for (unsigned i = 0; i < items.Size(); ++i)
	{
		AInventory *item = items[i];
		if (IsDestroyed(item) || item->Owner != owner)
			continue;
		item->OnOwnerDeath();
	}
}

void BecomeCorpse(AActor *actor)
{
	// Clearing MF_SHOOTABLE comes before the death special and scoring, so both already see a
	// corpse rather than a live target.
	actor->flagword1 &= ~(AActor::MF_SHOOTABLE | AActor::MF_FLOAT | AActor::MF_SKULLFLY);
	if ((actor->flagword4 & AActor::MF4_DONTFALL) == 0)
		actor->flagword1 &= ~AActor::MF_NOGRAVITY;
	actor->flagword1 |= AActor::MF_DROPOFF;
	if ((actor->flagword3 & AActor::MF3_ISMONSTER) != 0 || actor->FindState(NAME_Raise) != nullptr)
		actor->flagword1 |= AActor::MF_CORPSE;
}

void LowerCorpse(AActor *actor)
{
	const FClassMetaList &meta = actor->FetchClass()->Meta;
	const fixed_t burnHeight = meta.GetFixed(ACMETA_BurnHeight, 0);
	const fixed_t deathHeight = meta.GetFixed(ACMETA_DeathHeight, 0);
	// A height of 0 means the class sets none, and a negative one asks for a flat corpse of height
	// 0. With neither height set, a 56-unit actor is left 14 units high. The damage type is read
	// here, before PlainOrExtremeDeath may clear it.
	if (actor->damagetype == NAME_Fire && burnHeight != 0)
		actor->height = burnHeight > 0 ? burnHeight : 0;
	else if (deathHeight != 0)
		actor->height = deathHeight > 0 ? deathHeight : 0;
	else
		actor->height >>= 2;
}

void RunDeathSpecial(AActor *actor, AActor *source)
{
	if (actor->Special == 0)
		return;
	// Pickups that are not monsters keep their special when they die; it is neither run nor
	// cleared here.
	if ((actor->flagword1 & AActor::MF_PICKUPITEM) != 0 && (actor->flagword3 & AActor::MF3_ISMONSTER) == 0)
		return;
	// Without the level flag the killer is the activator, and that is null when nobody caused the
	// death.
	AActor *activator = (LevelState.Flags & LEVEL_ActivateOwnDeathSpecials) != 0 ? actor : source;
	const int32_t special = actor->Special;
	const int32_t *args = actor->args;
	P_ExecuteLineSpecial(special, nullptr, activator, false, args[0], args[1], args[2], args[3], args[4]);
	// Once cleared, a later death of the same actor stops at the first check instead of running
	// the special again.
	actor->Special = 0;
}

// A fading score message; a new one replaces the last of its kind.
void ShowScoreMessage(const char *key, const FPlayer *victim, const FPlayer *killer, bool spree)
{
	if (StatusBar == nullptr)
		return;
	char text[ScoreMessageBufferSize];
	P_ExpandKillMessage(LANG_Lookup(key), text, sizeof(text), victim->playerInfo.Gender, victim->playerInfo.Name,
	                    killer->playerInfo.Name);
	auto *message = new DHUDMessageFadeOut(text, ScoreMessageX, spree ? SpreeMessageY : MultiKillMessageY, 0, 0,
	                                       spree ? SpreeTextColor : MultiKillTextColor, ScoreMessageHold,
	                                       ScoreMessageFadeOut);
	StatusBar->AddMessage(message, spree ? SpreeMessageId : MultiKillMessageId);
}

void ScoreSuicide(FPlayer *victim)
{
	// The victim's own frags slot was already raised by ScorePlayerKill; this lowers the net
	// score. The streak tested next is still the one from before the death.
	victim->fragScore -= 1;
	if (deathmatch != 0 && victim->fragStreak > 4 && cl_showsprees)
		ShowScoreMessage("SPREEKILLSELF", victim, victim, true);
}

void ScoreFrag(FPlayer *killer, FPlayer *victim)
{
	if ((dmflags2 & LoseFragBit) != 0 && deathmatch != 0)
		victim->fragScore -= 1;
	killer->fragStreak += 1;
	killer->fragScore += 1;
	if (killer->morphTimeLeft != 0 && killer->body != nullptr)
		P_GiveNewItem(killer->body, &APowerWeaponLevel2::StaticClass);
	if (deathmatch == 0 || !cl_showsprees)
		return;
	static constexpr const char *SpreeKeys[] = {"SPREE5", "SPREE10", "SPREE15", "SPREE20", "SPREE25"};
	const int streak = killer->fragStreak;
	// A streak of 10 gives index 10 / 5 - 1 = 1, SPREE10. The increment above keeps a streak
	// counted from 0 at 1 or more, which matters because 0 would pass the modulo test and give
	// index -1. A streak of 30 is past the table and falls through to the spree-ending check.
	if (streak % SpreeStep == 0 && streak <= LastSpreeMessage)
	{
		if (!AnnounceSpree(killer->body))
			ShowScoreMessage(SpreeKeys[streak / SpreeStep - 1], victim, killer, true);
		// The killer's own milestone takes precedence: the end of the victim's spree is not
		// announced for the same frag.
		return;
	}
	if (victim->fragStreak > 4)
	{
		AnnounceSpreeEnd(victim->body);
		ShowScoreMessage("SPREEOVER", victim, killer, true);
	}
}

void ScoreMultiKill(FPlayer *killer, FPlayer *victim)
{
	killer->multiFragCount += 1;
	if (killer->lastFragTime <= 0)
		return;
	// With a last frag at 1000, a frag at 1105 still extends the run, while one at 1106 restarts
	// it at 1. The 64-bit subtraction cannot overflow early in a hub.
	if (int64_t(killer->lastFragTime) < int64_t(LevelState.HubTime) - MultiKillWindow)
		killer->multiFragCount = 1;
	if (deathmatch == 0 || !cl_showmultikills || !P_IsPlayerViewActor(killer->body, Game.ConsolePlayerNumber))
		return;
	static constexpr const char *MultiKeys[] = {"MULTI2", "MULTI3", "MULTI4"};
	const int count = killer->multiFragCount;
	if (count <= 1)
		return;
	// Counts 2 to 4 map to indexes 0 to 2; anything higher shares MULTI5.
	const char *key = count <= 4 ? MultiKeys[count - 2] : "MULTI5";
	AnnounceMultiKill(killer->body);
	ShowScoreMessage(key, victim, killer, false);
}

void ScorePlayerKill(FPlayer *killer, FPlayer *victim)
{
	killer->frags[PlayerNumber(victim)] += 1;
	if (victim == killer)
		ScoreSuicide(victim);
	else
		ScoreFrag(killer, victim);
	ScoreMultiKill(killer, victim);
	// Must follow ScoreMultiKill, which measures the gap from the previous frag; set earlier, the
	// gap would always be zero.
	killer->lastFragTime = LevelState.HubTime;
	if (deathmatch == 0 || fraglimit == 0 || D_FragsForLimit(PlayerNumber(killer)) < fraglimit)
		return;
	C_Print("%s\n", LANG_Lookup("TXT_FRAGLIMIT"));
	G_LeaveLevel(0, false);
}

void CountKill(AActor *actor, AActor *source)
{
	const bool countsAsKill = CountsAsKill(actor);
	if (countsAsKill)
		LevelState.KilledMonsters += 1;
	// In single player, monsters killed by something other than a player's body, such as another
	// monster, are still credited to the first player.
	if (!IsPlayersBody(source))
	{
		if (countsAsKill && !Game.MultiplayerGame)
			G_Players[0].monstersKilled += 1;
		return;
	}
	FPlayer *killer = source->playerrecord;
	if (countsAsKill)
		killer->monstersKilled += 1;
	// Player deaths on the level's very first tic are not scored. A death with no source never
	// gets here; PreparePlayerDeath charges it to the victim instead.
	if (actor->playerrecord != nullptr && LevelState.LevelTime != 0)
		ScorePlayerKill(killer, actor->playerrecord);
}

void ForgetBotTargets(FPlayer *victim, AActor *body)
{
	int bots = 0;
	for (int i = 0; i < MAXPLAYERS; ++i)
		bots += G_PlayerInGame[i] && G_Players[i].botDriven ? 1 : 0;
	if (bots == 0 || Game.ConsolePlayerNumber != Net.ArbitratorPlayer || Game.DemoPlayback)
		return;
	// The delay grows with the number of bots: with 3 bots and a byte of 20 it is 5 + 6 + 34 = 45,
	// within a range of 40 to 54.
	if (victim->botDriven)
		victim->botRespawnDelay = BotRespawnRandom.NextByte() % 15 + 2 * bots + 34;
	for (FPlayer &player : G_Players)
	{
		if (!player.botDriven || player.botEnemy != body)
			continue;
		if (player.botGoal == body)
			player.botGoal = nullptr;
		player.botEnemy = nullptr;
	}
}

void PreparePlayerDeath(AActor *actor, AActor *source, AActor *inflictor)
{
	FPlayer *victim = actor->playerrecord;
	P_ShowObituary(actor, inflictor, source);
	P_StartScriptsOfType(DeathScriptType, actor, 0, 0, 0);
	victim->respawnTime = LevelState.HubTime + RespawnDelayTics;
	ForgetBotTargets(victim, actor);
	// Reset only now, since CountKill has already used both counters for its spree and multi-kill
	// messages.
	victim->fragStreak = 0;
	victim->multiFragCount = 0;
	// Nobody to blame counts as a suicide. A player who is their own source was charged in
	// ScoreSuicide, so the two paths do not overlap.
	if (source == nullptr)
	{
		victim->frags[PlayerNumber(victim)] += 1;
		victim->fragScore -= 1;
	}
	actor->flagword1 &= ~AActor::MF_SOLID;
	victim->lifeState = PST_Dead;
	P_LowerActiveWeapon(victim);
	const FPlayer &viewer = G_Players[Game.ConsolePlayerNumber];
	// The automap closes only when the console player is looking through the dying actor, which
	// may be someone else's body.
	const AActor *camera = viewer.viewTarget != nullptr ? viewer.viewTarget : viewer.body;
	if (camera == actor && AM_Active)
		AM_Close();
	victim->gunLight = 0;
}

// The state for an extreme or a plain death; null when the class has
// neither that applies.
FActorState *PlainOrExtremeDeath(AActor *actor, AActor *inflictor)
{
	// The floor of INT_MIN + 1 keeps gib - 1 below from overflowing.
	const int32_t gib = std::max(P_GibHealth(actor), INT_MIN + 1);
	if (actor->damagetype != NAME_Massacre)
		actor->damagetype = 0;
	const uint32_t inflictorFlags = inflictor != nullptr ? inflictor->flagword4 : 0;
	// Health must fall below the threshold: with a gib health of -60, -60 dies plainly and -61
	// extremely. The inflictor can force an extreme death, but its MF4_NOEXTREMEDEATH overrules
	// both.
	const bool extreme = actor->health < gib || (inflictorFlags & AActor::MF4_EXTREMEDEATH) != 0;
	FActorState *state = nullptr;
	if (extreme && (inflictorFlags & AActor::MF4_NOEXTREMEDEATH) == 0)
		state = actor->FindSubState(NAME_Death, NAME_Extreme, true);
	if (state != nullptr)
	{
		// A forced extreme death leaves a non-player with health that agrees with it, -61 in the
		// same example.
		if (actor->playerrecord == nullptr && actor->health >= gib)
			actor->health = gib - 1;
		return state;
	}
	return actor->FindState(NAME_Death);
}

bool DiesFrozen(const AActor *actor)
{
	if (actor->damagetype != NAME_Ice || DehackedMiscValues.NoAutofreeze != 0)
		return false;
	if ((actor->flagword4 & AActor::MF4_NOICEDEATH) != 0)
		return false;
	return actor->playerrecord != nullptr || (actor->flagword3 & AActor::MF3_ISMONSTER) != 0;
}

void EnterDeathState(AActor *actor, AActor *inflictor)
{
	if ((actor->flagword1 & AActor::MF_SUSPENDED) != 0)
	{
		actor->Destroy();
		return;
	}
	FActorState *state = nullptr;
	if (actor->damagetype != 0)
		state = actor->FindSubState(NAME_Death, actor->damagetype, true);
	// The shared freeze state is a fallback, reached only when the class has no death state for
	// its damage type.
	if (state == nullptr && DiesFrozen(actor))
		state = &AActorStates[AActor::S_ActorFreezeDeath];
	if (state == nullptr)
		state = PlainOrExtremeDeath(actor, inflictor);
	if (state == nullptr)
	{
		// A player's body stays to be seen and respawned from.
		if (!IsPlayersBody(actor))
			actor->Destroy();
		return;
	}
	P_EnterState(actor, state);
	// Entering the state may destroy the actor, so its tics are left alone in that case.
	if (IsDestroyed(actor))
		return;
	// Takes 0 to 3 tics off the first state, so actors killed together do not animate in step: 6
	// tics become 3 to 6, and never less than 1.
	actor->statetics -= ActorDieRandom.NextByte() & 3;
	if (actor->statetics < 1)
		actor->statetics = 1;
}
}  // namespace

void AActor::Die(AActor *source, AActor *inflictor)
{
	// Hooks and specials before the obituary may hurt something else and
	// overwrite what the last hit was.
	const FNameRef lastHitType = LastHitDamageType;
	const bool lastHitTeam = LastHitWasTeamHit;
	effectbits &= ~APowerInvulnerable::RespawnProtectionMarker;
	TraceDeath(this);
	TellInventoryOfDeath(this);
	if ((flagword1 & MF_MISSILE) != 0)
	{
		P_DetonateMissile(this, nullptr, nullptr);
		return;
	}
	// A death without a source leaves the previous target in place.
	if (source != nullptr)
		target = source;
	BecomeCorpse(this);
	LowerCorpse(this);
	RunDeathSpecial(this, source);
	// An actor destroyed by its own special is still counted and, if a player, still gets its
	// bookkeeping; only the death state is skipped.
	const bool destroyedBySpecial = IsDestroyed(this);
	CountKill(this, source);
	if (playerrecord != nullptr)
	{
		LastHitDamageType = lastHitType;
		LastHitWasTeamHit = lastHitTeam;
		PreparePlayerDeath(this, source, inflictor);
	}
	if (destroyedBySpecial)
		return;
	EnterDeathState(this, inflictor);
}

int32_t P_KillAllMonsters()
{
	int64_t actors = 0;
	{
		FThinkerWalker counter(&AActor::StaticClass, AllTickingStats);
		while (counter.Next() != nullptr)
			++actors;
	}
	// 100 actors at the start allow 1224 visits. Non-monsters use up visits too, as the count
	// rises before they are filtered out.
	const int64_t visitLimit = 2 * actors + KillAllExtraVisits;
	int64_t visits = 0;
	int32_t killed = 0;
	FThinkerWalker walker(&AActor::StaticClass, AllTickingStats);
	while (DThinker *thinker = walker.Next())
	{
		if (++visits > visitLimit)
		{
			C_DebugPrint("Stopped killing monsters after %lld actors\n", static_cast<long long>(visitLimit));
			break;
		}
		auto *actor = static_cast<AActor *>(thinker);
		if ((actor->flagword2 & AActor::MF2_DORMANT) != 0 || (actor->flagword3 & AActor::MF3_ISMONSTER) == 0)
			continue;
		// Counts the monsters whose KillAllDamage reports true, not those merely visited.
		killed += actor->KillAllDamage() ? 1 : 0;
	}
	return killed;
}
