// A bot's decisions: what it notices while actors tick, whom it follows and
// fights, and the tic command it makes of that, as a human's input would be.
#include "play/actors/b_bot.h"

#include <algorithm>

#include "actordefs/d_dehacked.h"
#include "core/dthinker.h"
#include "core/m_random.h"
#include "game/d_gameflags.h"
#include "game/d_net.h"
#include "game/d_ticcmd.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_gamevars.h"
#include "game/g_playercmds.h"
#include "maps/r_defs.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_playerpawn.h"
#include "play/actors/p_sight.h"
#include "play/world/p_thingspecials.h"
#include "render/r_tables.h"
#include "render/r_things.h"

// Works in two phases that meet in the bot's FPlayer fields. NoticeActor is called from the tic of
// other actors and records an enemy, a threatening missile or an item goal. ThinkBot later reads
// those fields, settles ally and enemy, lets ChooseMovement pick between dodging, fighting and
// roaming, turns the body, and converts the turn into command deltas. Several timers in FPlayer
// carry decisions from one tic to the next, and itemCursor is shared by the bots, so that item
// searches continue where the last one stopped.
EXTERN_CVAR(Bool, bot_observer)

namespace
{
FRandomStream BotMoveRandom("BotMove");

// The member pointer selects which flag word is tested; with several bits in the flag, one set bit
// is enough.
bool Has(const AActor *actor, uint32_t AActor::*word, uint32_t flag)
{
	return (actor->*word & flag) != 0;
}

bool IsMonster(const AActor *actor)
{
	return Has(actor, &AActor::flagword3, AActor::MF3_ISMONSTER);
}

bool IsItem(const AActor *actor)
{
	return actor != nullptr && Has(actor, &AActor::flagword1, AActor::MF_PICKUPITEM);
}

bool Alive(const AActor *actor)
{
	return actor != nullptr && actor->health > 0;
}

bool PlayerPresent(int p)
{
	return G_PlayerInGame[p] && G_Players[p].body != nullptr;
}

bool IsConsoleBody(const AActor *actor)
{
	return actor == G_Players[Game.ConsolePlayerNumber].body;
}

bool IsPlayerBody(const AActor *actor)
{
	// An actor can carry a player record whose current body is some other actor; such an actor
	// does not count as a player here.
	return actor->playerrecord != nullptr && actor->playerrecord->body == actor;
}

bool OfClass(const AActor *actor, const char *name)
{
	const FObjectClass *type = FObjectClass::FindClassNamed(name);
	// A name without a class gives false rather than an error, so lists of names may mention
	// classes that the loaded game lacks.
	return type != nullptr && const_cast<AActor *>(actor)->FetchClass()->IsDescendantOf(type);
}

bool OfAnyClass(const AActor *actor, std::initializer_list<const char *> names)
{
	for (const char *name : names)
		if (OfClass(actor, name))
			return true;
	return false;
}

fixed_t Distance(const AActor *a, const AActor *b)
{
	// The distance is approximate and flat: height differences play no part.
	return P_RoughDistance(b->X - a->X, b->Y - a->Y);
}

angle_t AngleTo(const AActor *from, const AActor *to)
{
	return R_VectorAngle(from->X, from->Y, to->X, to->Y);
}

bool MovedLittle(const FPlayer &player, const AActor *body)
{
	// The stored position is written at the end of ChooseMovement, so this measures how far the
	// body got since the previous decision.
	return P_RoughDistance(body->X - player.botLastX, body->Y - player.botLastY) <= BotStuckDistance;
}

void CountDown(int32_t &timer)
{
	if (timer != 0)
		--timer;
}

bool WeaponIsWimpy(const AWeapon *weapon)
{
	return (weapon->WeaponFlags & AWeapon::WIMPY_WEAPON) != 0;
}

bool AmmoFull(const AInventory *ammo)
{
	// A missing ammo type counts as full, so a weapon with one ammo type is judged by that type
	// alone.
	return ammo == nullptr || ammo->Amount >= ammo->MaxAmount;
}

// Of the candidates the filter keeps, the nearest; equal distances go to the
// lower player number.
template <typename Filter>
AActor *NearestPlayerBody(AActor *body, Filter keep)
{
	AActor *best = nullptr;
	fixed_t bestDistance = 0;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		if (!PlayerPresent(p))
			continue;
		AActor *other = G_Players[p].body;
		if (other == body || !keep(other))
			continue;
		const fixed_t d = Distance(body, other);
		// The null test comes first because bestDistance means nothing until a candidate has been
		// taken.
		if (best == nullptr || d < bestDistance)
		{
			best = other;
			bestDistance = d;
		}
	}
	return best;
}

// The next item of the walk after the cursor; a walk that ended starts again
// at the first item.
AActor *NextItem(FThinkerWalker &walker)
{
	if (DThinker *thinker = walker.Next())
		return static_cast<AActor *>(thinker);
	// The second call restarts the walk, so a null result here means that there is no item at all.
	return static_cast<AActor *>(walker.Next());
}
}  // namespace

void DTavinMaster::NoticeActor(AActor *actor)
{
	if (botCount == 0)
		return;
	// The flag is up just while the bots look at this actor, and must come down again on the way
	// out.
	runActive = true;
	for (int p = 0; p < MAXPLAYERS; ++p)
	{
		FPlayer &player = G_Players[p];
		if (!PlayerPresent(p) || !player.botDriven)
			continue;
		// A body is not its own enemy.
		if (actor != player.body)
			NoticeFor(player, actor);
	}
	runActive = false;
}

void DTavinMaster::NoticeFor(FPlayer &player, AActor *actor)
{
	AActor *body = player.body;
	if (IsMonster(actor))
	{
		if (actor->health > 0 && player.botEnemy == nullptr && IsPlayerBody(actor))
		{
			const uint8_t team = player.playerInfo.Team;
			// Two players without a team are not teammates, even though their team values are
			// equal.
			const bool sameTeam = teamplay && team != NoTeam && team == actor->playerrecord->playerInfo.Team;
			if (deathmatch != 0 && !sameTeam)
				player.botEnemy = actor;
			return;
		}
		// Unlike the player case above, a monster in sight replaces an enemy already held. Its
		// health is not tested, because ThinkBot drops an enemy with health below 1 before using
		// it.
		if (Distance(body, actor) <= BotNoticeDistance && P_HasLineOfSight(body, actor, SIGHT_PastBlockEverything))
			player.botEnemy = actor;
		return;
	}
	if (Has(actor, &AActor::flagword1, AActor::MF_PICKUPITEM))
	{
		ConsiderItem(body, actor);
		// Counts the check whether or not the item was wanted; the statistics page shows the sum
		// as wtg.
		++BotItemChecks;
		return;
	}
	// The first threat is kept until ChooseMovement lets go of it. A missile's target is its
	// shooter, so the bot ignores its own shots.
	if (Has(actor, &AActor::flagword1, AActor::MF_MISSILE) && Has(actor, &AActor::flagword3, AActor::MF3_BOTSTHREAT) &&
	    player.botThreat == nullptr && actor->target != body && InSightCone(body, actor, BotMissileRange, ANGLE_90))
		player.botThreat = actor;
}

void DTavinMaster::ThinkBot(AActor *body, FTicCmd *cmd)
{
	*cmd = FTicCmd{};
	FPlayer &player = *body->playerrecord;
	if (player.botEnemy != nullptr && player.botEnemy->health < 1)
		player.botEnemy = nullptr;
	if (body->health > 0)
	{
		if (teamplay || deathmatch == 0)
			player.botAlly = SearchAlly(body);
		// The view is saved before the decisions because they change the body directly; the
		// command is then made from the difference to these values.
		const angle_t a0 = body->Angle;
		const int32_t p0 = body->Pitch;
		ChooseEnemy(body);
		ChooseMovement(body, cmd);
		TurnBody(body);
		B_WriteTurnCommand(body, cmd->UserCmd, a0, p0, Net.TicRepeatFactor);
	}
	// Timers run down after the decisions, also for a dead bot, so a timer set to 10 in this tic
	// reads 9 in the next.
	for (int32_t *timer : {&player.botWaitTics, &player.botStrafeTics, &player.botReactionTics, &player.botFightTics,
	                       &player.botRoamTics, &player.botRocketTics})
		CountDown(*timer);
	// A dead bot presses use only once the delay has reached zero: with a delay of 2, two tics
	// count down and the third presses.
	if (player.botRespawnDelay != 0)
		--player.botRespawnDelay;
	else if (body->health < 1)
		cmd->UserCmd.ButtonBits |= BT_Use;
}

void DTavinMaster::ChooseEnemy(AActor *body)
{
	FPlayer &player = *body->playerrecord;
	AActor *enemy = player.botEnemy;
	// The old enemy is a fallback for deathmatch, and holds only while it is alive and in sight.
	AActor *seen = Alive(enemy) && P_HasLineOfSight(body, enemy, 0) ? enemy : nullptr;
	// Cooperative bots keep fighting what they fought, in sight or not.
	if (deathmatch != 0)
	{
		// Must be set before SearchEnemy, which reads and clears it: a bot that already has an
		// enemy searches the whole circle instead of a cone.
		player.botLookAround = enemy != nullptr;
		player.botEnemy = SearchEnemy(body);
		if (player.botEnemy == nullptr)
			player.botEnemy = seen;
	}
	enemy = player.botEnemy;
	if (enemy != nullptr &&
	    (enemy->health < 0 || !Has(enemy, &AActor::flagword1, AActor::MF_SHOOTABLE) || P_AreAllies(body, enemy)))
		player.botEnemy = nullptr;
}

// The turn becomes the command under "-dup": each of the n game tics a
// command stands for turns by the same share, so the body is left at what the
// command will really give it.
void B_WriteTurnCommand(AActor *body, FUserCmd &cmd, angle_t a0, int32_t p0, int32_t dup)
{
	if (dup < 1)
		dup = 1;
	// Taking the top 16 bits as a signed number gives the shorter way round. A change of
	// 0xC0000000 becomes -16384, a quarter turn the other way; with dup 3 the share is -5461, and
	// the body ends at -16383 rather than -16384.
	const int32_t yaw = int32_t(int16_t(uint32_t(body->Angle - a0) >> 16)) / dup;
	// The sign is reversed against yaw, and 64 bits keep the difference from overflowing. From
	// pitch 0 to -0x200000 the change is 32 steps; with dup 5 the share is 6 and the body is left
	// at -30 steps.
	const int64_t pitchChange = int64_t(p0) - body->Pitch;
	// -32768 is the centre-view command.
	int64_t pitch = pitchChange < -BotPitchLimit ? -32767 : pitchChange >> 16;
	pitch = std::clamp<int64_t>(pitch, -32767, 32767) / dup;
	cmd.YawDelta = int16_t(yaw);
	cmd.PitchDelta = int16_t(pitch);
	body->Angle = a0 + angle_t(uint32_t(yaw * dup) << 16);
	body->Pitch = int32_t(int64_t(p0) - pitch * dup * 65536);
}

AActor *DTavinMaster::SearchAlly(AActor *body)
{
	FPlayer &player = *body->playerrecord;
	if (player.botAlly != nullptr && player.botAlly->health < 1)
		player.botAlly = nullptr;
	// A living ally is kept without another search, so the tests below apply just when a new one
	// is chosen.
	if (player.botAlly != nullptr)
	{
		player.botLastAlly = player.botAlly;
		return player.botAlly;
	}
	if (player.botLastAlly != nullptr && player.botLastAlly->health < 1)
		player.botLastAlly = nullptr;
	// Only bots can be taken, so several bots may follow the same human. The searching bot holds
	// no ally at this point and cannot block itself.
	auto taken = [](const AActor *other) {
		if (!other->playerrecord || !other->playerrecord->botDriven)
			return false;
		for (int p = 0; p < MAXPLAYERS; ++p)
			if (G_PlayerInGame[p] && G_Players[p].botAlly == other)
				return true;
		return false;
	};
	return NearestPlayerBody(body, [&](AActor *other) {
		if (deathmatch != 0 && !P_IsTeammate(body, other))
			return false;
		if (other->health < 1 || (bot_observer && IsConsoleBody(other)))
			return false;
		// In deathmatch a teammate needs at least half of the bot's health: at 100, one with 49 is
		// passed over and one with 50 is kept.
		if (deathmatch != 0 && other->health < body->health / 2)
			return false;
		return !taken(other) && P_HasLineOfSight(body, other, SIGHT_SkipVisibility);
	});
}

AActor *DTavinMaster::SearchEnemy(AActor *body)
{
	if (deathmatch == 0)
		return P_FindTargetNearby(body, BotCoopSearchDistance);
	FPlayer &player = *body->playerrecord;
	const bool wholeCircle = player.botLookAround || player.botAlly != nullptr;
	const angle_t half = wholeCircle ? ANGLE_180 : BotSearchCone / 2;
	player.botLookAround = 0;
	return NearestPlayerBody(body, [&](AActor *other) {
		if (P_IsTeammate(body, other) || (bot_observer && IsConsoleBody(other)) || other->health <= 0)
			return false;
		if (!P_HasLineOfSight(body, other, SIGHT_PastBlockEverything))
			return false;
		// The wrapped difference is a signed angle, negative to one side and positive to the
		// other. It is widened before negation because an exact half turn has no positive 32-bit
		// value.
		const int32_t off = int32_t(AngleTo(body, other) - body->Angle);
		if (!wholeCircle && (off < 0 ? -int64_t(off) : int64_t(off)) > int64_t(half))
			return false;
		// Beyond the dark sight distance the target's sector must be bright enough; a target
		// without a sector counts as lit.
		return Distance(body, other) <= BotDarkSightDistance || other->cursector == nullptr ||
		       other->cursector->LightLevel >= BotDarkLight;
	});
}

void DTavinMaster::ConsiderItem(AActor *body, AActor *item)
{
	FPlayer *player = body->playerrecord;
	// Refusing the previous goal keeps the bot from turning straight back to an item it has just
	// given up.
	if (player == nullptr || (item->drawflags & RF_Invisible) != 0 || item == player->botPrevGoal)
		return;
	if (!WantsItem(body, item))
		return;
	// An item goal is never swapped for another item here, while a goal of another kind gives way
	// and is remembered as the previous one.
	if (IsItem(player->botGoal))
		return;
	player->botRoamTics = BotRoamTics;
	player->botPrevGoal = player->botGoal;
	player->botGoal = item;
}

bool DTavinMaster::WantsItem(AActor *body, AActor *item)
{
	FObjectClass *type = item->FetchClass();
	if (type->IsDescendantOf(&AWeapon::StaticClass))
	{
		auto *held = static_cast<AWeapon *>(body->FindInventory(type));
		if (held == nullptr || held->FetchClass() != type)
			return true;
		// Where weapons do not stay, one already owned is still worth taking for its ammo, as long
		// as one of its ammo types has room.
		if ((deathmatch != 0 || alwaysapplydmflags) && !*sv_weaponstay)
			return !(AmmoFull(held->Ammo1) && AmmoFull(held->Ammo2));
		return false;
	}
	if (type->IsDescendantOf(&AAmmo::StaticClass))
	{
		// Amounts are looked up under the base class, so different pickups of one ammo type are
		// measured against the same stock.
		const AInventory *held = body->FindInventory(AMMO_BaseClass(type));
		return held == nullptr || held->Amount < held->MaxAmount;
	}
	if (OfAnyClass(item, {"Megasphere", "Soulsphere", "HealthBonus"}) && body->health >= MaxSoulsphereHealth)
		return false;
	if (type->IsDescendantOf(&AHealth::StaticClass) && body->health >= DehackedMiscValues.MaxHealth)
		return false;
	return true;
}

void DTavinMaster::ChooseMovement(AActor *body, FTicCmd *cmd)
{
	FPlayer &player = *body->playerrecord;
	if (!player.botDriven)
		return;
	const fixed_t goalDistance = player.botGoal != nullptr ? Distance(body, player.botGoal) : 0;

	AActor *threat = player.botThreat;
	if (threat != nullptr && !(threat->MomX != 0 && threat->MomY != 0 && InSightCone(body, threat, BotThreatRange)))
	{
		// Losing the threat also switches the strafe side, so the next dodge starts the other way.
		player.botStrafeLeft ^= 1;
		player.botThreat = nullptr;
	}
	if (body->Pitch > 0)
		body->Pitch -= BotPitchSettle;
	else if (body->Pitch <= -60)
		body->Pitch += BotPitchSettle;

	// The order sets the priority: a close missile comes before an enemy in sight, and both come
	// before roaming.
	if (player.botThreat != nullptr && Distance(body, player.botThreat) < BotDodgeDistance)
		Dodge(body, cmd);
	else if (player.botEnemy != nullptr && P_HasLineOfSight(body, player.botEnemy, 0))
	{
		if (!GoesForItemFirst(body, goalDistance))
			Fight(body, cmd);
		else
			Roam(body, cmd, true);
	}
	else
		Roam(body, cmd, false);

	// Checked after the movement choice, so a goal chosen in this call, with its fresh timer,
	// survives. An expired goal becomes the previous one, which ConsiderItem refuses.
	if (player.botRoamTics == 0 && player.botGoal != nullptr)
	{
		player.botPrevGoal = player.botGoal;
		player.botGoal = nullptr;
	}
	// Undoes the clearing in Fight unless the fight timer is still at BotDropoffFightTics or more.
	if (player.botFightTics < BotDropoffFightTics)
		body->flagword1 |= AActor::MF_DROPOFF;
	player.botLastX = body->X;
	player.botLastY = body->Y;
}

void DTavinMaster::Dodge(AActor *body, FTicCmd *cmd)
{
	FPlayer &player = *body->playerrecord;
	PitchToward(body, player.botThreat);
	player.botAngle = AngleTo(body, player.botThreat);
	cmd->UserCmd.ForwardSpeed = -BotRunForward;
	cmd->UserCmd.SideSpeed = player.botStrafeLeft ? -BotRunSide : BotRunSide;
	// The side speed is already written, so a switch made here shows in the next command. The
	// timer keeps a stuck bot from switching at each call.
	if (MovedLittle(player, body) && player.botStrafeTics < 1)
	{
		player.botStrafeTics = BotStrafeTics;
		player.botStrafeLeft ^= 1;
	}
	if (player.botEnemy != nullptr && InSightCone(body, player.botEnemy, BotFireConeRange, BotFireCone))
		DecideFire(body, cmd);
}

// An item goal that is near enough (farther for what saves the bot) and
// reachable is walked to before the fight.
bool DTavinMaster::GoesForItemFirst(AActor *body, fixed_t goalDistance)
{
	FPlayer &player = *body->playerrecord;
	// The pitch is turned toward the enemy even when the answer is no, so Fight relies on this
	// call for its vertical aim.
	PitchToward(body, player.botEnemy);
	AActor *goal = player.botGoal;
	if (!IsItem(goal))
		return false;
	const bool healing = OfAnyClass(goal, {"Medikit", "Stimpack", "Soulsphere", "Megasphere"});
	const bool urgent = (body->health < player.botSkill.Isp && healing) ||
	                    OfAnyClass(goal, {"InvulnerabilitySphere", "BlurSphere", "Megasphere"});
	const fixed_t limit = urgent ? BotUrgentItemDistance : BotItemDistance;
	// The distance limit binds only a bot with a proper weapon in hand; one with no weapon or a
	// wimpy one goes for any item it can reach.
	if (goalDistance > limit && player.activeWeapon != nullptr && !WeaponIsWimpy(player.activeWeapon))
		return false;
	return CanReachTarget(body, goal);
}

void DTavinMaster::Fight(AActor *body, FTicCmd *cmd)
{
	FPlayer &player = *body->playerrecord;
	AActor *enemy = player.botEnemy;
	FUserCmd &move = cmd->UserCmd;
	player.botGoal = nullptr;
	if (player.activeWeapon != nullptr && !WeaponIsWimpy(player.activeWeapon))
		body->flagword1 &= ~AActor::MF_DROPOFF;
	const bool monster = IsMonster(enemy);
	if (!monster)
		player.botFightTics = BotFightTics;
	bool strafeChanged = false;
	// Nine of the 256 byte values satisfy the remainder test, about 3.5 percent. The byte is drawn
	// only when the timer has run out and the bot has moved, so reordering these tests would shift
	// the random stream.
	if (player.botStrafeTics < 1 && (MovedLittle(player, body) || BotMoveRandom.NextByte() % 30 == 10))
	{
		player.botStrafeTics = BotStrafeTics;
		player.botStrafeLeft ^= 1;
		strafeChanged = true;
	}
	player.botAngle = AngleTo(body, enemy);
	// Inside the weapon's combat distance the bot backs away, outside it closes in. On a change of
	// side it does not back away for one command.
	if (player.activeWeapon != nullptr && player.activeWeapon->BotCombatDist >= Distance(body, enemy))
		move.ForwardSpeed = strafeChanged ? 0 : monster ? -BotWalkForward : -BotRunForward;
	else
		move.ForwardSpeed = monster ? BotWalkForward : BotRunForward;
	const int16_t side = monster ? BotWalkSide : BotRunSide;
	move.SideSpeed = player.botStrafeLeft ? -side : side;
	DecideFire(body, cmd);
}

void DTavinMaster::Roam(AActor *body, FTicCmd *cmd, bool forItem)
{
	FPlayer &player = *body->playerrecord;
	if (!forItem && FollowAlly(body, cmd))
		return;
	if (player.botEnemy != nullptr && InSightCone(body, player.botEnemy, BotThreatRange))
		DecideFire(body, cmd);
	if (player.botGoal != nullptr)
	{
		// Items are accepted before health is looked at; other goals are dropped once their health
		// is negative.
		if (IsItem(player.botGoal) || player.botGoal->health >= 0)
		{
			WalkToGoal(body, cmd);
			return;
		}
		player.botGoal = nullptr;
	}
	if (ChooseGoal(body))
	{
		player.botRoamTics = BotRoamTics;
		WalkToGoal(body, cmd);
	}
}

// True when following the ally took the whole roam.
bool DTavinMaster::FollowAlly(AActor *body, FTicCmd *cmd)
{
	FPlayer &player = *body->playerrecord;
	AActor *ally = player.botAlly;
	// An enemy or a different goal ends the following; the normal roam then goes on.
	if (ally == nullptr || player.botEnemy != nullptr || (player.botGoal != nullptr && player.botGoal != ally))
	{
		player.botFirstShot = 1;
		return false;
	}
	PitchToward(body, ally);
	if (CanReachTarget(body, ally))
	{
		player.botAngle = AngleTo(body, ally);
		const fixed_t d = Distance(body, ally);
		// Zero stays in force for the band between the close and near distances, where the bot
		// stands still.
		int16_t forward = 0;
		if (d > BotAllyFarDistance)
			forward = BotRunForward;
		else if (d > BotAllyNearDistance)
			forward = BotWalkForward;
		else if (d <= BotAllyCloseDistance)
			forward = -BotWalkForward;
		cmd->UserCmd.ForwardSpeed = forward;
		return true;
	}
	// An ally that cannot be reached is dropped as the goal with a chance of 32 in 256, one in
	// eight per call.
	if (player.botGoal == ally && BotMoveRandom.NextByte() < 32)
		player.botGoal = nullptr;
	return false;
}

// True when a goal was set.
bool DTavinMaster::ChooseGoal(AActor *body)
{
	FPlayer &player = *body->playerrecord;
	AActor *enemy = player.botEnemy;
	if (player.botFightTics != 0 && enemy != nullptr)
	{
		if (!IsPlayerBody(enemy))
		{
			player.botGoal = enemy;
			return true;
		}
		const AWeapon *theirs = enemy->playerrecord->activeWeapon;
		const bool harmless = theirs == nullptr || (theirs->WeaponFlags & AWeapon::EXPLOSIVE) == 0;
		const AWeapon *mine = player.activeWeapon;
		// With its own proper weapon and an enemy without explosives, the bot may just face the
		// enemy and set no goal, more often the higher its Isp. The random byte is drawn only if
		// the enemy is harmless in this sense.
		if ((harmless && player.botSkill.Isp >= BotMoveRandom.NextByte() % 100) || mine == nullptr ||
		    WeaponIsWimpy(mine))
		{
			player.botAngle = AngleTo(body, enemy);
			return false;
		}
		player.botGoal = enemy;
		return true;
	}
	// This one byte serves the rest of the method: it picks the kind of goal, the number of items
	// to skip and the player slot.
	const int r = BotMoveRandom.NextByte();
	if (r < BotItemGoalChance)
	{
		// Resuming at the shared cursor spreads the choices over the level instead of starting at
		// the first item again.
		FThinkerWalker walker = itemCursor != nullptr
		                            ? FThinkerWalker(&AInventory::StaticClass, InventoryStat, itemCursor)
		                            : FThinkerWalker(&AInventory::StaticClass, InventoryStat);
		AActor *item = NextItem(walker);
		if (item == nullptr)
			return false;
		for (int i = 0; i < (r & 63); ++i)
			item = static_cast<AActor *>(walker.Next());
		// The skipping can stop on the null that marks the end of the walk; one more call then
		// takes the first item.
		if (item == nullptr)
			item = static_cast<AActor *>(walker.Next());
		if (item == nullptr)
			return false;
		itemCursor = item;
		player.botGoal = item;
		return true;
	}
	AActor *ally = player.botAlly;
	if (ally != nullptr && (r <= BotAllyGoalSure || P_HasLineOfSight(body, ally, 0)))
	{
		player.botGoal = ally;
		return true;
	}
	// The low three bits name a player from 0 to 7; an empty slot or a dead player means no goal
	// this time.
	const int n = r & 7;
	if (!PlayerPresent(n) || G_Players[n].body->health <= 0)
		return false;
	player.botGoal = G_Players[n].body;
	return true;
}
