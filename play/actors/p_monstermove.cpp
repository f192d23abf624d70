// How a monster walks: one step in one of eight directions (sub-stepped so
// that a fast thin monster cannot pass through walls, opening doors and
// floating over obstacles on the way), the choice of direction toward the
// chased goal with the ledge push, and the wandering direction.
#include "play/actors/p_enemy.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "console/c_cvars.h"
#include "core/m_error.h"
#include "core/m_fixed.h"
#include "core/m_print.h"
#include "core/m_random.h"
#include "game/d_gameflags.h"
#include "game/g_gamestate.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_actionfunctions.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_player.h"
#include "play/actors/p_sight.h"
#include "play/actors/p_trymove.h"
#include "play/world/p_lnspec.h"
#include "render/r_main.h"
#include "render/r_tables.h"

// When set, a monster's step is not smoothed between tics by the renderer.
CVAR(Bool, nomonsterinterpolation, false, CVF_Saved | CVF_Global)

namespace
{
FRandomStream NewChaseDirRandom("NewChaseDir");
FRandomStream TryWalkRandom("TryWalk");
FRandomStream OpenDoorRandom("OpenDoor");

// Indexed by DI_None as well, which maps to itself, so a monster without a direction has no
// turnaround to exclude.
constexpr uint8_t Opposite[9] = {DI_West, DI_SouthWest, DI_South, DI_SouthEast, DI_East,
                                 DI_NorthEast, DI_North, DI_NorthWest, DI_None};
// Fixed-point cosines by direction, with the sines below. 46341 is 65536 times 0.7071, so a
// diagonal step is as long as a straight one.
constexpr fixed_t FactorX[8] = {65536, 46341, 0, -46341, -65536, -46341, 0, 46341};
constexpr fixed_t FactorY[8] = {0, 46341, 65536, 46341, 0, -46341, -65536, -46341};
// By 2 x (dy < 0) + (dx > 0).
constexpr uint8_t Diagonals[4] = {DI_NorthWest, DI_NorthEast, DI_SouthWest, DI_SouthEast};

constexpr angle_t Angle45 = 0x20000000;
// A step longer than the radius is cut into this many pieces at most.
constexpr int64_t MaxSubSteps = 1024;
constexpr fixed_t ChaseDeadZone = 10 * FRACUNIT;
constexpr fixed_t FollowDeadZone = 128 * FRACUNIT;
constexpr fixed_t DropoffPushLength = 32 * FRACUNIT;
constexpr int OpenDoorSuccessDraw = 202;
constexpr int KeepDirectionDraw = 149;
constexpr int XFirstDraw = 200;

bool Has(const AActor *actor, uint32_t AActor::*word, uint32_t flag)
{
	return (actor->*word & flag) != 0;
}

// Savegames may hold any byte in movedir.
uint8_t CheckedDirection(const AActor *actor)
{
	// DI_None passes this check, so a caller that indexes the eight-entry factor tables must rule
	// it out first.
	if (actor->movedir > DI_None)
		I_RaiseError("Weird actor->movedir!");
	return actor->movedir;
}

// Choosing a direction already takes the first step in it. A failed try leaves movedir changed, so
// callers keep the old direction in a local and set DI_None when everything fails.
bool TryWalk(AActor *actor, uint8_t direction)
{
	actor->movedir = direction;
	if (!P_StepActor(actor))
		return false;
	actor->movesteps = int16_t(TryWalkRandom.NextByte() & 15);
	return true;
}

bool TryWalkUnless(AActor *actor, uint8_t direction, uint8_t turnaround)
{
	return direction != DI_None && direction != turnaround && TryWalk(actor, direction);
}

// The specials of the lines the failed try touched, newest first: a door a
// monster may open lets it count the step, mostly.
bool TryLineSpecials(AActor *actor)
{
	// A copy, so the loop stays valid whatever the triggered specials do to the shared
	// PositionTest.
	const std::vector<FLine *> lines = PositionTest.CrossedSpecialLines;
	FLine *blocking = PositionTest.TestBlockLine;
	// Even a step that counts leaves no direction, so the next ordinary step fails at once and a
	// new direction is chosen.
	actor->movedir = DI_None;
	int good = 0;
	for (auto line = lines.rbegin(); line != lines.rend(); ++line)
	{
		bool acted = false;
		if (Has(actor, &AActor::flagword4, AActor::MF4_CANUSEWALLS))
			acted = P_TriggerLineSpecial(*line, actor, 0, ACT_Use);
		if (!acted && Has(actor, &AActor::flagword2, AActor::MF2_CANPUSHWALLS))
			acted = P_TriggerLineSpecial(*line, actor, 0, ACT_Push);
		// Bit 1 records that the blocking line acted, bit 2 that some other touched line did.
		if (acted)
			good |= *line == blocking ? 1 : 2;
		// A special may destroy the actor, so it must not be used for the remaining lines.
		if ((actor->ObjectFlags & OF_PendingDestroy) != 0)
			return false;
	}
	if (good == 0)
		return false;
	// For 203 of 256 draws the step counts only if the blocking line acted, for the other 53 only
	// if it did not. With good at 2, a side line alone, the monster is thus usually told to turn
	// elsewhere.
	return OpenDoorRandom.NextByte() <= OpenDoorSuccessDraw ? (good & 1) != 0 : (good & 1) == 0;
}

// Changes only the height, by one floatspeed toward the floor found by the failed try, yet the
// caller counts it as a step. The old height comes back if the new one does not fit.
bool TryFloat(AActor *actor)
{
	const fixed_t savedZ = actor->Z;
	const fixed_t step = actor->floatspeed;
	actor->Z = actor->Z < PositionTest.TestFloorZ ? fixed_t(uint32_t(actor->Z) + uint32_t(step))
	                                              : fixed_t(uint32_t(actor->Z) - uint32_t(step));
	if (P_TestThingOverlap(actor, true))
	{
		actor->flagword1 |= AActor::MF_INFLOAT;
		return true;
	}
	actor->Z = savedZ;
	return false;
}

// The direction for a wish (dx, dy) with its dead zone; turnaround excluded.
void ChooseDirection(AActor *actor, fixed_t dx, fixed_t dy)
{
	// Read before the first try, because TryWalk overwrites movedir.
	const uint8_t old = CheckedDirection(actor);
	const uint8_t turnaround = Opposite[old];
	uint8_t choiceX = dx > ChaseDeadZone ? DI_East : dx < -ChaseDeadZone ? DI_West : DI_None;
	uint8_t choiceY = dy < -ChaseDeadZone ? DI_South : dy > ChaseDeadZone ? DI_North : DI_None;
	if (choiceX != DI_None && choiceY != DI_None)
	{
		// A wish of 50 units east and 30 south gives index 2 + 1 = 3, DI_SouthEast.
		const uint8_t diagonal = Diagonals[(dy < 0 ? 2 : 0) + (dx > 0 ? 1 : 0)];
		if (diagonal != turnaround && TryWalk(actor, diagonal))
			return;
	}
	// The swap puts the x direction first when x is the longer or equal axis, for 201 of 256
	// draws; otherwise y goes first. The absolute values are taken in 64 bits because the most
	// negative fixed_t has no positive counterpart.
	if (NewChaseDirRandom.NextByte() <= XFirstDraw && std::llabs(int64_t(dx)) >= std::llabs(int64_t(dy)))
		std::swap(choiceX, choiceY);
	// choiceY now holds the first choice.
	if (TryWalkUnless(actor, choiceY, turnaround) || TryWalkUnless(actor, choiceX, turnaround))
		return;
	if (old != DI_None && TryWalk(actor, old))
		return;
	if ((NewChaseDirRandom.NextByte() & 1) != 0)
	{
		for (int direction = DI_East; direction <= DI_SouthEast; ++direction)
			if (TryWalkUnless(actor, uint8_t(direction), turnaround))
				return;
	}
	else
	{
		for (int direction = DI_SouthEast; direction >= DI_East; --direction)
			if (TryWalkUnless(actor, uint8_t(direction), turnaround))
				return;
	}
	// Turning back comes last, so a monster does not shuttle between two spots while another way
	// is open.
	if (turnaround != DI_None && TryWalk(actor, turnaround))
		return;
	actor->movedir = DI_None;
}

// True for a monster standing on its floor with a deeper drop beneath part of it. With a
// maxdropoffheight of 24 units, a drop of 32 counts and one of exactly 24 does not.
bool AtLedge(const AActor *actor)
{
	return actor->FloorZ >= actor->Z &&
	       int64_t(actor->FloorZ) - actor->dropfloorz > int64_t(actor->maxdropoffheight) &&
	       !Has(actor, &AActor::flagword1, AActor::MF_DROPOFF) && !Has(actor, &AActor::flagword2, AActor::MF2_ONACTOR) &&
	       !Has(actor, &AActor::flagword1, AActor::MF_FLOAT) && !compat_dropoff;
}

// The push away from the drops round a monster at a ledge: each line it
// stands across whose far side lies lower than it may drop adds a push.
void DropoffPush(AActor *actor, int64_t &px, int64_t &py)
{
	fixed_t box[4];
	P_BoxAround(box, actor->X, actor->Y, actor->radius);
	P_StartLineWalk();
	auto push = [&](FLine *line) {
		if (line->BackSector == nullptr || !P_BoxOverlapsLineBox(box, line) || P_BoxSideOfLine(box, line) != -1)
			return true;
		// Both planes are measured at the actor's centre, not at the line, which matters on
		// slopes.
		const int64_t front = line->FrontSector->FloorPlane.HeightAt(actor->X, actor->Y);
		const int64_t back = line->BackSector->FloorPlane.HeightAt(actor->X, actor->Y);
		angle_t angle;
		if (back == actor->Z && front < back - actor->maxdropoffheight)
			angle = R_VectorAngle(0, 0, line->Dx, line->Dy);
		else if (front == actor->Z && back < front - actor->maxdropoffheight)
			angle = R_VectorAngle(0, 0, line->Dx, line->Dy) + 0x80000000u;
		else
			return true;
		// Minus sine and cosine give the line's direction turned a quarter to the left. A line
		// running east adds 32 units north; the half turn added in the other case makes that
		// south. Pushes of several lines add up and may cancel.
		px -= FixedMul(DropoffPushLength, FineSineTable[angle >> AngleToFineShift]);
		py += FixedMul(DropoffPushLength, FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4]);
		return true;
	};
	P_ForEachCellOfBox(box, [&](int64_t column, int64_t row) {
		P_ForEachLineInBlock(column, row, push);
		return true;
	});
}

// Unlike ChooseDirection this has no fallback. Within 128 units on both axes it tries nothing and
// returns false, and the caller goes on wandering.
bool HeadFor(AActor *actor, AActor *body, uint8_t turnaround)
{
	const fixed_t dx = fixed_t(uint32_t(body->X) - uint32_t(actor->X));
	const fixed_t dy = fixed_t(uint32_t(body->Y) - uint32_t(actor->Y));
	uint8_t first = dx > FollowDeadZone ? DI_East : dx < -FollowDeadZone ? DI_West : DI_None;
	uint8_t second = dy < -FollowDeadZone ? DI_South : dy > FollowDeadZone ? DI_North : DI_None;
	if (first != DI_None && second != DI_None)
	{
		const uint8_t diagonal = Diagonals[(dy < 0 ? 2 : 0) + (dx > 0 ? 1 : 0)];
		if (diagonal != turnaround && TryWalk(actor, diagonal))
			return true;
	}
	if (NewChaseDirRandom.NextByte() > XFirstDraw || std::llabs(int64_t(dy)) > std::llabs(int64_t(dx)))
		std::swap(first, second);
	return TryWalkUnless(actor, first, turnaround) || TryWalkUnless(actor, second, turnaround);
}
}  // namespace

FPlayer *P_FriendsPlayer(AActor *actor)
{
	int number = 0;
	// The stored number is one-based, with 0 for no assigned player. Without one, a single-player
	// game uses slot 0.
	if (actor->allyplayer != 0)
	{
		number = actor->allyplayer - 1;
	}
	else if (Game.MultiplayerGame)
	{
		// The search starts at a random slot and wraps: from 6, with only 0 and 3 in the game, it
		// looks at 6, 7 and 0 and takes 0.
		const int start = NewChaseDirRandom.NextByte() & 7;
		number = -1;
		for (int i = 0; i < MAXPLAYERS && number < 0; ++i)
		{
			if (G_PlayerInGame[(start + i) & 7])
				number = (start + i) & 7;
		}
	}
	if (number < 0 || number >= MAXPLAYERS || !G_PlayerInGame[number] || G_Players[number].body == nullptr)
		return nullptr;
	return &G_Players[number];
}

// DI_None gives a zero step. A length of 16 units to the north-east gives about 11.3 units on each
// axis.
void P_DirectionStep(uint8_t direction, fixed_t length, fixed_t &dx, fixed_t &dy)
{
	if (direction > DI_None)
		I_RaiseError("Weird actor->movedir!");
	dx = direction < DI_None ? FixedMul(length, FactorX[direction]) : 0;
	dy = direction < DI_None ? FixedMul(length, FactorY[direction]) : 0;
}

// Shares the stream of the direction choice, so a draw here shifts the later choices.
int P_NewChaseDirDraw()
{
	return NewChaseDirRandom.NextByte();
}

bool P_StepActor(AActor *actor)
{
	// Reported as a finished step although nothing moves, so the caller looks for no other
	// direction.
	if (Has(actor, &AActor::flagword2, AActor::MF2_BLASTED))
		return true;
	if (actor->movedir == DI_None)
		return false;
	if (!Has(actor, &AActor::flagword1, AActor::MF_NOGRAVITY) && actor->Z > actor->FloorZ &&
	    !Has(actor, &AActor::flagword2, AActor::MF2_ONACTOR))
	{
		// A small gap is closed by setting the monster on the floor; a larger one means it is in
		// the air and cannot walk. With a maxstepheight of 24 units, 10 above the floor snaps down
		// and 30 fails.
		if (int64_t(actor->Z) > int64_t(actor->FloorZ) + actor->maxstepheight)
			return false;
		actor->Z = actor->FloorZ;
	}
	const uint8_t direction = CheckedDirection(actor);
	const int64_t dx = FixedMul(actor->speed, FactorX[direction]);
	const int64_t dy = FixedMul(actor->speed, FactorY[direction]);
	// Every piece is measured from this start, so rounding does not build up while the attempts
	// move the actor.
	const int64_t x0 = actor->X, y0 = actor->Y;
	const int64_t reach = int64_t(actor->radius) - FRACUNIT;
	const int64_t longest = std::max(std::llabs(dx), std::llabs(dy));
	bool moved = true;
	if (reach > 0 && longest > reach)
	{
		// A radius of 16 units gives a reach of 15, so a step of 40 is cut into 40 / 15 + 1 = 3
		// pieces of about 13.3. The loop makes all but the last, and the move after it lands on
		// the exact end.
		const int64_t pieces = std::min(longest / reach + 1, MaxSubSteps);
		for (int64_t i = 1; i < pieces && moved; ++i)
			moved = P_AttemptMove(actor, fixed_t(x0 + i * dx / pieces), fixed_t(y0 + i * dy / pieces), false, false);
	}
	if (moved)
		moved = P_AttemptMove(actor, fixed_t(uint32_t(x0 + dx)), fixed_t(uint32_t(y0 + dy)), false, false);
	if (nomonsterinterpolation)
	{
		actor->ticstartx = actor->X;
		actor->ticstarty = actor->Y;
		actor->ticstartz = actor->Z;
	}
	if (moved)
	{
		actor->flagword1 &= ~uint32_t(AActor::MF_INFLOAT);
		return true;
	}
	// Floating is tried before the line specials, so a floater that can change height sets off
	// none.
	if (Has(actor, &AActor::flagword1, AActor::MF_FLOAT) && MoveFloatOk && TryFloat(actor))
		return true;
	if (!PositionTest.CrossedSpecialLines.empty())
		return TryLineSpecials(actor);
	return false;
}

void P_NewChaseDir(AActor *actor)
{
	AActor *goal = Has(actor, &AActor::flagword5, AActor::MF5_CHASEGOAL) ? actor->patrolgoal : actor->target;
	if (goal == nullptr)
		goal = actor->target;
	if (goal == nullptr)
	{
		C_Print("P_NewChaseDir: called with no target\n");
		P_RandomChaseDir(actor);
		return;
	}
	fixed_t dx = fixed_t(uint32_t(goal->X) - uint32_t(actor->X));
	fixed_t dy = fixed_t(uint32_t(goal->Y) - uint32_t(actor->Y));
	const bool frightener = goal->playerrecord != nullptr && (goal->playerrecord->stateFlags & PLF_FRIGHTENER) != 0;
	// A frightened monster runs from its target, but still walks toward its patrol goal.
	if (goal != actor->patrolgoal && (frightener || Has(actor, &AActor::flagword4, AActor::MF4_FRIGHTENED)))
	{
		dx = fixed_t(0u - uint32_t(dx));
		dy = fixed_t(0u - uint32_t(dy));
	}
	if (AtLedge(actor))
	{
		int64_t px = 0, py = 0;
		DropoffPush(actor, px, py);
		// Without a net push the normal chase goes on, so a monster at a ledge is not left
		// standing.
		if (px != 0 || py != 0)
		{
			// Set only while the directions are tried, so it must be cleared before returning.
			actor->flagword5 |= AActor::MF5_AVOIDINGDROPOFF;
			ChooseDirection(actor, fixed_t(px), fixed_t(py));
			// Replaces the 0 to 15 steps drawn by TryWalk, keeping the walk away from the ledge
			// short.
			actor->movesteps = 1;
			actor->flagword5 &= ~uint32_t(AActor::MF5_AVOIDINGDROPOFF);
			return;
		}
	}
	ChooseDirection(actor, dx, dy);
}

void P_RandomChaseDir(AActor *actor)
{
	uint8_t old = CheckedDirection(actor);
	const uint8_t turnaround = Opposite[old];
	if (Has(actor, &AActor::flagword1, AActor::MF_FRIENDLY))
	{
		FPlayer *player = P_FriendsPlayer(actor);
		AActor *body = player != nullptr ? player->body : nullptr;
		// The draw comes first, so line of sight is tested only for even draws. A friend that
		// cannot see its player's body always tries to head for it.
		const bool keepWandering =
			(NewChaseDirRandom.NextByte() & 1) == 0 && body != nullptr && P_HasLineOfSight(actor, body, 0);
		if (!keepWandering && body != nullptr && HeadFor(actor, body, turnaround))
			return;
	}
	if (NewChaseDirRandom.NextByte() <= KeepDirectionDraw && old != DI_None && TryWalk(actor, old))
		return;
	const int sense = (NewChaseDirRandom.NextByte() & 1) != 0 ? -1 : 1;
	if (old == DI_None)
		old = uint8_t(NewChaseDirRandom.NextByte() & 7);
	// Visits the other seven directions in turn: from 6 upward 7, 0, 1 and so on to 5, skipping
	// the turnaround 2.
	for (int direction = (old + sense) & 7; direction != old; direction = (direction + sense) & 7)
	{
		if (TryWalkUnless(actor, uint8_t(direction), turnaround))
			return;
	}
	if (turnaround != DI_None && TryWalk(actor, turnaround))
	{
		actor->movesteps = int16_t(NewChaseDirRandom.NextByte() & 15);
		return;
	}
	actor->movedir = DI_None;
}

void P_TurnTowardMoveDir(AActor *actor)
{
	const uint8_t direction = CheckedDirection(actor);
	if (direction >= DI_None)
		return;
	// Keeps the top three bits, a multiple of 45 degrees. The signed difference then picks the
	// shorter way, 45 degrees per call: facing east and walking north takes two calls.
	actor->Angle &= 0xE0000000u;
	const int32_t delta = int32_t(actor->Angle - angle_t(direction) * Angle45);
	if (delta > 0)
		actor->Angle -= Angle45;
	else if (delta < 0)
		actor->Angle += Angle45;
}

void A_Wander(AActor *actor)
{
	actor->flagword4 &= ~uint32_t(AActor::MF4_INCOMBAT);
	if (Has(actor, &AActor::flagword4, AActor::MF4_STANDSTILL))
		return;
	if (actor->reactiontime != 0)
	{
		--actor->reactiontime;
		return;
	}
	P_TurnTowardMoveDir(actor);
	actor->movesteps = int16_t(actor->movesteps - 1);
	// The step is skipped once the count falls below zero. A blocked step also leads to a new
	// direction, whose first step is taken within this same call.
	if (actor->movesteps >= 0 && P_StepActor(actor))
		return;
	P_RandomChaseDir(actor);
	// Lengthens the walk: a count of 0 to 15 drawn for the new direction becomes 5 to 20.
	actor->movesteps = int16_t(actor->movesteps + 5);
}
