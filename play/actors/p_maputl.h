// How actors sit in the level's spatial indexes and what the movement,
// collision, aiming and sight code asks of them: the per-cell thing links of
// the blockmap, the per-sector thing lists and the touching-sector lists;
// walks over a cell's lines and things; the ordered walk of everything a
// segment crosses; side tests; the opening of a two-sided line.
//
// Callbacks of the walks may unlink, destroy and create things and start
// other walks: a cell's things are copied before they are handed out, and
// nested traversals and seen-thing walks keep their entries above the
// enclosing one's. So callers never keep a pointer into Intercepts or a seen
// list across a callback; they keep indices and re-read sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/basictypes.h"

class AActor;
struct FLine;
struct FSector;

// One thing in one cell. A link is in two chains: its cell's and its
// thing's. The prev-link fields point at the slot that points at the link.
struct FBlockLink
{
	AActor *thing;
	int32_t cellIndex;
	FBlockLink **cellPrevLink;
	FBlockLink *cellNext;
	FBlockLink **thingPrevLink;
	FBlockLink *thingNext;  // also the chain of the free pool
};

// One thing touching one sector, in the thing's list (touchlist) and the
// sector's (TouchingThings).
struct FSecnode
{
	FSector *sector;
	AActor *thing;  // null while the list is rebuilt and the node may go
	FSecnode *thingPrev, *thingNext;
	FSecnode *sectorPrev, *sectorNext;  // sectorNext is also the free chain
	uint8_t processed;  // for the sector height change: each thing once
};

// Records handed out from blocks the pool owns; given back, never freed
// until the pool goes at exit. The steady state takes nothing new: a record
// given back is the next one handed out.
template <typename T, T *T::*Next>
class TRecordPool
{
public:
	static constexpr size_t BlockSize = 256;

	T *Take()
	{
		if (Free != nullptr)
		{
			T *record = Free;
			Free = record->*Next;
			return record;
		}
		if (Blocks.empty() || UsedInLast == BlockSize)
		{
			Blocks.push_back(std::make_unique<T[]>(BlockSize));
			UsedInLast = 0;
		}
		return &Blocks.back()[UsedInLast++];
	}
	void Give(T *record)
	{
		record->*Next = Free;
		Free = record;
	}
	// Blocks taken from the allocator so far.
	size_t BlockCount() const { return Blocks.size(); }

private:
	std::vector<std::unique_ptr<T[]>> Blocks;
	size_t UsedInLast = 0;
	T *Free = nullptr;
};

extern TRecordPool<FBlockLink, &FBlockLink::thingNext> FreeBlockLinks;
extern TRecordPool<FSecnode, &FSecnode::sectorNext> FreeSecnodes;
// The touching-sector list the last unlink took from its thing; the next
// link reuses its nodes.
extern FSecnode *SavedSecnodes;

// A callable passed down a walk without copying or allocating: it refers to
// the caller's function object, which outlives the call.
template <typename Signature>
class TWalkCallback;
template <typename R, typename... A>
class TWalkCallback<R(A...)>
{
public:
	TWalkCallback(R (*function)(A...)) : Function(function) {}  // NOLINT: meant to convert
	template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TWalkCallback>>>
	TWalkCallback(F &&function)  // NOLINT: meant to convert
	{
		if constexpr (std::is_convertible_v<F, R (*)(A...)>)
		{
			Function = function;
		}
		else
		{
			Object = const_cast<void *>(static_cast<const void *>(&function));
			Call = [](void *object, A... args) -> R { return (*static_cast<std::remove_reference_t<F> *>(object))(args...); };
		}
	}
	R operator()(A... args) const { return Function != nullptr ? Function(args...) : Call(Object, args...); }

private:
	R (*Function)(A...) = nullptr;
	void *Object = nullptr;
	R (*Call)(void *, A...) = nullptr;
};

// The things a walk has reported already, so that a thing linked into
// several cells is reported once. Each calling function keeps one; a walk
// (FSeenWalk) owns the entries from its start on, so a nested walk over the
// same list neither sees nor clears the outer walk's.
class FSeenThings
{
public:
	bool Contains(const AActor *thing) const;
	void Add(AActor *thing) { Items.push_back(thing); }

private:
	friend class FSeenWalk;
	std::vector<AActor *> Items;
	size_t Start = 0;
};

class FSeenWalk
{
public:
	explicit FSeenWalk(FSeenThings &list) : List(list), OuterStart(list.Start) { list.Start = list.Items.size(); }
	~FSeenWalk()
	{
		List.Items.resize(List.Start);
		List.Start = OuterStart;
	}
	FSeenWalk(const FSeenWalk &) = delete;
	FSeenWalk &operator=(const FSeenWalk &) = delete;

private:
	FSeenThings &List;
	size_t OuterStart;
};

// A traced segment: start and direction (end minus start).
struct FTraceLine
{
	fixed_t X, Y, Dx, Dy;
};

// One line or thing crossed by a traversal.
struct FIntercept
{
	static constexpr fixed_t Delivered = 0x7FFFFFFF;

	fixed_t fraction;  // along the trace: 0 start, 0x10000 end
	uint8_t isLine;
	union
	{
		FLine *line;
		AActor *thing;
	} target;
};

// Flags of P_TraceIntercepts.
enum ETraceFlags : uint32_t
{
	PT_AddLines = 1,
	PT_AddThings = 2,
	PT_EarlyOut = 4,  // stop at the first one-sided line within the segment
};

// The entries of the running traversals; the innermost one's lie from its
// start index to the end.
extern std::vector<FIntercept> Intercepts;
// Holds a traversal's intercepts above the enclosing traversal's and takes
// them away again on every way out.
class FInterceptScope
{
public:
	FInterceptScope() : Start(Intercepts.size()) {}
	~FInterceptScope() { Intercepts.resize(Start); }
	FInterceptScope(const FInterceptScope &) = delete;
	FInterceptScope &operator=(const FInterceptScope &) = delete;
	const size_t Start;
};
// The current traversal: its start after the edge nudge and its direction.
extern FTraceLine Trace;
extern bool TraceStopAtFirstLine;

// Line opening results of the last P_ComputeLineOpening.
extern fixed_t OpeningTop, OpeningBottom, OpeningRange, OpeningLowFloor;
extern FSector *OpeningTopSector, *OpeningBottomSector;
// refx of P_ComputeLineOpening for no reference point.
constexpr fixed_t NoOpeningReference = fixed_t(0x80000000u);

// A cell is 128 map units square.
constexpr int BlockmapCellShift = FRACBITS + 7;
constexpr int32_t MaxTraversalCells = 100;

// |dx| + |dy| less half the smaller of the two.
fixed_t P_RoughDistance(fixed_t dx, fixed_t dy);

// Whether a floor or ceiling on either side of the (two-sided) line is
// sloped, so that its opening depends on where along the line it is taken.
bool P_LineHasSlopedPlane(const FLine *line);
// 1 when the point lies on the back (left) of the line, 0 on the front or
// on the line.
int P_LineSideOfPoint(fixed_t x, fixed_t y, const FLine *line);
// The side of the line the whole box (top, bottom, left, right) lies on,
// -1 when the box crosses the line.
int P_BoxSideOfLine(const fixed_t box[4], const FLine *line);
// Where the line's infinite extension crosses the trace, as a fraction of
// the trace; 0 for parallel lines.
fixed_t P_InterceptFraction(const FTraceLine &trace, const FLine *line);

// The box (top, bottom, left, right) of the square of half side radius
// round (x, y), each edge wrapped to 32 bits as on the device.
void P_BoxAround(fixed_t box[4], fixed_t x, fixed_t y, fixed_t radius);
// Whether the box and the line's box overlap (edges that only touch do not).
bool P_BoxOverlapsLineBox(const fixed_t box[4], const FLine *line);
// fn(column, row) for each cell of the box inside the grid, columns outer,
// rows inner; false as soon as fn is.
bool P_ForEachCellOfBox(const fixed_t box[4], TWalkCallback<bool(int64_t, int64_t)> fn);

// The cell column or row of a map coordinate; taken in 64 bits so that a far
// position lies outside the grid instead of wrapping into it.
int64_t P_BlockColumn(int64_t x);
int64_t P_BlockRow(int64_t y);

void P_UnlinkThing(AActor *thing);
// With spawning set, a FIXMAPTHINGPOS thing placed on a line is moved off it.
void P_LinkThingIntoMap(AActor *thing, bool spawning = false);
// Unlinks, moves and relinks; the floor and ceiling become the new sector's
// at the spot. For temporary moves, teleports and scripted moves.
void P_MoveThingTo(AActor *thing, fixed_t x, fixed_t y, fixed_t z);

FSecnode *AddSecnode(FSector *sector, AActor *thing, FSecnode *list);
void P_BuildSecnodeList(AActor *thing, fixed_t x, fixed_t y);
void P_FreeSectorNodes(FSecnode *list);
void P_FreeSavedSectorList();

// Starts a walk that reports each line once: a new Level.WalkStamp. The
// stamp wraps round rather than overflowing in a long session.
void P_StartLineWalk();
// Each line of the cell not yet reported in the current walk (stamped with
// Level.WalkStamp); false as soon as fn is. True for a cell off the grid.
bool P_ForEachLineInBlock(int64_t column, int64_t row, TWalkCallback<bool(FLine *)> fn);
// Each thing linked into the cell and not in the walk's seen list; with
// startAfter, from the thing after it (nothing when it has no link here).
bool P_ForEachThingInBlock(int64_t column, int64_t row, TWalkCallback<bool(AActor *)> fn, FSeenThings &seen,
                           AActor *startAfter = nullptr);
// fn(actor, cellIndex) over square rings of cells round the actor's cell out
// to distance rings; the first nonzero result, 0 when none.
intptr_t P_BlockmapRingSearch(AActor *actor, int32_t distance, TWalkCallback<intptr_t(AActor *, int32_t)> fn);
// The first thing of the nearest cells the actor accepts as a target.
AActor *P_FindTargetNearby(AActor *actor, int32_t distance);
// Collects what the segment crosses (ETraceFlags) and hands it to fn in
// order along the segment; false when fn or an early out stopped it.
bool P_TraceIntercepts(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2, uint32_t flags,
                       TWalkCallback<bool(const FIntercept &)> fn);
// How a step along the cells of a segment ended.
enum ECellStepEnd
{
	CSE_Reached,    // the end's cell was visited
	CSE_CellLimit,  // MaxTraversalCells visited first
	CSE_Stopped,    // the callback stopped it
	CSE_Strayed,    // the stepping lost the segment (neither edge crossing matched)
};
struct FCellStepResult
{
	ECellStepEnd End = CSE_Reached;
	int32_t Corners = 0;  // steps through a cell corner
};
// A start on a cell edge would belong to two cells: it is moved one unit
// into the upper or right one.
void P_NudgeTraceStart(fixed_t &x, fixed_t &y);
// fn(column, row) for the cells the segment from the (nudged) start crosses,
// in order, through a corner also the two cells beside it; cells in 64 bits,
// so a far end lies off the grid instead of wrapping into it.
FCellStepResult P_StepTraceCells(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2,
                                 TWalkCallback<bool(int64_t, int64_t)> fn);
void P_ComputeLineOpening(const FLine *line, fixed_t x, fixed_t y, fixed_t refx = NoOpeningReference,
                          fixed_t refy = 0);
