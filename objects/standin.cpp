// Stand-ins for the shared game objects until they are built: lightning
// does not appear.
#include "objects/a_itemdefaults.h"
#include "objects/a_lightning.h"

void P_CreateLightning() {}  // STANDIN
void P_FlashLightningNow() {}  // STANDIN

