// The border around a view window smaller than the screen: the level's
// border flat everywhere outside the window above the status bar, then the
// game's edge and corner pictures hugging the window. The border is only
// redrawn while its counters run, since the 3D view never draws over it.
#include "render/r_main.h"

#include <cstring>

#include "core/w_lumpname.h"
#include "game/d_gameprofile.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "ui/statusbar/sbar.h"
#include "video/v_draw.h"
#include "video/v_texture.h"
#include "video/v_video.h"

int ViewBorderRefreshCount;
int ViewBorderTopRefreshCount;

namespace
{
int BarTop(const DCanvas *screen)
{
	return ST_BarTop > 0 && ST_BarTop <= screen->Height ? ST_BarTop : screen->Height;
}

// Repeats a picture along one edge, every border size pixels.
void DrawEdge(DCanvas *screen, FTexture *picture, int x, int y, int dx, int dy, int length, int step)
{
	if (picture == nullptr || step <= 0)
		return;
	for (int i = 0; i < length; i += step)
		V_DrawTagged(screen, picture, x + dx * i, y + dy * i, DRAW_End);
}

void DrawBorderPictures(DCanvas *screen)
{
	const FViewBorder *border = GameProfile.Border;
	if (border == nullptr)
		return;
	const int offset = border->Offset;
	const int size = border->Size;
	const int left = ViewAreaLeft;
	const int top = ViewAreaTop;
	const int right = ViewAreaLeft + ViewAreaWidth;
	const int bottom = ViewAreaTop + ViewAreaHeight;

	DrawEdge(screen, R_BorderPicture(*border, BP_Top), left, top - offset, 1, 0, ViewAreaWidth, size);
	DrawEdge(screen, R_BorderPicture(*border, BP_Bottom), left, bottom, 1, 0, ViewAreaWidth, size);
	DrawEdge(screen, R_BorderPicture(*border, BP_Left), left - offset, top, 0, 1, ViewAreaHeight, size);
	DrawEdge(screen, R_BorderPicture(*border, BP_Right), right, top, 0, 1, ViewAreaHeight, size);
	const struct
	{
		EBorderPicture Which;
		int X, Y;
	} corners[] = {
		{BP_TopLeft, left - offset, top - offset},
		{BP_TopRight, right, top - offset},
		{BP_BottomLeft, left - offset, bottom},
		{BP_BottomRight, right, bottom},
	};
	for (const auto &corner : corners)
	{
		if (FTexture *picture = R_BorderPicture(*border, corner.Which))
			V_DrawTagged(screen, picture, corner.X, corner.Y, DRAW_End);
	}
}

void DrawWholeBorder(DCanvas *screen)
{
	const int barTop = BarTop(screen);
	const int right = ViewAreaLeft + ViewAreaWidth;
	const int bottom = ViewAreaTop + ViewAreaHeight;
	R_FillBorderFlat(0, 0, screen->Width, ViewAreaTop);
	R_FillBorderFlat(0, ViewAreaTop, ViewAreaLeft, bottom);
	R_FillBorderFlat(right, ViewAreaTop, screen->Width, bottom);
	R_FillBorderFlat(0, bottom, screen->Width, barTop);
	DrawBorderPictures(screen);
}

// The rows above the window, where the console and the notify lines go.
void DrawTopBorder(DCanvas *screen)
{
	R_FillBorderFlat(0, 0, screen->Width, ViewAreaTop);
	const FViewBorder *border = GameProfile.Border;
	if (border == nullptr)
		return;
	const int offset = border->Offset;
	DrawEdge(screen, R_BorderPicture(*border, BP_Top), ViewAreaLeft, ViewAreaTop - offset, 1, 0, ViewAreaWidth,
		border->Size);
	if (FTexture *picture = R_BorderPicture(*border, BP_TopLeft))
		V_DrawTagged(screen, picture, ViewAreaLeft - offset, ViewAreaTop - offset, DRAW_End);
	if (FTexture *picture = R_BorderPicture(*border, BP_TopRight))
		V_DrawTagged(screen, picture, ViewAreaLeft + ViewAreaWidth, ViewAreaTop - offset, DRAW_End);
}
}  // namespace

FTexture *R_BorderPicture(const FViewBorder &border, EBorderPicture which)
{
	char name[9];
	W_CopyName8(name, border.Pictures[which], ENameCopy::Bytes);
	const int id = R_LookupTexture(name, USE_Graphic);
	return id > 0 ? R_GetTexture(id) : nullptr;
}

void R_FillBorderFlat(int x1, int y1, int x2, int y2)
{
	DCanvas *screen = RenderTargetCanvas != nullptr ? RenderTargetCanvas : ScreenFrameBuffer;
	if (screen == nullptr || x2 <= x1 || y2 <= y1)
		return;
	const char *name = LevelState.LevelDef != nullptr && LevelState.LevelDef->BorderTexture[0] != '\0'
		? LevelState.LevelDef->BorderTexture
		: GameProfile.BorderFlat;
	const int id = R_LookupTexture(name, USE_Flat);
	FTexture *flat = id > 0 ? R_GetTexture(id) : nullptr;
	if (flat == nullptr)
	{
		screen->ClearRect(x1, y1, x2, y2, 0, 0);
		return;
	}
	screen->FillWithTexture(x1, y1, x2, y2, flat);
}

void R_RefreshViewBorder(bool accelerated2D)
{
	DCanvas *screen = RenderTargetCanvas != nullptr ? RenderTargetCanvas : ScreenFrameBuffer;
	if (screen == nullptr)
		return;
	// A window as wide as the screen has no border to draw.
	if (ViewAreaWidth >= screen->Width)
	{
		ViewBorderRefreshCount = 0;
		ViewBorderTopRefreshCount = 0;
		return;
	}
	// Accelerated 2D starts every frame afresh, so the border goes every time.
	if (accelerated2D)
	{
		DrawWholeBorder(screen);
		return;
	}
	if (ViewBorderRefreshCount > 0)
	{
		--ViewBorderRefreshCount;
		if (ViewBorderTopRefreshCount > 0)
			--ViewBorderTopRefreshCount;
		DrawWholeBorder(screen);
		return;
	}
	if (ViewBorderTopRefreshCount > 0)
	{
		--ViewBorderTopRefreshCount;
		DrawTopBorder(screen);
	}
}
