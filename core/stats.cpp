// The list of statistics pages and the switching of pages by name. The
// drawing is video's (video/v_statpages.cpp) and the "stat" command the
// console's.
#include "core/stats.h"

#include <strings.h>

#include "core/m_print.h"

namespace
{
// Constant-initialised, so a registration made during static initialisation cannot be overwritten
// later by this variable's own initialiser.
constinit FStatScreenHooks ScreenHooks;
}  // namespace

// Has to be null before the first page constructor runs, in whatever order the files are
// initialised.
constinit FStat *FStat::FirstPage = nullptr;

FStat::FStat(const char *name) : Next(FirstPage), Name(name), Active(false)
{
	FirstPage = this;
}

FStat::~FStat()
{
	// Walks the links rather than the pages, so removing the head works like removing any other
	// page.
	for (FStat **link = &FirstPage; *link != nullptr; link = &(*link)->Next)
	{
		if (*link != this)
			continue;
		*link = Next;
		return;
	}
}

void FStat::SetScreenHooks(const FStatScreenHooks &hooks)
{
	ScreenHooks = hooks;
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
	// The hook runs after the flip, so it sees the new state.
	if (ScreenHooks.PageFlipped != nullptr)
		ScreenHooks.PageFlipped();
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
	if (ScreenHooks.DrawPages != nullptr)
		ScreenHooks.DrawPages();
}
