// Waiting and stored commands as thinkers: when a wait's rest runs, that both
// kinds run under the game-data origin they were made under, and that a held-
// back command whose alias went away in the meantime is not called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/c_dispatch.h"
#include "console/c_waits.h"
#include "core/dthinker.h"
#include "core/objectclass.h"
#include "game/d_files.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/objectclasses.h"
#include "tests/support/scopedstate.h"

namespace
{
struct FCall
{
	std::string Line;  // the arguments after the word, joined by spaces
	int Key;
	bool GameDataOrigin;
};
std::vector<FCall> Calls;

CONSOLE_COMMAND(tw_record)
{
	FCall call{"", key, C_IsGameDataOrigin()};
	for (int i = 1; i < args.ArgCount(); ++i)
		call.Line += (i > 1 ? " " : "") + std::string(args.Arg(i));
	Calls.push_back(call);
}

void RunTics(int count)
{
	for (int i = 0; i < count; ++i)
	{
		DThinker::TickAllThinkers();
		DObject::DestroyPendingObjects();
	}
}

std::vector<std::string> Lines()
{
	std::vector<std::string> lines;
	for (const FCall &call : Calls)
		lines.push_back(call.Line);
	return lines;
}

class HeldBackCommands : public ::testing::Test
{
protected:
	void SetUp() override
	{
		RegisterClassesOnce();
		State.Hold(Game.GameState, GS_FullConsole);
		KeyConfMode = false;
		ClearHeldBack();
	}

	void TearDown() override { ClearHeldBack(); }

	static void ClearHeldBack()
	{
		while (DThinker *thinker = DThinker::FirstInStatList(MAX_STATNUM))
			thinker->Destroy();
		DObject::DestroyPendingObjects();
		Calls.clear();
	}

	FScopedState State;
};

TEST_F(HeldBackCommands, WaitRunsTheRestTwoTicsAfterItsCount)
{
	struct FCase
	{
		const char *Text;
		int Tics;  // the tic in which the rest runs
	};
	const FCase cases[] = {
		{"wait 5; tw_record rest", 7},
		{"wait 1; tw_record rest", 3},
		{"wait; tw_record rest", 3},
		{"wait 0x2;tw_record rest", 4},
	};
	for (const FCase &c : cases)
	{
		RunConsoleText(c.Text);
		DThinker *held = DThinker::FirstInStatList(MAX_STATNUM);
		ASSERT_NE(held, nullptr) << c.Text;
		EXPECT_EQ(held->FetchClass(), FObjectClass::FindClassByName(FNameRef("WaitingCommand")));
		RunTics(c.Tics - 1);
		EXPECT_TRUE(Calls.empty()) << c.Text;
		RunTics(1);
		EXPECT_EQ(Lines(), std::vector<std::string>{"rest"}) << c.Text;
		EXPECT_EQ(DThinker::FirstInStatList(MAX_STATNUM), nullptr) << c.Text;
		Calls.clear();
	}

	// A wait inside the held-back rest starts counting in the tic that ran it.
	RunConsoleText("wait; tw_record a; wait; tw_record b; tw_record c");
	RunTics(3);
	EXPECT_EQ(Lines(), std::vector<std::string>{"a"});
	RunTics(1);
	EXPECT_EQ(Lines(), std::vector<std::string>{"a"});
	RunTics(1);
	EXPECT_EQ(Lines(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(HeldBackCommands, RunWithTheOriginTheyWereMadeUnder)
{
	for (const bool gameData : {false, true})
	{
		{
			FGameDataOriginScope origin(gameData);
			RunConsoleText("wait; tw_record waited");
			Game.GameState = GS_Startup;
			C_RunCommand("tw_record stored", 5);
			Game.GameState = GS_FullConsole;
		}
		EXPECT_TRUE(Calls.empty());
		RunTics(3);
		ASSERT_EQ(Calls.size(), 2u);
		for (const FCall &call : Calls)
			EXPECT_EQ(call.GameDataOrigin, gameData) << call.Line;
		// A stored command runs in the first tic, with the arguments of its
		// line and no key.
		EXPECT_EQ(Calls[0].Line, "stored");
		EXPECT_EQ(Calls[0].Key, 0);
		EXPECT_FALSE(C_IsGameDataOrigin());
		Calls.clear();
	}
}

TEST_F(HeldBackCommands, StoredAliasIsLookedUpWhenItRuns)
{
	Game.GameState = GS_Startup;
	RunConsoleText("alias tw_gone \"tw_record gone\"; tw_gone; alias tw_gone");
	RunConsoleText("alias tw_new \"tw_record old\"; tw_new; alias tw_new; alias tw_new \"tw_record new\"");
	Game.GameState = GS_FullConsole;
	RunTics(1);
	EXPECT_EQ(Lines(), std::vector<std::string>{"new"});
	RunConsoleText("alias tw_new");
}
}  // namespace
