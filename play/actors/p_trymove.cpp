// Try-move, the slope walk, floor friction and the vertical probe. A move
// runs the position test at the destination, applies the step, drop-off and
// ceiling rules, and on success relinks the actor and sets off the lines it
// crossed and the actions of the sectors it left and entered.
#include "play/actors/p_trymove.h"

#include <cstdlib>
#include <vector>

#include "core/m_fixed.h"
#include "core/name.h"
#include "game/d_gameflags.h"
#include "game/g_gamevars.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "objects/a_sectoraction.h"
#include "play/actors/actor.h"
#include "play/actors/p_inter.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/world/p_specials.h"
#include "play/world/p_terrain.h"
#include "render/r_main.h"

using namespace MoveShared;

// Carries out horizontal moves, bends them along sloped floors, works out floor friction and
// probes vertical steps. A caller may first pass its planned move through the slope walk, whose
// result becomes the try-move's onfloor argument. The try-move tests the destination, checks
// heights, relinks the thing and only then sets off lines and sector actions. The test leaves its
// findings in the shared PositionTest record, which later position tests overwrite. For that
// reason floor values are copied into the actor, and crossed lines into a private list, before
// specials run.
bool MoveFloatOk;

namespace
{
constexpr uint32_t CompatNoPassover = 0x10;
// Floor planes whose normal's z part is at most this are 45 degrees or
// steeper; above the push limit a thing on them is not pushed down when a
// flat floor is within a step.
constexpr fixed_t SteepNormalZ = 46340;
// About 0.47 in 16.16, a slope of roughly 62 degrees. Between this and SteepNormalZ a gentler
// floor nearby can spare the thing the push; at or below it that search is skipped.
constexpr fixed_t PushNormalZ = 30894;
constexpr fixed_t SlopeRiseLimit = 4 * FRACUNIT;  // another sector's slope counts only this far above
constexpr fixed_t OnSlopeLimit = FRACUNIT;        // the thing must be within this of the plane
// A swimmer this far above the floor in shallow water swims.
constexpr fixed_t ShallowSwimHeight = 6 * FRACUNIT;
// Rough speeds above which a muddy floor's move factor is raised.
constexpr fixed_t MudSpeeds[] = {60000, 30000, 15000};
// Paired by index with MudSpeeds, whose speeds must stay in falling order because the first one
// exceeded is used.
constexpr int32_t MudFactors[] = {8, 4, 2};
// The probe's bob of a flying player: the map time times this, as a fine
// angle.
constexpr int32_t FlyBobRate = 102;

// Specials that monsters set off by crossing as if they could activate lines:
// teleports.
bool IsMonsterCrossSpecial(uint8_t special)
{
	return special == 70 || special == 71 || special == 215;
}

// Triggers may start moves of their own that refill the crossed-line list
// (or a teleport that empties it): each walk copies the list first and reads
// its own copy, nested walks keeping theirs above it.
std::vector<FLine *> CopiedLines;

// A stack frame on CopiedLines: if an outer walk holds entries 0 to 2, a nested one starts at 3
// and cuts the vector back to 3 when it ends. Copies must therefore end in the reverse order of
// their making, which local variables ensure.
class FLineCopy
{
public:
	FLineCopy() : Start(CopiedLines.size())
	{
		const std::vector<FLine *> &lines = PositionTest.CrossedSpecialLines;
		CopiedLines.insert(CopiedLines.end(), lines.begin(), lines.end());
		Count = CopiedLines.size() - Start;
	}
	~FLineCopy() { CopiedLines.resize(Start); }
	FLineCopy(const FLineCopy &) = delete;
	FLineCopy &operator=(const FLineCopy &) = delete;
	size_t Size() const { return Count; }
	// Looks the entry up by index at each call, since a nested copy may reallocate the vector and
	// would leave a kept pointer or iterator dangling.
	FLine *At(size_t index) const { return CopiedLines[Start + index]; }

private:
	size_t Start;
	size_t Count;
};

bool PassOverDisabled()
{
	return (EffectiveCompatFlags & CompatNoPassover) != 0;
}

// Widened to 64 bits so that a large Z plus the height cannot wrap round and compare as low.
int64_t TopOf(const AActor *thing)
{
	return int64_t(thing->Z) + thing->height;
}

void TriggerSector(FSector *sector, AActor *thing, uint32_t events)
{
	if (sector != nullptr && sector->ActionChain != nullptr)
		sector->ActionChain->TriggerAction(thing, events);
}

// A player may step onto a thing that is no player when it is low enough
// and there is room above it.
bool MayStepOnto(const AActor *mover, const AActor *blocker, fixed_t x, fixed_t y)
{
	const int64_t top = TopOf(blocker);
	if (top - mover->Z > mover->maxstepheight)
		return false;
	if (blocker->cursector == nullptr ||
	    int64_t(blocker->cursector->CeilingPlane.HeightAt(x, y)) - top < mover->height)
		return false;
	return int64_t(PositionTest.TestCeilingZ) - top >= mover->height;
}

// The move was refused: the lines that stopped it are pushed or hit.
bool RefuseMove(AActor *thing, fixed_t oldz)
{
	if (IsPredicted(thing))
		return false;
	thing->Z = oldz;
	if (Has1(thing, AActor::MF_TELEPORT | AActor::MF_NOCLIP))
		return false;
	// A blasted thing is hurt by what stopped it, in proportion to its mass: a mass of 100 gives
	// 100 >> 5 = 3 points.
	if (Has2(thing, AActor::MF2_BLASTED))
		P_InflictDamage(thing, nullptr, nullptr, thing->mass >> 5, NAME_Melee, 0);
	// Pushing takes precedence: a thing with both flags sets off pushes only.
	const bool pushes = Has2(thing, AActor::MF2_CANPUSHWALLS);
	const bool impacts = Has2(thing, AActor::MF2_ACTIVATEIMPACT);
	if (!pushes && !impacts)
		return false;
	FLineCopy lines;
	for (size_t i = lines.Size(); i-- > 0;)
	{
		FLine *line = lines.At(i);
		if (line->Special == 0)
			continue;
		const int side = P_LineSideOfPoint(thing->X, thing->Y, line);
		if (pushes)
		{
			P_TriggerLineSpecial(line, thing, side, ACT_Push);
		}
		else
		{
			// A missile's impact is credited to its shooter, held in target, unless the level flag
			// makes missiles activate lines themselves.
			const bool shooterActivates = Has1(thing, AActor::MF_MISSILE) && thing->target != nullptr &&
			                              (LevelState.Flags2 & LEVEL2_MissilesActivateImpact) == 0;
			P_TriggerLineSpecial(line, shooterActivates ? thing->target : thing, side, ACT_Impact);
		}
		// A special may destroy the thing, and the next turn would read its position.
		if (IsDestroyed(thing))
			break;
	}
	return false;
}

// The step, drop-off, ceiling and floor-picture rules at the tested
// destination; false refuses (fail is set when the refusal sets off no
// lines).
enum class EHeightRule
{
	Fits,
	Refuse,  // refused: the lines in the way are set off
	Fail,    // refused quietly
};

// May change the thing's Z for huggers and floor followers even when it then refuses, so the
// caller must restore the old Z on any result but Fits.
EHeightRule CheckHeights(AActor *thing, bool dropoff, bool onfloor)
{
	const FPositionTest &test = PositionTest;
	if (Has3(thing, AActor::MF3_FLOORHUGGER))
		thing->Z = test.TestFloorZ;
	else if (Has3(thing, AActor::MF3_CEILINGHUGGER))
		thing->Z = WrapSub(test.TestCeilingZ, thing->height);
	if (onfloor && thing->floorsource == test.TestFloorSector)
		thing->Z = test.TestFloorZ;
	if (Has1(thing, AActor::MF_NOCLIP))
		return EHeightRule::Fits;
	if (int64_t(test.TestCeilingZ) - test.TestFloorZ < thing->height)
		return EHeightRule::Refuse;
	// Set before the remaining rules, so a refusal for a step or a low ceiling still tells the
	// caller that a change of height could let the thing through. A gap too small for the thing
	// leaves it false.
	MoveFloatOk = true;

	const bool teleporting = Has1(thing, AActor::MF_TELEPORT);
	if (!teleporting && int64_t(test.TestCeilingZ) - thing->Z < thing->height &&
	    !Has3(thing, AActor::MF3_CEILINGHUGGER))
		return EHeightRule::Refuse;
	if (Has2(thing, AActor::MF2_FLIGHTMODE) && Has1(thing, AActor::MF_NOGRAVITY) &&
	    TopOf(thing) > test.TestCeilingZ)
		return EHeightRule::Refuse;

	if (!teleporting && !Has3(thing, AActor::MF3_FLOORHUGGER))
	{
		if (int64_t(test.TestFloorZ) - thing->Z > thing->maxstepheight)
			return EHeightRule::Refuse;
		// Missiles get no step up: a floor even slightly above them stops the move.
		if (Has1(thing, AActor::MF_MISSILE) && test.TestFloorZ > thing->Z)
			return EHeightRule::Refuse;
		if (test.TestFloorZ > thing->Z)
		{
			// Stepping up could lift the thing into another one, so the overlap is tested at the
			// raised height and Z is put back whatever the outcome.
			const fixed_t z = thing->Z;
			thing->Z = test.TestFloorZ;
			const bool clear = P_TestThingOverlap(thing, true);
			thing->Z = z;
			if (!clear)
				return EHeightRule::Refuse;
		}
	}

	const bool checkDropoff =
	    (!dropoff && !Has1(thing, AActor::MF_MISSILE | AActor::MF_FLOAT | AActor::MF_DROPOFF)) ||
	    Has5(thing, AActor::MF5_NODROPOFF);
	if (checkDropoff)
	{
		const int64_t limit = thing->maxdropoffheight;
		// Here the drop is measured against where the thing stands now, not across the
		// destination. With a limit of 24, a thing already over a deep drop may go on along it,
		// but not to a floor or drop-off more than 24 lower than its present one.
		if (Has5(thing, AActor::MF5_AVOIDINGDROPOFF))
		{
			if (int64_t(thing->FloorZ) - test.TestFloorZ > limit ||
			    int64_t(thing->dropfloorz) - test.TestDropoffZ > limit)
				return EHeightRule::Fail;
		}
		else
		{
			// A thing standing on another actor measures the drop from its own feet. With a limit
			// of 24, feet at 64 and a drop-off at 32 give 32, which is refused unless the thing
			// was blasted.
			fixed_t floor = test.TestFloorZ;
			if (Has2(thing, AActor::MF2_ONACTOR) && thing->Z > floor)
				floor = thing->Z;
			if (int64_t(floor) - test.TestDropoffZ > limit && !Has2(thing, AActor::MF2_BLASTED))
				return EHeightRule::Fail;
		}
	}
	if (Has2(thing, AActor::MF2_CANTLEAVEFLOORPIC) &&
	    (thing->floortexture != test.TestFloorTexture || thing->Z != test.TestFloorZ))
		return EHeightRule::Fail;
	return EHeightRule::Fits;
}

fixed_t EyeHeightOf(const AActor *thing)
{
	return thing->playerrecord != nullptr ? thing->playerrecord->eyeHeight : thing->height >> 1;
}

// The tests run in order of precedence: a player counts as a player whatever its flags, and the
// line's special matters only when neither crossing flag is set.
ELineActivation CrossActivation(const AActor *thing, const FLine *line)
{
	if (thing->playerrecord != nullptr)
		return ACT_Cross;
	if (Has2(thing, AActor::MF2_ACTIVATEMCROSS))
		return ACT_MonsterCross;
	if (Has2(thing, AActor::MF2_ACTIVATEPCROSS))
		return ACT_ProjectileCross;
	if (IsMonsterCrossSpecial(line->Special))
		return ACT_MonsterCross;
	return ACT_GenericMonsterCross;
}

// The lines crossed between the old and the new spot, from the last found
// to the first; a special that takes the mover away ends the walk.
void TriggerCrossedLines(AActor *thing, fixed_t oldx, fixed_t oldy)
{
	const fixed_t x = thing->X, y = thing->Y;
	FLineCopy lines;
	for (size_t i = lines.Size(); i-- > 0;)
	{
		FLine *line = lines.At(i);
		const int side = P_LineSideOfPoint(x, y, line);
		const int oldSide = P_LineSideOfPoint(oldx, oldy, line);
		// The list may hold lines the thing's box touched; only those with its centre now on the
		// other side count as crossed.
		if (side == oldSide || line->Special == 0)
			continue;
		P_TriggerLineSpecial(line, thing, oldSide, CrossActivation(thing, line));
		if (IsDestroyed(thing) || thing->X != x || thing->Y != y)
			return;
	}
}

struct FFakePlaneEyes
{
	bool AboveFloor = false;
	bool AboveCeiling = false;
};

// An eye exactly level with a plane counts as not above it, so resting at the surface gives the
// same answer before and after.
FFakePlaneEyes EyesAgainst(const FSector *heights, fixed_t x, fixed_t y, int64_t eye)
{
	FFakePlaneEyes eyes;
	eyes.AboveFloor = eye > heights->FloorPlane.HeightAt(x, y);
	eyes.AboveCeiling = eye > heights->CeilingPlane.HeightAt(x, y);
	return eyes;
}

// Compares two separate measurements: the old eye height against the old sector's height sector,
// and the new one against the new sector's. Both sectors need a height sector, otherwise the
// earlier state would mean nothing.
void TriggerFakePlanes(AActor *thing, FSector *oldSector, const FFakePlaneEyes &before, fixed_t eyeHeight)
{
	FSector *sector = thing->cursector;
	if (sector->HeightSector == nullptr || oldSector == nullptr || oldSector->HeightSector == nullptr ||
	    sector->ActionChain == nullptr)
		return;
	const FSector *heights = sector->HeightSector;
	const FFakePlaneEyes now = EyesAgainst(heights, thing->X, thing->Y, int64_t(thing->Z) + eyeHeight);
	if (before.AboveFloor && !now.AboveFloor)
		TriggerSector(sector, thing, SECSPAC_EyesDive);
	else if (!before.AboveFloor && now.AboveFloor)
		TriggerSector(sector, thing, SECSPAC_EyesSurface);
	if ((heights->MoreFlags & SECF_FakeFloorOnly) != 0)
		return;
	if (before.AboveCeiling && !now.AboveCeiling)
		TriggerSector(sector, thing, SECSPAC_EyesBelowC);
	else if (!before.AboveCeiling && now.AboveCeiling)
		TriggerSector(sector, thing, SECSPAC_EyesAboveC);
}

void TriggerSectorChange(AActor *thing, FSector *oldSector)
{
	FSector *sector = thing->cursector;
	if (sector == oldSector)
		return;
	TriggerSector(oldSector, thing, SECSPAC_Exit);
	if (sector == nullptr || sector->ActionChain == nullptr)
		return;
	// The events are gathered into one mask, so entering while touching floor or ceiling reaches
	// the action chain as a single call.
	uint32_t events = SECSPAC_Enter;
	const fixed_t x = thing->X, y = thing->Y;
	if (TopOf(thing) >= sector->CeilingPlane.HeightAt(x, y))
		events |= SECSPAC_HitCeiling;
	if (thing->Z <= sector->FloorPlane.HeightAt(x, y))
		events |= SECSPAC_HitFloor;
	if (sector->HeightSector != nullptr && thing->Z == sector->HeightSector->FloorPlane.HeightAt(x, y))
		events |= SECSPAC_HitFakeFloor;
	TriggerSector(sector, thing, events);
}

void TakeTestedFloorAndCeiling(AActor *thing)
{
	const FPositionTest &test = PositionTest;
	thing->FloorZ = test.TestFloorZ;
	thing->CeilingZ = test.TestCeilingZ;
	thing->dropfloorz = test.TestDropoffZ;
	thing->floortexture = test.TestFloorTexture;
	thing->floorsource = test.TestFloorSector;
	thing->ceilingtexture = test.TestCeilingTexture;
	thing->ceilingsource = test.TestCeilingSector;
}

// At or below the real floor counts as standing, and so does being at or below the height sector's
// floor unless that sector is flagged to be ignored.
bool StandsOn(const AActor *thing, const FSector *sector)
{
	if (thing->Z <= sector->FloorPlane.HeightAt(thing->X, thing->Y))
		return true;
	const FSector *heights = sector->HeightSector;
	return heights != nullptr && (heights->MoreFlags & SECF_IgnoreHeightSec) == 0 &&
	       thing->Z <= heights->FloorPlane.HeightAt(thing->X, thing->Y);
}
}  // namespace

// True means the move was made, not that the thing is still at (x, y): a crossed special may have
// moved or destroyed it since. Callers that go on using the thing should check.
bool P_AttemptMove(AActor *thing, fixed_t x, fixed_t y, bool dropoff, bool onfloor)
{
	MoveFloatOk = false;
	const fixed_t oldz = thing->Z;
	FSector *oldSector = thing->cursector;
	// Z follows the plane to the destination before the test, so that walking up a slope is not
	// judged as a step or a collision at the old height.
	if (onfloor && thing->floorsource != nullptr)
		thing->Z = thing->floorsource->FloorPlane.HeightAt(x, y);

	if (!P_TestThingPosition(thing, x, y))
	{
		AActor *blocker = PositionTest.TestBlockThing;
		// A blocked player may still go on to the height rules when the blocker can be stepped
		// onto; other blocked moves are refused here.
		const bool playerStep = blocker != nullptr && blocker->playerrecord == nullptr &&
		                        thing->playerrecord != nullptr && MayStepOnto(thing, blocker, x, y);
		if (!playerStep)
			return RefuseMove(thing, oldz);
		if (!Has2(thing, AActor::MF2_CANPASS) || PassOverDisabled())
		{
			thing->Z = oldz;
			return false;
		}
	}

	switch (CheckHeights(thing, dropoff, onfloor))
	{
	case EHeightRule::Fits:
		break;
	case EHeightRule::Refuse:
		return RefuseMove(thing, oldz);
	case EHeightRule::Fail:
		thing->Z = oldz;
		return false;
	}

	const fixed_t eyeHeight = EyeHeightOf(thing);
	FFakePlaneEyes before;
	// Must be measured before X and Y change, and with oldz, because Z may already follow the
	// destination floor.
	if (oldSector != nullptr && oldSector->HeightSector != nullptr)
		before = EyesAgainst(oldSector->HeightSector, thing->X, thing->Y, int64_t(oldz) + eyeHeight);

	// The order matters: unlink at the old position, take the test's results, change the
	// coordinates, then link at the new position.
	P_UnlinkThing(thing);
	TakeTestedFloorAndCeiling(thing);
	const fixed_t oldx = thing->X, oldy = thing->Y;
	thing->X = x;
	thing->Y = y;
	P_LinkThingIntoMap(thing);
	if (Has2(thing, AActor::MF2_FLOORCLIP))
		thing->AdjustFloorClip();

	if (IsPredicted(thing) || Has1(thing, AActor::MF_TELEPORT | AActor::MF_NOCLIP))
		return true;
	TriggerCrossedLines(thing, oldx, oldy);
	// If a special took the thing elsewhere, the sector events for this destination no longer
	// apply.
	if (IsDestroyed(thing) || thing->X != x || thing->Y != y)
		return true;
	TriggerFakePlanes(thing, oldSector, before, eyeHeight);
	TriggerSectorChange(thing, oldSector);
	return true;
}

bool P_AdjustMoveForSlope(AActor *thing, fixed_t &xmove, fixed_t &ymove)
{
	if (Has1(thing, AActor::MF_NOGRAVITY) || thing->floorsource == nullptr)
		return false;
	const FSectorPlane &plane = thing->floorsource->FloorPlane;
	const fixed_t h = plane.HeightAt(thing->X, thing->Y);
	const bool onfloor = thing->floorsource == thing->cursector;
	if (!onfloor && int64_t(h) > int64_t(thing->FloorZ) + SlopeRiseLimit)
		return false;
	if (int64_t(thing->Z) - h > OnSlopeLimit || (plane.A == 0 && plane.B == 0))
		return false;

	// The plane equation at the planned x, y with the present Z: the signed distance from the
	// floor, negative when the move would go into the slope and positive when it would leave it.
	const fixed_t t = WrapAdd(WrapAdd(WrapAdd(FixedMul(plane.A, WrapAdd(thing->X, xmove)),
	                                          FixedMul(plane.B, WrapAdd(thing->Y, ymove))),
	                                  FixedMul(plane.C, thing->Z)),
	                          plane.D);
	if (t < 0)
	{
		if (plane.C > SteepNormalZ)
		{
			// Pushes the destination out along the plane's normal. With A = -0.6 and C = 0.8, a
			// move of 10 uphill from the plane gives t = -6, and xmove becomes 10 - 3.6 = 6.4.
			xmove = WrapSub(xmove, FixedMul(plane.A, t));
			ymove = WrapSub(ymove, FixedMul(plane.B, t));
			return onfloor;
		}
		if (Has1(thing, AActor::MF_NOCLIP))
			return onfloor;
		if (plane.C > PushNormalZ)
		{
			const fixed_t x = WrapAdd(thing->X, xmove), y = WrapAdd(thing->Y, ymove);
			const int64_t reach = int64_t(thing->Z) - thing->maxstepheight;
			// A touched floor less steep than 45 degrees and no more than a step below the thing
			// at the destination gives it footing, so the move is left as planned.
			for (const FSecnode *node = thing->touchlist; node != nullptr; node = node->thingNext)
			{
				const FSectorPlane &floor = node->sector->FloorPlane;
				if (floor.C > SteepNormalZ && floor.HeightAt(x, y) >= reach)
					return false;
			}
		}
		// The planned move and the momentum are both replaced by twice the normal's horizontal
		// part, which points downhill. With A = -0.8 the thing slides at -1.6 a tic.
		thing->MomX = xmove = WrapAdd(plane.A, plane.A);
		thing->MomY = ymove = WrapAdd(plane.B, plane.B);
		return false;
	}
	// Only a thing exactly on the plane is carried down with it; one slightly above keeps its
	// plan. With the same A = -0.6, a move of -10 gives t = 6 and becomes -13.6.
	if (t > 0 && h == thing->Z)
	{
		xmove = WrapAdd(xmove, FixedMul(plane.A, t));
		ymove = WrapAdd(ymove, FixedMul(plane.B, t));
		return onfloor;
	}
	return false;
}

fixed_t P_ThingFriction(AActor *thing, int32_t &moveFactor)
{
	if (Has2(thing, AActor::MF2_FLIGHTMODE) && Has1(thing, AActor::MF_NOGRAVITY))
	{
		moveFactor = DefaultMoveFactor;
		return FlightFriction;
	}
	const bool gravity = !Has1(thing, AActor::MF_NOGRAVITY);
	const bool swimming = (gravity && thing->WaterLevel > 1) ||
	                      (thing->WaterLevel == 1 && int64_t(thing->Z) > int64_t(thing->FloorZ) + ShallowSwimHeight);
	if (swimming && thing->cursector != nullptr)
	{
		const FSector *sector = thing->cursector;
		const FTerrainRecord &terrain = P_TerrainOfFlat(sector->FloorTexture);
		// Nonzero terrain values override the sector's own, and swimming halves the move factor.
		moveFactor = (terrain.moveFactor != 0 ? terrain.moveFactor : sector->MoveFactor) >> 1;
		return terrain.friction != 0 ? terrain.friction : sector->Friction;
	}
	moveFactor = DefaultMoveFactor;
	if (!var_friction || Has1(thing, AActor::MF_NOCLIP | AActor::MF_NOGRAVITY))
		return DefaultFriction;

	fixed_t friction = DefaultFriction;
	for (const FSecnode *node = thing->touchlist; node != nullptr; node = node->thingNext)
	{
		const FSector *sector = node->sector;
		const FTerrainRecord &terrain = P_TerrainOfFlat(sector->FloorTexture);
		fixed_t candidate = terrain.friction;
		if ((sector->Special & FRICTION_MASK) != 0)
		{
			if (candidate == 0)
				candidate = sector->Friction;
		}
		else if (candidate == 0)
		{
			continue;
		}
		// The first floor found replaces the default even if it is more slippery; after that only
		// lower friction wins. Floors of 0xF900 and 0xD000 thus give 0xD000 in either order.
		if ((candidate < friction || friction == DefaultFriction) && StandsOn(thing, sector))
		{
			friction = candidate;
			moveFactor = terrain.moveFactor != 0 ? terrain.moveFactor : sector->MoveFactor;
		}
	}
	return friction;
}

int32_t P_ThingMoveFactor(AActor *thing, fixed_t &friction)
{
	int32_t factor = 0;
	friction = P_ThingFriction(thing, factor);
	// Floors at least as slippery as the default keep their factor. Below that, a speed of 40000
	// passes 30000 but not 60000, so the factor is multiplied by 4.
	if (friction >= DefaultFriction)
		return factor;
	const fixed_t speed = P_RoughDistance(thing->MomX, thing->MomY);
	for (size_t i = 0; i < std::size(MudSpeeds); ++i)
	{
		if (speed > MudSpeeds[i])
			return factor * MudFactors[i];
	}
	return factor;
}

// Plays the next step on Z alone, tests it and restores Z, leaving momentum untouched.
AActor *P_ProbeVerticalMove(AActor *thing)
{
	const fixed_t savedZ = thing->Z;
	thing->Z = WrapAdd(thing->Z, thing->MomZ);
	const AActor *target = thing->target;
	if (Has1(thing, AActor::MF_FLOAT) && target != nullptr && !Has1(thing, AActor::MF_SKULLFLY | AActor::MF_INFLOAT))
	{
		const int64_t delta = int64_t(target->Z) + (thing->height >> 1) - thing->Z;
		const int64_t distance = P_RoughDistance(WrapSub(thing->X, target->X), WrapSub(thing->Y, target->Y));
		// The float step is taken only when the target is steep enough above or below: a height
		// difference of 40 counts within a distance of 120.
		if (delta < 0 && distance < -delta * 3)
			thing->Z = WrapSub(thing->Z, thing->floatspeed);
		else if (delta > 0 && distance < delta * 3)
			thing->Z = WrapAdd(thing->Z, thing->floatspeed);
	}
	if (thing->playerrecord != nullptr && Has1(thing, AActor::MF_NOGRAVITY) && thing->Z > thing->FloorZ)
	{
		const uint32_t fine = uint32_t(FlyBobRate * uint32_t(LevelState.LevelTime)) & (FineAngles - 1);
		thing->Z = WrapAdd(thing->Z, FineSineTable[fine] / 8);
	}
	// The floor is applied first and the ceiling last, so in a gap lower than the thing the
	// ceiling decides.
	if (thing->Z < thing->FloorZ)
		thing->Z = thing->FloorZ;
	if (TopOf(thing) > thing->CeilingZ)
		thing->Z = WrapSub(thing->CeilingZ, thing->height);
	const bool clear = P_TestThingOverlap(thing, false);
	thing->Z = savedZ;
	return clear ? nullptr : PositionTest.OverlapThing;
}
