// The view window: which part of the screen the 3D view takes for each
// screen size, the field of view, and the variables that choose them. A size
// change is only requested here; the frame display applies it at the start
// of a frame, so a frame never mixes two window sizes.
#include "render/r_main.h"

#include <algorithm>
#include <cstdio>

#include "ui/statusbar/sbar.h"
#include "video/v_video.h"

bool ViewSizeChangePending;
DCanvas *RenderTargetCanvas;
int ViewAreaLeft;
int ViewAreaTop;
int ViewAreaWidth;
int ViewAreaHeight;
bool ViewFillsScreen;
float R_FieldOfView = 90.0f;
uint32_t R_ViewSetupSerial;

namespace
{
constexpr int SmallestBlocks = 3;
constexpr int LargestBlocks = 12;
}  // namespace

CUSTOM_CVAR(Int, screenblocks, 10, CVF_Saved)
{
	if (self > LargestBlocks)
		self = LargestBlocks;
	else if (self < SmallestBlocks)
		self = SmallestBlocks;
	else
		ViewSizeChangePending = true;
}

// Written by the program only, for anyone who wants to read the view size.
CVAR(String, r_viewsize, "", CVF_NotStored)
CVAR(Int, r_columnmethod, 1, CVF_Saved)
CVAR(Int, r_detail, 0, CVF_Saved)

FViewWindow R_ViewWindowFor(int blocks, int width, int height, int barTop)
{
	// Without a bar (none set up yet, or one that takes no room) the view
	// may go down to the bottom edge.
	if (barTop <= 0 || barTop > height)
		barTop = height;
	blocks = std::clamp(blocks, SmallestBlocks, LargestBlocks);
	if (blocks >= 11)
		return {.Left = 0, .Top = 0, .Width = width, .Height = height};
	if (blocks == 10)
		return {.Left = 0, .Top = 0, .Width = width, .Height = barTop};
	const int viewWidth = (width * blocks / 10) & ~1;
	const int viewHeight = (barTop * blocks / 10) & ~1;
	return {.Left = (width - viewWidth) / 2, .Top = (barTop - viewHeight) / 2, .Width = viewWidth, .Height = viewHeight};
}

void R_ApplyViewSize()
{
	ViewSizeChangePending = false;
	const DCanvas *screen = ScreenFrameBuffer;
	if (screen == nullptr)
		return;
	const FViewWindow window = R_ViewWindowFor(screenblocks, screen->Width, screen->Height, ST_BarTop);
	ViewAreaLeft = window.Left;
	ViewAreaTop = window.Top;
	ViewAreaWidth = window.Width;
	ViewAreaHeight = window.Height;
	ViewFillsScreen = screenblocks == 11;
	++R_ViewSetupSerial;
	// The old border may show where the new window no longer is.
	ViewBorderRefreshCount = ScreenFrameBuffer->NumPages();

	char text[32];
	snprintf(text, sizeof(text), "%d x %d", window.Width, window.Height);
	r_viewsize.SetValueImmediate(UCVarValue::FromString(text), CVAR_String);
}

void R_SetFOV(float degrees)
{
	// A value that is no number counts as the smallest.
	degrees = degrees > 170.0f ? 170.0f : degrees >= 5.0f ? degrees : 5.0f;
	// Called every frame with the player's setting: only a change costs a
	// rebuild of the view tables.
	if (degrees == R_FieldOfView)
		return;
	R_FieldOfView = degrees;
	ViewSizeChangePending = true;
}
