// Whether one actor can see another: the REJECT table first, then the
// invisibility roll, the deep-water rule, and last a walk of the blockmap
// along the eye line that narrows a vertical window at every two-sided line
// it crosses. Monsters, explosions, bots and scripts all ask this, often
// from inside other walks, so the walk keeps its lines in its own frame of
// Intercepts and its own trace, and never touches the enclosing walk's.
#include "play/actors/p_sight.h"

#include <algorithm>
#include <cstdio>

#include "core/m_fixed.h"
#include "core/m_random.h"
#include "core/m_wideint.h"
#include "core/stats.h"
#include "game/g_level.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_maputl.h"
#include "play/world/p_lnspec.h"
#include "render/r_draw.h"
#include "render/r_things.h"

namespace
{
FRandomStream CheckSightRandom("CheckSight");
FRandomStream BotCheckSightRandom("BotCheckSight");

// An invisible target is noticed when the draw is at most this (51 of 256).
constexpr int InvisibleNoticeDraw = 50;

// The two script-execute specials, the only impact lines that
// SIGHT_OnlyImpactScriptLines lets sight pass.
constexpr uint8_t ScriptExecuteSpecial = 80;
constexpr uint8_t ScriptExecuteAlwaysSpecial = 226;

// How the checks of the current tic ended, for the "sight" page.
struct FSightCounters
{
	int32_t LinesCollected = 0;
	int32_t RejectRefusals = 0;
	int32_t StoppedByLine = 0;
	int32_t SortedWalks = 0;
	int32_t CornerSteps = 0;
	int32_t EarlyEnds = 0;
	// Milliseconds. Nothing times the checks on the device, so both stay 0.
	double Time = 0;
	double MaxTime = 0;

	void Reset(bool full)
	{
		const double maxTime = full ? 0 : std::max(MaxTime, Time);
		*this = FSightCounters{};
		MaxTime = maxTime;
	}
};

FSightCounters Counters;

class FSightStat : public FStat
{
public:
	FSightStat() : FStat("sight") {}

	FRefString PageText() override
	{
		FRefString text;
		text.Printf("%04.1f ms (%04.1f max), %5d %2d%4d%4d%4d%4d\n", Counters.Time, Counters.MaxTime,
		            int(Counters.LinesCollected), int(Counters.RejectRefusals), int(Counters.StoppedByLine),
		            int(Counters.SortedWalks), int(Counters.CornerSteps), int(Counters.EarlyEnds));
		return text;
	}
};

FSightStat SightStat;

fixed_t Top(const AActor *actor)
{
	return fixed_t(uint32_t(actor->Z) + uint32_t(actor->height));
}

fixed_t Minus(fixed_t a, fixed_t b)
{
	return fixed_t(uint32_t(a) - uint32_t(b));
}

bool RejectRefuses(const AActor *looker, const AActor *target)
{
	const TLevelArray<uint8_t> &reject = Level.RejectMatrix;
	if (reject.Empty() || looker->cursector == nullptr || target->cursector == nullptr)
		return false;
	// 64 bits: sector count squared passes 32 bits in a large map.
	const uint64_t sectors = uint64_t(Level.Sectors.Size());
	const uint64_t bit = uint64_t(looker->cursector - Level.Sectors.data()) * sectors +
	                     uint64_t(target->cursector - Level.Sectors.data());
	if (bit / 8 >= uint64_t(reject.Size()))
		return false;
	return (reject[size_t(bit / 8)] & (1u << (bit & 7))) != 0;
}

bool LooksInvisible(const AActor *target)
{
	return (target->drawflags & RF_Invisible) != 0 || !R_StyleIsVisible(target->renderstyle, target->alpha);
}

// The invisibility roll: one draw, from the bots' own stream while the bot
// controller thinks, so that bots do not shift the monsters' sequence.
bool NoticesInvisible()
{
	FRandomStream &random = BotController.runActive ? BotCheckSightRandom : CheckSightRandom;
	return random.NextByte() <= InvisibleNoticeDraw;
}

bool HeightSectorCounts(const FSector *sector)
{
	return sector != nullptr && sector->HeightSector != nullptr &&
	       (sector->HeightSector->MoreFlags & SECF_IgnoreHeightSec) == 0;
}

// One side below the fake floor while the other is at or above it, or one
// at or above the fake ceiling while the other is at or below it.
bool HeightSectorSeparates(const AActor *from, const AActor *to)
{
	if (!HeightSectorCounts(from->cursector))
		return false;
	const FSector *fake = from->cursector->HeightSector;
	if (Top(from) <= fake->FloorPlane.HeightAt(from->X, from->Y) && to->Z >= fake->FloorPlane.HeightAt(to->X, to->Y))
		return true;
	return from->Z >= fake->CeilingPlane.HeightAt(from->X, from->Y) &&
	       Top(to) <= fake->CeilingPlane.HeightAt(to->X, to->Y);
}

// 1 when the point lies left of the segment from (x, y) along (dx, dy), 0
// right or on it, by the sign of the whole cross product.
int SideOfSegment(int64_t x, int64_t y, int64_t dx, int64_t dy, int64_t px, int64_t py)
{
	return WideSign(WideAdd(WideMulSigned(py - y, dx), WideMulSigned(x - px, dy))) > 0 ? 1 : 0;
}

class FSightWalk
{
public:
	FSightWalk(const AActor *looker, const AActor *target, uint32_t flags)
		: Flags(flags & (SIGHT_PastBlockEverything | SIGHT_OnlyImpactScriptLines))
	{
		StartZ = Minus(Top(looker), looker->height >> 2);
		TopSlope = Minus(Top(target), StartZ);
		BottomSlope = Minus(target->Z, StartZ);
		fixed_t x1 = looker->X, y1 = looker->Y;
		P_NudgeTraceStart(x1, y1);
		Trace = {x1, y1, Minus(target->X, x1), Minus(target->Y, y1)};
		EndX = target->X;
		EndY = target->Y;
	}

	bool Run()
	{
		if (!OnGrid(Trace.X, Trace.Y) || !OnGrid(EndX, EndY))
			return false;
		P_StartLineWalk();
		auto cell = [this](int64_t column, int64_t row) {
			return P_ForEachLineInBlock(column, row, [this](FLine *line) { return TakeLine(line); });
		};
		const FCellStepResult steps = P_StepTraceCells(Trace.X, Trace.Y, EndX, EndY, cell);
		Counters.CornerSteps += steps.Corners;
		if (steps.End == CSE_Stopped)
		{
			++Counters.StoppedByLine;
			return false;
		}
		if (steps.End == CSE_Strayed)
			++Counters.EarlyEnds;
		return NarrowWindow();
	}

private:
	static bool OnGrid(fixed_t x, fixed_t y)
	{
		const int64_t column = P_BlockColumn(x), row = P_BlockRow(y);
		return column >= 0 && column < Level.Blockmap.Columns && row >= 0 && row < Level.Blockmap.Rows;
	}

	bool Crosses(const FLine *line) const
	{
		const int64_t lx = line->StartVertex->X, ly = line->StartVertex->Y;
		const int64_t ex = lx + line->Dx, ey = ly + line->Dy;
		const int64_t tx = int64_t(Trace.X) + Trace.Dx, ty = int64_t(Trace.Y) + Trace.Dy;
		if (SideOfSegment(lx, ly, line->Dx, line->Dy, Trace.X, Trace.Y) ==
		    SideOfSegment(lx, ly, line->Dx, line->Dy, tx, ty))
			return false;
		return SideOfSegment(Trace.X, Trace.Y, Trace.Dx, Trace.Dy, lx, ly) !=
		       SideOfSegment(Trace.X, Trace.Y, Trace.Dx, Trace.Dy, ex, ey);
	}

	bool PassesBlockEverything(const FLine *line) const
	{
		if (Flags == 0)
			return false;
		if ((Flags & SIGHT_OnlyImpactScriptLines) != 0)
		{
			const int activation = int((line->Flags & LF_ActivationMask) >> LF_ActivationShift);
			if (activation != ACT_Impact ||
			    (line->Special != ScriptExecuteSpecial && line->Special != ScriptExecuteAlwaysSpecial))
				return false;
		}
		return line->Args[1] == 0 || line->Args[1] == LevelState.LevelNum;
	}

	// False when the line stops sight; a line sight may pass is kept.
	bool TakeLine(FLine *line)
	{
		if (!Crosses(line))
			return true;
		if (line->BackSector == nullptr || (line->Flags & LF_TwoSided) == 0)
			return false;
		if ((line->Flags & LF_BlockEverything) != 0 && !PassesBlockEverything(line))
			return false;
		FIntercept entry{0, 1, {}};
		entry.target.line = line;
		Intercepts.push_back(entry);
		++Counters.LinesCollected;
		return true;
	}

	// The lines nearest first: each one's opening narrows the window of
	// heights through which the target can still be seen.
	bool NarrowWindow()
	{
		++Counters.SortedWalks;
		const size_t end = Intercepts.size();
		for (size_t i = Scope.Start; i < end; ++i)
			Intercepts[i].fraction = P_InterceptFraction(Trace, Intercepts[i].target.line);
		for (size_t next = Scope.Start; next < end; ++next)
		{
			size_t best = next;
			for (size_t i = next + 1; i < end; ++i)
			{
				if (Intercepts[i].fraction < Intercepts[best].fraction)
					best = i;
			}
			std::swap(Intercepts[next], Intercepts[best]);
			if (!Narrow(Intercepts[next]))
				return false;
		}
		return true;
	}

	bool Narrow(const FIntercept &entry)
	{
		const fixed_t f = entry.fraction;
		const fixed_t x = fixed_t(uint32_t(Trace.X) + uint32_t(FixedMul(Trace.Dx, f)));
		const fixed_t y = fixed_t(uint32_t(Trace.Y) + uint32_t(FixedMul(Trace.Dy, f)));
		P_ComputeLineOpening(entry.target.line, x, y);
		if (OpeningRange <= 0)
			return false;
		// The quotient saturates, so an overflow with unlike signs can
		// never win the comparison; a fraction of 0 saturates the same way.
		BottomSlope = std::max(BottomSlope, FixedDiv(Minus(OpeningBottom, StartZ), f));
		TopSlope = std::min(TopSlope, FixedDiv(Minus(OpeningTop, StartZ), f));
		return TopSlope > BottomSlope;
	}

	FInterceptScope Scope;
	const uint32_t Flags;
	FTraceLine Trace;
	fixed_t EndX, EndY;
	fixed_t StartZ, TopSlope, BottomSlope;
};
}  // namespace

bool P_HasLineOfSight(AActor *looker, AActor *target, uint32_t flags)
{
	if (looker == nullptr || target == nullptr)
		return false;
	if (RejectRefuses(looker, target))
	{
		++Counters.RejectRefusals;
		return false;
	}
	if ((flags & SIGHT_SkipVisibility) == 0 && LooksInvisible(target) && !NoticesInvisible())
		return false;
	if (HeightSectorSeparates(looker, target) || HeightSectorSeparates(target, looker))
		return false;
	return FSightWalk(looker, target, flags).Run();
}

void P_ResetSightCounters(bool full)
{
	Counters.Reset(full);
}
