// Finding the subsector under a map point by walking the node tree from its
// root, with the side test every walk of the tree shares.
#include "render/r_main.h"

#include "core/m_fixed.h"
#include "maps/p_level.h"

namespace
{
int PointOnNodeSide(fixed_t x, fixed_t y, const FNode &node)
{
	return PointOnPartitionSide(x, y, node.X, node.Y, node.Dx, node.Dy);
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
