// The one-class player-class list a running game always has, for tests whose
// savegames carry player records: a record's class number must name a class.
#pragma once

#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "tests/support/scopedstate.h"

inline FPlayerClassEntry TestPlayerClass = {&APlayerPawn::StaticClass};

inline FScopedState &HoldOnePlayerClass(FScopedState &state)
{
	return state.Hold(PlayerClassList, &TestPlayerClass).Hold(PlayerClassCount, 1);
}
