// The chase: what a monster with a target does every few tics, from giving
// up the target through patrols, strafing and attacks to the next step; and
// the chase actions that call it.
#include "play/actors/p_enemy.h"

#include <algorithm>
#include <vector>

#include "actordefs/d_actions.h"
#include "actordefs/d_expressions.h"
#include "core/dthinker.h"
#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/name.h"
#include "core/objectclass.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_skill.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_actorsounds.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_monsteractions.h"
#include "play/actors/p_player.h"
#include "play/actors/p_sight.h"
#include "play/actors/p_trymove.h"
#include "play/world/p_lnspec.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "render/r_things.h"
#include "sound/s_sound.h"

// Every chase action fills an FChaseOptions and hands it to P_DoChase, which marks the actor with
// MF_INCHASE while Chase runs. Chase settles the counters and the target first, then does the
// first thing that applies: look for a target, pause after an attack, finish a patrol leg, attack,
// switch targets or take a step. P_TryRaiseCorpse comes before all that, in the actions that allow
// raising, and replaces the chase when it succeeds. Entered states, line specials and moves may
// destroy the actor, so IsDestroyed is tested after many such calls before the actor is used
// further.
EXTERN_CVAR(Bool, nomonsterinterpolation)

namespace
{
FRandomStream ChaseRandom("Chase");
FRandomStream AnubisRandom("Anubis");

constexpr int32_t MinimumFastTics = 3;
constexpr int32_t TicsPerSecond = 35;
constexpr fixed_t StrafeDistance = 640 * FRACUNIT;
constexpr fixed_t StrafeSpeed = 13 * FRACUNIT;
// The draw limits here are inclusive. With a byte of 0 to 255, a limit of 99 lets 100 draws of 256
// pass.
constexpr int StrafeDraw = 99;
constexpr int StrafeLeftDraw = 127;
constexpr int32_t StrafeSteps = 3;
constexpr int FrightenedAttackDraw = 42;
constexpr int HandOverDraw = 79;
constexpr int ActiveSoundDraw = 2;
constexpr int BodyChannel = 1;
constexpr int RaiseSoundChannel = 4;
// The argument words of the chase actions.
constexpr int32_t ChaseWords = 3;
constexpr int32_t ExtChaseWords = 4;
// The flags argument of A_Chase.
enum EChaseFlags : int32_t
{
	// The values are single bits and combine by addition: 9 asks for CHF_FastChase and
	// CHF_Resurrect together.
	CHF_FastChase = 0x1,
	CHF_NoPlayActive = 0x2,
	CHF_NightmareFast = 0x4,
	CHF_Resurrect = 0x8,
	CHF_DontMove = 0x10,
};

bool Has(const AActor *actor, uint32_t AActor::*word, uint32_t flag)
{
	return (actor->*word & flag) != 0;
}

// The mark is read from the object itself, so the test relies on a destroyed actor staying
// readable until the chase is over.
bool IsDestroyed(const AActor *actor)
{
	return (actor->ObjectFlags & OF_PendingDestroy) != 0;
}

bool IsAlive(const AActor *actor)
{
	return actor != nullptr && actor->health > 0;
}

fixed_t DistanceBetween(const AActor *a, const AActor *b)
{
	// The differences are taken unsigned because coordinates far apart would overflow a signed
	// subtraction, which is undefined.
	return P_RoughDistance(fixed_t(uint32_t(b->X) - uint32_t(a->X)), fixed_t(uint32_t(b->Y) - uint32_t(a->Y)));
}

// The target must not be null. Either side can cause the fright: a player's PLF_FRIGHTENER or the
// monster's own MF4_FRIGHTENED.
bool Frightens(const AActor *actor, const AActor *target)
{
	return (target->playerrecord != nullptr && (target->playerrecord->stateFlags & PLF_FRIGHTENER) != 0) ||
	       Has(actor, &AActor::flagword4, AActor::MF4_FRIGHTENED);
}

// Clears INCHASE on every way out of the chase.
class FInChase
{
public:
	explicit FInChase(AActor *actor) : Actor(actor) { Actor->flagword1 |= AActor::MF_INCHASE; }
	~FInChase() { Actor->flagword1 &= ~uint32_t(AActor::MF_INCHASE); }
	// A copy would clear the flag when it went out of scope, while the chase was still running.
	FInChase(const FInChase &) = delete;
	FInChase &operator=(const FInChase &) = delete;

private:
	AActor *Actor;
};

// A friendly monster without a target takes on whoever last hurt its player. The draw comes after
// the tests of the attacker, so an unfit attacker uses up no random number.
void HandOverEnemy(AActor *actor)
{
	FPlayer *player = P_FriendsPlayer(actor);
	if (player == nullptr)
		return;
	AActor *attacker = player->lastAttacker;
	if (!IsAlive(attacker) || !Has(attacker, &AActor::flagword1, AActor::MF_SHOOTABLE) ||
	    P_NewChaseDirDraw() > HandOverDraw)
		return;
	// A friendly attacker is spared unless this is deathmatch and both monsters belong to
	// different players: allyplayer 1 against 2 is fair game, 0 against 2 is not.
	if (Has(attacker, &AActor::flagword1, AActor::MF_FRIENDLY) &&
	    !(deathmatch && attacker->allyplayer != 0 && actor->allyplayer != 0 && attacker->allyplayer != actor->allyplayer))
		return;
	actor->target = attacker;
}

bool IsFast(const AActor *actor)
{
	return P_IsFastActor(actor);
}

std::vector<AActor *> ActorsOfTIDAndClass(int32_t tid, const FObjectClass *type)
{
	std::vector<AActor *> found;
	if (type == nullptr || tid == 0)
		return found;
	// Different TIDs can share a chain, so each thing's own TID is compared again below. The mask
	// picks the chain correctly only while NumTIDChains is a power of two.
	for (AActor *thing = AActor::TIDHash[tid & (AActor::NumTIDChains - 1)]; thing != nullptr; thing = thing->tidnext)
	{
		if (thing->TID == tid && thing->FetchClass()->IsDescendantOf(type))
			found.push_back(thing);
	}
	return found;
}

// The default image holds field values, not a constructed object: the
// sanitizer's type check of the read does not apply.
__attribute__((no_sanitize("vptr"))) int32_t DefaultReactionTime(AActor *actor)
{
	const FObjectClass *type = actor->FetchClass();
	return type->Defaults != nullptr ? reinterpret_cast<const AActor *>(type->Defaults)->reactiontime : 0;
}

// The monster reached its patrol goal: the goal's specials run, the next
// point becomes the goal. False when the monster went on the way.
void ReachGoal(AActor *actor)
{
	// The goal is held in a local because the specials below may change or destroy it. The caller
	// has made sure it is not null.
	AActor *goal = actor->patrolgoal;
	// Specials may change TIDs or remove things: the list is taken first.
	for (AActor *special : ActorsOfTIDAndClass(goal->TID, FObjectClass::FindClassNamed("PatrolSpecial")))
	{
		// An earlier special in the list may have destroyed this one.
		if (IsDestroyed(special))
			continue;
		const LineSpecialFunc handler = LineSpecialHandlers[special->Special];
		if (handler != nullptr)
			handler(nullptr, actor, false, special->args[0], special->args[1], special->args[2], special->args[3],
			        special->args[4]);
		if (IsDestroyed(actor))
			return;
	}
	// A destroyed goal can name no next point and give no angle, so the patrol ends here.
	if (IsDestroyed(goal))
		goal = nullptr;
	AActor *next = nullptr;
	if (goal != nullptr)
	{
		// The goal's first argument is the TID of the next point. With several points of that TID
		// the first in the hash chain is taken, and a TID of 0 gives none.
		const std::vector<AActor *> points = ActorsOfTIDAndClass(goal->args[0], FObjectClass::FindClassNamed("PatrolPoint"));
		next = points.empty() ? nullptr : points.front();
	}
	// Only a monster that was walking to the goal as its target waits; one that passed it while
	// chasing somebody else does not.
	const bool waits = next != nullptr && actor->target == goal;
	int32_t delay = 0;
	if (waits)
	{
		delay = next->args[1];
		// Here reactiontime receives a level time, not a number of tics: at level time 700 a delay
		// of 4 gives 700 + 35 * 4 = 840. The 64-bit sum is clamped because a large delay would
		// overflow.
		const int64_t wake = int64_t(LevelState.LevelTime) + int64_t(TicsPerSecond) * delay;
		actor->reactiontime = int32_t(std::clamp<int64_t>(wake, INT32_MIN, INT32_MAX));
	}
	else
	{
		actor->reactiontime = DefaultReactionTime(actor);
		if (goal != nullptr)
			actor->Angle = goal->Angle;
	}
	// This has to precede the change of patrolgoal below, or the old goal would no longer be
	// recognised and would stay as the target.
	if (actor->target == actor->patrolgoal)
		actor->target = nullptr;
	actor->flagword1 |= AActor::MF_JUSTATTACKED;
	actor->patrolgoal = next;
	// A delay of 0 sets the reaction time as well but leaves the monster in its present state.
	if (waits && delay != 0)
	{
		actor->flagword4 |= AActor::MF4_INCOMBAT;
		P_EnterState(actor, actor->spawnlabelstate);
	}
}

// The goal within melee reach of the monster, tested as its target.
bool GoalReached(AActor *actor)
{
	AActor *saved = actor->target;
	actor->target = actor->patrolgoal;
	const bool reached = actor->CheckMeleeRange();
	// The real target has to come back before returning, since the chase goes on to attack or
	// follow it.
	actor->target = saved;
	return reached;
}

// Uses spawnedtime as the count of strafing calls left. The call that starts a strafe sets 3, the
// next two leave 2 and 1, and Move takes no step while it is not 0. The fourth call brings it to 0
// and walking resumes; the fifth stops the momentum and may start anew.
void Strafe(AActor *actor)
{
	if (actor->spawnedtime > 0)
	{
		--actor->spawnedtime;
		return;
	}
	actor->spawnedtime = 0;
	actor->MomX = actor->MomY = 0;
	// The distance is tested first, so a target out of range costs no draw.
	if (DistanceBetween(actor, actor->target) >= StrafeDistance || ChaseRandom.NextByte() > StrafeDraw)
		return;
	angle_t angle = R_VectorAngle(actor->X, actor->Y, actor->target->X, actor->target->Y);
	// Adds a quarter turn or three quarters, so the monster moves at right angles to the line to
	// its target. The unsigned sum wraps round the circle.
	angle += ChaseRandom.NextByte() <= StrafeLeftDraw ? 0x40000000u : 0xC0000000u;
	// The cosine is the sine a quarter circle further on, so the table must extend that far beyond
	// the full circle.
	actor->MomX = FixedMul(StrafeSpeed, FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4]);
	actor->MomY = FixedMul(StrafeSpeed, FineSineTable[angle >> AngleToFineShift]);
	actor->spawnedtime = StrafeSteps;
}

// True when an attack was started.
bool Attack(AActor *actor, const FChaseOptions &options)
{
	// Melee goes before the missile and, unlike it, does not set MF_JUSTATTACKED.
	if (options.Melee != nullptr && actor->CheckMeleeRange())
	{
		if (actor->attacksound != 0)
			S_PlayId(actor, BodyChannel, actor->attacksound, 1.0f, ATTN_NORM);
		P_EnterState(actor, options.Melee);
		return true;
	}
	// A monster that is not fast fires only when movesteps is exactly 0, so it finishes its
	// current run of steps before shooting.
	if (options.Missile == nullptr || (!IsFast(actor) && actor->movesteps != 0) || !P_CanFireMissile(actor))
		return false;
	P_EnterState(actor, options.Missile);
	// Makes a later chase call spend itself on a new direction instead of firing again at once.
	actor->flagword1 |= AActor::MF_JUSTATTACKED;
	actor->flagword1 &= ~uint32_t(AActor::MF_INCHASE);
	actor->flagword4 |= AActor::MF4_INCOMBAT;
	return true;
}

// True when the search found a different target.
bool SeekBetterTarget(AActor *actor)
{
	// The search is made only when the target is out of sight and its lock has run out, so a
	// monster does not desert an enemy it can see.
	if (!(Game.MultiplayerGame || actor->TIDtoHate != 0) || actor->targetlock != 0 ||
	    P_HasLineOfSight(actor, actor->target, 0))
		return false;
	AActor *old = actor->target;
	// The flag is lifted so that the search does not run under it, and FRestore puts it back on
	// return. A bit that was not set is 0 and restores nothing.
	const uint32_t sightCheck = actor->flagword3 & AActor::MF3_NOSIGHTCHECK;
	actor->flagword3 &= ~uint32_t(AActor::MF3_NOSIGHTCHECK);
	struct FRestore
	{
		AActor *Actor;
		uint32_t Bit;
		~FRestore() { Actor->flagword3 |= Bit; }
	} restore{actor, sightCheck};
	// Finding the same target again counts as no change, and the chase goes on with its step.
	return P_SeekPlayerTarget(actor, true) && actor->target != old;
}

void Step(AActor *actor)
{
	// The position and floor before the step are kept so that a monster bound to its floor texture
	// can be put back.
	const fixed_t x = actor->X, y = actor->Y;
	const int32_t floor = actor->floortexture;
	actor->movesteps = int16_t(actor->movesteps - 1);
	// A count of 1 drops to 0 and still takes a step; 0 drops to -1 and picks a new direction
	// without trying the old one.
	if (actor->movesteps < 0 || !P_StepActor(actor))
		P_NewChaseDir(actor);
	if (IsDestroyed(actor))
		return;
	if (!Has(actor, &AActor::flagword2, AActor::MF2_CANTLEAVEFLOORPIC) || actor->floortexture == floor)
		return;
	// Once the monster is back, the tic's start is set to the same place, so that no movement is
	// left between the two.
	if (P_AttemptMove(actor, x, y, false, false) && nomonsterinterpolation)
	{
		actor->ticstartx = x;
		actor->ticstarty = y;
	}
	if (!IsDestroyed(actor))
		P_NewChaseDir(actor);
}

void Move(AActor *actor, const FChaseOptions &options)
{
	if ((options.FastChase && actor->spawnedtime != 0) || options.DontMove)
	{
		// The count must still run down for a monster that stands still, because Attack lets a
		// monster that is not fast fire only at 0.
		if (options.DontMove && actor->movesteps > 0)
			actor->movesteps = int16_t(actor->movesteps - 1);
		return;
	}
	Step(actor);
}

void Chase(AActor *actor, const FChaseOptions &options)
{
	if (Has(actor, &AActor::flagword1, AActor::MF_STEALTH))
		actor->fadedir = -1;
	if (actor->reactiontime > 0)
		--actor->reactiontime;
	// A patrol goal is exempt from this and from the test for dead or allied targets below: it is
	// a place to walk to, not an enemy.
	if (actor->target != nullptr && (actor->target->drawflags & RF_Invisible) != 0 &&
	    actor->target != actor->patrolgoal)
		actor->target = nullptr;
	// The lock counts chase calls. The 100 that Retaliate sets therefore lasts 100 calls, or until
	// the target dies or is dropped.
	if (actor->targetlock != 0 && IsAlive(actor->target))
		--actor->targetlock;
	else
		actor->targetlock = 0;
	// Takes off half, rounded down, with a floor of 3: 8 tics become 4, 5 become 3, and 4 become 3
	// instead of 2. The floor also lengthens states of 1 or 2 tics to 3.
	if (options.NightmareFast && G_GetSkillValue(SKILLP_FastMonsters) != 0)
		actor->statetics = std::max(actor->statetics - actor->statetics / 2, MinimumFastTics);
	P_TurnTowardMoveDir(actor);
	if (actor->target != nullptr && actor->target != actor->patrolgoal &&
	    (!IsAlive(actor->target) || P_AreAllies(actor, actor->target)))
		actor->target = nullptr;
	if (Has(actor, &AActor::flagword1, AActor::MF_FRIENDLY) && actor->target == nullptr)
		HandOverEnemy(actor);

	// A target that cannot be shot, such as a patrol goal, does not end the chase: if the search
	// finds nothing better, it is kept and followed.
	if (actor->target == nullptr || !Has(actor->target, &AActor::flagword1, AActor::MF_SHOOTABLE))
	{
		// A newly found enemy is only noted; the monster acts on it at its next call.
		if (P_SeekPlayerTarget(actor, true) && actor->target != actor->patrolgoal)
			return;
		if (IsDestroyed(actor))
			return;
		if (actor->target == nullptr)
		{
			// Without a target an ordinary monster goes back to its spawn state, while a friendly
			// one looks round and then wanders unless it must not move.
			if (!Has(actor, &AActor::flagword1, AActor::MF_FRIENDLY))
			{
				P_EnterState(actor, actor->spawnlabelstate);
				return;
			}
			A_Look(actor);
			if (IsDestroyed(actor) || actor->target != nullptr || options.DontMove)
				return;
			A_Wander(actor);
			return;
		}
	}

	if (Has(actor, &AActor::flagword1, AActor::MF_JUSTATTACKED))
	{
		actor->flagword1 &= ~uint32_t(AActor::MF_JUSTATTACKED);
		// A fast monster keeps its direction, but the call ends here for it too.
		if (!IsFast(actor))
			P_NewChaseDir(actor);
		return;
	}

	// With MF5_CHASEGOAL a monster can complete its patrol leg even while it chases another
	// target.
	const bool patrolling = actor->patrolgoal != nullptr &&
	                        (actor->target == actor->patrolgoal || Has(actor, &AActor::flagword5, AActor::MF5_CHASEGOAL));
	if (patrolling)
	{
		if (GoalReached(actor))
		{
			ReachGoal(actor);
			return;
		}
	}
	// The patrol goal itself is never strafed round or attacked. From here on the target is not
	// null.
	if (!(patrolling && actor->target == actor->patrolgoal))
	{
		if (options.FastChase && !options.DontMove)
			Strafe(actor);
		// The draw is made only when there is something to fear. Draws of 0 to 42 attack all the
		// same, 43 chances in 256.
		const bool scared = Frightens(actor, actor->target) && AnubisRandom.NextByte() > FrightenedAttackDraw;
		if (!scared)
		{
			if (Attack(actor, options) || IsDestroyed(actor))
				return;
		}
	}
	if (SeekBetterTarget(actor) || IsDestroyed(actor))
		return;
	Move(actor, options);
	if (IsDestroyed(actor))
		return;
	// Draws 0 to 2 pass, so the sound comes about 3 times in 256 calls that get this far.
	if (options.PlayActive && ChaseRandom.NextByte() <= ActiveSoundDraw)
		P_PlayActiveSound(actor);
}

// What a raised corpse takes back from its class.
struct FLivingDefaults
{
	fixed_t Height, Radius;
	uint32_t Flags1, Flags2, Flags3, Flags4;
	int32_t Health;
};

// The default image holds field values, not a constructed object: the
// sanitizer's type check of the read does not apply.
__attribute__((no_sanitize("vptr"))) FLivingDefaults DefaultsOf(AActor *actor)
{
	const FObjectClass *type = actor->FetchClass();
	// Without a default image the actor's own present values stand in, and restoring them changes
	// nothing.
	const AActor *defaults = type->Defaults != nullptr ? reinterpret_cast<const AActor *>(type->Defaults) : actor;
	return {defaults->height,     defaults->radius,     defaults->flagword1, defaults->flagword2,
	        defaults->flagword3, defaults->flagword4, defaults->health};
}

// Whether the corpse could stand up where it lies: solid, at its living
// height, with no momentum (which it keeps).
bool CorpseHasRoom(AActor *corpse)
{
	corpse->MomX = corpse->MomY = corpse->MomZ = 0;
	const uint32_t flags = corpse->flagword1;
	const fixed_t height = corpse->height;
	corpse->flagword1 |= AActor::MF_SOLID;
	corpse->height = DefaultsOf(corpse).Height;
	const bool room = P_TestThingPosition(corpse, corpse->X, corpse->Y);
	// The corpse is put back as it was even when there is room, because raising it is left to
	// P_TryRaiseCorpse.
	corpse->flagword1 = flags;
	corpse->height = height;
	return room;
}

FSeenThings RaiseSeen;

// The callback returns true to go on to the next thing and false to stop, so true means the thing
// was passed over.
AActor *RaisableCorpseAt(AActor *actor, fixed_t x, fixed_t y)
{
	AActor *found = nullptr;
	auto qualifies = [&](AActor *thing) {
		// A statetics of -1 marks a state that never runs out, so a body still falling is not
		// raised.
		if (!Has(thing, &AActor::flagword1, AActor::MF_CORPSE) || thing->statetics != -1 ||
		    thing->FindState(NAME_Raise) == nullptr)
			return true;
		// The corpse's living radius counts, not its present one. With radii of 20 and 20 units it
		// may lie up to 40 away on each axis; the sum is 64-bit so that it cannot overflow.
		const int64_t reach = int64_t(DefaultsOf(thing).Radius) + actor->radius;
		if (std::llabs(int64_t(thing->X) - x) > reach || std::llabs(int64_t(thing->Y) - y) > reach)
			return true;
		// This test comes last because it stops the corpse's momentum, which things out of reach
		// should keep.
		if (!CorpseHasRoom(thing))
			return true;
		found = thing;
		return false;
	};
	FSeenWalk walk(RaiseSeen);
	P_ForEachThingInBlock(P_BlockColumn(x), P_BlockRow(y), qualifies, RaiseSeen);
	return found;
}

void FaceCorpse(AActor *actor, AActor *corpse)
{
	AActor *old = actor->target;
	// A_FaceTarget turns toward the target, so the corpse takes that place for the one call.
	actor->target = corpse;
	A_FaceTarget(actor);
	actor->target = old;
	if (!Has(actor, &AActor::flagword1, AActor::MF_FRIENDLY))
		return;
	// The raised body will take over the friendliness of its raiser, so a friendly raiser must not
	// go on hunting it as its target.
	if (old != nullptr && old == actor->previoustarget)
		actor->previoustarget = nullptr;
	if (old == corpse)
		actor->target = nullptr;
}

// A null result only means that the raiser shows no healing state; the corpse is raised all the
// same.
FActorState *HealState(AActor *actor, bool healFallback)
{
	if (FActorState *heal = actor->FindState(NAME_Heal))
		return heal;
	if (!healFallback)
		return nullptr;
	FObjectClass *vile = FObjectClass::FindClassNamed("Archvile");
	if (vile == nullptr || vile->ActorInfo == nullptr)
		return nullptr;
	return vile->ActorInfo->FindState(NAME_Heal);
}

// The corpse takes its class's living shape and flags; a change of the
// two list flags moves it out of or into the lists they govern.
void RestoreLivingDefaults(AActor *corpse)
{
	const FLivingDefaults defaults = DefaultsOf(corpse);
	constexpr uint32_t ListFlags = AActor::MF_NOBLOCKMAP | AActor::MF_NOSECTOR;
	const bool relink = ((corpse->flagword1 ^ defaults.Flags1) & ListFlags) != 0;
	// The unlinking must happen under the old flags and the linking under the new ones, since
	// these flags decide which lists hold the thing.
	if (relink)
		P_UnlinkThing(corpse);
	corpse->height = defaults.Height;
	corpse->radius = defaults.Radius;
	corpse->flagword1 = defaults.Flags1;
	corpse->flagword2 = defaults.Flags2;
	corpse->flagword3 = defaults.Flags3;
	corpse->flagword4 = defaults.Flags4;
	corpse->health = defaults.Health;
	if (relink)
		P_LinkThingIntoMap(corpse);
}

bool SecondOrThirdGame()
{
	return (GameProfile.GameType & (GAME_Morvane | GAME_Talvo)) != 0;
}
}  // namespace

bool P_TryRaiseCorpse(AActor *actor, bool healFallback)
{
	// The search looks one step ahead, and without a direction there is no such point.
	if (actor->movedir == DI_None)
		return false;
	fixed_t dx, dy;
	// The size of the speed is taken in 64 bits and capped, as the lowest 32-bit value has no
	// positive counterpart.
	const int64_t speed = std::min<int64_t>(std::llabs(int64_t(actor->speed)), INT32_MAX);
	P_DirectionStep(actor->movedir, fixed_t(speed), dx, dy);
	AActor *corpse = RaisableCorpseAt(actor, fixed_t(uint32_t(actor->X) + uint32_t(dx)),
	                                  fixed_t(uint32_t(actor->Y) + uint32_t(dy)));
	if (corpse == nullptr)
		return false;
	FaceCorpse(actor, corpse);
	if (FActorState *heal = HealState(actor, healFallback))
		P_EnterState(actor, heal);
	S_PlayNamed(corpse, RaiseSoundChannel, "vile/raise", 1.0f, ATTN_IDLE);
	// Still true, because the raiser has already turned and may have entered its healing state; a
	// chase on top would undo that.
	if (IsDestroyed(corpse))
		return true;
	P_EnterState(corpse, corpse->FindState(NAME_Raise));
	if (IsDestroyed(corpse))
		return true;
	RestoreLivingDefaults(corpse);
	// The body can be killed again, so the level's total grows with it. The test sees the class's
	// own friendliness, because the raiser's is copied only further down.
	if (Has(corpse, &AActor::flagword1, AActor::MF_COUNTKILL) && !Has(corpse, &AActor::flagword1, AActor::MF_FRIENDLY))
		++LevelState.TotalMonsters;
	// The old enemies are forgotten, since the body may now be on their side.
	corpse->target = nullptr;
	corpse->previoustarget = nullptr;
	corpse->CopyFriendliness(actor, false);
	return true;
}

void A_VileChase(AActor *actor)
{
	if (P_TryRaiseCorpse(actor, true))
		return;
	FChaseOptions options;
	options.Melee = actor->meleelabelstate;
	options.Missile = actor->missilelabelstate;
	options.NightmareFast = SecondOrThirdGame();
	P_DoChase(actor, options);
}

void P_DoChase(AActor *actor, const FChaseOptions &options)
{
	FInChase inChase(actor);
	Chase(actor, options);
}

void A_Chase(AActor *actor)
{
	FChaseOptions options;
	FActorState *calling = nullptr;
	const int32_t index = DEF_GetActionParamIndex(ChaseWords, &calling);
	// Called without arguments, the action uses the class's own melee and missile states.
	if (index < 0)
	{
		options.Melee = actor->meleelabelstate;
		options.Missile = actor->missilelabelstate;
		options.NightmareFast = SecondOrThirdGame();
		P_DoChase(actor, options);
		return;
	}
	const TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	// Jump targets are resolved from the state that made the call, which DEF_GetActionParamIndex
	// reported in calling.
	options.Melee = DEF_ResolveJumpTarget(actor, calling, words[unsigned(index)]);
	options.Missile = DEF_ResolveJumpTarget(actor, calling, words[unsigned(index + 1)]);
	const int32_t flags = DEF_EvaluateExpressionInt(words[unsigned(index + 2)], actor);
	// No healing state is borrowed here: an actor without its own raises the corpse without
	// showing one.
	if ((flags & CHF_Resurrect) != 0 && P_TryRaiseCorpse(actor, false))
		return;
	options.FastChase = (flags & CHF_FastChase) != 0;
	options.PlayActive = (flags & CHF_NoPlayActive) == 0;
	options.NightmareFast = (flags & CHF_NightmareFast) != 0;
	options.DontMove = (flags & CHF_DontMove) != 0;
	P_DoChase(actor, options);
}

void A_ExtChase(AActor *actor)
{
	FChaseOptions options;
	const int32_t index = DEF_GetActionParamIndex(ExtChaseWords);
	// Unlike A_Chase, this action has no default behaviour and does nothing without its arguments.
	if (index < 0)
		return;
	const TArray<int32_t> &words = ActionCallWords.ActionArgumentWords;
	options.Melee = DEF_EvaluateExpressionInt(words[unsigned(index)], actor) != 0 ? actor->meleelabelstate : nullptr;
	options.Missile =
		DEF_EvaluateExpressionInt(words[unsigned(index + 1)], actor) != 0 ? actor->missilelabelstate : nullptr;
	// The third argument is negated: it switches the active sound off.
	options.PlayActive = DEF_EvaluateExpressionNot(words[unsigned(index + 2)], actor) != 0;
	options.NightmareFast = DEF_EvaluateExpressionInt(words[unsigned(index + 3)], actor) != 0;
	P_DoChase(actor, options);
}

void A_FastChase(AActor *actor)
{
	FChaseOptions options;
	options.FastChase = true;
	options.Melee = actor->meleelabelstate;
	options.Missile = actor->missilelabelstate;
	// The shortened tics are asked for in all games here, but Chase still applies them only at a
	// skill with fast monsters.
	options.NightmareFast = true;
	P_DoChase(actor, options);
}
