// The one game state object; its defaults are those of a program starting up.
#include "game/g_gamestate.h"

FGameState Game;
