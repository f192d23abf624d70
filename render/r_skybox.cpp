// Sky boxes. The plane's columns become the window of a second walk from
// the viewpoint, with the view's angles: columns outside the plane count as
// covered, rows outside it as clipped, so the nested view draws only where
// the sky would have been. Its planes, walls and sprites go after the outer
// view's in the same pools and are dropped again when it is done.
#include "render/r_skybox.h"

#include <algorithm>

#include "core/dobject.h"
#include "objects/a_skyviewpoint.h"
#include "render/r_bsp.h"
#include "render/r_planes.h"
#include "render/r_segs.h"
#include "render/r_things.h"
#include "render/r_view.h"

namespace
{
// The viewpoints being drawn from, innermost last.
constexpr int DeepestSkyBox = 4;
ASkyViewpoint *InUse[DeepestSkyBox];
int InUseCount;

bool IsInUse(const ASkyViewpoint *viewpoint)
{
	for (int i = 0; i < InUseCount; ++i)
		if (InUse[i] == viewpoint)
			return true;
	return false;
}
bool IsLive(const ASkyViewpoint *viewpoint)
{
	return viewpoint != nullptr && (viewpoint->ObjectFlags & OF_PendingDestroy) == 0;
}

// A sky box is seen from its viewpoint. A stack point is seen from where the
// eye is, moved by the step from the point of the eye's area (the partner)
// to this one, so the other area moves with the eye as if it lay beyond the
// plane.
void PlaceEye(FRenderFrame &view, const ASkyViewpoint &viewpoint)
{
	const ASkyViewpoint *partner = viewpoint.Partner;
	if (viewpoint.Always == 0 || !IsLive(partner))
	{
		view.X = viewpoint.X;
		view.Y = viewpoint.Y;
		view.Z = viewpoint.Z;
		return;
	}
	view.X = fixed_t(uint32_t(view.X) + uint32_t(viewpoint.X) - uint32_t(partner->X));
	view.Y = fixed_t(uint32_t(view.Y) + uint32_t(viewpoint.Y) - uint32_t(partner->Y));
	view.Z = fixed_t(uint32_t(view.Z) + uint32_t(viewpoint.Z) - uint32_t(partner->Z));
}
}  // namespace

ASkyViewpoint *R_SkyBoxUsable(ASkyViewpoint *viewpoint)
{
	if (viewpoint == nullptr || InUseCount >= DeepestSkyBox || IsInUse(viewpoint))
		return nullptr;
	return viewpoint;
}

void R_DrawSkyBox(const FVisPlane &plane)
{
	ASkyViewpoint *viewpoint = plane.SkyBox;
	if (R_SkyBoxUsable(viewpoint) == nullptr)
		return;
	FRenderFrame &view = RenderFrame;
	const FRenderFrame outer = view;
	InUse[InUseCount++] = viewpoint;
	PlaceEye(view, *viewpoint);
	view.Camera = viewpoint;
	++view.SkyBoxDepth;

	const int width = view.Width;
	R_ClearClipSegs();
	int open = -1;
	for (int x = 0; x <= width; ++x)
	{
		const bool inPlane = x < width && x >= plane.MinX && x <= plane.MaxX &&
			plane.Top[x] != PlaneRowUnused && plane.Top[x] <= plane.Bottom[x];
		if (inPlane)
		{
			ViewCeilingClip[unsigned(x)] = ViewWindowTop[unsigned(x)] = int16_t(plane.Top[x] - 1);
			ViewFloorClip[unsigned(x)] = ViewWindowBottom[unsigned(x)] = int16_t(plane.Bottom[x] + 1);
			if (open < 0)
				continue;
			R_MarkColumnsSolid(open, x - 1);
			open = -1;
			continue;
		}
		if (x < width)
		{
			ViewCeilingClip[unsigned(x)] = ViewWindowTop[unsigned(x)] = int16_t(view.Height);
			ViewFloorClip[unsigned(x)] = ViewWindowBottom[unsigned(x)] = -1;
		}
		if (open < 0)
			open = x;
		if (x == width)
			R_MarkColumnsSolid(open, width - 1);
	}

	const int planes = R_BeginNestedPlanes();
	const int segs = R_BeginNestedDrawSegs();
	const int sprites = R_BeginNestedSprites();
	R_RenderBSP();
	R_DrawPlanes();
	R_DrawMasked();
	R_EndNestedSprites(sprites);
	R_EndNestedDrawSegs(segs);
	R_EndNestedPlanes(planes);

	// The outer view's masked pass clips sprites to the whole window again.
	std::fill(ViewWindowTop.Data(), ViewWindowTop.Data() + width, int16_t(-1));
	std::fill(ViewWindowBottom.Data(), ViewWindowBottom.Data() + width, int16_t(view.Height));
	view = outer;
	--InUseCount;
}
