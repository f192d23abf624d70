// Stand-ins for the game module until it is built: start-up returns at once,
// no game, demo, savegame or network game is running.
#include "game/d_gamedata.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_save.h"

bool SingleTicMode;
int GameAction = GA_Nothing;
int GameState = GS_Startup;
bool DemoRecording;
bool DemoPlayback;
bool SavegameInProgress;

void D_Startup() {}  // STANDIN
void G_EndDemo() {}  // STANDIN
void G_ResetPlayersForNewGame() {}  // STANDIN
void G_ClearLevelSnapshots() {}  // STANDIN
void D_QuitNetGame() {}  // STANDIN
void D_ClearNetTables() {}  // STANDIN
const char *D_DataSetTitle(int) { return ""; }  // STANDIN
