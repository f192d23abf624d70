// Finding the subsector under a map point by walking the node tree from its
// root. The side test is the one every walk of the tree shares: the high word
// of a 64-bit cross product, taken in unsigned arithmetic so that a point far
// outside the map wraps instead of overflowing.
#include "maps/p_level.h"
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
	if (Level.Subsectors.data() == nullptr)
		return nullptr;
	if (Level.Nodes.Size() == 0)
		return &Level.Subsectors[0];
	uint32_t child = uint32_t(Level.Nodes.Size() - 1) << 1;
	// The loader checked that every child node lies below its parent, so the
	// walk ends within the node count.
	for (int32_t steps = 0; steps <= Level.Nodes.Size(); ++steps)
	{
		const FNode &node = Level.Nodes[child >> 1];
		child = node.Children[PointOnNodeSide(x, y, node)];
		if (child & NODECHILD_Subsector)
			return &Level.Subsectors[child >> 1];
	}
	return &Level.Subsectors[0];
}
