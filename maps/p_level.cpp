// The current level's arrays and the blockmap and reject storage: owned by
// map loading from level load to level release, read by every module that
// walks the map.
#include "maps/p_setup.h"
#include "maps/r_defs.h"

FVertex *LevelVertices = nullptr;
int32_t LevelVertexCount = 0;
FSector *LevelSectors = nullptr;
int32_t LevelSectorCount = 0;
FSide *LevelSides = nullptr;
int32_t LevelSideCount = 0;
FLine *LevelLines = nullptr;
int32_t LevelLineCount = 0;
FSeg *LevelSegs = nullptr;
int32_t LevelSegCount = 0;
FSubsector *LevelSubsectors = nullptr;
int32_t LevelSubsectorCount = 0;
FNode *LevelNodes = nullptr;
int32_t LevelNodeCount = 0;

fixed_t BlockmapOriginX = 0;
fixed_t BlockmapOriginY = 0;
int32_t BlockmapColumns = 0;
int32_t BlockmapRows = 0;
int32_t *BlockmapCellStarts = nullptr;
int32_t *BlockmapLineLists = nullptr;
FBlockLink **BlockmapThingLinks = nullptr;
FPolyLink **BlockmapPolyLinks = nullptr;
int32_t WalkStamp = 0;

uint8_t *RejectMatrix = nullptr;

FThingRecord PlayerStartSpots[MAXPLAYERS] = {};
FThingRecord *DeathmatchSpots = nullptr;
int32_t DeathmatchSpotCount = 0;
