// The restart of the title cycle, which start-up asks for when no game is to
// begin at once. The main loop shows the first page at its next iteration.
#include "game/d_title.h"

#include "game/g_game.h"

int TitlePageIndex;

void D_RestartTitleSequence()
{
	Game.PendingAction = GA_Nothing;
	TitlePageIndex = -1;
	TitleAdvancePending = true;
}
