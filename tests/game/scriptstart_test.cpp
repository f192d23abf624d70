// The console's script starts as their net commands run them: on the current
// map, for the sender's body, marked as coming from the network, the always
// form with its flag.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/d_bytestream.h"
#include "game/d_netcmd.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "play/actors/p_player.h"
#include "tests/game/scriptstart_seam.h"
#include "tests/support/scopedstate.h"

TEST(ScriptSpecialNetCommand, ConsoleStartsComeFromTheNetwork)
{
	FScopedState state;
	state.Hold(Game, FGameState{}).Keep(LevelState).Hold(G_Players).Hold(G_PlayerInGame);
	std::vector<std::string> starts;
	state.Hold(ScriptStartLog, &starts);
	Game.GameState = GS_Level;
	G_PlayerInGame[1] = 1;
	strcpy(LevelState.MapName, "MAP07");
	// Script 5 with three arguments, then script 6 with one of four.
	const uint8_t once[] = {0, 5, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF};
	const uint8_t always[] = {0, 6, 1, 0, 0, 0, 9};
	FByteReader first(once, sizeof(once));
	D_ExecuteNetCommand(NCMD_RUNSCRIPT, first, 1);
	FByteReader second(always, sizeof(always));
	D_ExecuteNetCommand(NCMD_RUNSCRIPTALWAYS, second, 1);
	EXPECT_EQ(starts, (std::vector<std::string>{"start 5 on MAP07 args 1,2,-1 always 0 result 0 net 1",
		"start 6 on MAP07 args 9,0,0 always 1 result 0 net 1"}));
}
