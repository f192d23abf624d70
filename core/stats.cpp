// The list of statistics pages, the "stat" command and the per-frame drawing
// of the active pages.
#include "core/stats.h"

#include <strings.h>

#include "console/c_dispatch.h"
#include "core/m_print.h"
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
}  // namespace

constinit FStat *FStat::FirstPage = nullptr;

FStat::FStat(const char *name) : Next(FirstPage), Name(name), Active(false)
{
	FirstPage = this;
}

FStat::~FStat()
{
	for (FStat **link = &FirstPage; *link != nullptr; link = &(*link)->Next)
	{
		if (*link != this)
			continue;
		*link = Next;
		return;
	}
}

FStat *FStat::LookupPage(const char *name)
{
	for (FStat *page = FirstPage; page != nullptr; page = page->Next)
	{
		if (strcasecmp(page->Name, name) == 0)
			return page;
	}
	return nullptr;
}

void FStat::FlipPage()
{
	Active = !Active;
	RefreshBorderOnEveryPage();
}

void FStat::FlipPageByName(const char *name)
{
	FStat *page = LookupPage(name);
	if (page == nullptr)
	{
		C_Print("Unknown stat: %s\n", name);
		return;
	}
	page->FlipPage();
}

void FStat::ListPages()
{
	C_Print("Available stats:\n");
	for (FStat *page = FirstPage; page != nullptr; page = page->Next)
		C_Print(" %c%s\n", page->Active ? '*' : ' ', page->Name);
}

void FStat::DrawPages()
{
	if (ScreenFrameBuffer == nullptr)
		return;

	ScreenFrameBuffer->SetFont(ConsoleFont);
	// Lines are spaced by the small font although the text is in the console
	// font.
	int y = ScreenFrameBuffer->Height - SmallFont->GetHeight();
	bool drawn = false;
	for (FStat *page = FirstPage; page != nullptr; page = page->Next)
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

CONSOLE_COMMAND(stat)
{
	if (args.ArgCount() != 2)
	{
		C_Print("Usage: stat <statistics>\n");
		FStat::ListPages();
		return;
	}
	FStat::FlipPageByName(args.Arg(1));
}
