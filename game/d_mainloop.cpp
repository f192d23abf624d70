// The main loop: each iteration runs the tics that are due, updates the sound
// for the listener and draws one frame.
//
// Every iteration runs inside a handler for recoverable errors, so a failing
// level, lump or command ends that game and drops to the console while the
// program runs on.
#include "console/c_console.h"
#include "console/c_print.h"
#include "core/dobject.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_netcmd.h"
#include "game/d_recover.h"
#include "game/d_title.h"
#include "game/g_game.h"
#include "game/g_ticbuild.h"
#include "platform/i_error.h"
#include "platform/i_input.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "sound/music/i_playlist.h"
#include "sound/s_audiolock.h"
#include "sound/s_sound.h"
#include "ui/menus/m_menu.h"

bool SingleTicMode;

namespace
{
int LastSeenGameTic;

// Timed demos run exactly one tic per frame, without the network layer.
void RunSingleTic()
{
	I_UpdateInputMode();
	DObject::ResetDestroyStats();
	D_DispatchEvents();

	G_MakeTicCmd(&Net.ReceivedTicCmds[Game.ConsolePlayerNumber][Net.BuildTicCount % TicRingSize]);
	// Bots turn their bodies while they think; the turn belongs to their
	// commands, which the game tic applies.
	D_SaveBotViews();
	BotController.RunTic(Net.BuildTicCount % TicRingSize);
	D_RestoreBotViews();

	if (TitleAdvancePending)
		D_AdvanceTitlePage();
	C_TickConsole();
	M_TickMenu();
	G_RunGameTic();

	++Net.GameTicCount;
	++Net.BuildTicCount;
	DObject::DestroyPendingObjects();
	D_BeginNetCmdTic();
}

void RunIterationSteps()
{
	if (Net.GameTicCount > LastSeenGameTic)
	{
		LastSeenGameTic = Net.GameTicCount;
		I_BuildSDLKeyTable();
	}

	if (SingleTicMode)
		RunSingleTic();
	else
		TryRunTics();

	{
		// The mixer reads the channels' voices; the guard lets go however
		// the update ends.
		FAudioLock lock;
		S_RefreshChannels(G_Players[Game.ConsolePlayerNumber].viewTarget);
	}
	S_UpdatePlaylist();

	I_UpdateInputMode();
	D_RenderFrame();
}
}  // namespace

void D_RunLoopIteration()
{
	try
	{
		RunIterationSteps();
	}
	catch (const CRecoverableError &error)
	{
		if (error.GetMessage()[0] != '\0')
			C_PrintAtLevel(PL_WARNING, "\n%s\n", error.GetMessage());
		D_RecoverFromError();
	}
}

void D_TeskLoop()
{
	for (;;)
		D_RunLoopIteration();
}
