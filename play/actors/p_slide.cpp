// Wall slides and wall bounces.
#include "play/actors/p_slide.h"

#include <cstdlib>

#include "core/m_error.h"
#include "core/m_fixed.h"
#include "core/m_wideint.h"
#include "game/g_gamevars.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/p_map.h"
#include "play/actors/p_maputl.h"
#include "play/actors/p_moveshared.h"
#include "play/actors/p_player.h"
#include "play/actors/p_trymove.h"
#include "render/r_main.h"
#include "render/r_tables.h"
#include "sound/s_sound.h"

using namespace MoveShared;

// The trace callbacks receive nothing but the intercept, so the moving thing, the nearest blocking
// line and the move being bent pass through here. SlideThing must be set and BestSlideFraction put
// back to NoSlideFraction before a trace; BestSlideLine means something only once the fraction has
// dropped below that value.
FSlideState SlideState;

namespace
{
// Stops short of the wall by this fraction of the move.
constexpr fixed_t SlideBackOff = 0x800;
// Faster than this on an icy floor a slider bounces off steep walls.
constexpr fixed_t IcyBounceSpeed = 4 * FRACUNIT;
// Between these the move meets the wall steeply enough to bounce (45 to 135
// degrees), the move angle nudged by a hair first.
constexpr angle_t IcyBounceLow = 0x20000000, IcyBounceHigh = 0x5FFFFFFF;
constexpr angle_t MoveAngleNudge = 10;
constexpr int GruntChannel = 2;
// A wall bounce keeps three quarters of the speed, at least this.
constexpr int32_t BounceKeep = 192;
constexpr fixed_t MinBounceSpeed = FRACUNIT;
constexpr fixed_t SlowBounceSpeed = 2 * FRACUNIT;
constexpr uint8_t HorizonSpecial = 9;

fixed_t Saturate(int64_t value)
{
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return fixed_t(value);
}

fixed_t FineCosine(angle_t angle)
{
	return FineSineTable[(angle >> AngleToFineShift) + FineAngles / 4];
}

fixed_t FineSine(angle_t angle)
{
	return FineSineTable[angle >> AngleToFineShift];
}

void RecordBlockingLine(FLine *line, fixed_t fraction)
{
	FSlideState &slide = SlideState;
	// A tie keeps the line found first. The traces from several corners share this record, so it
	// ends up with the nearest line recorded by them, and the former nearest moves to second
	// place.
	if (fraction >= slide.BestSlideFraction)
		return;
	slide.SecondSlideFraction = slide.BestSlideFraction;
	slide.SecondSlideLine = slide.BestSlideLine;
	slide.BestSlideFraction = fraction;
	slide.BestSlideLine = line;
}

void OpenAtIntercept(const FLine *line, fixed_t fraction)
{
	P_ComputeLineOpening(line, WrapAdd(Trace.X, FixedMul(fraction, Trace.Dx)),
	                     WrapAdd(Trace.Y, FixedMul(fraction, Trace.Dy)));
}

// Whether the slider gets through the two-sided line where the trace meets
// it: it must fit the opening and be able to step up into it, onto nothing
// solid.
bool SlidesThrough(AActor *slider, const FLine *line, fixed_t fraction)
{
	if ((line->Flags & (LF_Blocking | LF_BlockEverything)) != 0)
		return false;
	if ((line->Flags & LF_BlockPlayers) != 0 && slider->playerrecord != nullptr)
		return false;
	OpenAtIntercept(line, fraction);
	// Three separate tests: the opening is tall enough, the head clears its top from the present
	// height, and the step is no higher than maxstepheight. With height 56, Z 0 and a step limit
	// of 24, an opening from 24 to 88 passes, while one from 25 to 88 fails on the step.
	if (slider->height > OpeningRange || slider->height > int64_t(OpeningTop) - slider->Z ||
	    int64_t(OpeningBottom) - slider->Z > slider->maxstepheight)
		return false;
	if (slider->Z >= OpeningBottom)
		return true;
	const fixed_t z = slider->Z;
	// The slider is lifted to the opening's floor only for the overlap test; Z must be put back
	// whatever the answer, since this is a trial and not a move.
	slider->Z = OpeningBottom;
	const bool clear = P_TestThingOverlap(slider, true);
	slider->Z = z;
	return clear;
}

void Grunt(AActor *slider)
{
	if (slider->playerrecord == nullptr || slider->health <= 0 || IsPredicted(slider))
		return;
	S_PlayNamed(slider, GruntChannel, "*grunt", 1, ATTN_IDLE);
}

bool IsIcy(AActor *slider)
{
	const FSlideState &slide = SlideState;
	if (P_RoughDistance(slide.SlideMoveX, slide.SlideMoveY) <= IcyBounceSpeed || !var_friction ||
	    slider->FloorZ < slider->Z)
		return false;
	int32_t factor = 0;
	return P_ThingFriction(slider, factor) > DefaultFriction;
}

angle_t WallAngle(const AActor *thing, const FLine *line)
{
	angle_t angle = R_VectorAngle(0, 0, line->Dx, line->Dy);
	// Turned round for a thing on side 1, so callers can measure a move against the wall as if the
	// thing stood on side 0.
	if (P_LineSideOfPoint(thing->X, thing->Y, line) == 1)
		angle += ANGLE_180;
	return angle;
}

// A straight line through a point, for the intersection fractions.
struct FRay
{
	FVertex Start;
	FLine Line;
	FRay(fixed_t x, fixed_t y, fixed_t dx, fixed_t dy) : Start{x, y}, Line{}
	{
		// The line points into this same object, so a copied ray would still refer to the first
		// one's Start; use a ray where it is built.
		Line.StartVertex = &Start;
		Line.Dx = dx;
		Line.Dy = dy;
	}
};

// The move projected onto the line: from where the perpendicular through the
// slider meets the line to where the move's line does, scaled back by how far
// along the move the line lies.
void ProjectMoveOntoLine(const AActor *slider, const FLine *line)
{
	FSlideState &slide = SlideState;
	const FTraceLine along{line->StartVertex->X, line->StartVertex->Y, line->Dx, line->Dy};
	const FRay perpendicular(slider->X, slider->Y, line->Dy, -line->Dx);
	const FRay move(slider->X, slider->Y, slide.SlideMoveX, slide.SlideMoveY);
	// i1 and i2 are fractions of the wall, i3 a fraction of the move. Take a wall from (64, 0)
	// running (-64, 64), a slider at the origin and a move of (32, 0): i1 is 0.5, i2 is 0 and i3
	// is 2, so the slide is -0.5 * (-64, 64) / 2 = (16, -16), the part of the move along the wall.
	const fixed_t i1 = P_InterceptFraction(along, &perpendicular.Line);
	const fixed_t i2 = P_InterceptFraction(along, &move.Line);
	const FTraceLine moveTrace{slider->X, slider->Y, slide.SlideMoveX, slide.SlideMoveY};
	const fixed_t i3 = P_InterceptFraction(moveTrace, line);
	if (i3 == 0)
	{
		slide.SlideMoveX = slide.SlideMoveY = 0;
		return;
	}
	// Taken wide: a long line and a far crossing overflow even 64 bits.
	const int64_t span = int64_t(i2) - i1;
	slide.SlideMoveX = WideQuotientSaturated32(WideMulSigned(span, line->Dx), i3);
	slide.SlideMoveY = WideQuotientSaturated32(WideMulSigned(span, line->Dy), i3);
}

bool TryAxisMove(AActor *thing, fixed_t xmove, fixed_t ymove)
{
	const bool onfloor = P_AdjustMoveForSlope(thing, xmove, ymove);
	return P_AttemptMove(thing, WrapAdd(thing->X, xmove), WrapAdd(thing->Y, ymove), true, onfloor);
}

// Past the walls no slide was found: along one axis only.
void StairStep(AActor *thing, fixed_t tryx, fixed_t tryy)
{
	if (!TryAxisMove(thing, 0, tryy))
		TryAxisMove(thing, tryx, 0);
}

void TraceFromCorners(AActor *thing, fixed_t tryx, fixed_t tryy)
{
	// Lead is the side facing the move; a component of 0 counts as negative. For a radius of 16 at
	// the origin moving (8, 8) the starts are (16, 16), (-16, 16) and (16, -16); the rear corner
	// (-16, -16) is left out.
	const fixed_t leadX = tryx > 0 ? WrapAdd(thing->X, thing->radius) : WrapSub(thing->X, thing->radius);
	const fixed_t trailX = tryx > 0 ? WrapSub(thing->X, thing->radius) : WrapAdd(thing->X, thing->radius);
	const fixed_t leadY = tryy > 0 ? WrapAdd(thing->Y, thing->radius) : WrapSub(thing->Y, thing->radius);
	const fixed_t trailY = tryy > 0 ? WrapSub(thing->Y, thing->radius) : WrapAdd(thing->Y, thing->radius);
	SlideState.BestSlideFraction = NoSlideFraction;
	const fixed_t starts[3][2] = {{leadX, leadY}, {trailX, leadY}, {leadX, trailY}};
	for (const auto &start : starts)
		P_TraceIntercepts(start[0], start[1], WrapAdd(start[0], tryx), WrapAdd(start[1], tryy), PT_AddLines,
		                  PTR_SlideTraverse);
}

void KeepBobVelocity(AActor *thing)
{
	FPlayer *player = BodyPlayer(thing);
	if (player == nullptr)
		return;
	if (std::llabs(thing->MomX) > std::llabs(player->bobVelX))
		player->bobVelX = thing->MomX;
	if (std::llabs(thing->MomY) > std::llabs(player->bobVelY))
		player->bobVelY = thing->MomY;
}
}  // namespace

bool PTR_SlideTraverse(const FIntercept &in)
{
	if (!in.isLine)
		I_RaiseError("PTR_SlideTraverse: not a line?");
	FLine *line = in.target.line;
	AActor *slider = SlideState.SlideThing;
	bool passes;
	if ((line->Flags & LF_TwoSided) == 0)
		passes = P_LineSideOfPoint(slider->X, slider->Y, line) == 1;
	else
		passes = SlidesThrough(slider, line, in.fraction);
	if (passes)
		return true;
	RecordBlockingLine(line, in.fraction);
	return false;
}

bool PTR_BounceTraverse(const FIntercept &in)
{
	if (!in.isLine)
		I_RaiseError("PTR_BounceTraverse: not a line?");
	FLine *line = in.target.line;
	AActor *thing = SlideState.SlideThing;
	bool passes = false;
	if ((line->Flags & LF_BlockEverything) != 0)
	{
		passes = false;
	}
	else if ((line->Flags & LF_TwoSided) != 0)
	{
		OpenAtIntercept(line, in.fraction);
		passes = OpeningRange >= thing->height && int64_t(OpeningTop) - thing->Z >= thing->height;
	}
	else
	{
		passes = P_LineSideOfPoint(thing->X, thing->Y, line) == 1;
	}
	if (passes)
		return true;
	RecordBlockingLine(line, in.fraction);
	return false;
}

void P_HitSlideLine(FLine *line)
{
	FSlideState &slide = SlideState;
	AActor *slider = slide.SlideThing;
	const bool icy = IsIcy(slider);
	fixed_t &mx = slide.SlideMoveX, &my = slide.SlideMoveY;
	if (line->Dy == 0 || line->Dx == 0)
	{
		// Along the wall's axis the move stays; across it it stops, or on ice
		// turns back at half speed.
		fixed_t &across = line->Dy == 0 ? my : mx;
		fixed_t &with = line->Dy == 0 ? mx : my;
		// On ice a move of (2, 8) into a wall running along x becomes (1, -4); a move of (8, 2) is
		// mostly along the wall, so only the 2 is dropped.
		if (icy && std::llabs(across) > std::llabs(with))
		{
			with /= 2;
			across = -(across / 2);
			Grunt(slider);
			return;
		}
		across = 0;
		return;
	}
	const angle_t lineAngle = WallAngle(slider, line);
	const angle_t moveAngle = R_VectorAngle(0, 0, mx, my);
	const angle_t delta = moveAngle + MoveAngleNudge - lineAngle;
	if (icy && delta > IcyBounceLow && delta <= IcyBounceHigh)
	{
		Grunt(slider);
		// Mirrors the move about the wall: with the wall at 0 degrees and the move at 60 it leaves
		// at -60, at half its rough length.
		const angle_t away = 2 * lineAngle - moveAngle - MoveAngleNudge;
		const fixed_t length = P_RoughDistance(mx, my) / 2;
		mx = FixedMul(length, FineCosine(away));
		my = FixedMul(length, FineSine(away));
		return;
	}
	ProjectMoveOntoLine(slider, line);
}

void P_SlideAlongWalls(AActor *thing, fixed_t tryx, fixed_t tryy, int32_t numsteps)
{
	FSlideState &slide = SlideState;
	slide.SlideThing = thing;
	if (thing->playerrecord != nullptr && thing->reactiontime > 0)
		return;
	// Two passes let the slider follow one wall and then a second, as in a corner; if the slide
	// along the second is also refused, StairStep tries what is left.
	for (int pass = 0; pass < 2; ++pass)
	{
		TraceFromCorners(thing, tryx, tryy);
		if (slide.BestSlideFraction == NoSlideFraction)
			break;
		// Stopping 0x800 short keeps the thing off the wall. A hit at 0x8000 gives a best of
		// 0x7800, so a try of 8 units advances 3.75 and leaves a rest of 4; a hit at 0x800 or
		// nearer makes no advance.
		slide.BestSlideFraction -= SlideBackOff;
		const fixed_t best = slide.BestSlideFraction;
		if (best > 0 && !P_AttemptMove(thing, WrapAdd(thing->X, FixedMul(tryx, best)),
		                               WrapAdd(thing->Y, FixedMul(tryy, best)), true, false))
			break;
		int64_t rest = int64_t(FRACUNIT) - (int64_t(best) + SlideBackOff);
		if (rest > FRACUNIT)
			rest = FRACUNIT;
		if (rest <= 0)
			return;
		tryx = FixedMul(tryx, fixed_t(rest));
		tryy = FixedMul(tryy, fixed_t(rest));
		slide.SlideMoveX = tryx;
		slide.SlideMoveY = tryy;
		P_HitSlideLine(slide.BestSlideLine);
		thing->MomX = Saturate(int64_t(slide.SlideMoveX) * numsteps);
		thing->MomY = Saturate(int64_t(slide.SlideMoveY) * numsteps);
		KeepBobVelocity(thing);
		if (TryAxisMove(thing, slide.SlideMoveX, slide.SlideMoveY))
			return;
	}
	StairStep(thing, tryx, tryy);
}

bool P_BounceOffWall(AActor *thing)
{
	if ((thing->flagword2 & AActor::MF2_TALVOBOUNCE) == 0)
		return false;
	FSlideState &slide = SlideState;
	const fixed_t leadX = thing->MomX > 0 ? WrapAdd(thing->X, thing->radius) : WrapSub(thing->X, thing->radius);
	const fixed_t leadY = thing->MomY > 0 ? WrapAdd(thing->Y, thing->radius) : WrapSub(thing->Y, thing->radius);
	slide.SlideThing = thing;
	slide.BestSlideFraction = NoSlideFraction;
	slide.BestSlideLine = nullptr;
	P_TraceIntercepts(leadX, leadY, WrapAdd(leadX, thing->MomX), WrapAdd(leadY, thing->MomY), PT_AddLines,
	                  PTR_BounceTraverse);
	// With no wall in the way the thing is taken to have met a plane: it bounces off whichever is
	// nearer, the floor on a tie.
	if (slide.BestSlideFraction == NoSlideFraction || slide.BestSlideLine == nullptr)
	{
		FSector *sector = thing->cursector;
		if (sector == nullptr)
			return true;
		const bool ceiling = int64_t(thing->CeilingZ) - thing->Z < int64_t(thing->Z) - thing->FloorZ;
		thing->BouncePlane(ceiling ? &sector->CeilingPlane : &sector->FloorPlane);
		return true;
	}
	FLine *line = slide.BestSlideLine;
	if (line->Special == HorizonSpecial)
	{
		// A bouncer that reaches a horizon line is removed rather than turned back. The result is
		// still true, so callers must not assume that the thing lives on after a bounce.
		thing->seesound = 0;
		thing->Destroy();
		return true;
	}
	const angle_t lineAngle = WallAngle(thing, line);
	const angle_t moveAngle = R_VectorAngle(0, 0, thing->MomX, thing->MomY);
	// With the wall at 90 degrees and the move at 30, the new angle is 150. It must be set before
	// the push and the momentum below, which both read it.
	thing->Angle = 2 * lineAngle - moveAngle;
	fixed_t speed = fixed_t(int64_t(P_RoughDistance(thing->MomX, thing->MomY)) * BounceKeep / 256);
	fixed_t box[4];
	P_BoxAround(box, thing->X, thing->Y, thing->radius);
	// A box that straddles the line is pushed one radius along the new direction, so the thing
	// does not begin its next move still in the wall.
	if (P_BoxSideOfLine(box, line) == -1)
		P_MoveThingTo(thing, WrapAdd(thing->X, FixedMul(thing->radius, FineCosine(thing->Angle))),
		              WrapAdd(thing->Y, FixedMul(thing->radius, FineSine(thing->Angle))), thing->Z);
	// Slow things leave faster than they came: a speed of 1.25 is cut to 0.9375, falls under 1 and
	// is set to 2.
	if (speed < MinBounceSpeed)
		speed = SlowBounceSpeed;
	thing->MomX = FixedMul(speed, FineCosine(thing->Angle));
	thing->MomY = FixedMul(speed, FineSine(thing->Angle));
	return true;
}
