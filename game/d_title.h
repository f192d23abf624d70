// The title cycle, as the main loop, the frame display and start-up see it:
// the flag that asks for the next page, the page index, the restart, the
// advance itself and the page drawing.
#pragma once

#include <cstdint>

class FTexture;

// Set when the next title page is due; the main loop advances when it sees it.
extern bool TitleAdvancePending;
// The page the cycle shows; -1 starts it again from the beginning.
extern int TitlePageIndex;
// Tics left for the current page.
extern int TitlePageTimer;
// The number of the demo last asked for ("DEMO" followed by it); 0 at start.
extern int TitleDemoNumber;
// Which credit page follows the next demo: 0 the first, 1 the second.
extern int TitleCreditToggle;
// The page shown and the advisory drawn over it; either may be null.
extern FTexture *TitlePagePicture;
extern FTexture *TitleAdvisoryPicture;
// The name the page picture was looked up by; empty for no picture.
extern char TitlePageName[9];
// The fourth game's opening page: black, without the placeholder text.
extern bool TitleBlackPage;

// Starts the cycle again: no game action, the first page next.
void D_RestartTitleSequence();
// Asks for the next page (a title-cycle demo has ended).
void D_RequestTitleAdvance();

void D_AdvanceTitlePage();
void D_DrawTitlePage();

// The title pages' tick, run by the game tic while they are shown.
void D_TickTitlePage();
// Lets go of the page picture once the game leaves the title pages.
void D_ReleaseTitlePage();

// Page times are seconds; the timer counts whole tics of them.
int D_TitleSecondsToTics(float seconds);

// One step of the fourth game's cycle. Voice is 1-6 for the story panels'
// voice-overs, 0 for none.
struct FVendilTitleStep
{
	int Tics;
	const char *Page;  // null: no picture
	int Voice;
};
// The step an index shows; every index above the table shows the title page.
const FVendilTitleStep &D_VendilTitleStep(int index);
// The voice-over sound of a panel: the teaser editions (GPF_Teaser) use
// their own recordings.
const char *D_VendilVoiceName(int voice, uint32_t profileFlags);
