// Whom a monster takes as its target: the idle looks and the searches they
// share (players in turn, the actors of a hated TID, the enemies of friendly
// monsters, other monsters once the lone player is dead), and the test by
// which a hurt monster decides whether to turn on the one that hurt it.
#include "play/actors/actor.h"

#include <algorithm>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "actordefs/info.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_levelflags.h"
#include "maps/p_level.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_enemy.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "play/actors/p_sight.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

namespace
{
// Used in IsHostileTarget alone, and drawn from there just when the earlier tests have passed, so
// moving a test changes how often the stream advances.
FRandomStream SwitchTargetRandom("SwitchTarget");

// A monster keeps a hated target it can see when the draw is at most this.
constexpr int KeepHatedTargetDraw = 127;

// Compares the exact class, so a subclass does not match its parent; SameSpecies below is the
// looser test. A null on either side, such as a monster without a summoner, gives false.
bool SameClass(AActor *a, AActor *b)
{
	return a != nullptr && b != nullptr && a->FetchClass() == b->FetchClass();
}

// The other is what the monster was told to hate.
bool IsHatedByTID(const AActor *monster, const AActor *other)
{
	// TID 0 means no hatred. Without the first test a monster that hates nobody would match
	// everything that has no TID.
	return monster->TIDtoHate != 0 && other->TID == monster->TIDtoHate;
}
}  // namespace

// Runs a chain of refusals and answers true when none applies. It does not assign target itself.
// The order matters: hatred and enmity excuse some refusals but not others, and the random draw
// comes last.
bool AActor::IsHostileTarget(AActor *other)
{
	if (other == this || (other->flagword1 & MF_SHOOTABLE) == 0)
		return false;
	// The flag holds a monster to the target it has; with no target it may still take one.
	if ((flagword4 & MF4_NOTARGETSWITCH) != 0 && target != nullptr)
		return false;
	// Things of one summoner's kind stay together unless told otherwise.
	if ((SameClass(summoner, other) || SameClass(other->summoner, this)) && !P_AreEnemies(this, other) &&
	    other->TIDtoHate == TIDtoHate && !IsHatedByTID(this, other))
		return false;
	// MF3_NOTARGET shields the other from casual retaliation, but not from a monster that hates
	// its TID or counts it as an enemy.
	if ((other->flagword3 & MF3_NOTARGET) != 0 && !IsHatedByTID(this, other) && !P_AreEnemies(this, other))
		return false;
	// targetlock is the period in which a fresh target is kept: A_Look2 sets it to 10 and the look
	// actions reset it to 0. MF4_QUICKTORETALIATE ignores it.
	if (targetlock != 0 && (flagword4 & MF4_QUICKTORETALIATE) == 0)
		return false;
	if (P_AreAllies(this, other))
		return false;
	// A negative infighting level stops monsters from turning on each other; players and enemies
	// still pass.
	if (P_InfightingLevel() < 0 && other->playerrecord == nullptr && !P_AreEnemies(this, other))
		return false;
	// Two monsters that hate the same TID are on the same errand and do not fight each other.
	if (TIDtoHate != 0 && TIDtoHate == other->TIDtoHate)
		return false;
	if (other->playerrecord != nullptr && (flagword4 & MF4_NOHATEPLAYERS) != 0)
		return false;
	// The byte is drawn only while a living hated target is held. A draw of 0 to 127, half of the
	// 256 values, keeps that target if it is in sight; 128 to 255 lets the monster switch without
	// a sight check.
	if (target != nullptr && target->health > 0 && IsHatedByTID(this, target) &&
	    SwitchTargetRandom.NextByte() <= KeepHatedTargetDraw)
		return !P_HasLineOfSight(this, target, 0);
	return true;
}

// The searches of the idle looks. A_LookEx runs the same searches with its
// own streams and limits on distance and view.
namespace
{
FRandomStream LookyLookyRandom("LookyLooky");
FRandomStream LookForPlayersRandom("LookForPlayers");
// Left out of FLookStreams, so the plain and the extended looks both draw from this one in
// SeekMonsterTarget.
FRandomStream LookForMonstersRandom("LookForMonsters");
FRandomStream IGotHookyRandom("IGotHooky");
FRandomStream SkipTargetRandom("SkipTarget");

constexpr int VoiceChannel = 2;
constexpr fixed_t CloseBehindDistance = 64 * FRACUNIT;
constexpr fixed_t InvisibleFarDistance = 128 * FRACUNIT;
constexpr fixed_t InvisibleStillSpeed = 5 * FRACUNIT;
// The draw must exceed this, so 225 to 255 notice the player: 31 chances in 256.
constexpr int InvisibleMissedDraw = 224;
constexpr fixed_t MonsterSearchDistance = 1280 * FRACUNIT;
constexpr int MonsterSearchSkipDraw = 16;
// Counts monsters in range that survived the skip draw; the 64th ends the search with nothing
// found.
constexpr int MonsterSearchLimit = 63;
constexpr int FriendSearchRings = 10;
constexpr int FriendFightsAloneDraw = 100;
constexpr int HatedWalkBase = 7;
constexpr uint8_t ThingSetGoalSpecial = 229;
constexpr int32_t TicsPerSecond = 35;

// Holds references, so a search that draws through it advances the named stream itself. This lets
// one search body serve both looks without mixing their random sequences.
struct FLookStreams
{
	FRandomStream &Looky, &Players, &Hooky, &Skip;
};
const FLookStreams PlainStreams{LookyLookyRandom, LookForPlayersRandom, IGotHookyRandom, SkipTargetRandom};

// What one search may take: the plain looks have no limits.
struct FLookLimits
{
	// Also a reference: the set bound here has to outlive the limits, as the two namespace-level
	// sets do.
	const FLookStreams &Streams = PlainStreams;
	// Switches InView to the distance and view fields below. In those a zero means no limit, or
	// for View the ordinary front half.
	bool Extended = false;
	fixed_t MinDistance = 0, MaxDistance = 0;
	angle_t View = 0;
	// When false, FallBack neither adopts the patrol goal nor reports success for a monster
	// already heading there.
	bool PatrolFallback = true;
};

bool IsAlive(const AActor *actor)
{
	return actor != nullptr && actor->health > 0;
}

bool Has(const AActor *actor, uint32_t AActor::*word, uint32_t flag)
{
	return (actor->*word & flag) != 0;
}

bool Shootable(const AActor *actor)
{
	return Has(actor, &AActor::flagword1, AActor::MF_SHOOTABLE);
}

bool Dormant(const AActor *actor)
{
	return Has(actor, &AActor::flagword2, AActor::MF2_DORMANT);
}

bool IsDestroyed(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

fixed_t DistanceBetween(const AActor *a, const AActor *b)
{
	// Subtracts as unsigned, so coordinates far apart wrap instead of overflowing a signed type,
	// which would be undefined.
	return P_RoughDistance(fixed_t(uint32_t(b->X) - uint32_t(a->X)), fixed_t(uint32_t(b->Y) - uint32_t(a->Y)));
}

angle_t AngleOff(const AActor *a, const AActor *b)
{
	// The result is relative to the facing and wraps: 0 is straight ahead, and an angle slightly
	// to the other side lies near the top of the range.
	return R_VectorAngle(a->X, a->Y, b->X, b->Y) - a->Angle;
}

// Strictly between 90 and 270 degrees off the facing.
bool IsBehind(const AActor *a, const AActor *b)
{
	// One unsigned comparison tests both ends. Exactly 90 degrees, 0x40000000, wraps to 0xFFFFFFFF
	// and fails; 0x40000001 gives 0 and passes; 0xBFFFFFFF gives 0x7FFFFFFE and passes; 270
	// degrees, 0xC0000000, gives 0x7FFFFFFF and fails.
	return AngleOff(a, b) - 0x40000001u <= 0x7FFFFFFEu;
}

bool InFront(const AActor *a, const AActor *b)
{
	return !IsBehind(a, b) || DistanceBetween(a, b) <= CloseBehindDistance;
}

// The view rule of a candidate that passed its sight test.
bool InView(const AActor *a, const AActor *b, bool allAround, const FLookLimits &limits)
{
	// Plain looks stop here. The extended branch ignores allAround and reads the actor's flag
	// itself, and does so only when no field of view was given.
	if (!limits.Extended)
		return allAround || InFront(a, b);
	const fixed_t distance = DistanceBetween(a, b);
	if (limits.MaxDistance != 0 && distance > limits.MaxDistance)
		return false;
	if (limits.MinDistance != 0 && distance < limits.MinDistance)
		return false;
	bool seen;
	if (limits.View == 0)
	{
		seen = Has(a, &AActor::flagword4, AActor::MF4_LOOKALLAROUND) || !IsBehind(a, b);
	}
	else
	{
		// Half the view lies on each side. A view of 0x40000000, 90 degrees, accepts offsets up to
		// 0x20000000 and from 0xDFFFFFFF upward. The largest view, 0xFFFFFFFF, accepts every
		// offset.
		const angle_t off = AngleOff(a, b), half = limits.View / 2;
		seen = off <= half || off >= 0xFFFFFFFFu - half;
	}
	// Something within 64 units is noticed outside the view too, unless a minimum distance was
	// asked for, since that exception would defeat it.
	return seen || (limits.MinDistance == 0 && distance <= CloseBehindDistance);
}

void TakeTarget(AActor *actor, AActor *candidate)
{
	// A monster leaving its patrol goal for a real target drops the wake time that SetUpPatrol
	// stored in reactiontime. This has to be tested before target is overwritten.
	if (actor->patrolgoal != nullptr && actor->target == actor->patrolgoal)
		actor->reactiontime = 0;
	actor->target = candidate;
}

// What a search that found nothing reports.
bool FallBack(AActor *actor, const FLookLimits &limits)
{
	// A target already held is left alone. It counts as success only if it is the patrol goal,
	// because callers take true as a reason to wake up.
	if (actor->target != nullptr)
		return limits.PatrolFallback && actor->target == actor->patrolgoal;
	if (limits.PatrolFallback && actor->patrolgoal != nullptr)
	{
		actor->target = actor->patrolgoal;
		return true;
	}
	AActor *previous = actor->previoustarget;
	if (!IsAlive(previous))
		return false;
	// Cleared before the ally test, so a previous target is offered once whether or not it is
	// accepted. A dead one returns earlier and stays stored.
	actor->previoustarget = nullptr;
	if (P_AreAllies(actor, previous))
		return false;
	actor->target = previous;
	return true;
}

bool ValidHated(const AActor *actor, const AActor *thing)
{
	return thing != actor && Shootable(thing) && IsAlive(thing) && !Dormant(thing);
}

bool SightOrUnchecked(AActor *actor, AActor *candidate)
{
	return Has(actor, &AActor::flagword3, AActor::MF3_NOSIGHTCHECK) ||
	       P_HasLineOfSight(actor, candidate, SIGHT_PastBlockEverything);
}

// The hated thing (or the thing a thing in the cell is fighting) in the
// monster's own cell.
AActor *HatedInOwnCell(AActor *actor, bool allAround, const FLookLimits &limits)
{
	const int16_t hated = actor->TIDtoHate;
	auto inCell = [&](AActor *searcher, int32_t cell) -> intptr_t {
		// Goes through the cell's things in link order and returns the first that qualifies. The
		// pointer travels out through the ring search's integer result, where 0 means nothing was
		// found.
		for (const FBlockLink *link = Level.Blockmap.ThingLinks[size_t(cell)]; link != nullptr; link = link->cellNext)
		{
			AActor *thing = link->thing;
			if (!ValidHated(searcher, thing))
				continue;
			AActor *candidate = thing;
			if (thing->TID != hated)
			{
				// A thing with another TID can still give the hated one away by fighting it, even
				// if the hated thing stands outside this cell.
				candidate = thing->target;
				if (candidate == nullptr || candidate->TID != hated || !ValidHated(searcher, candidate))
					continue;
			}
			if (!SightOrUnchecked(searcher, candidate))
				continue;
			// In a plain look a hated thing in the same cell is found even behind the monster's
			// back; the extended look applies its limits here as well.
			if (limits.Extended && !InView(searcher, candidate, allAround, limits))
				continue;
			return reinterpret_cast<intptr_t>(candidate);
		}
		return 0;
	};
	return reinterpret_cast<AActor *>(P_BlockmapRingSearch(actor, 0, inCell));
}

// Tries the monster's own cell first, then walks the hash chain of the hated TID, resuming after
// the thing looked at last so that successive looks spread over a large group. True means that
// target is set, possibly by FallBack.
bool SeekHatedTarget(AActor *actor, bool allAround, const FLookLimits &limits)
{
	if (AActor *found = HatedInOwnCell(actor, allAround, limits))
	{
		TakeTarget(actor, found);
		actor->lastlookat.Actor = found;
		return true;
	}
	const int16_t hated = actor->TIDtoHate;
	// The mask works as a remainder because the chain count is a power of two. Different TIDs can
	// share a chain, which is why the walk compares TID again.
	AActor *head = AActor::TIDHash[hated & (AActor::NumTIDChains - 1)];
	// For a TID hater lastlookat holds an actor. If that actor's TID has changed it may sit in
	// another chain, so the walk starts from the head instead.
	AActor *start = actor->lastlookat.Actor;
	if (start != nullptr && start->TID != hated)
		start = nullptr;
	AActor *origin = start != nullptr ? start : head;
	AActor *current = start != nullptr ? start->tidnext : head;
	// Gives a limit of 7 to 38. The walk stops on reaching that many valid things, before testing
	// the last, so a look makes at most 6 to 37 sight tests here.
	const int limit = (limits.Streams.Hooky.NextByte() & 31) + HatedWalkBase;
	int valid = 0;
	bool wrapped = false;
	for (;;)
	{
		if (current == nullptr)
		{
			// The chain is wrapped once. A second end, or an empty chain, finishes the walk; after
			// the wrap, meeting origin again does too.
			if (wrapped || head == nullptr)
				break;
			wrapped = true;
			current = head;
		}
		if (wrapped && current == origin)
			break;
		if (current->TID == hated && ValidHated(actor, current))
		{
			if (++valid == limit)
				break;
			// With MF3_NOSIGHTCHECK both the sight test and the view rule are skipped.
			const bool seen = Has(actor, &AActor::flagword3, AActor::MF3_NOSIGHTCHECK) ||
			                  (P_HasLineOfSight(actor, current, SIGHT_PastBlockEverything) &&
			                   InView(actor, current, allAround, limits));
			if (seen)
			{
				actor->lastlookat.Actor = current;
				TakeTarget(actor, current);
				return true;
			}
		}
		current = current->tidnext;
	}
	// Remembers where the walk stopped, so the next look carries on from there.
	actor->lastlookat.Actor = current;
	return FallBack(actor, limits);
}

// The default image holds field values, not a constructed object: the
// sanitizer's type check of the read does not apply.
__attribute__((no_sanitize("vptr"))) int32_t SpawnHealth(AActor *actor)
{
	const FObjectClass *type = actor->FetchClass();
	return type->Defaults != nullptr ? reinterpret_cast<const AActor *>(type->Defaults)->health : actor->health;
}

// The enemy a friendly monster finds through a thing of the cell, or null.
AActor *EnemyOfFriends(AActor *actor, AActor *thing, const FLookLimits &limits)
{
	if (!Shootable(thing) || thing == actor || !IsAlive(thing) || Dormant(thing) ||
	    !Has(thing, &AActor::flagword3, AActor::MF3_ISMONSTER))
		return nullptr;
	AActor *candidate = thing;
	if (Has(thing, &AActor::flagword1, AActor::MF_FRIENDLY))
	{
		// In deathmatch a friendly monster belonging to a different player is itself an enemy.
		// Both need an allyplayer; otherwise it is treated as a friend, and its target is examined
		// instead.
		const bool rival = deathmatch && thing->allyplayer != 0 && actor->allyplayer != 0 &&
		                   thing->allyplayer != actor->allyplayer;
		if (!rival)
		{
			candidate = thing->target;
			if (candidate == nullptr || Has(candidate, &AActor::flagword1, AActor::MF_FRIENDLY) ||
			    !Shootable(candidate) || !IsAlive(candidate) || Dormant(candidate))
				return nullptr;
		}
	}
	// A friend holding its own against the candidate is left to it.
	AActor *fighter = candidate->target;
	// The candidate is skipped when an ally and it are targeting each other, the ally has at least
	// half its spawn health (50 of 100, say) and the draw is 101 to 255. The draw precedes the
	// ally test, so any such mutual fight advances the stream. The 64-bit product keeps the
	// doubling from overflowing.
	if (fighter != nullptr && fighter->target == candidate && limits.Streams.Skip.NextByte() > FriendFightsAloneDraw &&
	    P_AreAllies(fighter, actor) && int64_t(fighter->health) * 2 >= SpawnHealth(fighter))
		return nullptr;
	if (!P_HasLineOfSight(actor, candidate, SIGHT_PastBlockEverything))
		return nullptr;
	if (limits.Extended && !InView(actor, candidate, false, limits))
		return nullptr;
	return candidate;
}

// Returns the first enemy met as the cells are searched, which need not be the nearest.
AActor *EnemyOfFriendsNearby(AActor *actor, const FLookLimits &limits)
{
	auto inCell = [&](AActor *searcher, int32_t cell) -> intptr_t {
		for (const FBlockLink *link = Level.Blockmap.ThingLinks[size_t(cell)]; link != nullptr; link = link->cellNext)
		{
			if (AActor *enemy = EnemyOfFriends(searcher, link->thing, limits))
				return reinterpret_cast<intptr_t>(enemy);
		}
		return 0;
	};
	return reinterpret_cast<AActor *>(P_BlockmapRingSearch(actor, FriendSearchRings, inCell));
}

// Related means that one class descends from the other; two classes that merely share a parent may
// fight.
bool SameSpecies(AActor *a, AActor *b)
{
	const FObjectClass *typeA = a->FetchClass(), *typeB = b->FetchClass();
	return typeA->IsDescendantOf(typeB) || typeB->IsDescendantOf(typeA);
}

// With the lone player dead, monsters of the second and third games turn on
// each other.
bool SeekMonsterTarget(AActor *actor)
{
	// The dead player's body serves as the viewpoint: a monster it has no line of sight to does
	// not look for a fight.
	AActor *body = G_Players[0].body;
	if (body == nullptr || !P_HasLineOfSight(body, actor, SIGHT_PastBlockEverything))
		return false;
	int counted = 0;
	FThinkerWalker walker(&AActor::StaticClass, MAX_STATNUM);
	while (DThinker *thinker = walker.Next())
	{
		AActor *other = static_cast<AActor *>(thinker);
		if (!Has(other, &AActor::flagword3, AActor::MF3_ISMONSTER) || other == actor || !IsAlive(other))
			continue;
		// The draw is made only for monsters within range, and 0 to 15 passes one over. Those
		// rejected here do not count toward the limit, whereas the same-species ones rejected
		// below do.
		if (DistanceBetween(actor, other) > MonsterSearchDistance ||
		    LookForMonstersRandom.NextByte() < MonsterSearchSkipDraw)
			continue;
		if (++counted > MonsterSearchLimit)
			return false;
		if (SameSpecies(actor, other))
			continue;
		if (P_HasLineOfSight(actor, other, SIGHT_PastBlockEverything))
		{
			actor->target = other;
			return true;
		}
	}
	return false;
}

bool LonePlayerDefeated()
{
	return (GameProfile.GameType & (GAME_Tesk | GAME_Vendil)) == 0 && !Game.MultiplayerGame &&
	       G_Players[0].health <= 0;
}

bool AnyPlayerInGame()
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (G_PlayerInGame[i])
			return true;
	}
	return false;
}

// A shadowy or ghostly player is hard to notice: never from afar while he
// stands still, and otherwise only on a rare draw.
bool NoticesInvisiblePlayer(AActor *actor, AActor *body, const FLookLimits &limits)
{
	// The compatibility option cancels the effect of MF_SHADOW but not that of MF3_GHOST.
	const bool shadow = Has(body, &AActor::flagword1, AActor::MF_SHADOW) && !compat_invisibility;
	if (!shadow && !Has(body, &AActor::flagword3, AActor::MF3_GHOST))
		return true;
	// Farther than 128 units and slower than 5 units a tic, the player goes unnoticed and no
	// random number is used.
	if (DistanceBetween(actor, body) > InvisibleFarDistance &&
	    P_RoughDistance(body->MomX, body->MomY) < InvisibleStillSpeed)
		return false;
	return limits.Streams.Players.NextByte() > InvisibleMissedDraw;
}

// Picks the search by the monster's allegiance: hated TID first, then enemies for a friendly
// monster, then the players in turn. True means that actor->target is something to act on, which
// may be the patrol goal or an earlier target.
bool SeekPlayers(AActor *actor, bool allAround, const FLookLimits &limits)
{
	const bool hatesTID = actor->TIDtoHate != 0;
	if (hatesTID)
	{
		if (SeekHatedTarget(actor, allAround, limits))
			return true;
		// A TID hater goes on to the players only with MF3_HUNTPLAYERS.
		if (!Has(actor, &AActor::flagword3, AActor::MF3_HUNTPLAYERS))
			return false;
	}
	else if (Has(actor, &AActor::flagword1, AActor::MF_FRIENDLY))
	{
		if (AActor *enemy = EnemyOfFriendsNearby(actor, limits))
		{
			TakeTarget(actor, enemy);
			return true;
		}
		return FallBack(actor, limits);
	}
	if (LonePlayerDefeated())
		return SeekMonsterTarget(actor);

	// Savegames may hold any number here.
	int number = hatesTID ? limits.Streams.Looky.NextByte() & 7 : actor->lastlookat.Player & 7;
	// The slot just before the starting one, wrapping within eight: a start of 3 gives 2, and a
	// start of 0 gives 7.
	const int stop = (number - 1) & 7;
	// Empty slots are passed over without being counted, so with nobody in the game the loop below
	// would not end.
	if (!AnyPlayerInGame())
		return FallBack(actor, limits);
	for (int count = 0;;)
	{
		number = (number + 1) & 7;
		if (!G_PlayerInGame[number])
			continue;
		// Saving the number makes the next look begin after this player. A TID hater must not
		// write it, as its lastlookat holds an actor; its start is drawn at random instead.
		++count;
		if (!hatesTID)
			actor->lastlookat.Player = number;
		// The seventh visit to a player, or arriving at the stop slot, ends the search before that
		// player is tested. With few players the loop may go round and test the same one again.
		if (count == 7 || number == stop)
			return FallBack(actor, limits);
		FPlayer &player = G_Players[number];
		AActor *body = player.body;
		if (body == nullptr || !Shootable(body) || (player.stateFlags & PLF_NOTARGET) != 0 || player.health <= 0)
			continue;
		if (!P_HasLineOfSight(actor, body, SIGHT_PastBlockEverything))
			continue;
		if (!InView(actor, body, allAround, limits))
			continue;
		// Failing to notice an obscured player ends the whole look: no further player is tried and
		// FallBack is not used.
		if (!NoticesInvisiblePlayer(actor, body, limits))
			return false;
		TakeTarget(actor, body);
		return true;
	}
}

bool LooksAllAround(const AActor *actor)
{
	return Has(actor, &AActor::flagword4, AActor::MF4_LOOKALLAROUND);
}

// Entering a state may run actions that destroy the actor: false then.
bool Enter(AActor *actor, FActorState *state)
{
	P_EnterState(actor, state);
	return !IsDestroyed(actor);
}

// Turns a special on the monster into a patrol: args[1] is the goal's TID, args[2] the wait in
// seconds, args[3] whether to set MF5_CHASEGOAL. Clearing Special makes the setup happen once.
void SetUpPatrol(AActor *actor)
{
	if (actor->Special != ThingSetGoalSpecial || actor->args[0] != 0)
		return;
	actor->Special = 0;
	AActor *goal = nullptr;
	const FObjectClass *patrolPoint = FObjectClass::FindClassNamed("PatrolPoint");
	const int32_t tid = actor->args[1];
	if (tid != 0 && patrolPoint != nullptr)
	{
		for (AActor *thing = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; thing != nullptr;
		     thing = thing->tidnext)
		{
			if (thing->TID == tid && thing->FetchClass()->IsDescendantOf(patrolPoint))
			{
				goal = thing;
				break;
			}
		}
	}
	// The wait becomes an absolute level time: 10 seconds at tic 700 gives 700 + 350 = 1050. The
	// sum is formed in 64 bits and clamped, so a huge argument cannot overflow.
	const int64_t wake = int64_t(LevelState.LevelTime) + int64_t(TicsPerSecond) * actor->args[2];
	actor->reactiontime = int32_t(std::clamp<int64_t>(wake, INT32_MIN, INT32_MAX));
	if (actor->args[3] != 0)
		actor->flagword5 |= AActor::MF5_CHASEGOAL;
	else
		actor->flagword5 &= ~uint32_t(AActor::MF5_CHASEGOAL);
	// Stored even when no matching point was found, in which case any earlier goal is replaced by
	// null.
	actor->patrolgoal = goal;
}

bool HeldByNoTargetPlayer(const AActor *candidate)
{
	return candidate != nullptr && candidate->playerrecord != nullptr &&
	       (candidate->playerrecord->stateFlags & PLF_NOTARGET) != 0;
}

// A TID hater ignores noise and reconsiders its current target. The others use the sound target of
// their sector or their own alerttarget, depending on the compatibility option and MF_NOSECTOR.
AActor *HeardCandidate(AActor *actor)
{
	if (actor->TIDtoHate != 0)
		return actor->target;
	if (compat_soundtarget || Has(actor, &AActor::flagword1, AActor::MF_NOSECTOR))
		return actor->cursector != nullptr ? actor->cursector->SoundTarget : nullptr;
	return actor->alerttarget;
}

// A target was found: wait at a patrol goal until the set time, else
// announce it and give chase.
void WakeUp(AActor *actor, int attenuation, bool seeSound, FActorState *chaseState)
{
	// Before the wake time the goal is removed from target again, so the monster stays idle and a
	// later look can pick the goal up anew through FallBack.
	if (actor->target == actor->patrolgoal && LevelState.LevelTime < actor->reactiontime)
	{
		actor->target = nullptr;
		return;
	}
	if (actor->target != actor->patrolgoal && seeSound && actor->seesound != 0)
		S_PlayId(actor, VoiceChannel, actor->seesound, 1.0f, attenuation);
	// A monster already in its chase is not sent back to the start of it.
	if (actor->target != nullptr && !Has(actor, &AActor::flagword1, AActor::MF_INCHASE))
		P_EnterState(actor, chaseState);
}

int SeeAttenuation(const AActor *actor)
{
	return Has(actor, &AActor::flagword2, AActor::MF2_BOSS) ? ATTN_SURROUND : ATTN_NORM;
}

// The state n after the spawn state, when it lies in the same state table.
FActorState *SpawnStatePlus(AActor *actor, int n)
{
	FActorState *spawn = actor->spawnlabelstate;
	if (spawn == nullptr)
		return nullptr;
	const FActorClassInfo *owner = FindStateOwner(spawn);
	if (owner == nullptr)
		return nullptr;
	// Keeps the step inside the owner's table: with 5 states and the spawn state at index 2, n = 2
	// gives index 4 and is allowed, while n = 3 gives 5 and returns null.
	const ptrdiff_t index = spawn - owner->OwnedStates;
	if (index + n >= owner->NumOwnedStates)
		return nullptr;
	return spawn + n;
}
}  // namespace

bool P_SeekPlayerTarget(AActor *actor, bool allAround)
{
	return SeekPlayers(actor, allAround, FLookLimits{});
}

// Considers what was heard first and searches by sight if that does not settle it; WakeUp then
// acts on actor->target. The patrol must be set up before either, since both FallBack and WakeUp
// depend on the goal.
void A_Look(AActor *actor)
{
	SetUpPatrol(actor);
	actor->targetlock = 0;
	AActor *candidate = HeardCandidate(actor);
	if (!IsAlive(candidate))
		candidate = nullptr;
	// Ends the look altogether, so no other player is searched for on this call.
	if (HeldByNoTargetPlayer(candidate))
		return;
	if (Has(actor, &AActor::flagword1, AActor::MF_STEALTH))
		actor->fadedir = -1;

	bool found = false;
	if (candidate != nullptr && Shootable(candidate))
	{
		if (P_AreAllies(actor, candidate))
		{
			found = P_SeekPlayerTarget(actor, LooksAllAround(actor));
			if (!found)
			{
				// P_EnterState destroys an actor given a null state, so a monster without a see
				// state wanders instead.
				if (actor->seelabelstate == nullptr)
					A_Wander(actor);
				else if (!Has(actor, &AActor::flagword1, AActor::MF_INCHASE))
					P_EnterState(actor, actor->seelabelstate);
				// Wandering or a state's action may have destroyed the monster, and the search
				// below would still use it.
				if (IsDestroyed(actor))
					return;
			}
		}
		else
		{
			// Assigned before the ambush test. An ambusher that cannot see the noisemaker still
			// holds it as target during the search below, and keeps it if that search finds
			// nobody.
			actor->target = candidate;
			found = !Has(actor, &AActor::flagword1, AActor::MF_AMBUSH) ||
			        P_HasLineOfSight(actor, candidate, SIGHT_PastBlockEverything);
		}
	}
	if (!found && !P_SeekPlayerTarget(actor, LooksAllAround(actor)))
		return;
	WakeUp(actor, SeeAttenuation(actor), true, actor->seelabelstate);
}

// Reacts to alerttarget if it can, and otherwise fidgets among the states that follow the spawn
// state. It does not set up patrols or go through WakeUp.
void A_Look2(AActor *actor)
{
	actor->targetlock = 0;
	AActor *candidate = actor->alerttarget;
	if (IsAlive(candidate) && Shootable(candidate))
	{
		const bool otherSide = (LevelState.Flags & LEVEL_NoAllies) != 0 ||
		                       Has(actor, &AActor::flagword1, AActor::MF_FRIENDLY) !=
		                           Has(candidate, &AActor::flagword1, AActor::MF_FRIENDLY);
		if (otherSide)
		{
			if (!Has(actor, &AActor::flagword1, AActor::MF_AMBUSH) ||
			    P_HasLineOfSight(actor, candidate, SIGHT_PastBlockEverything))
			{
				actor->target = candidate;
				actor->targetlock = 10;
				P_EnterState(actor, actor->seelabelstate);
				return;
			}
		}
		else if (P_SeekPlayerTarget(actor, LooksAllAround(actor)))
		{
			// The flag may be written only if the monster survived the actions of its new state.
			if (!Enter(actor, actor->seelabelstate))
				return;
			actor->flagword4 |= AActor::MF4_INCOMBAT;
			return;
		}
	}
	// Draws 0 to 29, 30 in 256, enter the first or second state after the spawn state; a second
	// draw picks which.
	if (LookyLookyRandom.NextByte() < 30)
	{
		FActorState *idle = SpawnStatePlus(actor, 1 + (LookyLookyRandom.NextByte() & 1));
		if (idle != nullptr && !Enter(actor, idle))
			return;
	}
	// Draws 0 to 39, 40 in 256, enter the third state after the spawn state, even if an idle state
	// was just entered. With MF4_STANDSTILL no number is drawn.
	if (!Has(actor, &AActor::flagword4, AActor::MF4_STANDSTILL) && LookyLookyRandom.NextByte() <= 39)
	{
		if (FActorState *walk = SpawnStatePlus(actor, 3))
			P_EnterState(actor, walk);
	}
}

namespace
{
FRandomStream LookyLookyExRandom("LookyLookyEx");
FRandomStream LookForPlayersExRandom("LookForPlayersEx");
FRandomStream IGotHookyExRandom("IGotHookyEx");
FRandomStream SkipTargetExRandom("SkipTargetEx");
const FLookStreams ExStreams{LookyLookyExRandom, LookForPlayersExRandom, IGotHookyExRandom, SkipTargetExRandom};

// flags, three distances, the field of view, the label.
constexpr int32_t LookExWords = 6;
// One degree as a binary angle.
constexpr double AngleUnitsPerDegree = 11930464.0;

// Map units to 16.16, saturating; NaN is 0.
fixed_t DistanceArgument(double units)
{
	// NaN is the one value unequal to itself. It has to be caught first, because it would pass
	// both range tests and reach the cast.
	if (!(units == units))
		return 0;
	// 64.5 units become 4227072. The range is checked before the cast because converting an
	// out-of-range double to an integer is undefined.
	const double scaled = units * FRACUNIT;
	if (scaled >= double(INT32_MAX))
		return INT32_MAX;
	if (scaled <= double(INT32_MIN))
		return INT32_MIN;
	return fixed_t(scaled);
}

// Degrees to a binary angle: nothing below 0 (or NaN), everything past 360.
angle_t ViewArgument(double degrees)
{
	if (!(degrees > 0))
		return 0;
	// 90 degrees become 1073741760, just under a quarter turn, and 360 still fits below the cap. A
	// result of 0 makes InView use the front half.
	const double scaled = degrees * AngleUnitsPerDegree;
	if (scaled >= 4294967295.0)
		return 0xFFFFFFFFu;
	return angle_t(scaled);
}

AActor *HeardCandidateEx(AActor *actor, const FLookExArguments &arguments, fixed_t hearDistance)
{
	AActor *candidate;
	if (actor->TIDtoHate != 0)
		candidate = actor->target;
	else if ((arguments.Flags & LOF_NoSoundCheck) != 0)
		return nullptr;
	else
		candidate = IsAlive(actor->alerttarget) ? actor->alerttarget : nullptr;
	if (candidate != nullptr && hearDistance != 0 && DistanceBetween(actor, candidate) > hearDistance)
	{
		// Forgetting the distant noise keeps it from being weighed again at the next look; a
		// hearing distance of 0 means no limit.
		actor->alerttarget = nullptr;
		return nullptr;
	}
	return candidate;
}
}  // namespace

// Follows the same course as A_Look, with its own streams, limits, sound choices and chase state.
// The converted limits are also stored on the actor.
void P_LookEx(AActor *actor, const FLookExArguments &arguments)
{
	actor->lookmindist = DistanceArgument(arguments.MinSeeDistance);
	actor->lookmaxdist = DistanceArgument(arguments.MaxSeeDistance);
	actor->lookfov = ViewArgument(arguments.FieldOfView);
	const fixed_t hearDistance = DistanceArgument(arguments.MaxHearDistance);
	FLookLimits limits{ExStreams, true, actor->lookmindist, actor->lookmaxdist, actor->lookfov,
	                   (arguments.Flags & LOF_NoPatrolFallback) == 0};
	FActorState *chaseState = arguments.Label != nullptr ? arguments.Label : actor->seelabelstate;
	const bool bySight = (arguments.Flags & LOF_NoSightCheck) == 0;

	SetUpPatrol(actor);
	actor->targetlock = 0;
	AActor *candidate = HeardCandidateEx(actor, arguments, hearDistance);
	if (HeldByNoTargetPlayer(candidate))
		return;
	if (Has(actor, &AActor::flagword1, AActor::MF_STEALTH))
		actor->fadedir = -1;

	bool found = false;
	if (candidate != nullptr && Shootable(candidate))
	{
		if (!P_AreAllies(actor, candidate))
		{
			actor->target = candidate;
			const fixed_t distance = DistanceBetween(actor, candidate);
			// The distance limits bind an ambusher only; any other monster takes the noisemaker at
			// whatever distance it was heard.
			found = !Has(actor, &AActor::flagword1, AActor::MF_AMBUSH) ||
			        (P_HasLineOfSight(actor, candidate, SIGHT_PastBlockEverything) &&
			         (limits.MinDistance == 0 || distance > limits.MinDistance) &&
			         (limits.MaxDistance == 0 || distance < limits.MaxDistance));
		}
		else if (!Has(actor, &AActor::flagword4, AActor::MF4_STANDSTILL))
		{
			// When sight is switched off by the flag, an ally's noise makes the monster wander or
			// enter the chase state without searching.
			found = bySight && SeekPlayers(actor, LooksAllAround(actor), limits);
			if (!found)
			{
				if (actor->seelabelstate == nullptr)
					A_Wander(actor);
				else if (!Has(actor, &AActor::flagword1, AActor::MF_INCHASE))
					P_EnterState(actor, chaseState);
				if (IsDestroyed(actor))
					return;
			}
		}
	}
	// Without sight checks, a heard target is the one thing that can wake the monster.
	if (!found && (!bySight || !SeekPlayers(actor, LooksAllAround(actor), limits)))
		return;
	const int attenuation = (arguments.Flags & LOF_FullVolumeSeeSound) != 0 ? ATTN_SURROUND : SeeAttenuation(actor);
	WakeUp(actor, attenuation, (arguments.Flags & LOF_NoSeeSound) == 0, chaseState);
}

void A_LookEx(AActor *actor)
{
	FLookExArguments arguments;
	FActorState *calling = nullptr;
	// A negative index means that the call has no argument words, so the defaults of
	// FLookExArguments stand.
	const int32_t index = DEF_GetActionParamIndex(LookExWords, &calling);
	if (index >= 0)
	{
		int32_t words[LookExWords];
		for (int32_t i = 0; i < LookExWords; ++i)
			words[i] = ActionCallWords.ActionArgumentWords[unsigned(index + i)];
		arguments.Flags = DEF_EvaluateExpressionInt(words[0], actor);
		arguments.MinSeeDistance = DEF_EvaluateExpressionFloat(words[1], actor);
		arguments.MaxSeeDistance = DEF_EvaluateExpressionFloat(words[2], actor);
		arguments.MaxHearDistance = DEF_EvaluateExpressionFloat(words[3], actor);
		arguments.FieldOfView = DEF_EvaluateExpressionFloat(words[4], actor);
		// The label is resolved relative to the state that made the call, which is why the lookup
		// above also returns it.
		arguments.Label = DEF_ResolveJumpTarget(actor, calling, words[5]);
	}
	P_LookEx(actor, arguments);
}
