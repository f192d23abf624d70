// Stand-ins for map loading and the level archive until they are built: a map
// is found when a global lump has its name, but no level is ever loaded.
#include "core/w_wad.h"
#include "maps/p_saveg.h"
#include "maps/p_setup.h"

bool DemoStartSetupFlag = true;
FSector *LevelSectors = nullptr;
int32_t LevelSectorCount = 0;
FSide *LevelSides = nullptr;
int32_t LevelSideCount = 0;
FThingRecord PlayerStartSpots[MAXPLAYERS] = {};
FThingRecord *DeathmatchSpots = nullptr;
int32_t DeathmatchSpotCount = 0;

void P_InitPlaySim() {}  // STANDIN
FMapRecord *P_LocateMap(const char *mapName)  // STANDIN
{
	if (mapName == nullptr || W_FindLumpNum(mapName) < 0)
		return nullptr;
	return new FMapRecord{false, nullptr};
}

void P_PrepareLevel(const char *, int32_t) {}  // STANDIN
void P_ReleaseLevelData() {}  // STANDIN

void P_SerializeThinkersAndDecals(FArchive &, bool) {}  // STANDIN
void P_ArchiveMapState(FArchive &) {}  // STANDIN
void UnarchivePolyobjs(FArchive &) {}  // STANDIN
void P_ArchiveSoundsAndMusic(FArchive &) {}  // STANDIN
void P_SerializePlayerSlots(FArchive &) {}  // STANDIN
