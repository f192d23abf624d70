// Finding the subsector under a map point by walking the node tree from its
// root. The side test is the one every walk of the tree shares: the high word
// of a 64-bit cross product, taken in unsigned arithmetic so that a point far
// outside the map wraps instead of overflowing.
#include "maps/r_defs.h"
#include "render/r_main.h"

namespace
{
int PointOnNodeSide(fixed_t x, fixed_t y, const FNode &node)
{
	const uint64_t sum = uint64_t(int64_t(y) - node.Y) * uint64_t(int64_t(node.Dx)) +
	                     uint64_t(int64_t(node.X) - x) * uint64_t(int64_t(node.Dy));
	return int32_t(uint32_t(sum >> 32)) > 0 ? 1 : 0;
}
}  // namespace

FSubsector *R_SubsectorAtPoint(fixed_t x, fixed_t y)
{
	if (LevelSubsectors == nullptr)
		return nullptr;
	if (LevelNodeCount == 0)
		return &LevelSubsectors[0];
	uint32_t child = uint32_t(LevelNodeCount - 1) << 1;
	// The loader checked that every child node lies below its parent, so the
	// walk ends within the node count.
	for (int32_t steps = 0; steps <= LevelNodeCount; ++steps)
	{
		const FNode &node = LevelNodes[child >> 1];
		child = node.Children[PointOnNodeSide(x, y, node)];
		if (child & NODECHILD_Subsector)
			return &LevelSubsectors[child >> 1];
	}
	return &LevelSubsectors[0];
}
