// The level sequence of a game: a new game, the entry into a level, the
// requests that end it, the end-of-level bookkeeping and the hand-over to the
// intermission or a finale, and the entry into the next level afterwards.
//
// Requests only record what is wanted and set a game action; the game tic
// performs the action at the start of the next tic, at the same point on every
// machine and in every demo.
#include "game/g_level.h"

#include <cstring>

#include "actordefs/info.h"
#include "console/c_buttons.h"
#include "console/c_console.h"
#include "console/c_cvars.h"
#include "console/c_print.h"
#include "core/m_random.h"
#include "core/w_wad.h"
#include "game/d_gameflags.h"
#include "game/d_gameprofile.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/g_autosaver.h"
#include "game/g_demo.h"
#include "game/g_endseq.h"
#include "game/g_game.h"
#include "game/g_gamevars.h"
#include "game/g_mapinfo.h"
#include "game/g_playercmds.h"
#include "game/g_save.h"
#include "game/g_skill.h"
#include "game/g_ticbuild.h"
#include "maps/p_setup.h"
#include "objects/inventory/a_inventory.h"
#include "objects/a_lightning.h"
#include "platform/i_error.h"
#include "play/actors/actor.h"
#include "play/actors/b_bot.h"
#include "play/actors/p_player.h"
#include "render/r_main.h"
#include "scripting/p_script.h"
#include "scripting/p_scriptvars.h"
#include "sound/s_sound.h"
#include "ui/menus/am_automap.h"
#include "ui/menus/f_finale.h"
#include "ui/menus/m_menu.h"
#include "ui/menus/wi_intermission.h"
#include "ui/statusbar/sbar.h"
#include "video/v_texture.h"
#include "video/v_video.h"

// Filled when a level is completed, then read twice: by the intermission, and by
// G_AdvanceToNextLevel, which takes the next map from it. It must stay unchanged between those two
// steps.
FLevelEndInfo LevelEndInfo;
FGameFlow GameFlow;
int LevelSkyFlat;
int LevelSky1Texture;
int LevelSky2Texture;

namespace
{
FRandomStream PlayerClassRandom("RandomPlayerClassChoice");


// Frames without a wipe while moving inside a hub.
constexpr int HubNoWipeFrames = 35;

// Change modes of a level end.
constexpr int ChangeWithinHub = 0;
// The third mode, a cluster that is no hub, is the plain 2 that ChangeModeTowards returns.
constexpr int ChangeToHub = 1;

// Separator bar of the level-entry line: left end, 31 middles, right end.
#define SEPARATOR_BAR "\035\036\036\036\036\036\036\036\036\036\036\036\036\036\036\036" \
                      "\036\036\036\036\036\036\036\036\036\036\036\036\036\036\036\036\037"

// Redraw counters start from this number so that a redraw reaches each page of the frame buffer.
// Without a frame buffer it is 1.
int DisplayPages() { return ScreenFrameBuffer != nullptr ? ScreenFrameBuffer->NumPages() : 1; }

bool IsFileMapName(const char *name) { return W_CompareNoCaseN(name, "file:", 5) == 0; }

// Copies a map name of at most 8 characters, or an end-sequence reference,
// whose 8 bytes are copied whole: its index may hold a zero byte.
void CopyMapName8(char *destination9, const char *name)
{
	// Clearing all nine bytes first supplies both padding and terminator: "MAP01" becomes five
	// characters and four zero bytes, and a longer name is cut after its eighth character.
	memset(destination9, 0, 9);
	if (G_IsEndSequenceRef(name))
	{
		memcpy(destination9, name, EndSequenceRefLength);
		return;
	}
	memcpy(destination9, name, strnlen(name, 8));
}

// The 8-byte unterminated form of a 9-byte field.
void CopyField8(char *destination8, const char *field9)
{
	// The detour through a padded copy means that the eight bytes written are all defined, even
	// for a short name. An eight-character name simply loses its terminator.
	char copy[9];
	CopyMapName8(copy, field9);
	memcpy(destination8, copy, 8);
}

// The product is formed in 64 bits, where two 32-bit factors cannot overflow, and is then held to
// the 32-bit range: 100000000 times 35 would be 3500000000 and comes back as 2147483647.
int32_t SaturatingMul(int32_t value, int32_t factor)
{
	const int64_t product = int64_t(value) * factor;
	if (product > INT32_MAX)
		return INT32_MAX;
	if (product < INT32_MIN)
		return INT32_MIN;
	return int32_t(product);
}

bool IsDeathmatch() { return deathmatch != 0; }

// Runs for a new game and for a change to another hub. The global script variables outlive a hub,
// so only StartFreshGameState clears those.
void ClearWorldScriptState()
{
	memset(ScriptWorldVars, 0, sizeof(ScriptWorldVars));
	P_ClearWorldArrays();
}

// The bar of the running game, or the base bar when it has none.
FBaseStatusBar *CreateStatusBar(bool titleLevel)
{
	if (titleLevel)
		return new FBaseStatusBar(0);
	static FBaseStatusBar *(*const creators[])() = {
		CreateTeskStatusBar, CreateMorvaneStatusBar, CreateTalvoStatusBar, CreateVendilStatusBar};
	// Runs parallel to the creators above: the entry at an index names the game whose bar the
	// creator at the same index builds. Add or reorder entries in both arrays together.
	static const uint32_t gameTypes[] = {GAME_Tesk, GAME_Morvane, GAME_Talvo, GAME_Vendil};
	FBaseStatusBar *bar = nullptr;
	for (size_t i = 0; i < sizeof(gameTypes) / sizeof(gameTypes[0]); ++i)
	{
		if (GameProfile.GameType == gameTypes[i])
			bar = creators[i]();
	}
	return bar != nullptr ? bar : new FBaseStatusBar(0);
}

void ReplaceStatusBar(bool titleLevel)
{
	delete StatusBar;
	StatusBar = CreateStatusBar(titleLevel);
	StatusBar->FollowPlayer(&G_Players[Game.ConsolePlayerNumber]);
	StatusBar->ResetForNewGame();
}

// Deferred scripts and the visited mark live in the level definitions, not in the snapshots, so
// they need their own pass or they would leak into the next game.
void ForgetLevelHistory()
{
	G_ClearLevelSnapshots();
	for (int i = 0; i < G_LevelDefCount(); ++i)
	{
		FLevelDef *level = G_LevelDefAt(i);
		P_FreeDeferredScripts(level->DeferredScripts);
		level->Flags &= ~LEVEL_Visited;
	}
}

void ClampSkill()
{
	// With five skills a value of 7 becomes 4, and a negative value becomes 0. When no skills are
	// defined there is no upper limit to hold to, and the value stays as it is.
	const int count = G_SkillCount();
	if (skill < 0)
		skill = 0;
	else if (count > 0 && skill >= count)
		skill = count - 1;
}

// Each player's class for the new game: the one the player chose, or a draw
// for a random choice and for absent players.
void ChoosePlayerClasses()
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		FPlayer &player = G_Players[i];
		int choice = player.playerInfo.PlayerClass;
		if (choice < 0 || !G_PlayerInGame[i])
		{
			// The byte is drawn before the class count is tested, so the stream advances equally
			// even without classes. A draw of 200 with three classes gives class 2. Draws happen
			// in player order and only for random or absent players, so machines in one game must
			// agree on both to get the same classes.
			const int draw = PlayerClassRandom.NextByte();
			choice = P_PlayerClassCount() > 0 ? draw % P_PlayerClassCount() : 0;
		}
		GameFlow.StoredClasses[i] = choice;
		player.classIndex = uint8_t(choice);
		player.bodyClass = nullptr;
	}
}

void StartFreshGameState()
{
	// The seed is stepped and the streams are reseeded before any class is drawn below; a seed of
	// 5 becomes 15 / 2 = 7. A network game keeps its seed, because a step made on one machine
	// alone would part it from the others.
	if (!Game.NetworkGame)
	{
		RandomGlobalSeed = uint32_t(RandomGlobalSeed * 3u) >> 1;
		FRandomStream::SeedAll();
	}
	ClearWorldScriptState();
	memset(ScriptGlobalVars, 0, sizeof(ScriptGlobalVars));
	P_ClearGlobalArrays();
	LevelState.HubTime = 0;
	LevelState.LevelTime = 0;
	LevelState.TotalTime = 0;
	// In a multiplayer deathmatch the classes and StoredClasses stay as they were.
	if (!(Game.MultiplayerGame && IsDeathmatch()))
		ChoosePlayerClasses();
	for (FPlayer &player : G_Players)
		player.lifeState = PST_Entering;
}

// Needs the sky names that G_InitLevelState put into the level state, and sets all three texture
// numbers before R_PrepareSky runs.
void LookUpSkies()
{
	LevelSkyFlat = R_LookupTexture(GameProfile.SkyFlat, USE_Flat);
	LevelSky1Texture = R_LookupTextureWarn(LevelState.Sky1, USE_Wall);
	LevelSky2Texture = R_LookupTextureWarn(LevelState.Sky2, USE_Wall);
	R_PrepareSky();
}

// Must run before the map is loaded, since loading places the players. In a deathmatch everyone in
// the game enters afresh; otherwise only the dead do, and living players keep their state for the
// travel.
void PreparePlayersForEntry()
{
	const bool clearFrags = (IsDeathmatch() || alwaysapplydmflags) && !sv_keepfrags;
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		FPlayer &player = G_Players[i];
		if (G_PlayerInGame[i] && (IsDeathmatch() || player.lifeState == PST_Dead))
			player.lifeState = PST_Entering;
		// The counts per opponent start again on each level, while the total in fragScore is
		// cleared only under the rule above.
		memset(player.frags, 0, sizeof(player.frags));
		if (clearFrags)
			player.fragScore = 0;
	}
}

// Requests and sums the tic-command builder collected for the old level.
void ClearTicBuilderRequests()
{
	// Anything left here would go into the first commands of the new level, although it was asked
	// for in the old one.
	ItemToUse = nullptr;
	ItemToDrop = nullptr;
	MouseMotionX = 0;
	MouseMotionY = 0;
	LandRequested = false;
	TurnAroundRequested = false;
	SaveRequested = false;
	PauseRequested = false;
	PendingViewYaw = 0;
	PendingViewPitch = 0;
}

// A level may send players who carry a given item elsewhere.
bool ShouldRedirect(const FLevelDef *level)
{
	// A redirection needs both a map and an item class. One player in the game carrying the item
	// is enough to send everyone, and the class must match by name exactly: a derived class does
	// not count.
	if (level->RedirectMap[0] == '\0' || level->RedirectClass == FNameRef())
		return false;
	bool carried = false;
	for (int i = 0; i < MAXPLAYERS && !carried; ++i)
	{
		const AActor *body = G_Players[i].body;
		if (!G_PlayerInGame[i] || body == nullptr)
			continue;
		for (AInventory *item = body->invchain; item != nullptr && !carried; item = item->invchain)
			carried = item->FetchClass()->TypeName == level->RedirectClass;
	}
	// If the redirection map cannot be found, the answer is no and the original target stands.
	return carried && G_MapExists(level->RedirectMap);
}

void StandUp(FPlayer &player)
{
	player.crouchScale = FRACUNIT;
	player.crouchEyeOffset = 0;
	player.crouchEyeDelta = 0;
	player.crouchMotion = 0;
	player.crouchToggle = 0;
}

// Clears the unloading flag however the scripts end.
struct FUnloadingScope
{
	// G_RequestLevelChange refuses requests while this flag is set, so a flag left behind would
	// block every later exit. The destructor also runs when an exception leaves the scope.
	FUnloadingScope() { GameFlow.Unloading = true; }
	~FUnloadingScope() { GameFlow.Unloading = false; }
	// A copy would clear the flag in its own destructor while the scripts still run.
	FUnloadingScope(const FUnloadingScope &) = delete;
	FUnloadingScope &operator=(const FUnloadingScope &) = delete;
};

void FillPlayerRecords(FLevelEndInfo &info)
{
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		const FPlayer &player = G_Players[i];
		FLevelEndPlayer &line = info.Players[i];
		// Absent players get a full line too, so readers have to check InGame before they use the
		// counts.
		line.InGame = G_PlayerInGame[i] ? 1 : 0;
		line.Kills = player.monstersKilled;
		line.Items = player.itemsFound;
		line.Secrets = player.secretsFound;
		line.Time = LevelState.HubTime;
		// Copies the size of the record's array, 32 bytes, so the player's own array must hold at
		// least eight 32-bit counts.
		memcpy(line.Frags, player.frags, sizeof(line.Frags));
		line.FragCount = player.fragScore;
	}
}

// Fills the level-end record and returns the next level's definition.
FLevelDef *FillLevelEndInfo(bool changedByCommand)
{
	FLevelEndInfo &info = LevelEndInfo;
	memset(&info, 0, sizeof(info));
	FLevelDef *current = G_FindLevelDef(LevelState.MapName);
	info.Cluster = LevelState.Cluster - 1;
	CopyField8(info.CurrentMap, LevelState.MapName);
	CopyField8(info.TitlePicture, current->TitlePicture);

	FLevelDef *next = current;
	// Repeats the level in a same-level deathmatch. It works because G_AdvanceToNextLevel takes
	// its map from this record and not from GameFlow.NextMap. A map-change command overrides the
	// setting.
	if (IsDeathmatch() && sv_samelevel && !changedByCommand)
	{
		CopyField8(info.NextMap, LevelState.MapName);
		CopyField8(info.NextTitlePicture, current->TitlePicture);
	}
	else if (G_IsEndSequenceRef(GameFlow.NextMap))
	{
		memcpy(info.NextMap, GameFlow.NextMap, EndSequenceRefLength);
		next = G_FindLevelDef(GameFlow.NextMap);
	}
	else
	{
		// The warp name is resolved in a local copy, so GameFlow.NextMap keeps the name as
		// requested and only the record holds the resolved one.
		char name[9];
		CopyMapName8(name, GameFlow.NextMap);
		G_ResolveWarpName(name, true);
		next = G_FindLevelDef(name);
		memcpy(info.NextMap, name, 8);
		CopyField8(info.NextTitlePicture, next->TitlePicture);
	}
	info.NextCluster = next->Cluster - 1;

	info.TotalMonsters = LevelState.TotalMonsters;
	info.TotalItems = LevelState.TotalItems;
	info.TotalSecrets = LevelState.TotalSecrets;
	info.MaxFrags = 0;
	// The definition gives the par time in seconds and the record wants tics; a huge value stops
	// at the largest 32-bit number instead of turning negative.
	info.ParTime = SaturatingMul(LevelState.ParTime, TICRATE);
	info.SuckTime = LevelState.SuckTime;
	info.TotalTime = LevelState.TotalTime;
	info.ConsolePlayer = Game.ConsolePlayerNumber;
	FillPlayerRecords(info);
	return next;
}

// Within one cluster its own hub flag decides: 0 for a hub, otherwise 2. Towards another cluster
// the flag of the next one decides: 1 for a hub, otherwise 2. A deathmatch never gets 0, so going
// from hub cluster 3 to another map of cluster 3 gives 1 there, and no snapshot is kept.
int ChangeModeTowards(int nextCluster)
{
	const int currentCluster = LevelState.Cluster;
	int mode = ChangeWithinHub;
	int examined = currentCluster;
	if (currentCluster != nextCluster || IsDeathmatch())
	{
		mode = ChangeToHub;
		examined = nextCluster;
	}
	if (!(G_FindClusterDef(examined)->Flags & CLUSTER_Hub))
		return 2;
	return mode;
}

// The text and its two flags are chosen together by enterText, because a cluster describes its
// enter and exit texts separately. Music, flat and picture flag are shared by both.
void BeginClusterFinale(const FClusterDef *cluster, bool enterText, bool ending)
{
	const char *text = enterText ? cluster->EnterText : cluster->ExitText;
	const uint32_t lumpFlag = enterText ? CLUSTER_EnterTextIsLump : CLUSTER_ExitTextIsLump;
	const uint32_t keyFlag = enterText ? CLUSTER_LookupEnterText : CLUSTER_LookupExitText;
	F_BeginFinale(cluster->Music, cluster->MusicOrder, cluster->CdTrack, cluster->CdId, cluster->FlatName,
	              text != nullptr ? text : "", (cluster->Flags & lumpFlag) != 0,
	              (cluster->Flags & CLUSTER_PicIsPicture) != 0, (cluster->Flags & keyFlag) != 0, ending);
}

// An ending named by a peer, a savegame or a hand-made name may point past
// the table: the game's own ending plays instead.
void CheckEndSequenceRef(char *field)
{
	// The reference is replaced in place, so the caller must check it before copying it anywhere
	// else.
	if (G_EndSequenceIndex(field) < G_EndSequenceCount())
		return;
	G_RegisterEndSequence(field, G_DefaultEndSequenceType(), nullptr);
}
}  // namespace

void G_DeferNewGame(const char *mapName, int newSkill)
{
	char *deferred = GameFlow.DeferredMap;
	// A "file:" name is kept whole up to 1023 characters, leaving room for the terminator. A
	// longer one is treated like any other name and cut to eight characters.
	if (IsFileMapName(mapName) && strlen(mapName) < sizeof(GameFlow.DeferredMap))
	{
		strcpy(deferred, mapName);
	}
	else
	{
		memset(deferred, 0, sizeof(GameFlow.DeferredMap));
		memcpy(deferred, mapName, strnlen(mapName, 8));
	}
	GameFlow.DeferredSkill = newSkill;
	// Resolving changes the buffer itself, so it has to follow the copy.
	G_ResolveWarpName(deferred, true);
	Game.PendingAction = GA_DeferredNewGame;
}

void G_PerformDeferredNewGame()
{
	G_ResetPlayersForNewGame();
	// The reset above took every player out of the game, so the local player is put back in
	// afterwards.
	G_PlayerInGame[Game.ConsolePlayerNumber] = 1;
	if (GameFlow.DeferredSkill != -1)
		skill = GameFlow.DeferredSkill;
	char mapName[LevelMapNameSize];
	// The new game works from its own copy, so a request that rewrites DeferredMap while the level
	// is being entered cannot change the name in use.
	memcpy(mapName, GameFlow.DeferredMap, sizeof(mapName));
	G_BeginNewGame(mapName, false);
}

void G_ResetPlayersForNewGame()
{
	G_ClearLevelSnapshots();
	ST_RedrawCount = DisplayPages();
	Game.NetworkGame = false;
	Game.MultiplayerGame = false;
	// The new game replaces the demo: ending it the usual way would ask the
	// title cycle for its next page, which would throw this game away.
	G_CancelDemoPlayback();
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		FPlayer &player = G_Players[i];
		// Reset wipes the whole record. The user's settings and the chase camera belong to the
		// person and not to the game, so they are saved here and put back after it.
		const FUserInfo userInfo = player.playerInfo;
		const uint32_t cheats = player.stateFlags & PLF_CHASECAM;
		player.Reset();
		player.playerInfo = userInfo;
		player.stateFlags = (player.stateFlags & ~PLF_CHASECAM) | cheats;
		player.lifeState = PST_Dead;
		G_PlayerInGame[i] = 0;
	}
	LastSaveGameName = "";
	// A skill still waiting from a level change in the old game would otherwise replace the new
	// game's skill in G_EnterLevel.
	GameFlow.PendingSkill = -1;
}

void G_BeginNewGame(const char *mapName, bool titleLevel)
{
	// Loading a savegame comes through here as well; the stored history and the script state are
	// then left alone, here and at the second test further down.
	if (!GameFlow.LoadingSavegame)
		ForgetLevelHistory();
	// Waiting values take effect first, so that the clamp tests the skill this game will use. The
	// second call does the same for a value the clamp itself may have left waiting.
	C_ApplyLatchedCVars();
	ClampSkill();
	C_ApplyLatchedCVars();
	// Reads a property of the current skill, so it must follow the clamp.
	UpdateSpeedDefaults(G_GetSkillValue(SKILLP_FastMonsters));
	if (Game.Paused != 0)
	{
		Game.Paused = 0;
		S_ResumeAudio();
	}

	ReplaceStatusBar(titleLevel);
	if (GameProfile.GameType == GAME_Vendil)
	{
		for (FPlayer &player : G_Players)
			player.SetLogText("Find help");
	}

	// A "file:" name too long for the level state cannot be entered.
	if (strlen(mapName) >= sizeof(LevelState.MapName) || !G_MapExists(mapName))
		I_RaiseError("Could not find map %s\n", mapName);

	if (!GameFlow.LoadingSavegame)
		StartFreshGameState();

	Game.GameInProgress = !titleLevel;
	G_ViewShown = true;
	AM_Active = false;
	Game.DemoPlayback = false;
	Game.Paused = 0;
	ViewBorderRefreshCount = DisplayPages();
	// Outside deathmatch the bots begin once per game, here. In a deathmatch G_EnterLevel starts
	// them for each level.
	if (!IsDeathmatch())
		BotController.BeginLevel();

	// The length was tested above, so the name fits. G_EnterLevel takes the map from the level
	// state and not from a parameter.
	G_SetLevelMapName(mapName);
	if (titleLevel)
		Game.GameState = GS_TitleLevel;
	else if (Game.GameState != GS_Startup)
		Game.GameState = GS_Level;
	G_EnterLevel(0, false);
}

void G_EnterLevel(int startPosition, bool autosave)
{
	// Kept because the state changes to GS_Level further down, while the console is hidden at the
	// end according to where the entry came from.
	const int stateAtStart = Game.GameState;
	if (GameFlow.PendingSkill >= 0)
	{
		skill = GameFlow.PendingSkill;
		GameFlow.PendingSkill = -1;
	}
	if (startPosition == -1)
		startPosition = GameFlow.StartPosition;
	else
		GameFlow.StartPosition = startPosition;

	// The flags, sky names and level name used below all come from this call, so nothing that
	// reads them may move above it.
	G_InitLevelState();
	ST_RemoveAllHUDMessages(StatusBar);
	if (LevelState.Flags2 & LEVEL2_TeamplayOn)
		teamplay = true;
	if (LevelState.Flags2 & LEVEL2_TeamplayOff)
		teamplay = false;

	C_Print("\n" SEPARATOR_BAR "\n\n\034+%s - %s\n\n", LevelState.MapName, LevelState.LevelName);

	// From one level to the next the game state stays GS_Level. The -1 makes the wiped state
	// differ from it, so the change still counts as one.
	if (D_WipedGameState == GS_Level)
		D_WipedGameState = -1;
	if (Game.GameState != GS_TitleLevel)
		Game.GameState = GS_Level;

	LookUpSkies();
	PreparePlayersForEntry();
	if (GameFlow.NoMonsters)
		LevelState.Flags2 |= LEVEL2_NoMonsters;
	else
		LevelState.Flags2 &= ~LEVEL2_NoMonsters;

	// The skies, the players' life states and the no-monsters flag must be settled by now, because
	// loading the map spawns its things and players.
	P_PrepareLevel(LevelState.MapName, startPosition);
	AM_PrepareLevel();
	if (LevelState.Flags & LEVEL_Lightning)
		P_CreateLightning();

	// The action being performed ends here; left set, the game tic would perform it again.
	Game.PendingAction = GA_Nothing;
	C_ReleaseAllButtons();
	ClearTicBuilderRequests();
	Game.Paused = 0;
	if (IsDeathmatch())
		BotController.BeginLevel();

	// The clock is zeroed before the snapshot is restored, so that this cannot overwrite anything
	// the snapshot brings back.
	LevelState.LevelTime = 0;
	LevelState.StartTic = Net.GameTicCount;
	G_RestoreLevelSnapshot(!GameFlow.LoadingSavegame);
	G_CompleteTravel();

	FPlayer &consolePlayer = G_Players[Game.ConsolePlayerNumber];
	// A view through any player's body goes back to the local player's own body, which may be a
	// new one after the travel. A target without a player record, such as a camera, is kept.
	if (consolePlayer.viewTarget == nullptr || consolePlayer.viewTarget->playerrecord != nullptr)
		consolePlayer.viewTarget = consolePlayer.body;

	if (StatusBar != nullptr)
		StatusBar->FollowPlayer(&consolePlayer);
	P_DoDeferredScripts();

	if (Game.DemoPlayback || stateAtStart == GS_TitleLevel || stateAtStart == GS_Startup)
		C_HideConsoleNow();
	C_ClearNotifyLines();

	// Only G_AdvanceToNextLevel asks for an autosave; new games and title levels pass false.
	if (autosave && !GameFlow.LoadingSavegame && disableautosave <= 0)
		new DAutosaver;
}

void G_RequestLevelChange(const char *mapName, int startPosition, bool keepFacing, int nextSkill,
                          bool noIntermission, bool resetInventory, bool noMonsters)
{
	// The unloading scripts started further down may themselves try to leave the level. Without
	// this test they would enter this function again and overwrite the change in progress.
	if (GameFlow.Unloading)
	{
		C_Print("\034GUnloading scripts cannot exit the level again.\n");
		return;
	}

	// Maps of the local file system are opened only by the local user; a
	// level exit, a script or a peer naming one names no map.
	memset(GameFlow.NextMap, 0, sizeof(GameFlow.NextMap));
	if (!IsFileMapName(mapName))
		CopyMapName8(GameFlow.NextMap, mapName);
	if (!G_IsEndSequenceRef(GameFlow.NextMap))
	{
		// The redirection is followed once: the map it leads to is not asked for a redirection of
		// its own.
		const FLevelDef *target = G_FindLevelDef(GameFlow.NextMap);
		if (ShouldRedirect(target))
			CopyMapName8(GameFlow.NextMap, target->RedirectMap);
	}

	// With -1 a skill that is already pending stays pending.
	if (nextSkill != -1)
		GameFlow.PendingSkill = nextSkill;
	GameFlow.NoMonsters = noMonsters;
	if (noIntermission)
		LevelState.Flags |= LEVEL_NoIntermission;

	const FClusterDef *currentCluster = G_FindClusterDef(LevelState.Cluster);
	const int targetCluster = G_FindLevelDef(GameFlow.NextMap)->Cluster;

	GameFlow.StartPosition = startPosition;
	GameFlow.KeepFacing = keepFacing;
	GameFlow.ResetInventory = resetInventory;
	Game.PendingAction = GA_Completed;
	BotController.EndLevel();

	{
		// The whole request is recorded before the scripts run, and the flag keeps them from
		// replacing it.
		FUnloadingScope unloading;
		P_StartScriptsOfType(SCRIPT_Unloading, nullptr, 0, 0, 0);
	}

	if (currentCluster->Flags & CLUSTER_Hub)
	{
		// Leaving a hub level shows this picture while loading. The wipe is dropped for 35 frames
		// only when no intermission comes between, or when the target lies in the same cluster.
		LoadingPictureName = "TELEICON";
		if ((LevelState.Flags & LEVEL_NoIntermission) || targetCluster == LevelState.Cluster)
			D_NoWipeFrames = HubNoWipeFrames;
	}

	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (!G_PlayerInGame[i])
			continue;
		FPlayer &player = G_Players[i];
		StandUp(player);
		// In a cooperative game the dead are brought back before the level ends, because only
		// living players take their bodies along to the next level.
		if (Game.MultiplayerGame && !IsDeathmatch() && player.lifeState == PST_Dead)
		{
			player.lifeState = PST_Reborn;
			player.bodyClass = nullptr;
			G_RespawnPlayer(i);
		}
	}
}

void G_LeaveLevel(int startPosition, bool keepFacing)
{
	G_RequestLevelChange(LevelState.NextMap, startPosition, keepFacing, -1, false, false, false);
}

const char *G_SecretExitMapName()
{
	if (LevelState.SecretMap[0] != '\0' && G_MapExists(LevelState.SecretMap))
		return LevelState.SecretMap;
	return LevelState.NextMap;
}

void G_LeaveLevelSecret(int startPosition)
{
	G_RequestLevelChange(G_SecretExitMapName(), startPosition, false, -1, false, false, false);
}

void G_CompleteLevel()
{
	// Cleared first, because the paths below may set the next action themselves, as
	// G_EndIntermission does.
	Game.PendingAction = GA_Nothing;
	// A title level goes straight to its next map, without statistics, snapshots or intermission.
	if (Game.GameState == GS_TitleLevel)
	{
		G_SetLevelMapName(GameFlow.NextMap);
		G_EnterLevel(GameFlow.StartPosition, false);
		GameFlow.StartPosition = 0;
		G_ViewShown = true;
		return;
	}

	const bool changedByCommand = (LevelState.Flags & LEVEL_ChangedByCommand) != 0;
	// The mark goes on the map's definition because the level state is filled anew at the next
	// entry. Leaving by command does not count as a visit.
	if (!changedByCommand)
		G_FindLevelDef(LevelState.MapName)->Flags |= LEVEL_Visited;
	if (AM_Active)
		AM_Close();

	// The record is filled before the players are cleaned up and before the hub time is zeroed,
	// since it copies their counts and that time.
	const FLevelDef *next = FillLevelEndInfo(changedByCommand);
	const int mode = ChangeModeTowards(next->Cluster);
	G_UpdateHubStats(mode, LevelState.Cluster, &LevelEndInfo);
	for (int i = 0; i < MAXPLAYERS; ++i)
	{
		if (G_PlayerInGame[i])
			G_PlayerLeaveLevel(i, mode, GameFlow.ResetInventory);
	}

	if (mode == ChangeWithinHub)
	{
		// Taken after the players' clean-up, and only inside a hub, where the level can be visited
		// again.
		G_StoreLevelSnapshot();
	}
	else
	{
		G_ClearLevelSnapshots();
		LevelState.HubTime = 0;
		LevelState.LevelTime = 0;
		if (mode == ChangeToHub)
			ClearWorldScriptState();
	}

	// A deathmatch shows the intermission even on a level that asks for none. Otherwise moving
	// inside a hub skips it.
	if (!IsDeathmatch() && ((LevelState.Flags & LEVEL_NoIntermission) || mode == ChangeWithinHub))
	{
		G_EndIntermission();
		return;
	}
	Game.GameState = GS_Intermission;
	WI_Begin(&LevelEndInfo);
}

void G_EndIntermission()
{
	// Set before any of the returns below, so the next map is due whether or not a finale starts.
	Game.PendingAction = GA_WorldDone;
	if (LevelState.Flags & LEVEL_ChangedByCommand)
		return;
	const FClusterDef *current = G_FindClusterDef(LevelState.Cluster);
	if (G_IsEndSequenceRef(GameFlow.NextMap))
	{
		CheckEndSequenceRef(GameFlow.NextMap);
		// The finale reads the ending from the level's next map.
		W_CopyName8(LevelState.NextMap, GameFlow.NextMap, ENameCopy::Bytes);
		// An ending shows the exit text of the cluster being left.
		BeginClusterFinale(current, false, true);
		return;
	}
	if (IsDeathmatch())
		return;
	const int nextCluster = G_FindLevelDef(GameFlow.NextMap)->Cluster;
	if (nextCluster == LevelState.Cluster)
		return;
	const FClusterDef *next = G_FindClusterDef(nextCluster);
	// At most one text is shown between clusters, and the enter text of the next one takes
	// precedence over the exit text of the current one.
	if (next->EnterText != nullptr)
		BeginClusterFinale(next, true, false);
	else if (current->ExitText != nullptr)
		BeginClusterFinale(current, false, false);
}

void G_AdvanceToNextLevel()
{
	Game.GameState = GS_Level;
	if (LevelEndInfo.NextMap[0] != '\0')
	{
		// The record holds the next map with any warp number resolved.
		char name[9];
		// The record's field has no room for a terminator, hence the copy into nine bytes.
		W_CopyName8(name, LevelEndInfo.NextMap, ENameCopy::Bytes);
		G_SetLevelMapName(name);
	}
	else
	{
		// The level state keeps its map name in this case, so the same level is entered again.
		C_Print("No next map specified.\n");
	}
	// The travelling bodies must be out of the old world before G_EnterLevel loads the new map
	// over it.
	G_PrepareTravel();
	G_EnterLevel(GameFlow.StartPosition, true);
	Game.PendingAction = GA_Nothing;
	G_ViewShown = true;
	// Reset only after the entry has used it, so that later entries default to the normal start.
	GameFlow.StartPosition = 0;
}

bool G_MapExists(const char *name)
{
	// The record belongs to the caller, so this mere test has to free it. Its file is deleted only
	// when the record owns it; otherwise the file is in use elsewhere.
	FMapRecord *record = P_LocateMap(name);
	if (record == nullptr)
		return false;
	if (record->OwnsFile)
		delete record->File;
	delete record;
	return true;
}
