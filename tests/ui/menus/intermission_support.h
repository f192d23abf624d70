// What the intermission tests share: the menu tests' recording screen, test
// font and heard local sounds, with the music started and the bots removed
// heard too, and the intermission, players, level and game-flow state and the
// settings it reads put back afterwards.
#pragma once

#include <string>
#include <vector>

#include "console/c_cvars.h"
#include "game/g_game.h"
#include "tests/ui/menus/menu_support.h"

EXTERN_CVAR(Bool, wi_percents)
EXTERN_CVAR(Bool, wi_showtotaltime)
EXTERN_CVAR(Bool, wi_noautostartmap)

// Songs asked for (by name) and bot removals ("full" or "partial") while an
// intermission test runs; the calls go on to the engine otherwise.
extern std::vector<std::string> Music;
extern std::vector<std::string> BotRemovals;

class IntermissionTest : public MenuTest
{
protected:
	void SetUp() override;
};
