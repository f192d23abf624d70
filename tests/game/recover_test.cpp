// Recovery from a recoverable error in the main loop.
#include <gtest/gtest.h>

#include "game/d_main.h"
#include "game/d_recover.h"
#include "game/g_game.h"
#include "game/g_save.h"
#include "play/actors/p_player.h"
#include "tests/support/scopedstate.h"
#include "ui/menus/m_menu.h"

// Every value starts at something other than what is expected after D_RecoverFromError: player one
// out of the game, life state 2, a new game pending. A recovery that left one of the six alone
// would fail its check.
TEST(RecoverFromError, DropsToTheConsoleWithPlayerOnePresent)
{
	FScopedState state;
	state.Hold(G_PlayerInGame[0], 0).Hold(G_Players[0].lifeState, 2).Hold(Game.PendingAction, GA_NewGame);
	state.Hold(SingleTicMode, true).Hold(SavegameInProgress, true).Hold(M_MenuOpen, 1);

	D_RecoverFromError();

	EXPECT_EQ(G_PlayerInGame[0], 1);
	EXPECT_EQ(G_Players[0].lifeState, 0);
	EXPECT_EQ(Game.PendingAction, GA_FullConsole);
	EXPECT_FALSE(SingleTicMode);
	EXPECT_FALSE(SavegameInProgress);
	EXPECT_EQ(M_MenuOpen, 0);
}
