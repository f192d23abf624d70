// Stand-ins for map loading and the level archive until they are built: a map
// is found when a global lump has its name (or, for a "file:" name, when the
// file opens), but no level is ever loaded; of the level archive only the
// thinkers are written and read.
#include <cstdint>
#include <cstdio>

#include "core/dthinker.h"
#include "core/files.h"
#include "core/w_wad.h"
#include "maps/p_saveg.h"
#include "maps/p_setup.h"
#include "play/actors/p_player.h"

bool DemoStartSetupFlag = true;
FSector *LevelSectors = nullptr;
int32_t LevelSectorCount = 0;
FSide *LevelSides = nullptr;
int32_t LevelSideCount = 0;
FThingRecord PlayerStartSpots[MAXPLAYERS] = {};
FThingRecord *DeathmatchSpots = nullptr;
int32_t DeathmatchSpotCount = 0;

void P_InitPlaySim() {}  // STANDIN
// A "file:" name is a file of the local file system; any other name a lump.
FMapRecord *P_LocateMap(const char *mapName)  // STANDIN
{
	if (mapName == nullptr)
		return nullptr;
	if (W_CompareNoCaseN(mapName, "file:", 5) == 0)
	{
		FILE *file = fopen(mapName + 5, "rb");
		if (file == nullptr)
			return nullptr;
		long length = -1;
		if (fseek(file, 0, SEEK_END) == 0)
			length = ftell(file);
		if (length < 0 || length > INT32_MAX || fseek(file, 0, SEEK_SET) != 0)
		{
			fclose(file);
			return nullptr;
		}
		return new FMapRecord{true, new FileReader(file, int32_t(length))};
	}
	if (W_FindLumpNum(mapName) < 0)
		return nullptr;
	return new FMapRecord{false, nullptr};
}

// Nobody gets a body, but every player in the game counts as placed: a player
// still waiting to be spawned would restart the level on every tic.
void P_PrepareLevel(const char *, int32_t)  // STANDIN
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (G_PlayerInGame[i])
			G_Players[i].PlayerState = PST_Live;
	}
}
void P_ReleaseLevelData() {}  // STANDIN

// The thinkers travel; decals do not exist yet.
void P_SerializeThinkersAndDecals(FArchive &arc, bool returning)  // STANDIN
{
	DThinker::ArchiveAllThinkers(arc, returning);
}
void P_ArchiveMapState(FArchive &) {}  // STANDIN
void UnarchivePolyobjs(FArchive &) {}  // STANDIN
void P_ArchiveSoundsAndMusic(FArchive &) {}  // STANDIN
void P_SerializePlayerSlots(FArchive &) {}  // STANDIN
