// Stand-ins for the shared game objects until they are built: lightning
// does not appear.
#include "objects/a_itemdefaults.h"
#include "objects/a_lightning.h"
#include "objects/a_quake.h"

void P_CreateLightning() {}  // STANDIN
void P_FlashLightningNow() {}  // STANDIN

bool P_LaunchQuakes(AActor *, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }  // STANDIN
