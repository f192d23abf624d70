// Recovery from a recoverable error in the main loop.
#include <gtest/gtest.h>

#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_save.h"
#include "platform/i_error.h"
#include "play/actors/p_player.h"
#include "ui/menus/m_menu.h"

// Sets each piece of state to a value that recovery has to change, calls D_RecoverFromError once,
// and checks that the player, pending action, mode flags and menu all hold their new values.
TEST(RecoverFromError, DropsToTheConsoleWithPlayerOnePresent)
{
	G_PlayerInGame[0] = 0;
	G_Players[0].PlayerState = 2;
	Game.PendingAction = GA_NewGame;
	SingleTicMode = true;
	SavegameInProgress = true;
	M_MenuOpen = 1;

	D_RecoverFromError();

	EXPECT_EQ(G_PlayerInGame[0], 1);
	EXPECT_EQ(G_Players[0].PlayerState, 0);
	EXPECT_EQ(Game.PendingAction, GA_FullConsole);
	EXPECT_FALSE(SingleTicMode);
	EXPECT_FALSE(SavegameInProgress);
	EXPECT_EQ(M_MenuOpen, 0);
}
