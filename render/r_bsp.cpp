// The BSP walk. Columns covered by solid walls are kept as a sorted list of
// ranges; a wall is cut against it into the pieces still open, and a node's
// box whose columns are all covered is not entered. A column that two-sided
// walls closed (their upper and lower parts left no row open) is covered as
// well: nothing behind it can show. The list cannot hold more ranges than
// half the columns plus its two end guards, and is sized so before the frame.
#include "render/r_bsp.h"

#include <algorithm>
#include <bit>

#include "game/g_level.h"
#include "maps/p_level.h"
#include "play/world/po_man.h"
#include "render/r_planes.h"
#include "render/r_segs.h"
#include "render/r_things.h"
#include "render/r_view.h"
#include "render/r_wide.h"

namespace
{
struct FClipRange
{
	int First, Last;
};

TArray<FClipRange> ClipRanges;
unsigned ClipCount;
TArray<uint32_t> SectorStamps;  // per sector: the view count it was last met at
uint32_t ViewStamp;

// Each seg's length along its texture, with the ends it was worked out for:
// the seg's angle behind it takes a division, and most segs are met frame
// after frame unchanged. A seg that moved (a polyobject's) is worked out
// again; an entry never written holds the zero seg's length, 0.
struct FSegLength
{
	fixed_t X1, Y1, X2, Y2;
	int64_t Length;
};
TArray<FSegLength> SegLengths;

FVisPlane *FloorPlane;
FVisPlane *CeilingPlane;
const FWallSetup *CurrentWall;

// The plane records last looked up, for the sector they belong to: a view
// finds the same record for a look every time, and the walk often meets
// several subsectors of one sector in a row.
struct FSectorPlanes
{
	const FSector *Sector = nullptr;
	FVisPlane *Floor = nullptr, *Ceiling = nullptr;
	fixed_t FloorHeight = 0, CeilingHeight = 0;  // the segs of its subsectors face it
};
FSectorPlanes LastPlanes;

// Runs of columns the wall being stored closed, left to right. They join the
// covered ranges once the wall is done, since its pieces are still being
// walked in the list; runs are at least a column apart, so half the columns
// and one more always fit.
struct FColumnRun
{
	int First, Last;
};
TArray<FColumnRun> ClosedRuns;
unsigned ClosedCount;

void Store(int first, int last)
{
	if (CurrentWall == nullptr)
		return;
	R_StoreWallRange(*CurrentWall, first, last, FloorPlane, CeilingPlane);
}

unsigned FindRange(int first)
{
	unsigned i = 0;
	while (ClipRanges[i].Last < first - 1)
		++i;
	return i;
}

void ClipSolid(int first, int last)
{
	unsigned start = FindRange(first);
	if (first < ClipRanges[start].First)
	{
		if (last < ClipRanges[start].First - 1)
		{
			// Wholly open: a new range goes in before start.
			Store(first, last);
			if (ClipCount >= ClipRanges.Size())
				return;
			for (unsigned i = ClipCount; i > start; --i)
				ClipRanges[i] = ClipRanges[i - 1];
			ClipRanges[start] = {first, last};
			++ClipCount;
			return;
		}
		Store(first, ClipRanges[start].First - 1);
		ClipRanges[start].First = first;
	}
	if (last <= ClipRanges[start].Last)
		return;
	unsigned next = start;
	while (last >= ClipRanges[next + 1].First - 1)
	{
		Store(ClipRanges[next].Last + 1, ClipRanges[next + 1].First - 1);
		++next;
		if (last <= ClipRanges[next].Last)
		{
			ClipRanges[start].Last = ClipRanges[next].Last;
			goto crunch;
		}
	}
	Store(ClipRanges[next].Last + 1, last);
	ClipRanges[start].Last = last;
crunch:
	if (next == start)
		return;
	// Ranges start+1..next are now inside start.
	{
		const unsigned removed = next - start;
		for (unsigned i = next + 1; i < ClipCount; ++i)
			ClipRanges[i - removed] = ClipRanges[i];
		ClipCount -= removed;
	}
}

void ClipPass(int first, int last)
{
	unsigned start = FindRange(first);
	if (first < ClipRanges[start].First)
	{
		if (last < ClipRanges[start].First - 1)
		{
			Store(first, last);
			return;
		}
		Store(first, ClipRanges[start].First - 1);
	}
	if (last <= ClipRanges[start].Last)
		return;
	while (last >= ClipRanges[start + 1].First - 1)
	{
		Store(ClipRanges[start].Last + 1, ClipRanges[start + 1].First - 1);
		++start;
		if (last <= ClipRanges[start].Last)
			return;
	}
	Store(ClipRanges[start].Last + 1, last);
}

// The columns a wall or box covers are those whose centres lie between the
// projections of its ends, the projection of (side, depth) being
// CenterX + trunc(side * FocalX / depth) in 8-bit fractions of a column. The
// device has no divide, so the column is guessed from a table of
// reciprocals and made exact by comparing products, which gives the column
// the quotient would.
constexpr int ReciprocalBits = ReciprocalSeedBits;
// A column further off than this (in 8-bit fractions) than the window's
// middle is past its edge in any window the renderer draws.
constexpr int FarColumnShift = 20;

// Does the projection of n / d (n = side * FocalX8, d = depth > 0) lie at or
// left of the centre of column c plus half a column, that is, is c at or past
// the first column whose centre is not left of it?
bool ProjectsAtOrLeftOf(int64_t n, int64_t d, int c)
{
	const int64_t k = (int64_t(c) << 8) + 128 - (int64_t(RenderFrame.CenterXFrac) >> 8);
	// trunc(n / d) <= k, without the quotient.
	return k >= 0 ? n < (k + 1) * d : n <= k * d;
}

// The first column whose centre is not left of the projection of n / d,
// walking from column c.
int ExactColumn(int64_t n, int64_t d, int c)
{
	const int width = RenderFrame.Width;
	if (ProjectsAtOrLeftOf(n, d, c))
	{
		while (c > 0 && ProjectsAtOrLeftOf(n, d, c - 1))
			--c;
		return c;
	}
	while (c < width && !ProjectsAtOrLeftOf(n, d, ++c))
	{
	}
	return c;
}

// The first column whose centre is not left of the projection of n / d
// (n = side * FocalX8, d = depth > 0), 0..Width, from the reciprocal table:
// no division. The guess is within 2^-11 of the quotient and three units;
// only a projection that close to a column's edge is checked by products.
int FirstColumnOf(int64_t n, int64_t d)
{
	const int width = RenderFrame.Width;
	const int64_t magnitude = n < 0 ? -n : n;
	if (magnitude >= (d << FarColumnShift))
		return n > 0 ? width : 0;
	// Points in front of the near plane are deeper than the table is wide.
	const int drop = 63 - std::countl_zero(uint64_t(d)) - ReciprocalBits;
	if (drop < 0)
		return ExactColumn(n, d, width / 2);
	const int64_t reciprocal = ReciprocalSeeds.Of[(d >> drop) - (int64_t(1) << ReciprocalBits)];
	// |n| < 2^(drop + 31), so n shifted to 31 bits keeps the product in 63.
	const int64_t q = ((n >> drop) * reciprocal) >> (32 + ReciprocalBits);
	const int64_t x8 = (int64_t(RenderFrame.CenterXFrac) >> 8) + q + 127;
	int c = int(std::clamp<int64_t>(x8 >> 8, 0, width));
	const int64_t error = ((q < 0 ? -q : q) >> (ReciprocalBits + 1)) + 4;
	const int64_t within = x8 & 255;
	if (within >= error && within <= 255 - error && c == (x8 >> 8))
		return c;
	return ExactColumn(n, d, c);
}

// Columns whose centres lie between the projections of a and b, left to right.
bool ColumnRange(const FViewSpacePoint &a, const FViewSpacePoint &b, int &x1, int &x2)
{
	x1 = R_FirstColumnAt(a);
	x2 = R_FirstColumnAt(b) - 1;
	return x1 <= x2;
}

void ClipToNear(FViewSpacePoint &a, int64_t &ua, const FViewSpacePoint &b, int64_t ub)
{
	const int64_t t = ((ViewNearDepth - a.Depth) << 16) / (b.Depth - a.Depth);
	a.Side += ((b.Side - a.Side) * t) >> 16;
	a.Depth = ViewNearDepth;
	ua += ((ub - ua) * t) >> 16;
}

bool IsSky(int texture)
{
	return texture == LevelSkyFlat && LevelSkyFlat > 0;
}

bool SameLook(const FSector *a, const FSector *b)
{
	return a->CeilingTexture == b->CeilingTexture && a->FloorTexture == b->FloorTexture &&
		a->LightLevel == b->LightLevel && a->ColorMap == b->ColorMap &&
		R_CeilingHeight(a) == R_CeilingHeight(b) && R_FloorHeight(a) == R_FloorHeight(b) &&
		a->FloorXOffset == b->FloorXOffset && a->FloorYOffset == b->FloorYOffset &&
		a->CeilingXOffset == b->CeilingXOffset && a->CeilingYOffset == b->CeilingYOffset &&
		a->FloorXScale == b->FloorXScale && a->FloorYScale == b->FloorYScale &&
		a->CeilingXScale == b->CeilingXScale && a->CeilingYScale == b->CeilingYScale &&
		a->FloorAngle == b->FloorAngle && a->CeilingAngle == b->CeilingAngle &&
		a->FloorLight == b->FloorLight && a->CeilingLight == b->CeilingLight &&
		a->FloorLightFlags == b->FloorLightFlags && a->CeilingLightFlags == b->CeilingLightFlags &&
		a->FloorSkyBox == b->FloorSkyBox && a->CeilingSkyBox == b->CeilingSkyBox;
}

// Is the eye on the seg's right or on its line? Only that face is drawn; a
// seg seen edge-on is kept, and its ends decide whether it covers a column.
// Exact while every difference fits 31 bits, so that the products fit 63;
// farther apart, all four are halved together until they do.
bool EyeFacesSeg(const FSeg &seg)
{
	const int64_t sx = seg.StartVertex->X, sy = seg.StartVertex->Y;
	int64_t dx = int64_t(seg.EndVertex->X) - sx, dy = int64_t(seg.EndVertex->Y) - sy;
	int64_t ex = int64_t(RenderFrame.X) - sx, ey = int64_t(RenderFrame.Y) - sy;
	constexpr int64_t Fits = int64_t(1) << 31;
	auto large = [](int64_t v) { return v >= Fits || v <= -Fits; };
	while (large(dx) || large(dy) || large(ex) || large(ey))
	{
		dx >>= 1;
		dy >>= 1;
		ex >>= 1;
		ey >>= 1;
	}
	return ex * dy - ey * dx >= 0;
}

int64_t SegLength(const FSeg &seg)
{
	const FVertex &a = *seg.StartVertex, &b = *seg.EndVertex;
	const ptrdiff_t index = &seg - Level.Segs.data();
	if (index < 0 || index >= ptrdiff_t(SegLengths.Size()))
		return std::max<int64_t>(R_DistanceAlongSeg(seg, b.X, b.Y), 0);
	FSegLength &known = SegLengths[unsigned(index)];
	if (known.X1 != a.X || known.Y1 != a.Y || known.X2 != b.X || known.Y2 != b.Y)
		known = {a.X, a.Y, b.X, b.Y, std::max<int64_t>(R_DistanceAlongSeg(seg, b.X, b.Y), 0)};
	return known.Length;
}

void CoverClosedColumns()
{
	CurrentWall = nullptr;
	for (unsigned i = 0; i < ClosedCount; ++i)
		ClipSolid(ClosedRuns[i].First, ClosedRuns[i].Last);
	ClosedCount = 0;
}

void StoreLine(const FSeg &seg);

void AddLine(const FSeg &seg)
{
	StoreLine(seg);
	if (ClosedCount > 0)
		CoverClosedColumns();
}

void StoreLine(const FSeg &seg)
{
	if (seg.Linedef == nullptr || seg.Sidedef == nullptr || seg.FrontSector == nullptr ||
		seg.StartVertex == nullptr || seg.EndVertex == nullptr)
		return;
	if (!EyeFacesSeg(seg))
		return;

	FWallSetup wall{&seg, R_ToViewSpace(seg.StartVertex->X, seg.StartVertex->Y),
		R_ToViewSpace(seg.EndVertex->X, seg.EndVertex->Y), 0, 0, true};
	if (wall.A.Depth < ViewNearDepth && wall.B.Depth < ViewNearDepth)
		return;
	wall.UA = int64_t(seg.Offset) + seg.Sidedef->TextureOffset;
	wall.UB = wall.UA + SegLength(seg);
	if (wall.A.Depth < ViewNearDepth)
		ClipToNear(wall.A, wall.UA, wall.B, wall.UB);
	else if (wall.B.Depth < ViewNearDepth)
		ClipToNear(wall.B, wall.UB, wall.A, wall.UA);

	int x1, x2;
	if (!ColumnRange(wall.A, wall.B, x1, x2))
		return;
	CurrentWall = &wall;

	const FSector *front = seg.FrontSector;
	const FSector *back = seg.BackSector;
	const bool known = front == LastPlanes.Sector;
	const fixed_t fc = known ? LastPlanes.CeilingHeight : R_CeilingHeight(front);
	const fixed_t ff = known ? LastPlanes.FloorHeight : R_FloorHeight(front);
	wall.FrontCeiling = wall.BackCeiling = fc;
	wall.FrontFloor = wall.BackFloor = ff;
	if (back == nullptr)
	{
		ClipSolid(x1, x2);
		return;
	}
	const fixed_t bc = R_CeilingHeight(back), bf = R_FloorHeight(back);
	wall.BackCeiling = bc;
	wall.BackFloor = bf;
	const bool bothSky = IsSky(front->CeilingTexture) && IsSky(back->CeilingTexture);
	wall.Solid = bc <= bf || (!bothSky && (bc <= ff || bf >= fc));
	if (wall.Solid)
	{
		ClipSolid(x1, x2);
		return;
	}
	// A line between two sectors that look alike hides nothing and shows
	// nothing of its own.
	if (SameLook(front, back) && seg.Sidedef->MidTexture <= 0)
		return;
	ClipPass(x1, x2);
}

// Is any column of the box still open?
bool BoxVisible(const fixed_t *box)
{
	const FRenderFrame &view = RenderFrame;
	const int bx = view.X <= box[BOXLEFT] ? 0 : view.X < box[BOXRIGHT] ? 1 : 2;
	const int by = view.Y >= box[BOXTOP] ? 0 : view.Y > box[BOXBOTTOM] ? 1 : 2;
	const int pos = by * 4 + bx;
	if (pos == 5)
		return true;
	// The two corners that bound the box as seen from the eye, left one first.
	static constexpr int Corners[11][4] = {
		{3, 0, 2, 1}, {3, 0, 2, 0}, {3, 1, 2, 0}, {0, 0, 0, 0}, {2, 0, 2, 1}, {0, 0, 0, 0},
		{3, 1, 3, 0}, {0, 0, 0, 0}, {2, 0, 3, 1}, {2, 1, 3, 1}, {2, 1, 3, 0}};
	if (pos > 10 || pos == 3 || pos == 7)
		return true;
	const int *c = Corners[pos];
	FViewSpacePoint a = R_ToViewSpace(box[c[0]], box[c[1]]);
	FViewSpacePoint b = R_ToViewSpace(box[c[2]], box[c[3]]);
	if (a.Depth < 0 && b.Depth < 0)
		return false;
	int x1 = 0, x2 = view.Width - 1;
	// A box that reaches past the eye's side may cover any column.
	if (a.Depth >= ViewNearDepth && b.Depth >= ViewNearDepth && !ColumnRange(a, b, x1, x2))
		return false;
	const unsigned i = FindRange(x1);
	return !(x1 >= ClipRanges[i].First && x2 <= ClipRanges[i].Last);
}

void RenderSubsector(int index)
{
	if (index < 0 || index >= Level.Subsectors.Size())
		return;
	const FSubsector &sub = Level.Subsectors[index];
	FSector *sector = sub.Sector;
	if (sector == nullptr)
		return;
	if (LastPlanes.Sector != sector)
	{
		const fixed_t eye = RenderFrame.Z;
		LastPlanes.Sector = sector;
		LastPlanes.FloorHeight = R_FloorHeight(sector);
		LastPlanes.CeilingHeight = R_CeilingHeight(sector);
		LastPlanes.Floor =
			LastPlanes.FloorHeight < eye || IsSky(sector->FloorTexture) ? R_FindPlane(sector, false) : nullptr;
		LastPlanes.Ceiling =
			LastPlanes.CeilingHeight > eye || IsSky(sector->CeilingTexture) ? R_FindPlane(sector, true) : nullptr;
	}
	FloorPlane = LastPlanes.Floor;
	CeilingPlane = LastPlanes.Ceiling;

	const ptrdiff_t sectorIndex = sector - Level.Sectors.data();
	if (sectorIndex >= 0 && sectorIndex < ptrdiff_t(SectorStamps.Size()) && SectorStamps[unsigned(sectorIndex)] != ViewStamp)
	{
		SectorStamps[unsigned(sectorIndex)] = ViewStamp;
		R_AddSprites(sector);
	}
	R_AddParticles(&sub);

	// A polyobject stands inside the subsector that holds its middle, in
	// front of the subsector's own walls; its segs wherever the node builder
	// put them are drawn only here, where the polyobject is now.
	if (sub.Polyobj != nullptr)
	{
		for (const FSeg *seg : sub.Polyobj->SegList)
			AddLine(*seg);
	}
	const int32_t first = std::max(sub.FirstSeg, 0);
	const int32_t end = std::min<int64_t>(int64_t(sub.FirstSeg) + sub.SegCount, Level.Segs.Size());
	for (int32_t i = first; i < end; ++i)
	{
		if ((Level.Segs[i].Flags & SEGF_Polyobject) == 0)
			AddLine(Level.Segs[i]);
	}
}

void RenderNode(uint32_t child, int depthLeft)
{
	while (!(child & NODECHILD_Subsector))
	{
		const uint32_t index = child >> 1;
		if (index >= uint32_t(Level.Nodes.Size()) || depthLeft-- <= 0)
			return;
		const FNode &node = Level.Nodes[index];
		const FRenderFrame &view = RenderFrame;
		const uint64_t sum = uint64_t(int64_t(view.Y) - node.Y) * uint64_t(int64_t(node.Dx)) +
			uint64_t(int64_t(node.X) - view.X) * uint64_t(int64_t(node.Dy));
		const int side = int32_t(uint32_t(sum >> 32)) > 0 ? 1 : 0;
		RenderNode(node.Children[side], depthLeft);
		if (!BoxVisible(node.Bbox[side ^ 1]))
			return;
		child = node.Children[side ^ 1];
	}
	RenderSubsector(int(child >> 1));
}
}  // namespace

int R_FirstColumnAt(const FViewSpacePoint &p)
{
	return FirstColumnOf(p.Side * RenderFrame.FocalX8, p.Depth);
}

void R_NoteClosedColumn(int x)
{
	if (ClosedCount > 0 && ClosedRuns[ClosedCount - 1].Last == x - 1)
	{
		ClosedRuns[ClosedCount - 1].Last = x;
		return;
	}
	if (ClosedCount < ClosedRuns.Size())
		ClosedRuns[ClosedCount++] = {x, x};
}

void R_SizeBSP(int width)
{
	const unsigned wanted = unsigned(width) / 2 + 4;
	if (ClipRanges.Size() < wanted)
		ClipRanges.Resize(wanted);
	if (ClosedRuns.Size() < wanted)
		ClosedRuns.Resize(wanted);
	const unsigned segs = unsigned(std::max(Level.Segs.Size(), 0));
	if (SegLengths.Size() != segs)
	{
		SegLengths.Resize(segs);
		std::fill(SegLengths.Data(), SegLengths.Data() + SegLengths.Size(), FSegLength{});
	}
	if (SectorStamps.Size() != unsigned(std::max(Level.Sectors.Size(), 0)))
	{
		SectorStamps.Resize(unsigned(std::max(Level.Sectors.Size(), 0)));
		std::fill(SectorStamps.Data(), SectorStamps.Data() + SectorStamps.Size(), 0u);
	}
}

void R_ClearClipSegs()
{
	ClipRanges[0] = {-0x7FFFFFFF, -1};
	ClipRanges[1] = {RenderFrame.Width, 0x7FFFFFFF};
	ClipCount = 2;
	ClosedCount = 0;
	LastPlanes = {};
	if (++ViewStamp == 0)
	{
		std::fill(SectorStamps.Data(), SectorStamps.Data() + SectorStamps.Size(), 0u);
		ViewStamp = 1;
	}
}

void R_MarkColumnsSolid(int first, int last)
{
	first = std::max(first, 0);
	last = std::min(last, RenderFrame.Width - 1);
	if (first > last)
		return;
	CurrentWall = nullptr;
	ClipSolid(first, last);
}

void R_RenderBSP()
{
	if (Level.Subsectors.data() == nullptr || Level.Subsectors.Size() <= 0)
		return;
	if (Level.Nodes.Size() <= 0)
	{
		RenderSubsector(0);
		return;
	}
	RenderNode(uint32_t(Level.Nodes.Size() - 1) << 1, Level.Nodes.Size());
}
