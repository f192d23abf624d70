// Ending what the game is doing. After a recoverable error reached the main
// loop, whatever was running ends and the full-screen console comes up while
// the program runs on; at exit, what would be lost unwritten is finished.
#include "game/d_recover.h"

#include "game/d_main.h"
#include "game/d_net.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_save.h"
#include "platform/i_error.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "ui/menus/m_menu.h"
#include "video/v_video.h"

void D_RecoverFromError()
{
	// The error may have come while the screen was locked.
	if (ScreenFrameBuffer != nullptr)
		ScreenFrameBuffer->Unlock();
	BotController.RemoveAllBots(true);
	D_QuitNetGame();
	// A demo cut short by the error has no timing to report and no title page
	// to go on to; a recording keeps what it has.
	G_CancelDemoPlayback();
	if (DemoRecording)
		G_EndDemo();
	Net.ClearTables();
	G_ResetPlayersForNewGame();
	G_PlayerInGame[0] = 1;
	Game.PendingAction = GA_FullConsole;
	SingleTicMode = false;
	// A failed save must not keep blocking quit and exit.
	SavegameInProgress = false;
	G_Players[0].lifeState = PST_Live;
	M_MenuOpen = 0;
}

void D_QuitGame()
{
	I_SetProgramExiting();
	if (DemoRecording)
		G_EndDemo();
	G_ClearLevelSnapshots();
}
