// The title cycle, as the main loop and the frame display see it: the flag
// that asks for the next page, the advance itself and the page drawing.
#pragma once

// Set when the next title page is due; the main loop advances when it sees it.
extern bool TitleAdvancePending;

void D_AdvanceTitlePage();
void D_DrawTitlePage();
