// Stand-ins for map loading and the level archive until they are built: no map
// is ever found and no level is loaded.
#include "maps/p_saveg.h"
#include "maps/p_setup.h"

bool DemoStartSetupFlag = true;
FSector *LevelSectors = nullptr;
int32_t LevelSectorCount = 0;
FThingRecord PlayerStartSpots[MAXPLAYERS] = {};
FThingRecord *DeathmatchSpots = nullptr;
int32_t DeathmatchSpotCount = 0;

void P_InitPlaySim() {}  // STANDIN
FMapRecord *P_LocateMap(const char *) { return nullptr; }  // STANDIN
void P_PrepareLevel(const char *, int32_t) {}  // STANDIN
void P_ReleaseLevelData() {}  // STANDIN

void P_SerializeThinkersAndDecals(FArchive &, bool) {}  // STANDIN
void P_ArchiveMapState(FArchive &) {}  // STANDIN
void UnarchivePolyobjs(FArchive &) {}  // STANDIN
void P_ArchiveSoundsAndMusic(FArchive &) {}  // STANDIN
void P_SerializePlayerSlots(FArchive &) {}  // STANDIN
