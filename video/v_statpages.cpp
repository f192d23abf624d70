// The drawing of the active statistics pages over the game view, for core's
// page list.
#include "core/stats.h"

#include "render/r_main.h"
#include "video/v_draw.h"
#include "video/v_font.h"
#include "video/v_text.h"
#include "video/v_video.h"

namespace
{
constexpr int PageTextColor = 3;
constexpr int PageLeft = 5;

// The text may cover the border around a smaller view, so the border is
// redrawn on every video page. Without a screen there is nothing to redraw.
void RefreshBorderOnEveryPage()
{
	if (ScreenFrameBuffer == nullptr)
		return;
	ViewBorderRefreshCount = ScreenFrameBuffer->NumPages();
}

void DrawActivePages()
{
	if (ScreenFrameBuffer == nullptr)
		return;

	ScreenFrameBuffer->SetFont(ConsoleFont);
	// Lines are spaced by the small font although the text is in the console
	// font.
	int y = ScreenFrameBuffer->Height - SmallFont->GetHeight();
	bool drawn = false;
	for (FStat *page = FStat::FirstInList(); page != nullptr; page = page->Next)
	{
		if (!page->Active)
			continue;
		const FRefString text = page->PageText();
		V_DrawTextLine(ScreenFrameBuffer, PageTextColor, PageLeft, y, text.GetChars(), DRAW_End);
		y -= SmallFont->GetHeight() + 1;
		drawn = true;
	}
	ScreenFrameBuffer->SetFont(SmallFont);
	if (drawn)
		RefreshBorderOnEveryPage();
}

[[maybe_unused]] const bool Registered =
	(FStat::SetScreenHooks(FStatScreenHooks{DrawActivePages, RefreshBorderOnEveryPage}), true);
}  // namespace
