// The columns the BSP walk gives a wall's ends: found without dividing, they
// must be the columns the quotient gives, also for points that project onto
// a column's edge, just beside it, far off the window or right at the near
// plane, in windows of any width.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/r_bsp.h"
#include "render/r_segs.h"
#include "render/r_view.h"
#include "tests/support/scopedstate.h"

namespace
{
// The first column whose centre is not left of the point, by division.
int DividedColumn(const FViewSpacePoint &p)
{
	const FRenderFrame &view = RenderFrame;
	int64_t x8 = (int64_t(view.CenterXFrac) >> 8) + p.Side * view.FocalX8 / p.Depth;
	x8 = std::clamp<int64_t>(x8, -(int64_t(1) << 40), int64_t(1) << 40);
	return int(std::clamp<int64_t>((x8 + 127) >> 8, 0, view.Width));
}

void SetWindow(int width, int64_t focalX8)
{
	RenderFrame.Width = width;
	RenderFrame.CenterXFrac = fixed_t(width) << (FRACBITS - 1);
	RenderFrame.FocalX8 = focalX8;
}
}  // namespace

TEST(BSPColumns, EveryPointGetsTheColumnOfTheQuotient)
{
	FScopedState state;
	state.Keep(RenderFrame);
	struct FWindow
	{
		int Width;
		int64_t FocalX8;
	};
	const FWindow windows[] = {{320, 160 * 256}, {640, 320 * 256 + 77}, {1, 255}, {1920, 1663 * 256 + 3}};
	// View-space coordinates of map points stay within 2^35 (map coordinates
	// are 32-bit), which is as far as the points here go.
	constexpr int64_t FarthestPoint = int64_t(1) << 35;
	const int64_t depths[] = {ViewNearDepth, ViewNearDepth + 1, 3 * FRACUNIT + 12345, 1000 * FRACUNIT - 1,
		int64_t(40000) * FRACUNIT, FarthestPoint};
	for (const FWindow &window : windows)
	{
		SetWindow(window.Width, window.FocalX8);
		for (const int64_t depth : depths)
		{
			// Sides whose projections land on and around every column edge
			// (x8 = 256 c + 128 - centre), and far past both window edges.
			for (int c = -2; c <= window.Width + 2; ++c)
			{
				const int64_t edge8 = (int64_t(c) << 8) + 128 - (int64_t(RenderFrame.CenterXFrac) >> 8);
				const int64_t side = edge8 * depth / window.FocalX8;
				for (int64_t nudge = -3; nudge <= 3; ++nudge)
				{
					const FViewSpacePoint p{side + nudge, depth};
					ASSERT_EQ(R_FirstColumnAt(p), DividedColumn(p))
						<< "width " << window.Width << " depth " << depth << " side " << p.Side;
				}
			}
			const int64_t wide = std::min(depth << 12, FarthestPoint);
			for (const int64_t side : {int64_t(1) << 33, -(int64_t(1) << 33), wide, -wide, FarthestPoint, int64_t(0)})
			{
				const FViewSpacePoint p{side, depth};
				ASSERT_EQ(R_FirstColumnAt(p), DividedColumn(p)) << "width " << window.Width << " side " << side;
			}
		}
	}
}
