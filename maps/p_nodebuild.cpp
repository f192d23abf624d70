// The node builder. Each set of segs is split by the partition with the
// lowest score (8 per seg it splits plus the difference of the two sides'
// counts, ties to the earliest seg tried) until no partition divides a
// set; such a set is a subsector. A large set tries only the lines of a
// bounded number of segs spread evenly through it (every line when none of
// those divides it), so a node costs a fixed multiple of its set's size and
// the whole build grows about as n log n rather than with the square of the
// line count. Damaged maps, whose lines cross everywhere, stop at the first
// of the limits in FNodeBuildLimits. Products of map coordinates need up to
// 68 bits, so the geometry runs on a small two-word integer type of its own:
// floating point may round differently from machine to machine, and the
// device's 32-bit compiler has no 128-bit integers.
#include "maps/p_nodebuild.h"

#include <cstdio>
#include <map>
#include <utility>

#include "console/c_console.h"

namespace {

// ---- Two-word arithmetic ----------------------------------------------------

struct FU128
{
	uint64_t Hi = 0, Lo = 0;
};

bool LessU(FU128 a, FU128 b)
{
	return a.Hi != b.Hi ? a.Hi < b.Hi : a.Lo < b.Lo;
}

FU128 AddU(FU128 a, FU128 b)
{
	uint64_t lo = a.Lo + b.Lo;
	return {a.Hi + b.Hi + (lo < a.Lo ? 1u : 0u), lo};
}

FU128 SubU(FU128 a, FU128 b)
{
	return {a.Hi - b.Hi - (a.Lo < b.Lo ? 1u : 0u), a.Lo - b.Lo};
}

FU128 MulU64(uint64_t a, uint64_t b)
{
	uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
	uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
	uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
	uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
	return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (p00 & 0xFFFFFFFFu) | (middle << 32)};
}

// Callers keep the product below 2^128.
FU128 MulU128By64(FU128 a, uint64_t b)
{
	FU128 product = MulU64(a.Lo, b);
	product.Hi += a.Hi * b;
	return product;
}

// Shift-and-subtract division; `d` is never zero.
FU128 DivU(FU128 n, FU128 d)
{
	FU128 quotient, remainder;
	for (int bit = 127; bit >= 0; --bit)
	{
		uint64_t incoming = bit >= 64 ? (n.Hi >> (bit - 64)) & 1 : (n.Lo >> bit) & 1;
		remainder = {(remainder.Hi << 1) | (remainder.Lo >> 63), (remainder.Lo << 1) | incoming};
		if (LessU(remainder, d))
			continue;
		remainder = SubU(remainder, d);
		if (bit >= 64)
			quotient.Hi |= uint64_t(1) << (bit - 64);
		else
			quotient.Lo |= uint64_t(1) << bit;
	}
	return quotient;
}

uint64_t Magnitude(int64_t value)
{
	return value < 0 ? 0 - uint64_t(value) : uint64_t(value);
}

// A signed two-word value as sign and magnitude: comparisons against a
// tolerance need the magnitude anyway.
struct FWide
{
	int Sign = 0;  // -1, 0, 1
	FU128 Mag;
};

FWide MulS(int64_t a, int64_t b)
{
	if (a == 0 || b == 0)
		return {};
	return {(a < 0) != (b < 0) ? -1 : 1, MulU64(Magnitude(a), Magnitude(b))};
}

FWide SubS(FWide a, FWide b)
{
	if (b.Sign == 0)
		return a;
	if (a.Sign == 0)
		return {-b.Sign, b.Mag};
	if (a.Sign != b.Sign)
		return {a.Sign, AddU(a.Mag, b.Mag)};
	if (LessU(a.Mag, b.Mag))
		return {-a.Sign, SubU(b.Mag, a.Mag)};
	FU128 difference = SubU(a.Mag, b.Mag);
	if (difference.Hi == 0 && difference.Lo == 0)
		return {};
	return {a.Sign, difference};
}

uint64_t ISqrt(FU128 n)
{
	// Distances between two 32-bit points stay below 2^33.
	uint64_t low = 0, high = uint64_t(1) << 34;
	while (low + 1 < high)
	{
		uint64_t middle = low + (high - low) / 2;
		if (LessU(n, MulU64(middle, middle)))
			high = middle;
		else
			low = middle;
	}
	return low;
}

// ---- Angles -----------------------------------------------------------------

constexpr angle_t ANG45 = 0x20000000;
constexpr angle_t ANG90 = 0x40000000;
constexpr angle_t ANG180 = 0x80000000;

// atan(2^-i) in 32-bit turns.
constexpr int64_t AtanSteps[] = {
	536870912, 316933406, 167458907, 85004756, 42667331, 21354465, 10679838, 5340245,
	2670163,   1335087,   667544,    333772,   166886,   83443,    41722,    20861,
	10430,     5215,      2608,      1304,     652,      326,      163,      81,
	41,        20,        10,        5,        3,        1,        1};

// atan(y / x) for 0 < y < x, by rotating the vector onto the x axis in steps
// of known angles.
angle_t OctantAngle(uint64_t x, uint64_t y)
{
	while (x >= (uint64_t(1) << 59))
	{
		x >>= 1;
		y >>= 1;
	}
	while (x < (uint64_t(1) << 58))
	{
		x <<= 1;
		y <<= 1;
	}
	int64_t vx = int64_t(x), vy = int64_t(y), turned = 0;
	int shift = 0;
	for (int64_t step : AtanSteps)
	{
		int64_t nx, ny;
		if (vy > 0)
		{
			nx = vx + (vy >> shift);
			ny = vy - (vx >> shift);
			turned += step;
		}
		else
		{
			nx = vx - (vy >> shift);
			ny = vy + (vx >> shift);
			turned -= step;
		}
		vx = nx;
		vy = ny;
		++shift;
	}
	if (turned < 0)
		return 0;
	if (turned > int64_t(ANG45))
		return ANG45;
	return angle_t(turned);
}

// ---- The builder --------------------------------------------------------------

// Distance (in 16.16 units, measured loosely) within which a seg's end counts
// as on a partition. Split points are rounded to the nearest 16.16 point and
// so lie up to 0.71 units off their line; map vertices on realistic maps are
// far further from any line they are not on.
constexpr uint64_t OnLineTolerance = 2;

// How many segs of a set lend their lines as partition candidates; a set of
// no more segs tries every line it holds.
constexpr size_t PartitionSample = 32;

enum EBuildFailure
{
	BF_None,
	BF_TooManyParts,  // more subsectors or nodes than a child number holds
	BF_TooMuchWork,
	BF_TooDeep,
};

struct FPartition
{
	int64_t X, Y, DX, DY;
	int32_t Line, Side;
	// OnLineTolerance scaled by the direction's larger component, the
	// partition's own measure of a cross product.
	uint64_t Tolerance;
};

struct FWorkSeg
{
	int32_t V1, V2, Line, Side;
	bool Poly;
};

enum ESegPlace
{
	SP_Front,
	SP_Back,
	SP_Split
};

// The lines of polyobjects: every line with the explicit-line special (5),
// and for a start line (1) the outline that continues from its end, each step
// the last line side in map order that starts where the previous one ended,
// as the polyobject set-up itself walks it.
std::vector<uint8_t> FindPolyobjectLines(const FNodeBuildInput &input)
{
	const std::vector<FNodeBuildLine> &lines = input.Lines;
	std::vector<uint8_t> poly(lines.size(), 0);
	std::vector<int32_t> startingAt(input.Vertices.size(), -1);
	for (size_t i = 0; i < lines.size(); ++i)
	{
		if (lines[i].FrontSector >= 0)
			startingAt[size_t(lines[i].V1)] = int32_t(i * 2);
		if (lines[i].BackSector >= 0)
			startingAt[size_t(lines[i].V2)] = int32_t(i * 2 + 1);
	}
	for (size_t i = 0; i < lines.size(); ++i)
	{
		if (lines[i].Special == 5)
			poly[i] = 1;
		if (lines[i].Special != 1)
			continue;
		poly[i] = 1;
		int32_t vertex = lines[i].V2;
		for (size_t steps = 0; vertex != lines[i].V1 && steps < lines.size(); ++steps)
		{
			int32_t side = startingAt[size_t(vertex)];
			if (side < 0)
				break;
			const FNodeBuildLine &next = lines[size_t(side / 2)];
			poly[size_t(side / 2)] = 1;
			vertex = side % 2 == 0 ? next.V2 : next.V1;
		}
	}
	return poly;
}

class FNodeBuilder
{
public:
	FNodeBuilder(const FNodeBuildInput &input, FNodeBuildOutput &output, const FNodeBuildLimits &limits)
		: In(input), Out(output), Limits(limits)
	{
	}

	bool Build(char *error, size_t errorSize);

private:
	const FNodeBuildInput &In;
	FNodeBuildOutput &Out;
	const FNodeBuildLimits Limits;
	std::vector<FWorkSeg> Segs;
	std::map<std::pair<fixed_t, fixed_t>, int32_t> VertexAt;
	std::vector<uint32_t> CandidateStamps;  // per line side: the set that last tried it
	uint32_t Stamp = 0;
	std::vector<int32_t> OnPath;  // per line: partitions of it above the current set
	std::vector<angle_t> LineAngles;
	int ProgressMaximum = 0;
	int Placed = 0;
	int Depth = 0;
	int64_t WorkLeft = 0;
	EBuildFailure Failure = BF_None;

	FWide Cross(const FPartition &p, int32_t vertex) const;
	int VertexSide(const FPartition &p, int32_t vertex) const;
	ESegPlace Place(const FPartition &p, const FWorkSeg &seg) const;
	FPartition PartitionOf(const FWorkSeg &seg) const;
	struct FChoice
	{
		int32_t Best = -1;
		int64_t Score = INT64_MAX;
	};
	int32_t ChoosePartition(const std::vector<int32_t> &set);
	void TryPartition(const std::vector<int32_t> &set, int32_t candidate, FChoice &choice);
	int32_t SplitPoint(const FPartition &p, const FWorkSeg &seg);
	void BoxOf(const std::vector<int32_t> &set, fixed_t box[4]) const;
	uint32_t BuildSubtree(std::vector<int32_t> &set);
	uint32_t BuildChildren(const FPartition &partition, std::vector<int32_t> (&sides)[2], FNodeBuildNode &node);
	uint32_t MakeSubsector(const std::vector<int32_t> &set);
	void Fail(EBuildFailure failure);
	void DescribeFailure(char *error, size_t errorSize) const;
};

// The first failure stands; everything above it unwinds without more work.
void FNodeBuilder::Fail(EBuildFailure failure)
{
	if (Failure == BF_None)
		Failure = failure;
}

void FNodeBuilder::DescribeFailure(char *error, size_t errorSize) const
{
	switch (Failure)
	{
	case BF_None: break;
	case BF_TooManyParts: snprintf(error, errorSize, "more than %u subsectors or nodes", unsigned(NF_Subsector)); break;
	case BF_TooMuchWork: snprintf(error, errorSize, "the lines cross too often to divide"); break;
	case BF_TooDeep: snprintf(error, errorSize, "partitions nest more than %d deep", Limits.MaxDepth); break;
	}
}

FWide FNodeBuilder::Cross(const FPartition &p, int32_t vertex) const
{
	const FNodeBuildVertex &v = Out.Vertices[vertex];
	return SubS(MulS(p.DX, v.Y - p.Y), MulS(p.DY, v.X - p.X));
}

// 1 left (back), -1 right (front), 0 on the partition.
int FNodeBuilder::VertexSide(const FPartition &p, int32_t vertex) const
{
	const uint64_t tolerance = p.Tolerance;
	// Directions fit 32 bits; with offsets below 2^31 as well both products
	// and their difference fit one word, the usual case on a map.
	const FNodeBuildVertex &v = Out.Vertices[vertex];
	int64_t ex = int64_t(v.X) - p.X, ey = int64_t(v.Y) - p.Y;
	if (Magnitude(ex) < (uint64_t(1) << 31) && Magnitude(ey) < (uint64_t(1) << 31))
	{
		int64_t cross = p.DX * ey - p.DY * ex;
		if (Magnitude(cross) <= tolerance)
			return 0;
		return cross < 0 ? -1 : 1;
	}
	FWide cross = Cross(p, vertex);
	if (!LessU({0, tolerance}, cross.Mag))
		return 0;
	return cross.Sign;
}

ESegPlace FNodeBuilder::Place(const FPartition &p, const FWorkSeg &seg) const
{
	// The pieces of the partition's own line are on it whatever their rounding.
	if (seg.Line == p.Line)
		return seg.Side == p.Side ? SP_Front : SP_Back;
	const FNodeBuildVertex &a = Out.Vertices[seg.V1];
	const FNodeBuildVertex &b = Out.Vertices[seg.V2];
	if (seg.Poly)
	{
		// Whole, by the side of its middle (doubled to stay integral).
		FWide middle = SubS(MulS(p.DX, int64_t(a.Y) + b.Y - 2 * p.Y), MulS(p.DY, int64_t(a.X) + b.X - 2 * p.X));
		return middle.Sign > 0 ? SP_Back : SP_Front;
	}
	int side1 = VertexSide(p, seg.V1);
	int side2 = VertexSide(p, seg.V2);
	if (side1 == 0 && side2 == 0)
	{
		FWide along = SubS(MulS(p.DX, int64_t(b.X) - a.X), MulS(-p.DY, int64_t(b.Y) - a.Y));
		return along.Sign > 0 ? SP_Front : SP_Back;
	}
	if (side1 >= 0 && side2 >= 0)
		return SP_Back;
	if (side1 <= 0 && side2 <= 0)
		return SP_Front;
	return SP_Split;
}

// The partition runs along the seg's whole line, from the map's own vertex, so
// rounded split points never tilt it. A direction too long for the node's
// 32-bit fields is shortened here, so the builder sorts by the same line the
// node walk will use.
FPartition FNodeBuilder::PartitionOf(const FWorkSeg &seg) const
{
	const FNodeBuildLine &line = In.Lines[seg.Line];
	const FNodeBuildVertex &start = In.Vertices[seg.Side == 0 ? line.V1 : line.V2];
	const FNodeBuildVertex &end = In.Vertices[seg.Side == 0 ? line.V2 : line.V1];
	int64_t dx = int64_t(end.X) - start.X, dy = int64_t(end.Y) - start.Y;
	while (dx > INT32_MAX || dx < INT32_MIN || dy > INT32_MAX || dy < INT32_MIN)
	{
		dx >>= 1;
		dy >>= 1;
	}
	const uint64_t reach = Magnitude(dx) > Magnitude(dy) ? Magnitude(dx) : Magnitude(dy);
	return {start.X, start.Y, dx, dy, seg.Line, seg.Side, reach * OnLineTolerance};
}

// The seg of the set whose line divides it best, or -1 when none divides it.
// A large set first tries an even sample of its segs' lines; only when none
// of them divides it are the rest tried, so a subsector is never made of a
// set some line would still divide.
int32_t FNodeBuilder::ChoosePartition(const std::vector<int32_t> &set)
{
	++Stamp;
	FChoice choice;
	const size_t step = set.size() / PartitionSample + 1;
	for (size_t i = 0; i < set.size() && Failure == BF_None; i += step)
		TryPartition(set, set[i], choice);
	if (choice.Best >= 0 || step == 1)
		return choice.Best;
	for (size_t i = 0; i < set.size() && Failure == BF_None; ++i)
		TryPartition(set, set[i], choice);
	return choice.Best;
}

void FNodeBuilder::TryPartition(const std::vector<int32_t> &set, int32_t candidate, FChoice &choice)
{
	const FWorkSeg &seg = Segs[candidate];
	if (seg.Poly || OnPath[seg.Line] != 0)
		return;
	uint32_t &stamp = CandidateStamps[size_t(seg.Line) * 2 + size_t(seg.Side)];
	if (stamp == Stamp)
		return;
	stamp = Stamp;

	FPartition partition = PartitionOf(seg);
	int64_t front = 0, back = 0, splits = 0;
	for (int32_t other : set)
	{
		if (Segs[other].Poly)
			continue;
		if (--WorkLeft < 0)
		{
			Fail(BF_TooMuchWork);
			return;
		}
		switch (Place(partition, Segs[other]))
		{
		case SP_Front: ++front; break;
		case SP_Back: ++back; break;
		case SP_Split: ++splits; break;
		}
		if (splits * 8 >= choice.Score)
			return;
	}
	if (front + splits == 0 || back + splits == 0)
		return;
	int64_t score = splits * 8 + (front > back ? front - back : back - front);
	// Each pass goes through the set in order and the second runs only when
	// the first chose nothing, so a tie keeps the earliest seg.
	if (score < choice.Score)
	{
		choice.Score = score;
		choice.Best = candidate;
	}
}

int64_t ScaleDelta(int64_t delta, FU128 numerator, FU128 denominator)
{
	FU128 product = MulU128By64(numerator, Magnitude(delta));
	FU128 half = {denominator.Hi >> 1, (denominator.Lo >> 1) | (denominator.Hi << 63)};
	uint64_t quotient = DivU(AddU(product, half), denominator).Lo;
	return delta < 0 ? -int64_t(quotient) : int64_t(quotient);
}

// Where the partition crosses the seg, rounded to the nearest 16.16 point and
// shared with any vertex already there. Taken on the seg's whole line, whose
// ends are exact, so rounding errors never add up over repeated splits.
int32_t FNodeBuilder::SplitPoint(const FPartition &p, const FWorkSeg &seg)
{
	const FNodeBuildLine &line = In.Lines[seg.Line];
	int32_t from = line.V1, to = line.V2;
	FWide crossFrom = Cross(p, from), crossTo = Cross(p, to);
	if (crossFrom.Sign * crossTo.Sign >= 0)
	{
		// Rounding put the line's ends on one side; the seg's own ends are
		// beyond the tolerance on opposite sides.
		from = seg.V1;
		to = seg.V2;
		crossFrom = Cross(p, from);
		crossTo = Cross(p, to);
	}
	const FNodeBuildVertex a = Out.Vertices[from], b = Out.Vertices[to];
	FU128 span = AddU(crossFrom.Mag, crossTo.Mag);
	FNodeBuildVertex point = {fixed_t(a.X + ScaleDelta(int64_t(b.X) - a.X, crossFrom.Mag, span)),
							  fixed_t(a.Y + ScaleDelta(int64_t(b.Y) - a.Y, crossFrom.Mag, span))};
	auto found = VertexAt.find({point.X, point.Y});
	if (found != VertexAt.end())
		return found->second;
	int32_t index = int32_t(Out.Vertices.size());
	Out.Vertices.push_back(point);
	VertexAt.emplace(std::make_pair(point.X, point.Y), index);
	return index;
}

// The box of the set's fixed segs; of all of them when it has none.
void FNodeBuilder::BoxOf(const std::vector<int32_t> &set, fixed_t box[4]) const
{
	bool anyFixed = false;
	for (int32_t index : set)
		anyFixed = anyFixed || !Segs[index].Poly;
	box[BB_Top] = box[BB_Right] = INT32_MIN;
	box[BB_Bottom] = box[BB_Left] = INT32_MAX;
	for (int32_t index : set)
	{
		const FWorkSeg &seg = Segs[index];
		if (anyFixed && seg.Poly)
			continue;
		for (int32_t vertex : {seg.V1, seg.V2})
		{
			const FNodeBuildVertex &v = Out.Vertices[vertex];
			box[BB_Top] = v.Y > box[BB_Top] ? v.Y : box[BB_Top];
			box[BB_Bottom] = v.Y < box[BB_Bottom] ? v.Y : box[BB_Bottom];
			box[BB_Left] = v.X < box[BB_Left] ? v.X : box[BB_Left];
			box[BB_Right] = v.X > box[BB_Right] ? v.X : box[BB_Right];
		}
	}
}

uint32_t FNodeBuilder::MakeSubsector(const std::vector<int32_t> &set)
{
	if (Out.Subsectors.size() >= NF_Subsector)
	{
		Fail(BF_TooManyParts);
		return NF_Subsector;
	}
	FNodeBuildSubsector subsector = {int32_t(Out.Segs.size()), int32_t(set.size())};
	// Fixed segs first: the first seg names the subsector's sector, and a
	// polyobject's seg would name wherever the polyobject was drawn.
	for (bool poly : {false, true})
	{
		for (int32_t index : set)
		{
			const FWorkSeg &seg = Segs[index];
			if (seg.Poly != poly)
				continue;
			const FNodeBuildLine &line = In.Lines[seg.Line];
			const FNodeBuildVertex &origin = In.Vertices[seg.Side == 0 ? line.V1 : line.V2];
			const FNodeBuildVertex &start = Out.Vertices[seg.V1];
			int64_t dx = int64_t(start.X) - origin.X, dy = int64_t(start.Y) - origin.Y;
			FU128 squared = AddU(MulU64(Magnitude(dx), Magnitude(dx)), MulU64(Magnitude(dy), Magnitude(dy)));
			uint64_t offset = ISqrt(squared);
			angle_t angle = LineAngles[seg.Line] + (seg.Side == 0 ? 0 : ANG180);
			Out.Segs.push_back(
				{seg.V1, seg.V2, seg.Line, seg.Side, angle, offset > INT32_MAX ? INT32_MAX : fixed_t(offset)});
			if (!poly)
				++Placed;
		}
	}
	Out.Subsectors.push_back(subsector);
	C_SetProgress(Placed < ProgressMaximum ? Placed : ProgressMaximum, false);
	return uint32_t(Out.Subsectors.size() - 1) | NF_Subsector;
}

uint32_t FNodeBuilder::BuildSubtree(std::vector<int32_t> &set)
{
	int32_t chosen = ChoosePartition(set);
	if (Failure != BF_None)
		return 0;
	if (chosen < 0)
		return MakeSubsector(set);

	FPartition partition = PartitionOf(Segs[chosen]);
	std::vector<int32_t> sides[2];
	for (int32_t index : set)
	{
		ESegPlace place = Place(partition, Segs[index]);
		if (place != SP_Split)
		{
			sides[place == SP_Front ? 0 : 1].push_back(index);
			continue;
		}
		int32_t middle = SplitPoint(partition, Segs[index]);
		FWorkSeg rest = Segs[index];
		rest.V1 = middle;
		Segs[index].V2 = middle;
		int32_t restIndex = int32_t(Segs.size());
		Segs.push_back(rest);
		int firstSide = VertexSide(partition, Segs[index].V1) < 0 ? 0 : 1;
		sides[firstSide].push_back(index);
		sides[1 - firstSide].push_back(restIndex);
	}
	set.clear();
	set.shrink_to_fit();

	FNodeBuildNode node = {};
	node.X = fixed_t(partition.X);
	node.Y = fixed_t(partition.Y);
	node.DX = fixed_t(partition.DX);
	node.DY = fixed_t(partition.DY);
	BoxOf(sides[0], node.Box[0]);
	BoxOf(sides[1], node.Box[1]);

	return BuildChildren(partition, sides, node);
}

uint32_t FNodeBuilder::BuildChildren(const FPartition &partition, std::vector<int32_t> (&sides)[2], FNodeBuildNode &node)
{
	if (Depth >= Limits.MaxDepth)
	{
		Fail(BF_TooDeep);
		return 0;
	}
	// A line that divided a set cannot divide what lies on one side of it;
	// ruling it out below keeps rounding from ever undoing that, so the depth
	// is bounded by the number of lines.
	++Depth;
	++OnPath[partition.Line];
	node.Child[0] = BuildSubtree(sides[0]);
	if (Failure == BF_None)
		node.Child[1] = BuildSubtree(sides[1]);
	--OnPath[partition.Line];
	--Depth;
	if (Failure != BF_None)
		return 0;

	if (Out.Nodes.size() >= NF_Subsector)
	{
		Fail(BF_TooManyParts);
		return 0;
	}
	Out.Nodes.push_back(node);
	return uint32_t(Out.Nodes.size() - 1);
}

bool FNodeBuilder::Build(char *error, size_t errorSize)
{
	Out = {};
	Out.Vertices = In.Vertices;
	int32_t vertexCount = int32_t(In.Vertices.size());
	if (In.Vertices.size() > size_t(INT32_MAX) || In.Lines.size() > size_t(INT32_MAX / 2))
	{
		snprintf(error, errorSize, "too many vertices or lines");
		return false;
	}
	for (int32_t v = 0; v < vertexCount; ++v)
		VertexAt.emplace(std::make_pair(In.Vertices[v].X, In.Vertices[v].Y), v);

	for (size_t i = 0; i < In.Lines.size(); ++i)
	{
		const FNodeBuildLine &line = In.Lines[i];
		if (line.V1 < 0 || line.V1 >= vertexCount || line.V2 < 0 || line.V2 >= vertexCount)
		{
			snprintf(error, errorSize, "line %d: vertex out of range", int(i));
			return false;
		}
	}
	std::vector<uint8_t> polyLines = FindPolyobjectLines(In);

	std::vector<int32_t> all;
	for (size_t i = 0; i < In.Lines.size(); ++i)
	{
		const FNodeBuildLine &line = In.Lines[i];
		const FNodeBuildVertex &a = In.Vertices[line.V1], &b = In.Vertices[line.V2];
		LineAngles.push_back(P_VectorAngle(int64_t(b.X) - a.X, int64_t(b.Y) - a.Y));
		if (a == b)
			continue;
		bool poly = polyLines[i] != 0;
		if (line.FrontSector >= 0)
		{
			all.push_back(int32_t(Segs.size()));
			Segs.push_back({line.V1, line.V2, int32_t(i), 0, poly});
		}
		if (line.BackSector >= 0)
		{
			all.push_back(int32_t(Segs.size()));
			Segs.push_back({line.V2, line.V1, int32_t(i), 1, poly});
		}
		if (!poly)
			ProgressMaximum += int(line.FrontSector >= 0) + int(line.BackSector >= 0);
	}
	if (all.empty())
	{
		snprintf(error, errorSize, "no line has a side to build from");
		return false;
	}
	CandidateStamps.assign(In.Lines.size() * 2, 0);
	OnPath.assign(In.Lines.size(), 0);
	WorkLeft = int64_t(all.size()) * Limits.WorkPerSeg;

	C_StartProgress("Building nodes", ProgressMaximum, true);
	BuildSubtree(all);
	C_StartProgress(nullptr, 0, false);

	if (Failure != BF_None)
	{
		DescribeFailure(error, errorSize);
		return false;
	}
	return true;
}

}  // namespace

bool P_BuildNodes(const FNodeBuildInput &input, FNodeBuildOutput &output, char *error, size_t errorSize,
	const FNodeBuildLimits &limits)
{
	FNodeBuilder builder(input, output, limits);
	if (builder.Build(error, errorSize))
		return true;
	output = {};
	return false;
}

int P_PointOnPartitionSide(fixed_t x, fixed_t y, fixed_t px, fixed_t py, fixed_t dx, fixed_t dy)
{
	uint64_t left = uint64_t(int64_t(y) - py) * uint64_t(int64_t(dx));
	uint64_t right = uint64_t(int64_t(px) - x) * uint64_t(int64_t(dy));
	return int32_t(uint32_t((left + right) >> 32)) > 0 ? 1 : 0;
}

int P_CrossSign(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
	return SubS(MulS(ax, by), MulS(ay, bx)).Sign;
}

angle_t P_VectorAngle(int64_t dx, int64_t dy)
{
	if (dx == 0 && dy == 0)
		return 0;
	// Quarter turns are exact: bring the vector into the first quadrant.
	angle_t base = 0;
	while (!(dx > 0 && dy >= 0))
	{
		int64_t turned = dy;
		dy = -dx;
		dx = turned;
		base += ANG90;
	}
	if (dy == 0)
		return base;
	if (dy == dx)
		return base + ANG45;
	if (dy > dx)
		return base + ANG90 - OctantAngle(uint64_t(dy), uint64_t(dx));
	return base + OctantAngle(uint64_t(dx), uint64_t(dy));
}
