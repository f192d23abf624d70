// Statistics pages: one-line diagnostic texts that the user switches on by name
// with "stat" and that are drawn over the game view every frame.
//
// Core keeps the list and the texts; the screen is video's, which registers
// the drawing and what a switched page does to the screen.
//
// Each page is a static object of the module it measures, supplying its text.
// Pages link themselves at the head of one list as they are constructed, so
// within a file the later page comes first; between files the order is the
// static construction order, which C++ leaves open.
#pragma once

#include "core/refstring.h"

// The screen side of the pages, registered by video during static
// initialisation. Without it nothing is drawn.
struct FStatScreenHooks
{
	// Draws the active pages.
	void (*DrawPages)() = nullptr;
	// A page was switched on or off.
	void (*PageFlipped)() = nullptr;
};

class FStat
{
public:
	// The name is not copied.
	explicit FStat(const char *name);
	virtual ~FStat();

	FStat(const FStat &) = delete;
	FStat &operator=(const FStat &) = delete;

	// The page's current text; may hold several lines and colour escapes.
	virtual FRefString PageText() = 0;

	// The first page of that name, case-insensitive; null when none.
	static FStat *LookupPage(const char *name);
	void FlipPage();
	// Toggles the named page, or reports that there is none.
	static void FlipPageByName(const char *name);
	static void ListPages();
	// Draws the active pages from the bottom-left corner upwards.
	static void DrawPages();
	static void SetScreenHooks(const FStatScreenHooks &hooks);
	// The newest page; the others follow through Next.
	static FStat *FirstInList() { return FirstPage; }

	FStat *Next;
	const char *Name;
	bool Active;

private:
	static FStat *FirstPage;
};
