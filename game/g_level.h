// Level flow and level snapshots, as other modules see them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/c_cvars.h"
#include "core/refstring.h"
#include "game/g_gamestate.h"
#include "game/g_levelflags.h"

struct FLevelDef;

// Room for "file:" and a path in the level state's map name.
constexpr size_t LevelMapNameSize = 1024;

// Resets the player records for a new game.
void G_ResetPlayersForNewGame();
// Deletes every stored level snapshot.
void G_ClearLevelSnapshots();

// Whether map loading can find the map (a lump name, or a "file:" path).
bool G_MapExists(const char *name);

// Starts a game on the map; a title level is the playable stand-in for the
// title pages.
void G_BeginNewGame(const char *mapName, bool titleLevel);

// Ends the level normally, towards its next map, at the start of the next
// game tic (game action 8).
void G_LeaveLevel(int startPosition, bool keepFacing);
// The name a level shows; null means the current level, whose name in the
// level state is refreshed too.
FRefString G_LevelDisplayName(const FLevelDef *definition);
// Whether players may look up and down: the level's flags may decide,
// otherwise the server setting does.
bool G_FreelookAllowed();

// The game actions that change the level, performed by the game tic. Each
// sets the next game action itself.
// Enters the map named in the level state; a start position of -1 reuses the
// stored one.
void G_EnterLevel(int startPosition, bool autosave);
// Game action 2: a new game on the deferred map and skill.
void G_PerformDeferredNewGame();
// Game action 8: the level is over; on to the intermission or the next map.
void G_CompleteLevel();
// Game action 10: enters the next map after the intermission or finale.
void G_AdvanceToNextLevel();

// The current level: what level entry copied from its map definition, the
// running counts and times, and the per-sector values the play code keeps.
struct FLevelState
{
	int32_t HubTime;    // tics; runs on across the levels of a hub
	int32_t LevelTime;  // tics in this level; zeroed at each entry
	int32_t TotalTime;  // tics of the whole game
	int32_t StartTic;   // game tic at level start
	int32_t ParTime;    // seconds
	int32_t SuckTime;   // minutes
	FLevelDef *LevelDef;
	int32_t Cluster;
	uint32_t ClusterFlags;
	int32_t LevelNum;
	int32_t MapLump;  // set by map loading
	char LevelName[64];
	// A lump name (8 characters) or a whole "file:" path from the local user.
	char MapName[LevelMapNameSize];
	char NextMap[9];  // may hold an end-sequence reference
	char SecretMap[9];
	uint32_t Flags;   // LEVEL_*
	uint32_t Flags2;  // LEVEL2_*
	uint32_t FadeColor;
	uint32_t OutsideFog;
	const char *Music;  // borrowed from the definition
	int32_t MusicOrder;
	int32_t CdTrack;
	uint32_t CdId;
	char Sky1[9];
	char Sky2[9];
	float Sky1Speed;
	float Sky2Speed;
	int32_t TotalSecrets;
	int32_t FoundSecrets;
	int32_t TotalItems;
	int32_t FoundItems;
	int32_t TotalMonsters;
	int32_t KilledMonsters;
	float Gravity;
	int32_t AirControl;   // 16.16
	int32_t AirFriction;  // 16.16
	int32_t AirSupply;    // tics
	// Two 32-bit amounts (x, y) per sector; null until a scroller needs them.
	int32_t *SectorScrolls;
	int8_t VertWallShade;
	int8_t HorizWallShade;
	uint8_t SnapshotRestored;
	const char *F1Picture;  // borrowed from the definition
	float TeamDamage;
	// Compatibility bits the level's map definition decides, and their
	// values there; zero while no level is loaded.
	uint32_t CompatMask;
	uint32_t CompatFlags;

	// Allocates the zeroed scroll amounts of every sector on first use; a
	// negative sector number asks for nothing.
	void AllocSectorScrolls(int sector);
	// Zeroes the scroll amounts when they exist.
	void ClearSectorScrolls();
};


// Ends the level towards the map, entering it at the start position; a next
// skill of -1 keeps the current one.
void G_RequestLevelChange(const char *mapName, int startPosition, bool keepFacing, int nextSkill,
                          bool noIntermission, bool resetInventory, bool noMonsters);

extern FLevelState LevelState;

// Server settings of the play physics; their callbacks update the level state.
EXTERN_CVAR(Float, sv_gravity)
EXTERN_CVAR(Float, sv_aircontrol)

// Fills the level state from the definition of the map named in it (level
// entry).
void G_InitLevelState();
// Recomputes the level's air friction from its air control.
void G_UpdateAirControl();
// Stores the map name: a "file:" name whole, when it fits (false when it does
// not), any other name as its first 8 characters.
bool G_SetLevelMapName(const char *name);
// The level's next map.
const char *G_NextMapName();
// Whether players may crouch or jump: the level's flags may decide, otherwise
// the server setting does.
bool G_CrouchAllowed();
bool G_JumpAllowed();

// ---- Game flow -------------------------------------------------------------

// One player's line of the level-end record: 14 32-bit words.
struct FLevelEndPlayer
{
	int32_t InGame;  // 0 or 1
	int32_t Kills;
	int32_t Items;
	int32_t Secrets;
	int32_t Time;  // tics; the hub time
	int32_t Frags[8];
	int32_t FragCount;
};

// What the intermission shows of the level just finished. Hub statistics keep
// copies of it byte for byte, so its layout is fixed: 130 32-bit words. The
// name fields hold 8 characters without a terminator; the next map may be an
// end-sequence reference.
struct FLevelEndInfo
{
	int32_t Cluster;      // cluster number - 1
	int32_t NextCluster;  // cluster number - 1
	char CurrentMap[8];
	char NextMap[8];
	char TitlePicture[8];
	char NextTitlePicture[8];
	int32_t TotalMonsters;
	int32_t TotalItems;
	int32_t TotalSecrets;
	int32_t MaxFrags;  // always 0
	int32_t ParTime;   // tics
	int32_t SuckTime;  // minutes
	int32_t TotalTime;  // tics
	int32_t ConsolePlayer;
	FLevelEndPlayer Players[8];
};
static_assert(sizeof(FLevelEndPlayer) == 14 * 4);
static_assert(sizeof(FLevelEndInfo) == 520);

extern FLevelEndInfo LevelEndInfo;

// The state that carries a game from one level to the next. Map names are
// lump names (8 characters) or, from the local user only, whole "file:" names.
struct FGameFlow
{
	char NextMap[LevelMapNameSize];      // where the level change goes
	int32_t StartPosition;               // player start of the next entry; 0 normal
	bool KeepFacing;                     // travelling players keep angle and pitch
	bool ResetInventory;                 // players lose their inventory at the change
	bool NoMonsters;                     // the next level spawns no monsters
	int32_t PendingSkill = -1;           // applied at the next entry; -1 none
	bool Unloading;                      // the unloading scripts run
	char DeferredMap[LevelMapNameSize];  // map of a deferred new game
	int32_t DeferredSkill = -1;          // -1 keeps the current skill
	bool LoadingSavegame;                // a savegame is being restored
	bool TimingStartPending = true;      // the first entry of a timed demo starts the clock
	int32_t StoredClasses[8];            // each player's class at the last new game
};
extern FGameFlow GameFlow;

// The texture numbers of the sky: the game's sky flat and the level's two sky
// walls, looked up at level entry.
extern int LevelSkyFlat;
extern int LevelSky1Texture;
extern int LevelSky2Texture;

// Asks for a new game on the map (a warp reference resolves) at the skill, -1
// keeping the current one; it starts on the tic after next (game action 3).
void G_DeferNewGame(const char *mapName, int skill);
// Ends the level through its secret exit: to the secret map when there is one
// that exists, else to the next map.
void G_LeaveLevelSecret(int startPosition);
// The map the secret exit would go to.
const char *G_SecretExitMapName();
// Sets game action 10 and starts the finale that is due, if any.
void G_EndIntermission();
// Resets one player record for a spawn, keeping what lasts a whole game.
void G_ResetPlayerForRespawn(int player);
// The level-end clean-up of one player; mode 0 stays in a hub, 1 leaves it
// for another hub, 2 for a cluster that is no hub.
void G_PlayerLeaveLevel(int player, int changeMode, bool resetInventory);
// The bodies of living players leave the world, with their inventory, to wait
// for the next level; once map loading placed the players, they take over
// from the bodies it spawned.
void G_PrepareTravel();
void G_CompleteTravel();

// Hub statistics and level snapshots.
void G_UpdateHubStats(int changeMode, int cluster, FLevelEndInfo *info);
void G_StoreLevelSnapshot();
// returning is false while a savegame is being loaded.
void G_RestoreLevelSnapshot(bool returning);
