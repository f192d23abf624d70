// The level sequence: a new game and its seed, level entry, the exits and
// their refusal, the level-end record and the change modes between clusters
// and hubs, the hand-over to the next level with its autosaver, endings that
// survive every copy, the `map` and `open` commands, and a missing map inside
// the main loop; a demo that a new game replaces, and the settings a demo
// gives back when it ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "actordefs/info.h"
#include "console/c_console.h"
#include "console/c_dispatch.h"
#include "core/dthinker.h"
#include "core/m_argv.h"
#include "core/m_random.h"
#include "core/objectclass.h"
#include "core/w_wad.h"
#include "game/d_main.h"
#include "game/d_net.h"
#include "game/d_title.h"
#include "game/g_autosaver.h"
#include "game/g_demo.h"
#include "game/g_endseq.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "game/g_playercmds.h"
#include "maps/p_setup.h"
#include "maps/r_defs.h"
#include "platform/i_error.h"
#include "platform/i_system.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/actor.h"
#include "play/actors/p_mobj.h"
#include "play/actors/p_player.h"
#include "scripting/p_scriptvars.h"
#include "tests/support/capture.h"
#include "tests/support/demowriter.h"
#include "tests/support/objectclasses.h"
#include "tests/support/tempdir.h"
#include "tests/support/mapwriter.h"
#include "tests/support/wadwriter.h"
#include "tests/support/scopedstate.h"
#include "video/v_font.h"
#include "video/v_video.h"
#include "tests/game/placeplayer_seam.h"

EXTERN_CVAR(Int, deathmatch)

namespace
{
// Clusters 1 and 3 are hubs, 2 is not. MAP05 has a secret map that exists,
// MAP06 one that does not; MAP07 exists without a definition.
const char *const MapInfo =
	"clusterdef 1 hub\n"
	"clusterdef 2 exittext \"Out\"\n"
	"clusterdef 3 hub\n"
	"map MAP01 \"First\" cluster 1 next MAP02 par 30\n"
	"map MAP02 \"Second\" cluster 1 next MAP03\n"
	"map MAP03 \"Third\" cluster 3 next MAP04\n"
	"map MAP04 \"Fourth\" cluster 2 next MAP01\n"
	"map MAP05 \"Fifth\" cluster 2 next MAP01 secretnext MAP04\n"
	"map MAP06 \"Sixth\" cluster 2 next MAP02 secretnext MAP09\n";

int AutosaverCount()
{
	FThinkerWalker walker(&DAutosaver::StaticClass, MAX_STATNUM);
	int count = 0;
	while (walker.Next() != nullptr)
		++count;
	return count;
}

class LevelFlow : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::ClearAllThinkers();
		State.Hold(G_Players).Hold(G_PlayerInGame).Keep(Game);
		G_PlayerInGame[0] = 1;
		G_UnloadMapInfo();
		FWadListNode *files = nullptr;
		FWadWriter wad;
		wad.Lump("MAPINFO", MapInfo);
		for (const char *name : {"MAP01", "MAP02", "MAP03", "MAP04", "MAP05", "MAP06", "MAP07"})
			AddClassicMap(wad, name, SquareRoomMap().Map);
		W_AppendFileList(&files, Dir.Write("maps.wad", wad.Build()).c_str());
		W_InitMultipleFiles(&files);
		G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
		Game.GameState = GS_FullConsole;
		Game.PendingAction = GA_Nothing;
		GameFlow = FGameFlow();
	}

	void TearDown() override
	{
		// A level a test entered goes with it.
		P_ReleaseLevelData();
		DThinker::ClearAllThinkers();
		G_UnloadMapInfo();
		Wads.Clear();
		GameFlow = FGameFlow();
		LevelState.Flags = 0;
		LevelState.Flags2 = 0;
	}

	// A game running on the map, as the start-up or a deferred game starts it.
	static std::string StartOn(const char *map, bool titleLevel = false)
	{
		FOutputCapture capture(1);
		G_BeginNewGame(map, titleLevel);
		return capture.Finish();
	}

	// The level ends towards the map and the game action that follows runs.
	static void LeaveTowards(const char *map)
	{
		G_RequestLevelChange(map, 0, false, -1, false, false, false);
		ASSERT_EQ(Game.PendingAction, GA_Completed);
		G_CompleteLevel();
	}

	FTempDir Dir;
	FScopedState State;
};
}  // namespace

TEST_F(LevelFlow, ANewGameReseedsClearsTheScriptStateAndAnnouncesTheLevelOnce)
{
	RandomGlobalSeed = 0xFFFFFFFFu;
	ScriptWorldVars[5] = 7;
	ScriptGlobalVars[3] = 9;
	LevelState.HubTime = 100;
	C_RunCommand("clear", 0);

	const std::string printed = StartOn("MAP01");

	EXPECT_EQ(RandomGlobalSeed, 0x7FFFFFFEu);
	EXPECT_EQ(ScriptWorldVars[5], 0);
	EXPECT_EQ(ScriptGlobalVars[3], 0);
	EXPECT_EQ(LevelState.HubTime, 0);
	EXPECT_EQ(Game.GameState, GS_Level);
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
	// The terminal is spared the bar's control bytes; the console keeps them.
	const std::string title = "\034+MAP01 - First\n\n";
	const size_t at = printed.find(title);
	EXPECT_NE(at, std::string::npos) << printed;
	EXPECT_EQ(printed.find(title, at + 1), std::string::npos);
	const std::string bar = "\035" + std::string(31, '\036') + "\037";
	int bars = 0;
	int titles = 0;
	for (int i = 0; i < C_ConsoleLineCount(); ++i)
	{
		const std::string line = C_ConsoleLineText(i);
		bars += line.find(bar) != std::string::npos;
		titles += line.find("\034+MAP01 - First") != std::string::npos && i >= 2 &&
		          std::string(C_ConsoleLineText(i - 2)).find(bar) != std::string::npos;
	}
	EXPECT_GE(bars, 1);
	EXPECT_EQ(titles, 1);
	EXPECT_EQ(AutosaverCount(), 0);
}

TEST_F(LevelFlow, ANewGameOnAMissingMapIsARecoverableError)
{
	try
	{
		G_BeginNewGame("NOSUCH", false);
		FAIL() << "no error";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_STREQ(error.GetMessage(), "Could not find map NOSUCH\n");
	}
}

TEST_F(LevelFlow, UnloadingScriptsCannotExitTheLevelAgain)
{
	StartOn("MAP01");
	GameFlow.Unloading = true;
	FOutputCapture capture(1);
	G_RequestLevelChange("MAP03", 2, false, -1, false, false, false);
	const std::string printed = capture.Finish();

	EXPECT_NE(printed.find("\034GUnloading scripts cannot exit the level again.\n"), std::string::npos);
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
	EXPECT_STREQ(GameFlow.NextMap, "");
	EXPECT_EQ(GameFlow.StartPosition, 0);
}

TEST_F(LevelFlow, TheSecretExitNeedsASecretMapThatExists)
{
	const struct
	{
		const char *Map;
		const char *Target;
	} cases[] = {{"MAP05", "MAP04"}, {"MAP06", "MAP02"}, {"MAP01", "MAP02"}};
	for (const auto &c : cases)
	{
		StartOn(c.Map);
		G_LeaveLevelSecret(0);
		EXPECT_STREQ(GameFlow.NextMap, c.Target) << c.Map;
		EXPECT_EQ(Game.PendingAction, GA_Completed);
	}
}

TEST_F(LevelFlow, TheLevelEndRecordHoldsTheLevelAndEveryPlayer)
{
	StartOn("MAP04");
	LevelState.TotalMonsters = 12;
	LevelState.TotalItems = 5;
	LevelState.TotalSecrets = 2;
	LevelState.HubTime = 700;
	LevelState.TotalTime = 900;
	G_Players[0].monstersKilled = 4;
	G_Players[0].itemsFound = 3;
	G_Players[0].secretsFound = 1;
	G_Players[0].frags[2] = 6;

	LeaveTowards("MAP01");

	const FLevelEndInfo &info = LevelEndInfo;
	EXPECT_EQ(info.Cluster, 1);
	EXPECT_EQ(info.NextCluster, 0);
	EXPECT_EQ(std::string(info.CurrentMap, 8), std::string("MAP04\0\0\0", 8));
	EXPECT_EQ(std::string(info.NextMap, 8), std::string("MAP01\0\0\0", 8));
	EXPECT_EQ(info.TotalMonsters, 12);
	EXPECT_EQ(info.TotalItems, 5);
	EXPECT_EQ(info.TotalSecrets, 2);
	EXPECT_EQ(info.TotalTime, 900);
	EXPECT_EQ(info.Players[0].InGame, 1);
	EXPECT_EQ(info.Players[1].InGame, 0);
	EXPECT_EQ(info.Players[0].Kills, 4);
	EXPECT_EQ(info.Players[0].Items, 3);
	EXPECT_EQ(info.Players[0].Secrets, 1);
	EXPECT_EQ(info.Players[0].Time, 700);
	EXPECT_EQ(info.Players[0].Frags[2], 6);
	EXPECT_TRUE(G_FindLevelDef("MAP04")->Flags & LEVEL_Visited);

	StartOn("MAP01");
	LeaveTowards("MAP02");
	EXPECT_EQ(LevelEndInfo.ParTime, 30 * 35);
}

TEST_F(LevelFlow, ChangeModesKeepOrDropTheHubAndTheWorldVariables)
{
	const struct
	{
		const char *From;
		const char *To;
		bool HubKept;
		bool WorldKept;
		bool Intermission;
	} cases[] = {
		{"MAP01", "MAP02", true, true, false},   // inside a hub
		{"MAP02", "MAP03", false, false, true},  // into another hub
		{"MAP01", "MAP04", false, true, true},   // into a cluster that is no hub
	};
	for (const auto &c : cases)
	{
		StartOn(c.From);
		Game.GameState = GS_Level;
		LevelState.HubTime = 50;
		ScriptWorldVars[0] = 3;

		LeaveTowards(c.To);

		EXPECT_EQ(LevelState.HubTime, c.HubKept ? 50 : 0) << c.From << c.To;
		EXPECT_EQ(ScriptWorldVars[0], c.WorldKept ? 3 : 0) << c.From << c.To;
		EXPECT_EQ(Game.GameState == GS_Intermission, c.Intermission) << c.From << c.To;
		EXPECT_EQ(Game.PendingAction, c.Intermission ? GA_Nothing : GA_WorldDone) << c.From << c.To;
	}
}

TEST_F(LevelFlow, TheNextLevelIsEnteredWithAnAutosaverOnlyAfterAnIntermission)
{
	StartOn("MAP01");
	LeaveTowards("MAP04");
	ASSERT_EQ(Game.GameState, GS_Intermission);
	G_EndIntermission();
	ASSERT_EQ(Game.PendingAction, GA_WorldDone);

	FOutputCapture capture(1);
	G_AdvanceToNextLevel();
	const std::string printed = capture.Finish();

	EXPECT_NE(printed.find("\034+MAP04 - Fourth\n"), std::string::npos) << printed;
	EXPECT_EQ(Game.GameState, GS_Level);
	EXPECT_EQ(AutosaverCount(), 1);

	DThinker::ClearAllThinkers();
	GameFlow.LoadingSavegame = true;
	G_AdvanceToNextLevel();
	EXPECT_EQ(AutosaverCount(), 0) << "a savegame is being loaded";
	GameFlow.LoadingSavegame = false;

	StartOn("MAP01", true);
	EXPECT_EQ(Game.GameState, GS_TitleLevel);
	EXPECT_EQ(AutosaverCount(), 0) << "title level";
}

TEST_F(LevelFlow, WithoutANextMapTheCurrentMapIsEnteredAgain)
{
	StartOn("MAP02");
	memset(LevelEndInfo.NextMap, 0, sizeof(LevelEndInfo.NextMap));
	FOutputCapture capture(1);
	G_AdvanceToNextLevel();
	const std::string printed = capture.Finish();

	EXPECT_NE(printed.find("No next map specified.\n"), std::string::npos);
	EXPECT_NE(printed.find("\034+MAP02 - Second\n"), std::string::npos) << printed;
}

TEST_F(LevelFlow, AnEndingKeepsAnIndexWithAZeroByteAndAnUnknownIndexGivesTheDefault)
{
	char field[9] = {};
	for (int i = 0; i <= 256; ++i)
		G_RegisterEndSequence(field, END_Pic, ("P" + std::to_string(i)).c_str());
	ASSERT_EQ(G_EndSequenceIndex(field), 256);

	StartOn("MAP04");
	LeaveTowards(field);
	EXPECT_EQ(G_EndSequenceIndex(GameFlow.NextMap), 256);
	EXPECT_EQ(G_EndSequenceIndex(LevelEndInfo.NextMap), 256);
	G_EndIntermission();
	EXPECT_EQ(G_EndSequenceIndex(LevelState.NextMap), 256);

	// A peer's or a savegame's reference past the table.
	const char pastTheTable[9] = {'e', 'n', 'D', 'S', 'e', 'Q', '\xff', '\x7f', 0};
	memcpy(GameFlow.NextMap, pastTheTable, sizeof(pastTheTable));
	G_EndIntermission();
	EXPECT_LT(G_EndSequenceIndex(LevelState.NextMap), G_EndSequenceCount());
	EXPECT_EQ(G_GetEndSequence(LevelState.NextMap).Type, G_DefaultEndSequenceType());
	G_FreeEndSequences();
}

TEST_F(LevelFlow, MapAndOpenCommandsCheckTheMapBeforeAskingForAGame)
{
	const std::string file = Dir.Write("a-long-map-file-name.wad", BuildMapWad("MAP01", SquareRoomMap().Map));
	const struct
	{
		const char *Command;
		bool Network;
		const char *Printed;
		const char *Deferred;  // null: no game asked for
	} cases[] = {
		{"map MAP02", false, "", "MAP02"},
		{"map &wt@07", false, "", "MAP07"},
		{"map NOSUCH", false, "No map NOSUCH\n", nullptr},
		{"map", false, "Usage: map <map name>\n", nullptr},
		{"map MAP02", true, "Use \034+changemap\034- instead. \034+Map\034- is for single-player only.\n", nullptr},
		{"map file:x", false, "No map file:x\n", nullptr},
		{"open", false, "Usage: open <map file>\n", nullptr},
		{"open nosuchfile", false, "No map file:nosuchfile\n", nullptr},
		{"open x", true, "You cannot use open in multiplayer games.\n", nullptr},
	};
	for (const auto &c : cases)
	{
		Game.PendingAction = GA_Nothing;
		Game.NetworkGame = c.Network;
		FOutputCapture capture(1);
		C_RunCommand(c.Command, 0);
		EXPECT_EQ(capture.Finish(), c.Printed) << c.Command;
		EXPECT_EQ(Game.PendingAction, c.Deferred != nullptr ? GA_DeferredNewGame : GA_Nothing) << c.Command;
		if (c.Deferred != nullptr)
		{
			EXPECT_STREQ(GameFlow.DeferredMap, c.Deferred) << c.Command;
		}
	}
	Game.NetworkGame = false;

	const std::string open = "open " + file;
	C_RunCommand(open.c_str(), 0);
	EXPECT_EQ(Game.PendingAction, GA_DeferredNewGame);
	EXPECT_EQ(GameFlow.DeferredMap, "file:" + file);
}

TEST_F(LevelFlow, ADeferredGameTakesTheSkillAndAFileMapKeepsItsWholeName)
{
	const std::string file = Dir.Write("another-long-map-file.wad", BuildMapWad("MAP01", SquareRoomMap().Map));
	const std::string name = "file:" + file;
	P_RegisterMapFile(file.c_str());
	G_DeferNewGame(name.c_str(), 3);
	ASSERT_EQ(Game.PendingAction, GA_DeferredNewGame);
	FScopedState state;
	state.OnExit([value = int(skill)] { skill = value; });

	StartOn("MAP01");  // a game already running
	FOutputCapture capture(1);
	G_PerformDeferredNewGame();
	capture.Finish();

	EXPECT_STREQ(LevelState.MapName, name.c_str());
	EXPECT_EQ(int(skill), 3);
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
	EXPECT_EQ(G_PlayerInGame[Game.ConsolePlayerNumber], 1);
}

TEST_F(LevelFlow, ALevelChangeCannotNameAMapFile)
{
	StartOn("MAP01");
	LeaveTowards("file:maps.wad");
	EXPECT_STREQ(GameFlow.NextMap, "");
	EXPECT_EQ(LevelEndInfo.NextMap[0], '\0');
}

namespace
{
class FQuietFrameBuffer : public DFrameBuffer
{
public:
	FQuietFrameBuffer() : DFrameBuffer(320, 200) {}
	bool LockBuffered(bool) override { return false; }
	void Present() override {}
};
}  // namespace

TEST_F(LevelFlow, AMissingMapInsideTheLoopEndsInTheFullConsole)
{
	FQuietFrameBuffer screen;
	FFont font;
	FScopedState state;
	state.Hold(ScreenFrameBuffer, &screen).Hold(SmallFont, &font).Hold(ConsoleFont, &font);
	state.Hold(I_WaitForTicTime, [](int tics) { return tics + 1; });
	SingleTicMode = true;
	Game.GameState = GS_Level;
	strcpy(GameFlow.DeferredMap, "NOSUCH");
	Game.PendingAction = GA_NewGame;

	FOutputCapture capture(1);
	D_RunLoopIteration();
	const std::string printed = capture.Finish();

	EXPECT_NE(printed.find("Could not find map NOSUCH\n"), std::string::npos) << printed;
	EXPECT_EQ(Game.PendingAction, GA_FullConsole);
	SingleTicMode = false;
	Net.GameTicCount = 0;
	Net.BuildTicCount = 0;
}

namespace
{
// The temporary body a travelling player is placed with, where map loading
// would put it.
void PlaceTemporaryBody(FThingRecord *, bool temporary)
{
	if (!temporary)
		return;
	APlayerPawn *body = new APlayerPawn;
	body->X = 640 * FRACUNIT;
	body->Y = 320 * FRACUNIT;
	body->Z = 0;
	body->Angle = 0x40000000;
	body->Pitch = 0;
	body->FloorZ = 24 * FRACUNIT;
	body->CeilingZ = 128 * FRACUNIT;
	body->floorsource = body->ceilingsource = Level.Sectors.Size() > 0 ? &Level.Sectors[0] : nullptr;
	body->invchain = nullptr;
	body->playerrecord = &G_Players[0];
	G_Players[0].body = body;
}

constexpr int16_t TravellerTID = 9;

bool InTIDHash(const AActor *wanted)
{
	for (const AActor *actor = AActor::TIDHash[wanted->TID & (AActor::NumTIDChains - 1)]; actor != nullptr;
	     actor = actor->tidnext)
	{
		if (actor == wanted)
			return true;
	}
	return false;
}

bool InStat(const FObjectClass *type, int stat, const DThinker *wanted)
{
	FThinkerWalker walker(type, stat);
	for (DThinker *thinker = walker.Next(); thinker != nullptr; thinker = walker.Next())
	{
		if (thinker == wanted)
			return true;
	}
	return false;
}
}  // namespace

TEST_F(LevelFlow, ALivingPlayersBodyTravelsWithItsInventoryToTheStart)
{
	StartOn("MAP01");
	APlayerPawn *body = new APlayerPawn;
	AInventory *item = new AInventory;
	memset(static_cast<void *>(&body->X), 0, sizeof(fixed_t) * 3);
	body->Angle = 5;
	body->Pitch = 7;
	body->invchain = item;
	body->playerrecord = &G_Players[0];
	body->TID = TravellerTID;
	body->LinkToTIDHash();
	body->spawnlabelstate = &AActorStates[AActor::S_ActorNone];
	item->invchain = nullptr;
	item->Owner = body;
	G_Players[0].body = body;
	G_Players[0].lifeState = 0;

	G_PrepareTravel();
	EXPECT_TRUE(InStat(&APlayerPawn::StaticClass, STAT_TRAVELLING, body));
	EXPECT_TRUE(InStat(&AInventory::StaticClass, STAT_TRAVELLING, item));
	// Out of the hash, the TID kept for the next level.
	EXPECT_FALSE(InTIDHash(body));
	EXPECT_EQ(body->TID, TravellerTID);

	PlacePlayerWatcher = PlaceTemporaryBody;
	GameFlow.KeepFacing = true;
	G_CompleteTravel();
	PlacePlayerWatcher = nullptr;

	EXPECT_EQ(G_Players[0].body, body);
	EXPECT_TRUE(InStat(&APlayerPawn::StaticClass, STAT_HUB_TRAVELLERS, body));
	EXPECT_TRUE(InStat(&AInventory::StaticClass, 37, item));
	EXPECT_EQ(body->X, 640 * FRACUNIT);
	EXPECT_EQ(body->Y, 320 * FRACUNIT);
	EXPECT_EQ(body->Angle, 5u) << "keep facing";
	EXPECT_EQ(body->Pitch, 7);
	// The floor and ceiling are the new level's, not those left behind.
	EXPECT_EQ(body->FloorZ, 24 * FRACUNIT);
	EXPECT_EQ(body->CeilingZ, 128 * FRACUNIT);
	ASSERT_GT(Level.Sectors.Size(), 0);
	EXPECT_EQ(body->floorsource, &Level.Sectors[0]);
	EXPECT_TRUE(InTIDHash(body));
	EXPECT_EQ(body->curstate, &AActorStates[AActor::S_ActorNone]);
}

TEST_F(LevelFlow, ATravellerWhosePlayerFoundNoStartIsRemovedFromNoList)
{
	StartOn("MAP01");
	APlayerPawn *body = new APlayerPawn;
	body->playerrecord = &G_Players[0];
	G_Players[0].body = body;
	G_Players[0].lifeState = 0;
	G_PrepareTravel();
	G_Players[0].body = nullptr;

	G_CompleteTravel();
	EXPECT_NE(body->ObjectFlags & OF_PendingDestroy, 0u);
	EXPECT_EQ(body->flagword1 & (AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP),
	          AActor::MF_NOSECTOR | AActor::MF_NOBLOCKMAP);
}

namespace
{
// One player idling on the map, with the variables text of its "VARS" chunk;
// without a body it is a demo that fails after setting its variables.
std::string IdleDemo(const char *map, const std::string &vars = "", bool withBody = true)
{
	std::string chunks = DemoHeaderChunk(521, 515, map, 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", vars + '\0') + DemoCompChunk(0);
	if (withBody)
		chunks += DemoChunk("BODY", std::string(35, '\2') + '\7');
	return DemoForm(chunks);
}

// The kinds of playback: the title cycle's, one asked for alone, a timed one.
enum class EPlayback
{
	Title,
	Alone,
	Timed,
};

class DemoFlow : public LevelFlow
{
protected:
	void SetUp() override
	{
		LevelFlow::SetUp();
		DemoState.Keep(DemoPlayedAlone).Keep(DemoNoDraw).Keep(SingleTicMode).Keep(TitleAdvancePending);
		DemoState.OnExit([skillWas = int(skill), deathmatchWas = int(deathmatch)] {
			skill.SetValueImmediate(UCVarValue::FromInt(skillWas), CVAR_Int);
			deathmatch.SetValueImmediate(UCVarValue::FromInt(deathmatchWas), CVAR_Int);
			C_ApplyLatchedCVars();
		});
		TitleAdvancePending = false;
	}

	// Plays the demo file as the title cycle, a "playdemo" or a "timedemo"
	// does; the title cycle runs with the title pages up.
	std::string Play(const std::string &bytes, EPlayback kind = EPlayback::Title)
	{
		const std::string path = Dir.Write("d.lmp", bytes);
		Game.GameState = GS_TitlePages;
		DemoPlayedAlone = kind != EPlayback::Title;
		if (kind == EPlayback::Timed)
			G_RequestTimedDemo(path.c_str());
		else
			G_RequestDemoPlayback(path.c_str());
		FOutputCapture capture(1);
		G_StartDemoPlayback();
		return capture.Finish();
	}

	bool NewGameWinsOver(EPlayback kind);
	[[noreturn]] void RefuseTimedDemo(const std::string &bytes);

	// Ends a death test's child with the status, leaving no directory behind.
	// The child skips the fixture's clean-up, so it leaves by _exit: the leak
	// check at a normal exit would count what the clean-up frees.
	[[noreturn]] void ExitWith(int status)
	{
		std::error_code error;
		std::filesystem::remove_all(Dir.Path(), error);
		fflush(nullptr);
		_exit(status);
	}

	FScopedState DemoState;
};
}  // namespace

// "map" typed while a demo plays: the new game is what the next tic shows,
// not the title pages, a console or the end of a timed run. True when so.
bool DemoFlow::NewGameWinsOver(EPlayback kind)
{
	TitleAdvancePending = false;
	Play(IdleDemo("MAP01"), kind);
	if (!Game.DemoPlayback || strcmp(LevelState.MapName, "MAP01") != 0)
	{
		ADD_FAILURE() << "the demo did not start";
		return false;
	}
	FOutputCapture capture(1);
	C_RunCommand("map MAP02", 0);
	EXPECT_EQ(Game.PendingAction, GA_DeferredNewGame);
	G_PerformDeferredNewGame();
	capture.Finish();

	EXPECT_FALSE(Game.DemoPlayback);
	EXPECT_STREQ(LevelState.MapName, "MAP02");
	EXPECT_EQ(Game.GameState, GS_Level);
	EXPECT_EQ(Game.PendingAction, GA_Nothing);
	EXPECT_FALSE(TitleAdvancePending) << "the next tic would show the title pages";
	EXPECT_FALSE(SingleTicMode);
	EXPECT_FALSE(DemoNoDraw);
	return !Game.DemoPlayback && strcmp(LevelState.MapName, "MAP02") == 0 && Game.GameState == GS_Level &&
	       Game.PendingAction == GA_Nothing && !TitleAdvancePending && !SingleTicMode && !DemoNoDraw;
}

TEST_F(DemoFlow, ANewGameStartedDuringADemoWins)
{
	for (EPlayback kind : {EPlayback::Title, EPlayback::Alone})
	{
		SCOPED_TRACE(kind == EPlayback::Title ? "title demo" : "demo played alone");
		NewGameWinsOver(kind);
	}
}

// The end of a timed demo ends the program, so this one runs apart: it must
// go on to its own exit status, not end with the timing report.
using DemoFlowDeathTest = DemoFlow;
constexpr int WonOverTheTimedDemo = 7;
TEST_F(DemoFlowDeathTest, ANewGameStartedDuringATimedDemoWins)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(ExitWith(NewGameWinsOver(EPlayback::Timed) ? WonOverTheTimedDemo : 1),
		::testing::ExitedWithCode(WonOverTheTimedDemo), "");
}

TEST_F(DemoFlow, EverySettingADemoMakesIsGivenBackWhenItEnds)
{
	const std::string vars = "\\skill\\4\\deathmatch\\1";
	const struct
	{
		const char *Name;
		std::string Demo;
		bool Plays;
	} cases[] = {
		{"played to its end", IdleDemo("MAP01", vars), true},
		{"refused after its variables", IdleDemo("MAP01", vars, false), false},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		skill.SetValueImmediate(UCVarValue::FromInt(1), CVAR_Int);
		deathmatch.SetValueImmediate(UCVarValue::FromInt(0), CVAR_Int);
		Play(c.Demo);
		ASSERT_EQ(Game.DemoPlayback, c.Plays);
		if (c.Plays)
		{
			EXPECT_EQ(int(skill), 4);
			EXPECT_EQ(int(deathmatch), 1);
			FOutputCapture capture(1);
			G_EndDemo();
			capture.Finish();
			// The title cycle's demo hands back to it.
			EXPECT_TRUE(TitleAdvancePending);
			TitleAdvancePending = false;
		}
		EXPECT_EQ(int(skill), 1);
		EXPECT_EQ(int(deathmatch), 0);
		// Nothing of the demo's is waiting for the next game either.
		StartOn("MAP01");
		EXPECT_EQ(int(skill), 1);
		EXPECT_EQ(int(deathmatch), 0);
	}
}

// A timed demo that cannot start ends the program (a script waits for it)
// once it has handed back its drawing and its pace. Seen from the exit
// functions, which end the child here with a status of their own; the leak
// check at a normal exit would count what the fixture's clean-up frees.
constexpr int UndidTheModes = 7;
std::string RefusedDemoDir;

void EndIfTheModesAreUndone()
{
	std::error_code error;
	std::filesystem::remove_all(RefusedDemoDir, error);
	fflush(nullptr);
	_exit(!Game.DemoPlayback && !SingleTicMode && !DemoNoDraw ? UndidTheModes : 2);
}

void DemoFlow::RefuseTimedDemo(const std::string &bytes)
{
	if (ProgramArgs.ArgCount() == 0)
		ProgramArgs.PushArg("quorl");
	ProgramArgs.PushArg("-nodraw");
	RefusedDemoDir = Dir.Path();
	atexit(EndIfTheModesAreUndone);
	try
	{
		Play(bytes, EPlayback::Timed);
	}
	catch (const CRecoverableError &)
	{
	}
	// Back here, the refusal left the program running.
	ExitWith(1);
}

TEST_F(DemoFlowDeathTest, ARefusedTimedDemoEndsTheProgramWithItsModesUndone)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const std::string refused[] = {IdleDemo("MAP01", "", false), IdleDemo("MAP99")};
	for (const std::string &demo : refused)
		EXPECT_EXIT(RefuseTimedDemo(demo), ::testing::ExitedWithCode(UndidTheModes), "");
}
