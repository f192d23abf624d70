// Map definitions (MAPINFO): the records of maps, clusters and episodes read
// from the built-in texts and every MAPINFO lump, their look-ups, warp
// references and map names built from numbers.
#pragma once

#include <cstdint>

#include "core/name.h"
#include "core/refstring.h"
#include "game/g_levelflags.h"

class FScriptScanner;
class FCompressedMemFile;
struct FDeferredScript;

// Cluster flags.
enum : uint32_t
{
	CLUSTER_Hub = 0x1,
	CLUSTER_ExitTextIsLump = 0x2,
	CLUSTER_EnterTextIsLump = 0x4,
	CLUSTER_PicIsPicture = 0x8,
	CLUSTER_LookupExitText = 0x10,
	CLUSTER_LookupEnterText = 0x20,
};

// A line special that the boss-death action runs when the last monster of
// the class dies.
struct FSpecialAction
{
	FNameRef MonsterClass;
	uint8_t Special;
	int16_t Args[5];
	FSpecialAction *Next;
};

// One map's definition. Strings marked owned are new[] copies freed with the
// record.
struct FLevelDef
{
	char MapName[9];
	int32_t LevelNum;
	char TitlePicture[9];
	char NextMap[9];  // a map name or an end-sequence reference
	char SecretMap[9];
	char Sky1[9];
	int32_t Cluster;
	int32_t ParTime;   // seconds
	int32_t SuckTime;  // minutes
	uint32_t Flags;    // LEVEL_*
	uint32_t Flags2;   // LEVEL2_*
	char *Music;       // owned
	char *LevelName;   // owned; a string-table key with LEVEL_LookupName
	char FadeTable[9];
	int8_t VertWallShade;
	int8_t HorizWallShade;
	char *F1Picture;  // owned
	int32_t MusicOrder;
	FCompressedMemFile *Snapshot;
	int32_t SnapshotVersion;
	FDeferredScript *DeferredScripts;
	char Sky2[9];
	float Sky1Speed;
	float Sky2Speed;
	uint32_t FadeColor;   // 0xRRGGBB
	uint32_t OutsideFog;  // 0xRRGGBB, 0xFF000000 for none
	int32_t CdTrack;
	uint32_t CdId;
	float Gravity;     // 0: sv_gravity
	float AirControl;  // 0: sv_aircontrol
	int32_t WarpNumber;
	int32_t AirSupply;  // seconds
	uint32_t CompatFlags;
	uint32_t CompatMask;
	FNameRef RedirectClass;
	char RedirectMap[9];
	char EnterPicture[9];
	char ExitPicture[9];
	char *InterMusic;  // owned
	int32_t InterMusicOrder;
	char SoundInfo[9];
	char SoundSequence[9];
	char BorderTexture[9];
	int32_t FogDensity;
	int32_t OutsideFogDensity;
	int32_t SkyFog;
	FSpecialAction *SpecialActions;  // owned list
	float TeamDamage;  // 0: teamdamage
};

// A group of maps sharing intermission texts, music and hub behaviour.
struct FClusterDef
{
	int32_t ClusterNum;
	char FlatName[9];  // a flat, or a picture with CLUSTER_PicIsPicture
	char *ExitText;    // owned
	char *EnterText;   // owned
	char *Music;       // owned
	int32_t MusicOrder;
	uint32_t Flags;  // CLUSTER_*
	int32_t CdTrack;
	char *ClusterName;  // owned
	uint32_t CdId;
};

// An entry of the episode menu.
struct FEpisode
{
	char MapName[9];
	char *Name;  // owned: a text, or a picture name when IsText is false
	bool IsText;
	char Key;  // lower case; 0 for none
	bool NoSkillMenu;
};

constexpr int MaxEpisodes = 8;
extern FEpisode G_Episodes[MaxEpisodes];
extern int G_EpisodeCount;
// Whether the episode menu offers the episode: the loaded data has its first
// map. The built-in texts list every episode of a game; an edition that lacks
// an episode's maps does not offer it.
bool G_IsEpisodeOffered(int index);

// The map and cluster definitions read so far.
int G_LevelDefCount();
FLevelDef *G_LevelDefAt(int index);
int G_ClusterDefCount();
FClusterDef *G_ClusterDefAt(int index);

// Builds the game's default episode list when no episode exists.
void G_SetDefaultEpisodes();
// Reads the built-in map definitions of the game, then every MAPINFO lump.
void G_ParseMapInfo();
// Frees every definition and episode (an exit function).
void G_UnloadMapInfo();
// Reads one text of map definitions.
void G_ReadMapInfoText(int lump);
// Resets the defaults record to the built-in defaults.
void G_SetLevelDefDefaults(FLevelDef *definition);

// One keyword of a map or cluster block.
struct FMapInfoKeyword;
extern const FMapInfoKeyword MapKeywords[];
extern const FMapInfoKeyword ClusterKeywords[];
// Reads keywords of the table into the definition until a top-level keyword
// (pushed back) or the end of the text; flags and flags2 collect the flag
// words.
void G_ReadMapInfoBlock(FScriptScanner &sc, const FMapInfoKeyword *keywords, FLevelDef *level,
	FClusterDef *cluster, uint32_t &flags, uint32_t &flags2);
// The words that begin a top-level block (null-terminated).
extern const char *const MapInfoTopLevelWords[];
// A map-name value: a number becomes "MAP" and two digits ("&wt@" and two
// digits in a text that numbers its maps), an end word an end-sequence
// reference, a "file:" name an empty field, anything else its first 8
// characters upper-cased.
void G_ReadMapNameValue(FScriptScanner &sc, char *field9);
// A decimal number of a name, held to the int32 range.
int32_t G_ParseMapNumber(const char *text);
// Whether the current text numbers its maps (set by a map block named by a
// number, until the end of the text).
extern bool MapInfoNumberedMaps;

// The definition of the map (first 8 characters, any case), else the defaults
// record; never null.
FLevelDef *G_FindLevelDef(const char *mapName);
// The first definition with the level number, else null.
FLevelDef *G_FindLevelDefByNumber(int levelNum);
// The last definition with the warp number, else null.
FLevelDef *G_FindLevelDefByWarpNumber(int warpNumber);
// The cluster record, else an empty record; never null.
FClusterDef *G_FindClusterDef(int clusterNum);
// Appends an empty cluster record with the number.
FClusterDef *G_AddClusterDef(int clusterNum);

// A name of the form "&wt@NN" names the level with that warp number: the
// 8-character map name is written over it (the buffer holds at least 9
// characters) and the result is true. Otherwise false; with convert an
// unresolved warp reference becomes "MAP" and its two digits.
bool G_ResolveWarpName(char *name, bool convert);

// "MAP" and the two-digit map number in games that number their maps, else
// "E", the episode, "M" and the map.
FRefString G_BuildMapName(int episode, int map);
