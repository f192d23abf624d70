// The node builder: turns a map's vertices and lines into segs, convex
// subsectors and a BSP tree of nodes, for maps that come without nodes or with
// nodes that fail their checks.
//
// The build is integer-only and takes no order from addresses or hash tables,
// so every machine and compiler builds the same tree from the same map: demos
// and network games depend on every player walking the same nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/basictypes.h"

struct FNodeBuildVertex
{
	fixed_t X, Y;

	bool operator==(const FNodeBuildVertex &) const = default;
};

struct FNodeBuildLine
{
	int32_t V1, V2;       // vertex indices; the front side is on the right of V1 -> V2
	int32_t FrontSector;  // sector of side 0, -1 when the line has no front side
	int32_t BackSector;   // sector of side 1, -1 for a one-sided line
	// Polyobject lines (special 5, or 1 and the outline that follows it) move
	// at level start: they are never partitions and never split.
	int32_t Special;
};

struct FNodeBuildInput
{
	std::vector<FNodeBuildVertex> Vertices;
	std::vector<FNodeBuildLine> Lines;
};

struct FNodeBuildSeg
{
	int32_t V1, V2;  // indices into FNodeBuildOutput::Vertices
	int32_t Line;
	int32_t Side;    // 0 front, 1 back (runs from the line's end to its start)
	angle_t Angle;   // direction V1 -> V2 of the whole line side
	fixed_t Offset;  // distance from the side's start along the line to V1

	bool operator==(const FNodeBuildSeg &) const = default;
};

struct FNodeBuildSubsector
{
	int32_t FirstSeg, SegCount;  // non-polyobject segs first

	bool operator==(const FNodeBuildSubsector &) const = default;
};

// Marks a node child that is a subsector number rather than a node number.
constexpr uint32_t NF_Subsector = 0x8000;

// Edges of a child's box, in the order the box stores them.
enum EBuildBox
{
	BB_Top,
	BB_Bottom,
	BB_Left,
	BB_Right
};

struct FNodeBuildNode
{
	fixed_t X, Y, DX, DY;  // the partition: a point on it and its direction
	fixed_t Box[2][4];     // per child: top, bottom, left, right
	uint32_t Child[2];     // 0 the front (right) side, 1 the back (left) side

	bool operator==(const FNodeBuildNode &) const = default;
};

struct FNodeBuildOutput
{
	// The map's vertices, then those made by splitting segs.
	std::vector<FNodeBuildVertex> Vertices;
	std::vector<FNodeBuildSeg> Segs;
	std::vector<FNodeBuildSubsector> Subsectors;
	// Children always come before their parent: the root is the last node.
	// Empty when the whole map is one subsector.
	std::vector<FNodeBuildNode> Nodes;

	bool operator==(const FNodeBuildOutput &) const = default;
};

// Bounds for damaged geometry, where lines cross everywhere and every split
// makes more splits. Scoring is the builder's work: each seg weighed against
// a candidate partition is one unit, and a build may spend WorkPerSeg units
// per seg it starts with. A sound map of thousands of lines spends a few
// hundred; the dearest sound map known, a round room of 2000 walls whose
// rounded corners are not quite convex, spends about 46,000. A line divides a
// set at most once on any path, so nesting never passes the line count; sound
// maps of thousands of lines nest a few dozen deep, and MaxDepth keeps the
// recursion (about 2 KB a level in the sanitizer build) well inside the stack.
struct FNodeBuildLimits
{
	int64_t WorkPerSeg = 65536;
	int MaxDepth = 1024;
};

// Builds the tree; false, with `output` empty and a message in `error`, when
// the input cannot give one (a vertex index out of range, no seg at all, more
// subsectors or nodes than a child number can hold), or when damaged geometry
// would take more work or deeper nesting than the limits allow: the build
// stops at the first limit it meets.
bool P_BuildNodes(const FNodeBuildInput &input, FNodeBuildOutput &output, char *error, size_t errorSize,
	const FNodeBuildLimits &limits = {});

// The side of a point relative to a partition: 1 on the left (back), 0 on the
// right or on the line. The sum wraps in unsigned 64 bits, so a map far
// outside the usual coordinates gives a wrong side, never undefined behaviour.
int P_PointOnPartitionSide(fixed_t x, fixed_t y, fixed_t px, fixed_t py, fixed_t dx, fixed_t dy);

// The sign (-1, 0, 1) of ax * by - ay * bx, exactly, for components below 2^62
// in magnitude.
int P_CrossSign(int64_t ax, int64_t ay, int64_t bx, int64_t by);

// The angle of a vector (0 east, 0x40000000 north), by integer arithmetic, for
// components below 2^62 in magnitude.
angle_t P_VectorAngle(int64_t dx, int64_t dy);
