// Stand-ins for the shared game objects until they are built: decals and
// lightning do not appear.
#include "objects/a_itemdefaults.h"
#include "objects/a_lightning.h"
#include "objects/a_quake.h"
#include "objects/decals.h"

void FDecalCatalog::Clear() {}  // STANDIN
void FDecalCatalog::ReadDecalDefinitions() {}  // STANDIN
void DECAL_SpawnImpactByName(const char *, fixed_t, fixed_t, fixed_t, FSide *, uint32_t) {}  // STANDIN
int32_t ImpactDecalCount = 0;  // STANDIN

void P_CreateLightning() {}  // STANDIN
void P_FlashLightningNow() {}  // STANDIN

bool P_LaunchQuakes(AActor *, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }  // STANDIN

void ArchiveWallDecals(FArchive &, DBaseDecal *&) {}  // STANDIN
