// Stand-ins for the world mechanics until they are built: no
// special thinker, no terrain table, no line-special handler
// beyond those that do nothing.
#include "play/world/p_specials.h"
#include "play/world/p_terrain.h"

void P_CreateLevelSpecials() {}  // STANDIN
// The line specials whose handlers are not built yet do nothing.
int32_t LS_Standin(FLine *, AActor *, bool, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }  // STANDIN
void P_CheckTerrainDamage(FPlayer *, const FTerrainRecord &) {}  // STANDIN
