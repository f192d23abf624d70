// Blockmap links, touching-sector lists, cell walks, the traversal of a
// segment and the opening of a two-sided line.
#include "play/actors/p_maputl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/m_error.h"
#include "core/m_fixed.h"
#include "core/m_print.h"
#include "core/m_wideint.h"
#include "maps/p_level.h"
#include "play/actors/actor.h"
#include "play/world/po_man.h"
#include "render/r_main.h"

// Keeps each linked thing in the lists that let play find it by place, and walks those lists for
// movement, searches and traces. Linking a thing finds its sector, chains it there, gives it one
// node per sector its box touches and one link per cell its box covers; unlinking undoes this and
// must come before the position changes hands to a new link. Line walks mark lines with
// Level.WalkStamp, so P_StartLineWalk has to open each walk. A trace first steps through cells and
// gathers intercepts, and only then hands them out from near to far. The pools, the saved node
// list, the current trace and the opening results are globals shared by these steps.
TRecordPool<FBlockLink, &FBlockLink::thingNext> FreeBlockLinks;
TRecordPool<FSecnode, &FSecnode::sectorNext> FreeSecnodes;
// Touching-sector nodes on their way from an unlink to the next link, chained by thingNext. While
// they wait here they are still in their sectors' lists, so the pointer may be overwritten only
// after the nodes are freed or handed to a thing.
FSecnode *SavedSecnodes = nullptr;

// Room for the traversals of the busiest tics from the start, so that play
// never grows it.
std::vector<FIntercept> Intercepts = [] { std::vector<FIntercept> room; room.reserve(1024); return room; }();
// Read by CollectLine and CollectThing while cells are being walked. Delivery works from the
// stored fractions alone, so an intercept callback may start another trace and overwrite this one.
FTraceLine Trace;
bool TraceStopAtFirstLine = false;

// Results of the last P_ComputeLineOpening. A one-sided line sets only OpeningRange, to 0, and
// leaves the other values from an earlier call, so test the range first.
fixed_t OpeningTop, OpeningBottom, OpeningRange, OpeningLowFloor;
FSector *OpeningTopSector, *OpeningBottomSector;

namespace
{
constexpr fixed_t CellFractionMask = (fixed_t(1) << BlockmapCellShift) - 1;
// A long trace tests the lines' end points against itself; a short one
// tests its own ends against each line, where the other test would lose
// precision.
constexpr fixed_t ShortTraceLength = 16 * FRACUNIT;
constexpr fixed_t WholeTraceFraction = FRACUNIT;
// Per column of a trace that stays in its column: far beyond any map.
constexpr fixed_t NoAdvance = 256 * FRACUNIT;

// The things of the cells being walked, copied before any is handed out:
// callbacks may unlink and relink things, and a freed link is reused at
// once for another cell. Nested walks keep their copies above the outer
// one's.
std::vector<AActor *> CellThings;
FSeenThings TraceSeen;

bool IsDestroyed(const AActor *thing)
{
	return (thing->ObjectFlags & OF_PendingDestroy) != 0;
}

// Takes 64-bit cell numbers so that a position far off the grid stays off it instead of wrapping
// onto a real cell.
bool ValidCell(int64_t column, int64_t row)
{
	return column >= 0 && column < Level.Blockmap.Columns && row >= 0 && row < Level.Blockmap.Rows;
}

// Row by row: with 10 columns, column 3 of row 2 is cell 23. The pair must have passed ValidCell
// or been clamped to the grid, as nothing is checked here.
int32_t CellIndex(int64_t column, int64_t row)
{
	return int32_t(column + row * Level.Blockmap.Columns);
}

// Lets a walk over copied things ask whether an earlier callback has moved this one out of the
// cell in the meantime.
bool LinkedInCell(const AActor *thing, int32_t cell)
{
	for (const FBlockLink *link = thing->blocklinks; link != nullptr; link = link->thingNext)
	{
		if (link->cellIndex == cell)
			return true;
	}
	return false;
}

// The cells of a box, clamped to the grid; empty when the box lies off it.
struct FCellRange
{
	int64_t Left, Right, Bottom, Top;

	FCellRange(int64_t left, int64_t right, int64_t bottom, int64_t top)
	{
		// Each end is clamped on one side only, which is what makes an outlying box empty: with 10
		// columns, a box over columns 12 to 14 gets Left 12 and Right 9, and loops from Left to
		// Right do nothing.
		Left = std::max<int64_t>(P_BlockColumn(left), 0);
		Right = std::min<int64_t>(P_BlockColumn(right), int64_t(Level.Blockmap.Columns) - 1);
		Bottom = std::max<int64_t>(P_BlockRow(bottom), 0);
		Top = std::min<int64_t>(P_BlockRow(top), int64_t(Level.Blockmap.Rows) - 1);
	}
};

// The side of the trace a point lies on: 1 left, 0 right or on it, by the
// sign of the whole cross product.
int TraceSideOfPoint(int64_t x, int64_t y)
{
	// For a trace heading east, Dx is positive and Dy is 0, so a point above it gives a positive
	// product and side 1. The products are summed in wide integers because two of them can exceed
	// 64 bits.
	const FWide cross = WideAdd(WideMulSigned(y - Trace.Y, Trace.Dx), WideMulSigned(Trace.X - x, Trace.Dy));
	return WideSign(cross) > 0 ? 1 : 0;
}

// Where the line through (x, y) along (dx, dy) crosses the trace. The
// quotient saturates: a far crossing wrapped into 32 bits would read as a
// near one.
fixed_t FractionAlongTrace(const FTraceLine &trace, int64_t x, int64_t y, int64_t dx, int64_t dy)
{
	const int64_t den = (dy * trace.Dx - dx * trace.Dy) >> FRACBITS;
	if (den == 0)
		return 0;
	const FWide num = WideAdd(WideMulSigned(x - trace.X, dy), WideMulSigned(trace.Y - y, dx));
	return WideQuotientSaturated32(num, den);
}

// Cuts CellThings back to its size at entry on whichever return leaves the walk, so a nested walk
// removes just its own copies.
class FCellThingsScope
{
public:
	FCellThingsScope() : Start(CellThings.size()) {}
	~FCellThingsScope() { CellThings.resize(Start); }
	const size_t Start;
};

// The thing must be in a list. Since sectorprevlink points at whichever pointer leads to the
// thing, the sector's head or a neighbour's sectornext, the first entry needs no case of its own.
void TakeOutOfSectorList(AActor *thing)
{
	*thing->sectorprevlink = thing->sectornext;
	if (thing->sectornext != nullptr)
		thing->sectornext->sectorprevlink = thing->sectorprevlink;
	thing->sectornext = nullptr;
	thing->sectorprevlink = reinterpret_cast<AActor **>(AActor::UnlinkedSectorLink);
}

void TakeOutOfCells(AActor *thing)
{
	for (FBlockLink *link = thing->blocklinks, *next; link != nullptr; link = next)
	{
		// Read before the link is given back: the pool is chained through the same thingNext
		// field.
		next = link->thingNext;
		*link->cellPrevLink = link->cellNext;
		if (link->cellNext != nullptr)
			link->cellNext->cellPrevLink = link->cellPrevLink;
		FreeBlockLinks.Give(link);
	}
	thing->blocklinks = nullptr;
}

void PutIntoSectorList(AActor *thing, FSector *sector)
{
	AActor **head = &sector->ThingList;
	thing->sectornext = *head;
	if (*head != nullptr)
		(*head)->sectorprevlink = &thing->sectornext;
	thing->sectorprevlink = head;
	*head = thing;
}

// Rows bottom to top, columns left to right: each link goes at the head of
// its cell's chain and at the end of the thing's.
void PutIntoCells(AActor *thing)
{
	// Old links are forgotten here, not freed, so the thing must have been taken out of its cells
	// beforehand. A box wholly off the grid leaves it with no links.
	thing->blocklinks = nullptr;
	FLevelBlockmap &blockmap = Level.Blockmap;
	const int64_t x = thing->X, y = thing->Y, radius = thing->radius;
	if (P_BlockColumn(x - radius) >= blockmap.Columns || P_BlockColumn(x + radius) < 0 ||
	    P_BlockRow(y - radius) >= blockmap.Rows || P_BlockRow(y + radius) < 0)
		return;
	const FCellRange cells(x - radius, x + radius, y - radius, y + radius);
	// Points at the pointer the next link goes into, at first the thing's own blocklinks. The null
	// written after the loops ends the chain, whatever thingNext held when the link came from the
	// pool.
	FBlockLink **tail = &thing->blocklinks;
	for (int64_t row = cells.Bottom; row <= cells.Top; ++row)
	{
		for (int64_t column = cells.Left; column <= cells.Right; ++column)
		{
			FBlockLink *link = FreeBlockLinks.Take();
			const int32_t cell = CellIndex(column, row);
			FBlockLink **head = &blockmap.ThingLinks[size_t(cell)];
			link->thing = thing;
			link->cellIndex = cell;
			link->cellNext = *head;
			if (*head != nullptr)
				(*head)->cellPrevLink = &link->cellNext;
			link->cellPrevLink = head;
			*head = link;
			link->thingPrevLink = tail;
			*tail = link;
			tail = &link->thingNext;
		}
	}
	*tail = nullptr;
}

// True when crossing the line changes neither floor nor ceiling. A one-sided line never counts as
// the same.
bool SameSides(const FLine &line)
{
	const FSector *front = line.FrontSector, *back = line.BackSector;
	if (back == nullptr)
		return false;
	if (front == back)
		return true;
	auto same = [](const FSectorPlane &a, const FSectorPlane &b) {
		return a.A == b.A && a.B == b.B && a.C == b.C && a.D == b.D;
	};
	return same(front->FloorPlane, back->FloorPlane) && same(front->CeilingPlane, back->CeilingPlane);
}

// The distance of the thing's centre from the line, in 16.16: the
// perpendicular through saturating unit-normal components.
fixed_t DistanceFromLine(const AActor *thing, const FLine &line)
{
	// With (ux, uy) as the unit normal, the denominator comes to the line's length. For a line
	// running 64 units east from (0, 0) and a thing at (10, 12), the quotient is 12 * 64 / 64 =
	// 12. Which side the thing is on is lost in the absolute value.
	const int64_t dx = line.Dx, dy = line.Dy;
	const fixed_t length = fixed_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
	const int64_t ux = FixedDiv(line.Dy, length);
	// Negated in 64 bits and then cut down, since the lowest 32-bit value has no positive
	// counterpart.
	const int64_t uy = FixedDiv(fixed_t(uint32_t(-int64_t(line.Dx))), length);
	const int64_t den = (dy * ux - dx * uy) >> FRACBITS;
	if (den == 0)
		return 0;
	const FWide num = WideAdd(WideMulSigned(int64_t(line.StartVertex->X) - thing->X, dy),
		WideMulSigned(int64_t(thing->Y) - line.StartVertex->Y, dx));
	// A quotient saturated low is as far off as one saturated high.
	const int32_t distance = WideQuotientSaturated32(num, den);
	return distance == INT32_MIN ? INT32_MAX : std::abs(distance);
}

const char *LineDirection(const FLine &line)
{
	if (line.Dx == 0)
		return "vertical";
	if (line.Dy == 0)
		return "horizontal";
	return "diagonal";
}

// A map thing placed so that its box overlaps a line between two different
// sides is moved off that line along the line's normal, into the sector the
// point lookup found. Only the cell of the centre is looked at.
FSector *MoveOffLine(AActor *thing, FSector *sector)
{
	const int64_t column = P_BlockColumn(thing->X), row = P_BlockRow(thing->Y);
	if (!ValidCell(column, row))
		return sector;
	fixed_t box[4];
	P_BoxAround(box, thing->X, thing->Y, thing->radius);
	const FLevelBlockmap &blockmap = Level.Blockmap;
	// The + 1 steps over the first entry of the cell's list; the line numbers then run up to a -1.
	const int32_t *entry = &blockmap.LineLists[size_t(blockmap.CellStarts[size_t(CellIndex(column, row))]) + 1];
	for (; *entry != -1; ++entry)
	{
		FLine &line = Level.Lines[size_t(*entry)];
		// Lines with equal sides are passed over, which also leaves out those with the same sector
		// on both sides, so the test of BackSector below is not ambiguous.
		if (SameSides(line) || !P_BoxOverlapsLineBox(box, &line))
			continue;
		const fixed_t distance = DistanceFromLine(thing, line);
		if (distance >= thing->radius)
			continue;
		C_DebugPrint("%s at (%d,%d) lies on %s line %d, distance = %f\n", thing->FetchClass()->TypeName.GetText(),
		             thing->X >> FRACBITS, thing->Y >> FRACBITS, LineDirection(line),
		             int(&line - Level.Lines.data()), double(distance) / FRACUNIT);
		const fixed_t length = fixed_t(std::sqrt(double(line.Dx) * line.Dx + double(line.Dy) * line.Dy));
		const fixed_t ux = FixedDiv(line.Dy, length);
		const fixed_t uy = FixedDiv(fixed_t(uint32_t(-int64_t(line.Dx))), length);
		// (ux, uy) points to the line's right, the front; the back is left.
		const fixed_t away = fixed_t(uint32_t(int64_t(thing->radius) - distance));
		// The push makes up what is missing to a full radius: with radius 16 and distance 10 the
		// thing moves 6 units, to the left if its sector is the back one. The function returns
		// after this first move, with the sector looked up afresh at the new spot.
		const int toward = line.BackSector == sector ? -1 : 1;
		thing->X = fixed_t(uint32_t(int64_t(thing->X) + toward * int64_t(FixedMul(away, ux))));
		thing->Y = fixed_t(uint32_t(int64_t(thing->Y) + toward * int64_t(FixedMul(away, uy))));
		const FSubsector *where = R_SubsectorAtPoint(thing->X, thing->Y);
		return where != nullptr ? where->Sector : nullptr;
	}
	return sector;
}

// Takes the node out of two lists, the thing's and the sector's. It does not know about
// SavedSecnodes, so a caller deleting the head of that list has to advance the pointer itself.
void DeleteSecnode(FSecnode *node)
{
	// A node without a predecessor is the head, but the thing's touchlist is changed only if it
	// really points here: saved nodes have been detached from it, and a node may have no thing at
	// all.
	if (node->thingPrev != nullptr)
		node->thingPrev->thingNext = node->thingNext;
	else if (node->thing != nullptr && node->thing->touchlist == node)
		node->thing->touchlist = node->thingNext;
	if (node->thingNext != nullptr)
		node->thingNext->thingPrev = node->thingPrev;
	if (node->sectorPrev != nullptr)
		node->sectorPrev->sectorNext = node->sectorNext;
	else
		node->sector->TouchingThings = node->sectorNext;
	if (node->sectorNext != nullptr)
		node->sectorNext->sectorPrev = node->sectorPrev;
	FreeSecnodes.Give(node);
}

// For each entry a cell walk collects: lines crossing the trace, with their
// fraction along it.
bool CollectLine(FLine *line)
{
	// The long test treats the trace as endless, so it also admits lines beyond its end; their
	// fraction exceeds 1.0 and DeliverIntercepts leaves them out. The short test treats the line
	// as endless instead.
	const bool longTrace = std::llabs(Trace.Dx) > ShortTraceLength || std::llabs(Trace.Dy) > ShortTraceLength;
	int first, second;
	if (longTrace)
	{
		first = TraceSideOfPoint(line->StartVertex->X, line->StartVertex->Y);
		second = TraceSideOfPoint(line->EndVertex->X, line->EndVertex->Y);
	}
	else
	{
		first = P_LineSideOfPoint(Trace.X, Trace.Y, line);
		second = P_LineSideOfPoint(fixed_t(uint32_t(int64_t(Trace.X) + Trace.Dx)),
		                           fixed_t(uint32_t(int64_t(Trace.Y) + Trace.Dy)), line);
	}
	if (first == second)
		return true;
	const fixed_t fraction = P_InterceptFraction(Trace, line);
	// A crossing behind the start of the trace is dropped. True only means that the walk goes on.
	if (fraction < 0)
		return true;
	// With early out, a one-sided line hit before the trace's end stops the gathering.
	// P_TraceIntercepts then returns false without having delivered a single intercept.
	if (TraceStopAtFirstLine && fraction < WholeTraceFraction && line->BackSector == nullptr)
		return false;
	// The second field tells which member of the target is set: 1 for a line, 0 for a thing.
	FIntercept entry{fraction, 1, {}};
	entry.target.line = line;
	Intercepts.push_back(entry);
	return true;
}

// A thing's square, edge by edge (top, right, bottom, left): the first edge
// the trace comes at from outside and crosses gives the fraction; a trace
// that starts inside meets the thing at once.
bool CollectThing(AActor *thing)
{
	// Widened so that the edges of a square near the limits of the coordinates do not wrap. A
	// thing at (100, 0) with radius 16 and a trace from (0, 0) to (200, 0) make only the left edge
	// an outside one; it is crossed at 84 / 200, fraction 0.42.
	const int64_t x = thing->X, y = thing->Y, r = thing->radius;
	struct FEdge
	{
		bool Outside;
		int64_t X1, Y1, X2, Y2;
	} edges[] = {
		{Trace.Y >= y + r, x - r, y + r, x + r, y + r},
		{Trace.X >= x + r, x + r, y + r, x + r, y - r},
		{Trace.Y <= y - r, x + r, y - r, x - r, y - r},
		{Trace.X <= x - r, x - r, y - r, x - r, y + r},
	};
	// Stays true only if the start is strictly within all four edges; a start exactly on an edge
	// counts as outside it. A thing with outside edges of which none is crossed adds nothing.
	bool inside = true;
	for (const FEdge &edge : edges)
	{
		if (!edge.Outside)
			continue;
		inside = false;
		if (TraceSideOfPoint(edge.X1, edge.Y1) == TraceSideOfPoint(edge.X2, edge.Y2))
			continue;
		const fixed_t fraction = FractionAlongTrace(Trace, edge.X1, edge.Y1, edge.X2 - edge.X1, edge.Y2 - edge.Y1);
		if (fraction < 0)
			return true;
		FIntercept entry{fraction, 0, {}};
		entry.target.thing = thing;
		Intercepts.push_back(entry);
		return true;
	}
	if (inside)
	{
		FIntercept entry{0, 0, {}};
		entry.target.thing = thing;
		Intercepts.push_back(entry);
	}
	return true;
}

// Lines are gathered before things, which matters for equal fractions: delivery takes the entry
// gathered first.
bool CollectCell(int64_t column, int64_t row, uint32_t flags)
{
	if ((flags & PT_AddLines) != 0 && !P_ForEachLineInBlock(column, row, CollectLine))
		return false;
	if ((flags & PT_AddThings) != 0 && !P_ForEachThingInBlock(column, row, CollectThing, TraceSeen))
		return false;
	return true;
}

// The quotient a / |b| of 16.16 values, saturating as FixedDiv does; |b|
// taken in 64 bits, where it cannot overflow.
fixed_t AdvancePer(int64_t a, int64_t b)
{
	const int64_t magnitudeA = std::llabs(a), magnitudeB = std::llabs(b);
	// Catches quotients that would not fit, and a divisor of 0 as well, since any magnitude
	// shifted down is at least 0. Only the sign of a survives; the direction along b is held in
	// the axis's Step.
	if ((magnitudeA >> 15) >= magnitudeB)
		return a < 0 ? INT32_MIN : INT32_MAX;
	return fixed_t((a << FRACBITS) / magnitudeB);
}

// One axis of the cell stepping: the step, the distance to the first cell
// edge in block-fraction units and the other axis's advance per cell.
struct FAxisStep
{
	int Step;
	int64_t Partial;
	fixed_t OtherAdvance;
};

// The low 16 bits of startFraction are the place within the cell. Starting at 0.25 of a cell, the
// first edge is 0.75 away going up and 0.25 going down. When the trace stays in its column or row,
// NoAdvance throws the matching intercept so far off that this axis is never stepped.
FAxisStep SetUpAxis(int64_t startCell, int64_t endCell, int64_t startFraction, int64_t along, int64_t other)
{
	if (endCell > startCell)
		return {1, FRACUNIT - (startFraction & (FRACUNIT - 1)), AdvancePer(other, along)};
	if (endCell < startCell)
		return {-1, startFraction & (FRACUNIT - 1), AdvancePer(other, along)};
	return {0, FRACUNIT, NoAdvance};
}

bool DeliverIntercepts(size_t start, TWalkCallback<bool(const FIntercept &)> fn)
{
	// Counted once, before any callback runs, so entries that a nested trace appends are not taken
	// for this one's.
	const size_t count = Intercepts.size() - start;
	for (size_t round = 0; round < count; ++round)
	{
		size_t best = start;
		fixed_t bestFraction = INT32_MAX;
		for (size_t i = start; i < start + count; ++i)
		{
			// Strictly less, so among equal fractions the earliest entry wins. Each round searches
			// the whole range again, as the entries are never sorted.
			if (Intercepts[i].fraction < bestFraction)
			{
				bestFraction = Intercepts[i].fraction;
				best = i;
			}
		}
		if (bestFraction > WholeTraceFraction)
			return true;
		// A copy, because the callback may run another trace that grows Intercepts and moves its
		// storage. For the same reason entries are reached by index.
		const FIntercept entry = Intercepts[best];
		if (!fn(entry))
			return false;
		Intercepts[best].fraction = FIntercept::Delivered;
	}
	return true;
}
}  // namespace

bool FSeenThings::Contains(const AActor *thing) const
{
	// Searches from Start, so things noted by an outer walk sharing the same storage do not count
	// as seen.
	return std::find(Items.begin() + ptrdiff_t(Start), Items.end(), thing) != Items.end();
}

void P_BoxAround(fixed_t box[4], fixed_t x, fixed_t y, fixed_t radius)
{
	// Added in 64 bits and cut to 32, so a box at the limits of the coordinates wraps instead of
	// overflowing.
	box[BOXTOP] = fixed_t(uint32_t(int64_t(y) + radius));
	box[BOXBOTTOM] = fixed_t(uint32_t(int64_t(y) - radius));
	box[BOXLEFT] = fixed_t(uint32_t(int64_t(x) - radius));
	box[BOXRIGHT] = fixed_t(uint32_t(int64_t(x) + radius));
}

bool P_BoxOverlapsLineBox(const fixed_t box[4], const FLine *line)
{
	// Strict on every side: a box whose right edge is at 64 does not overlap a line whose box
	// begins at 64.
	return box[BOXRIGHT] > line->BboxLeft && box[BOXLEFT] < line->BboxRight && box[BOXTOP] > line->BboxBottom &&
	       box[BOXBOTTOM] < line->BboxTop;
}

bool P_ForEachCellOfBox(const fixed_t box[4], TWalkCallback<bool(int64_t, int64_t)> fn)
{
	// A box off the grid calls nothing and returns true, the same as a walk that ran to its end.
	const FCellRange cells(box[BOXLEFT], box[BOXRIGHT], box[BOXBOTTOM], box[BOXTOP]);
	for (int64_t column = cells.Left; column <= cells.Right; ++column)
	{
		for (int64_t row = cells.Bottom; row <= cells.Top; ++row)
		{
			if (!fn(column, row))
				return false;
		}
	}
	return true;
}

int64_t P_BlockColumn(int64_t x)
{
	// The shift rounds down, so a point just left of the origin is in column -1, not 0, and
	// ValidCell can reject it.
	return (x - Level.Blockmap.OriginX) >> BlockmapCellShift;
}

int64_t P_BlockRow(int64_t y)
{
	return (y - Level.Blockmap.OriginY) >> BlockmapCellShift;
}

fixed_t P_RoughDistance(fixed_t dx, fixed_t dy)
{
	const int64_t a = std::llabs(int64_t(dx));
	const int64_t b = std::llabs(int64_t(dy));
	// The longer side plus half the shorter: 3 and 4 give 5.5 where the true distance is 5.
	return fixed_t(uint32_t(a < b ? a + b - (a >> 1) : a + b - (b >> 1)));
}

int P_LineSideOfPoint(fixed_t x, fixed_t y, const FLine *line)
{
	return PointOnPartitionSide(x, y, line->StartVertex->X, line->StartVertex->Y, line->Dx, line->Dy);
}

// Returns 0 or 1 when the box is wholly on one side and -1 when the line's endless extension cuts
// it. Two opposite corners are enough, chosen by slope as the ones farthest apart across the line.
// For a line running east at y = 0, a box from -8 to 24 gives p1 = 1 and p2 = 0, hence -1.
int P_BoxSideOfLine(const fixed_t box[4], const FLine *line)
{
	const fixed_t x1 = line->StartVertex->X, y1 = line->StartVertex->Y;
	int p1, p2;
	switch (line->SlopeType)
	{
	case ST_Horizontal:
		p1 = box[BOXTOP] > y1;
		p2 = box[BOXBOTTOM] > y1;
		// The comparisons above hold for a line running east; one running west has its sides
		// swapped.
		if (line->Dx < 0)
		{
			p1 ^= 1;
			p2 ^= 1;
		}
		break;
	case ST_Vertical:
		p1 = box[BOXRIGHT] < x1;
		p2 = box[BOXLEFT] < x1;
		if (line->Dy < 0)
		{
			p1 ^= 1;
			p2 ^= 1;
		}
		break;
	case ST_Positive:
		p1 = P_LineSideOfPoint(box[BOXLEFT], box[BOXTOP], line);
		p2 = P_LineSideOfPoint(box[BOXRIGHT], box[BOXBOTTOM], line);
		break;
	default:
		p1 = P_LineSideOfPoint(box[BOXRIGHT], box[BOXTOP], line);
		p2 = P_LineSideOfPoint(box[BOXLEFT], box[BOXBOTTOM], line);
		break;
	}
	return p1 == p2 ? p1 : -1;
}

fixed_t P_InterceptFraction(const FTraceLine &trace, const FLine *line)
{
	return FractionAlongTrace(trace, line->StartVertex->X, line->StartVertex->Y, line->Dx, line->Dy);
}

// By what the thing holds, not by its flags: a flag changed while it is
// linked must not leave it in a list after it is freed. Nodes an earlier
// unlink saved and no link took are freed, not dropped: dropped, they would
// stay in their sectors' lists naming a thing that may be gone.
void P_UnlinkThing(AActor *thing)
{
	P_FreeSavedSectorList();
	if (thing->IsInSectorList())
		TakeOutOfSectorList(thing);
	if (thing->touchlist != nullptr)
	{
		// Kept for the next link, which reuses the nodes of sectors still touched. Until then they
		// remain in the sectors' lists.
		SavedSecnodes = thing->touchlist;
		thing->touchlist = nullptr;
	}
	if (thing->blocklinks != nullptr)
		TakeOutOfCells(thing);
}

void P_LinkThingIntoMap(AActor *thing, bool spawning)
{
	const FSubsector *where = R_SubsectorAtPoint(thing->X, thing->Y);
	FSector *sector = where != nullptr ? where->Sector : nullptr;
	// Has to come before any linking, since it may change X and Y, from which the lists below are
	// built.
	if (spawning && sector != nullptr && (thing->flagword4 & AActor::MF4_FIXMAPTHINGPOS) != 0)
		sector = MoveOffLine(thing, sector);
	// Set before P_BuildSecnodeList, which reads it to add the sector of the centre.
	thing->cursector = sector;
	// Without a sector (no level loaded) the thing is in no list.
	if ((thing->flagword1 & AActor::MF_NOSECTOR) == 0 && sector != nullptr)
	{
		PutIntoSectorList(thing, sector);
		P_BuildSecnodeList(thing, thing->X, thing->Y);
		thing->touchlist = SavedSecnodes;
		SavedSecnodes = nullptr;
	}
	// Frees what an unlink saved when the branch above was skipped; after that branch the list is
	// already empty.
	P_FreeSavedSectorList();
	if ((thing->flagword1 & AActor::MF_NOBLOCKMAP) == 0)
		PutIntoCells(thing);
}

void P_MoveThingTo(AActor *thing, fixed_t x, fixed_t y, fixed_t z)
{
	P_UnlinkThing(thing);
	thing->X = x;
	thing->Y = y;
	thing->Z = z;
	P_LinkThingIntoMap(thing);
	// Without a sector, FloorZ and CeilingZ keep their old values. Otherwise they come from the
	// centre's sector alone, not from the others the box touches.
	if (thing->cursector == nullptr)
		return;
	thing->FloorZ = thing->cursector->FloorPlane.HeightAt(x, y);
	thing->CeilingZ = thing->cursector->CeilingPlane.HeightAt(x, y);
}

// Returns the head of the list, which the caller must store, as a new node goes in front. A sector
// already listed gets no second node; its old one is given the thing again, which marks it as
// still in use.
FSecnode *AddSecnode(FSector *sector, AActor *thing, FSecnode *list)
{
	if (sector == nullptr)
		I_DieWithError("AddSecnode of 0 for %s\n", thing->FetchClass()->TypeName.GetText());
	for (FSecnode *node = list; node != nullptr; node = node->thingNext)
	{
		if (node->sector == sector)
		{
			node->thing = thing;
			return list;
		}
	}
	FSecnode *node = FreeSecnodes.Take();
	node->sector = sector;
	node->thing = thing;
	node->processed = 0;
	node->thingPrev = nullptr;
	node->thingNext = list;
	if (list != nullptr)
		list->thingPrev = node;
	node->sectorPrev = nullptr;
	node->sectorNext = sector->TouchingThings;
	if (sector->TouchingThings != nullptr)
		sector->TouchingThings->sectorPrev = node;
	sector->TouchingThings = node;
	return node;
}

// The box and the thing are the builder's own: the position test's results,
// which a caller may still be reading, stay untouched.
void P_BuildSecnodeList(AActor *thing, fixed_t x, fixed_t y)
{
	// Clears the thing of every saved node as a mark of being stale; AddSecnode sets it again for
	// sectors still touched, and the last loop deletes the rest. Going from sectors A and B to B
	// and C deletes A's node, reuses B's and takes a new one for C.
	for (FSecnode *node = SavedSecnodes; node != nullptr; node = node->thingNext)
		node->thing = nullptr;
	fixed_t box[4];
	P_BoxAround(box, x, y, thing->radius);
	P_StartLineWalk();
	auto addSides = [&](FLine *line) {
		if (!P_BoxOverlapsLineBox(box, line) || P_BoxSideOfLine(box, line) != -1)
			return true;
		SavedSecnodes = AddSecnode(line->FrontSector, thing, SavedSecnodes);
		if (line->BackSector != nullptr)
			SavedSecnodes = AddSecnode(line->BackSector, thing, SavedSecnodes);
		return true;
	};
	P_ForEachCellOfBox(box, [&](int64_t column, int64_t row) { return P_ForEachLineInBlock(column, row, addSides); });
	// The only node for a box that no line cuts, so a linked thing touches at least the sector of
	// its centre.
	SavedSecnodes = AddSecnode(thing->cursector, thing, SavedSecnodes);
	for (FSecnode *node = SavedSecnodes, *next; node != nullptr; node = next)
	{
		// Read first, because DeleteSecnode returns the node to the pool.
		next = node->thingNext;
		if (node->thing != nullptr)
			continue;
		if (node == SavedSecnodes)
			SavedSecnodes = next;
		DeleteSecnode(node);
	}
}

void P_FreeSectorNodes(FSecnode *list)
{
	for (FSecnode *node = list, *next; node != nullptr; node = next)
	{
		next = node->thingNext;
		// With thingPrev and thing cleared, DeleteSecnode leaves the thing's touchlist alone and
		// mends only the sector's list. The caller's own pointer to the list is stale afterwards.
		node->thingPrev = nullptr;
		node->thing = nullptr;
		DeleteSecnode(node);
	}
}

void P_FreeSavedSectorList()
{
	P_FreeSectorNodes(SavedSecnodes);
	SavedSecnodes = nullptr;
}

void P_StartLineWalk()
{
	// Makes every earlier mark out of date at once, with no need to visit the lines. Counted as
	// unsigned so that passing the top wraps around.
	Level.WalkStamp = int32_t(uint32_t(Level.WalkStamp) + 1);
}

namespace
{
// The lines of the polyobjects linked into the cell come first: they stand
// in front of the cell's own walls.
bool ForEachPolyobjectLine(int32_t cell, uint32_t stamp, const TWalkCallback<bool(FLine *)> &fn)
{
	return PO_ForEachInCell(cell, [&](FPolyobject *poly) {
		// A polyobject linked into several cells is gone through once per walk. Its lines carry
		// stamps too, as several segs can belong to one line.
		if (poly->WalkStamp == stamp)
			return true;
		poly->WalkStamp = stamp;
		for (FSeg *seg : poly->SegList)
		{
			FLine *line = seg->Linedef;
			if (line == nullptr || line->WalkStamp == stamp)
				continue;
			line->WalkStamp = stamp;
			if (!fn(line))
				return false;
		}
		return true;
	});
}
}  // namespace

// Returns false only if the callback did; a cell off the grid counts as finished. Without a
// P_StartLineWalk beforehand, lines marked by the previous walk would be skipped.
bool P_ForEachLineInBlock(int64_t column, int64_t row, TWalkCallback<bool(FLine *)> fn)
{
	if (!ValidCell(column, row))
		return true;
	const FLevelBlockmap &blockmap = Level.Blockmap;
	const uint32_t stamp = uint32_t(Level.WalkStamp);
	if (!ForEachPolyobjectLine(CellIndex(column, row), stamp, fn))
		return false;
	const int32_t *entry = &blockmap.LineLists[size_t(blockmap.CellStarts[size_t(CellIndex(column, row))]) + 1];
	for (; *entry != -1; ++entry)
	{
		FLine *line = &Level.Lines[size_t(*entry)];
		if (line->WalkStamp == stamp)
			continue;
		// Marked before the callback, so a line listed in cells 5 and 6 is handed out in 5 and
		// passed over in 6.
		line->WalkStamp = stamp;
		if (!fn(line))
			return false;
	}
	return true;
}

bool P_ForEachThingInBlock(int64_t column, int64_t row, TWalkCallback<bool(AActor *)> fn, FSeenThings &seen,
                           AActor *startAfter)
{
	if (!ValidCell(column, row))
		return true;
	const int32_t cell = CellIndex(column, row);
	const FBlockLink *link = Level.Blockmap.ThingLinks[size_t(cell)];
	// Resumes a walk behind a given thing. If that thing is not in this cell, nothing is visited
	// and the walk counts as finished.
	if (startAfter != nullptr)
	{
		while (link != nullptr && link->thing != startAfter)
			link = link->cellNext;
		if (link == nullptr)
			return true;
		link = link->cellNext;
	}
	FCellThingsScope copy;
	for (; link != nullptr; link = link->cellNext)
		CellThings.push_back(link->thing);
	const size_t end = CellThings.size();
	for (size_t i = copy.Start; i < end; ++i)
	{
		// Fetched by index each time, since a nested walk in the callback may grow CellThings and
		// move it.
		AActor *thing = CellThings[i];
		// Checked just before the call, not when copying, as an earlier callback may have
		// destroyed the thing or moved it to another cell.
		if (IsDestroyed(thing) || !LinkedInCell(thing, cell) || seen.Contains(thing))
			continue;
		seen.Add(thing);
		if (!fn(thing))
			return false;
	}
	return true;
}

intptr_t P_BlockmapRingSearch(AActor *actor, int32_t distance, TWalkCallback<intptr_t(AActor *, int32_t)> fn)
{
	P_StartLineWalk();
	// A start off the grid skips the first call, but the rings around it are still searched.
	const int64_t startColumn = P_BlockColumn(actor->X), startRow = P_BlockRow(actor->Y);
	if (ValidCell(startColumn, startRow))
	{
		if (const intptr_t found = fn(actor, CellIndex(startColumn, startRow)))
			return found;
	}
	const int64_t lastColumn = int64_t(Level.Blockmap.Columns) - 1, lastRow = int64_t(Level.Blockmap.Rows) - 1;
	if (lastColumn < 0 || lastRow < 0)
		return 0;
	auto clamp = [](int64_t value, int64_t last) { return std::clamp<int64_t>(value, 0, last); };
	for (int64_t n = 1; n <= distance; ++n)
	{
		// The ring has not yet reached the grid from the left or from below, so clamping it would
		// only yield border cells too early.
		if (startColumn + n < 0 || startRow + n < 0)
			continue;
		// Parts of a ring that stick out are pressed onto the border: from column 1, ring 3 has
		// its left side at column 0. Border cells can therefore come up again in later rings, and
		// the sides share corners, so fn must accept the same cell more than once.
		const int64_t minX = clamp(startColumn - n, lastColumn), maxX = clamp(startColumn + n, lastColumn);
		const int64_t minY = clamp(startRow - n, lastRow), maxY = clamp(startRow + n, lastRow);
		auto tryCell = [&](int64_t column, int64_t row) { return fn(actor, CellIndex(column, row)); };
		for (int64_t x = minX; x <= maxX; ++x)
			if (const intptr_t found = tryCell(x, minY))
				return found;
		for (int64_t y = minY; y <= maxY; ++y)
			if (const intptr_t found = tryCell(maxX, y))
				return found;
		for (int64_t x = maxX; x >= minX; --x)
			if (const intptr_t found = tryCell(x, maxY))
				return found;
		for (int64_t y = maxY; y > minY; --y)
			if (const intptr_t found = tryCell(minX, y))
				return found;
	}
	return 0;
}

AActor *P_FindTargetNearby(AActor *actor, int32_t distance)
{
	auto firstAccepted = [](AActor *searcher, int32_t cell) -> intptr_t {
		// Takes the first acceptable thing in chain order, not the nearest in the cell. The chain
		// is followed directly, without a copy, so AcceptSearchTarget must not relink the things
		// it is asked about.
		for (const FBlockLink *link = Level.Blockmap.ThingLinks[size_t(cell)]; link != nullptr; link = link->cellNext)
		{
			if (link->thing != searcher && searcher->AcceptSearchTarget(link->thing))
				return reinterpret_cast<intptr_t>(link->thing);
		}
		return 0;
	};
	return reinterpret_cast<AActor *>(P_BlockmapRingSearch(actor, distance, firstAccepted));
}

void P_NudgeTraceStart(fixed_t &x, fixed_t &y)
{
	const FLevelBlockmap &blockmap = Level.Blockmap;
	// A start exactly on a cell edge is moved one map unit into the cell: with the origin at 0 and
	// cells of 128 units, 128 becomes 129. Otherwise a trace going down from there would have a
	// distance of 0 to its first edge.
	if (((int64_t(x) - blockmap.OriginX) & CellFractionMask) == 0)
		x = fixed_t(uint32_t(x) + FRACUNIT);
	if (((int64_t(y) - blockmap.OriginY) & CellFractionMask) == 0)
		y = fixed_t(uint32_t(y) + FRACUNIT);
}

FCellStepResult P_StepTraceCells(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2,
                                 TWalkCallback<bool(int64_t, int64_t)> fn)
{
	const FLevelBlockmap &blockmap = Level.Blockmap;
	const int64_t dx = fixed_t(uint32_t(x2) - uint32_t(x1)), dy = fixed_t(uint32_t(y2) - uint32_t(y1));
	// Block-fraction units: one cell is 1.0.
	const int64_t bx1 = (int64_t(x1) - blockmap.OriginX) >> 7, by1 = (int64_t(y1) - blockmap.OriginY) >> 7;
	const int64_t bx2 = (int64_t(x2) - blockmap.OriginX) >> 7, by2 = (int64_t(y2) - blockmap.OriginY) >> 7;
	const int64_t endColumn = bx2 >> FRACBITS, endRow = by2 >> FRACBITS;
	int64_t column = bx1 >> FRACBITS, row = by1 >> FRACBITS;
	const FAxisStep x = SetUpAxis(column, endColumn, bx1, dx, dy);
	const FAxisStep y = SetUpAxis(row, endRow, by1, dy, dx);
	const fixed_t xAdvance = y.OtherAdvance, yAdvance = x.OtherAdvance;
	// The row coordinate where the trace meets the next column edge; xIntercept is the column
	// coordinate at the next row edge. From (0.5, 0.5) to (2.5, 1.5) they start at 0.75 and 1.5
	// and advance by 0.5 and 2, giving the cells (0,0), (1,0), (1,1), (2,1).
	int64_t yIntercept = by1 + ((x.Partial * yAdvance) >> FRACBITS);
	int64_t xIntercept = bx1 + ((y.Partial * xAdvance) >> FRACBITS);
	if (std::llabs(xAdvance) == FRACUNIT && std::llabs(yAdvance) == FRACUNIT)
	{
		const int64_t partialX = yAdvance < 0 ? FRACUNIT - x.Partial : x.Partial;
		const int64_t partialY = xAdvance < 0 ? FRACUNIT - y.Partial : y.Partial;
		if (partialX == partialY)
		{
			xIntercept = column << FRACBITS;
			yIntercept = row << FRACBITS;
		}
	}

	FCellStepResult result;
	for (int32_t cells = 1;; ++cells)
	{
		if (!fn(column, row))
			return {CSE_Stopped, result.Corners};
		if (column == endColumn && row == endRow)
			return result;
		// Counts rounds of the loop; the two extra cells visited at a corner are not included.
		if (cells == MaxTraversalCells)
			return {CSE_CellLimit, result.Corners};
		// If the next row edge is met within this column, the row is stepped; if the next column
		// edge is met within this row, the column is.
		const bool onColumn = column == (xIntercept >> FRACBITS);
		const bool onRow = row == (yIntercept >> FRACBITS);
		if (onColumn && !onRow)
		{
			row += y.Step;
			xIntercept += xAdvance;
		}
		else if (onRow && !onColumn)
		{
			column += x.Step;
			yIntercept += yAdvance;
		}
		else if (onColumn && onRow)
		{
			// Through a corner: both cells beside it are crossed too.
			++result.Corners;
			if (!fn(column + x.Step, row) || !fn(column, row + y.Step))
				return {CSE_Stopped, result.Corners};
			column += x.Step;
			row += y.Step;
			xIntercept += xAdvance;
			yIntercept += yAdvance;
		}
		else
		{
			// Neither edge is met from this cell, so no step would follow the trace.
			// P_TraceIntercepts still delivers what was gathered up to here.
			return {CSE_Strayed, result.Corners};
		}
	}
}

bool P_TraceIntercepts(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2, uint32_t flags,
                       TWalkCallback<bool(const FIntercept &)> fn)
{
	P_StartLineWalk();
	FInterceptScope scope;
	FSeenWalk seen(TraceSeen);
	TraceStopAtFirstLine = (flags & PT_EarlyOut) != 0;
	P_NudgeTraceStart(x1, y1);
	// Built from the nudged start and the unchanged end, so fractions are measured from the same
	// point the cell stepping starts at.
	Trace = {x1, y1, fixed_t(uint32_t(x2) - uint32_t(x1)), fixed_t(uint32_t(y2) - uint32_t(y1))};
	auto collect = [flags](int64_t column, int64_t row) { return CollectCell(column, row, flags); };
	// Only a stop by the collectors skips delivery; reaching the cell limit or straying does not.
	if (P_StepTraceCells(x1, y1, x2, y2, collect).End == CSE_Stopped)
		return false;
	return DeliverIntercepts(scope.Start, fn);
}

void P_ComputeLineOpening(const FLine *line, fixed_t x, fixed_t y, fixed_t refx, fixed_t refy)
{
	if (line->BackSector == nullptr)
	{
		OpeningRange = 0;
		return;
	}
	FSector *front = line->FrontSector, *back = line->BackSector;
	const fixed_t fc = front->CeilingPlane.HeightAt(x, y), bc = back->CeilingPlane.HeightAt(x, y);
	const fixed_t ff = front->FloorPlane.HeightAt(x, y), bf = back->FloorPlane.HeightAt(x, y);
	// With ceilings at 128 and 96 and floors at 24 and 0, the opening runs from 24 to 96: range
	// 72, low floor 0. Equal ceilings name the back sector.
	OpeningTop = std::min(fc, bc);
	OpeningTopSector = fc < bc ? front : back;

	constexpr int64_t LevelTolerance = 256;  // 1/256 map unit
	bool frontBottom;
	// Floors that differ clearly, or a call without a reference point, go by height. Nearly level
	// ones prefer a flat floor, the front one first; between two sloped floors, the side the
	// reference point is on decides.
	if (refx == NoOpeningReference || std::llabs(int64_t(ff) - bf) > LevelTolerance)
		frontBottom = ff > bf;
	else if (front->FloorPlane.A == 0 && front->FloorPlane.B == 0)
		frontBottom = true;
	else if (back->FloorPlane.A == 0 && back->FloorPlane.B == 0)
		frontBottom = false;
	else
		frontBottom = P_LineSideOfPoint(refx, refy, line) == 0;
	OpeningBottom = frontBottom ? ff : bf;
	OpeningBottomSector = frontBottom ? front : back;
	OpeningLowFloor = frontBottom ? bf : ff;
	// Negative when one side's ceiling is below the other's floor at this point, so callers should
	// not test for 0 alone.
	OpeningRange = fixed_t(uint32_t(OpeningTop) - uint32_t(OpeningBottom));
}

bool P_LineHasSlopedPlane(const FLine *line)
{
	// Needs a two-sided line, as both sectors are read. A plane is level exactly when A and B are
	// both 0.
	for (const FSector *sector : {line->FrontSector, line->BackSector})
	{
		if (sector->FloorPlane.A != 0 || sector->FloorPlane.B != 0 || sector->CeilingPlane.A != 0 ||
		    sector->CeilingPlane.B != 0)
			return true;
	}
	return false;
}
