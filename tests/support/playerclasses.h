// The one-class player-class list a running game always has, for tests whose
// savegames carry player records: a record's class number must name a class.
#pragma once

#include "play/actors/actor.h"
#include "play/actors/p_player.h"
#include "tests/support/scopedstate.h"

inline FScopedState &HoldOnePlayerClass(FScopedState &state)
{
	return state.Hold(PlayerClassList, std::vector<FPlayerClassEntry>{{&APlayerPawn::StaticClass, 0, {}}});
}
