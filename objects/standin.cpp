// Stand-ins for the shared game objects until they are built: no power-up
// changes a player's speed, morphing fails, decals and lightning do not
// appear, and the common actions below do nothing.
#include "objects/a_commonactions.h"
#include "objects/a_itemdefaults.h"
#include "objects/inventory/a_inventory.h"
#include "objects/a_lightning.h"
#include "objects/a_morph.h"
#include "objects/decals.h"

fixed_t INV_SpeedFactor(const AActor *) { return FRACUNIT; }  // STANDIN

void A_FreezeDeathChunks(AActor *) {}  // STANDIN
void A_FreezeDeath(AActor *) {}  // STANDIN

bool P_TransformPlayer(FPlayer *, FObjectClass *) { return false; }  // STANDIN
bool P_RestorePlayerForm(FPlayer *, bool) { return false; }  // STANDIN

void FDecalCatalog::Clear() {}  // STANDIN
void FDecalCatalog::ReadDecalDefinitions() {}  // STANDIN
void DECAL_SpawnImpactByName(const char *, fixed_t, fixed_t, fixed_t, FSide *, uint32_t) {}  // STANDIN
int32_t ImpactDecalCount = 0;  // STANDIN

void P_CreateLightning() {}  // STANDIN
void P_FlashLightningNow() {}  // STANDIN

void ArchiveWallDecals(FArchive &, DBaseDecal *&) {}  // STANDIN

void A_QueueCorpse(AActor *) {}  // STANDIN
void A_DeQueueCorpse(AActor *) {}  // STANDIN
void A_NoBlocking(AActor *) {}  // STANDIN
void A_SetFloorClip(AActor *) {}  // STANDIN
void A_UnSetFloorClip(AActor *) {}  // STANDIN
void A_HideThing(AActor *) {}  // STANDIN
void A_UnHideThing(AActor *) {}  // STANDIN
void A_SetInvulnerable(AActor *) {}  // STANDIN
void A_UnSetInvulnerable(AActor *) {}  // STANDIN
void A_SetReflective(AActor *) {}  // STANDIN
void A_UnSetReflective(AActor *) {}  // STANDIN
void A_SetReflectiveInvulnerable(AActor *) {}  // STANDIN
void A_UnSetReflectiveInvulnerable(AActor *) {}  // STANDIN
void A_SetShootable(AActor *) {}  // STANDIN
void A_UnSetShootable(AActor *) {}  // STANDIN
void A_NoGravity(AActor *) {}  // STANDIN
void A_Gravity(AActor *) {}  // STANDIN
void A_LowGravity(AActor *) {}  // STANDIN
