// The title cycle, as the main loop, the frame display and start-up see it:
// the flag that asks for the next page, the page index, the restart, the
// advance itself and the page drawing.
#pragma once

// Set when the next title page is due; the main loop advances when it sees it.
extern bool TitleAdvancePending;
// The page the cycle shows; -1 starts it again from the beginning.
extern int TitlePageIndex;

// Starts the cycle again: no game action, the first page next.
void D_RestartTitleSequence();

void D_AdvanceTitlePage();
void D_DrawTitlePage();

// The title pages' tick, run by the game tic while they are shown.
void D_TickTitlePage();
// Lets go of the page picture once the game leaves the title pages.
void D_ReleaseTitlePage();
