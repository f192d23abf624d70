// Items on the generated game data: an item given through the cheat path to
// the body on the first map, as the level set-up made it, shows up in the
// console's inventory listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/c_dispatch.h"
#include "core/dthinker.h"
#include "core/m_argv.h"
#include "core/m_print.h"
#include "core/w_wad.h"
#include "actordefs/info.h"
#include "game/g_cheats.h"
#include "game/g_endseq.h"
#include "game/g_game.h"
#include "game/g_gamestate.h"
#include "game/g_level.h"
#include "game/g_mapinfo.h"
#include "maps/p_setup.h"
#include "objects/inventory/a_inventory.h"
#include "play/actors/p_player.h"
#include "tests/support/actorrecords.h"
#include "tests/support/capture.h"
#include "tests/support/objectclasses.h"
#include "tests/support/playerclasses.h"
#include "tests/support/scopedstate.h"

namespace
{
std::vector<std::string> PrintedLines;

int KeepPrint(int, const char *text)
{
	PrintedLines.emplace_back(text);
	return 1;
}

class InventoryOnGameData : public testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		DThinker::ClearAllThinkers();
		State.Hold(G_Players).Hold(G_PlayerInGame).Keep(Game.GameState).Keep(Game.PendingAction);
		HoldOnePlayerClass(State);
		G_PlayerInGame[0] = 1;
		const char *argv[] = {"quorl"};
		ProgramArgs.SetFromArgv(1, argv);
		G_UnloadMapInfo();
		FWadListNode *files = nullptr;
		W_AppendFileList(&files, QUORL_PACKAGE_PATH);
		W_AppendFileList(&files, QUORL_GAMEDATA_PATH);
		W_InitMultipleFiles(&files);
		// The map definitions register their endings, which unloading them
		// leaves in the table for the next test.
		State.OnExit([] { G_FreeEndSequences(); });
		G_ReadMapInfoText(W_FindFullName("mapinfo/tesk2.txt"));
		G_ReadMapInfoText(W_FindLumpNum("MAPINFO"));
		Game.GameState = GS_FullConsole;
		Game.PendingAction = GA_Nothing;
		GameFlow = FGameFlow();
		// The native classes the level and the test spawn, as start-up
		// builds them.
		for (FActorClassInfo *info : {&AActorClassInfo, APlayerPawn::StaticClass.ActorInfo, &AInventoryClassInfo})
		{
			ASSERT_NE(info, nullptr);
			HoldBuiltDefaults(State, info);
			info->BuildDefaults();
		}
		FOutputCapture capture(1);
		G_BeginNewGame("MAP01", false);
	}

	void TearDown() override
	{
		G_ClearLevelSnapshots();
		P_ReleaseLevelData();
		DThinker::ClearAllThinkers();
		G_UnloadMapInfo();
		Wads.Clear();
		LevelState.Flags = 0;
		LevelState.Flags2 = 0;
		LevelState.HubTime = 0;
		LevelState.LevelTime = 0;
		GameFlow = FGameFlow();
	}

	FScopedState State;
};
}  // namespace

TEST_F(InventoryOnGameData, AGivenItemIsListedByPrintinv)
{
	APlayerPawn *body = G_Players[0].body;
	ASSERT_NE(body, nullptr);
	// A body the cheats act on is alive; the placed body's health is the
	// player spawn's business.
	body->health = 100;
	G_CheatGiveOne(0, &AInventory::StaticClass, 0);

	const FPrintSink saved = C_CurrentPrintSink();
	FPrintSink sink;
	sink.Print = KeepPrint;
	PrintedLines.clear();
	C_SetPrintSink(sink);
	FCommandArgs args("printinv");
	C_FindCommand("printinv")->Run(args, body, 0);
	C_SetPrintSink(saved);

	// The given item is the newest; the body's start armour follows.
	ASSERT_EQ(PrintedLines.size(), 3u);
	EXPECT_EQ(PrintedLines[1].rfind("BasicArmor #", 0), 0u) << PrintedLines[1];
	EXPECT_EQ(PrintedLines[2].rfind("TalvoArmor #", 0), 0u) << PrintedLines[2];
	// "Inventory #<id> (1/1) <<pointer>/<pointer>>", the pointers not compared.
	const std::string &line = PrintedLines[0];
	const std::string head = "Inventory #";
	ASSERT_EQ(line.compare(0, head.size(), head), 0) << line;
	const size_t digits = line.find_first_not_of("0123456789", head.size());
	ASSERT_NE(digits, head.size()) << line;
	ASSERT_NE(digits, std::string::npos) << line;
	EXPECT_EQ(line.compare(digits, 8, " (1/1) <"), 0) << line;
	EXPECT_NE(line.find('/', digits + 8), std::string::npos) << line;
	EXPECT_EQ(line.substr(line.size() - 2), ">\n") << line;
}
