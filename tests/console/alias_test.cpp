// Aliases: argument expansion, running (recursion, redefining and removing
// themselves), the user's and game data's texts, and the game-data origin of
// what game data runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/c_alias.h"
#include "console/c_dispatch.h"
#include "game/d_files.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

namespace
{
std::vector<std::string> Lines;

// Records its arguments after the word, joined by blanks.
CONSOLE_COMMAND(ta_record)
{
	std::string line;
	for (int i = 1; i < args.ArgCount(); ++i)
		line += (i > 1 ? " " : "") + std::string(args.Arg(i));
	Lines.push_back(line);
}

FConsoleAlias *FindAlias(const char *name)
{
	FConsoleCommand *command = C_FindCommand(name);
	return command != nullptr && command->IsAlias() ? static_cast<FConsoleAlias *>(command) : nullptr;
}

class Aliases : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(Game.GameState, GS_FullConsole);
		KeyConfMode = false;
		Lines.clear();
	}
	void TearDown() override
	{
		for (const char *name : {"ta_a", "ta_r", "ta_s", "ta_d", "ta_k", "ta_g", "ta_g2", "ta_g3", "ta_u"})
		{
			if (FConsoleAlias *alias = FindAlias(name))
				delete alias;
		}
		KeyConfMode = false;
	}

	FScopedState State;
};

TEST(AliasExpansion, PutsArgumentsIn)
{
	const struct
	{
		const char *Text;
		const char *Line;
		const char *Expanded;
	} cases[] = {
		{"echo %1-%{2}", "hi x y", "echo x-y"},
		{"echo %0 %2", "hi x", "echo hi "},
		{"echo [%5]", "hi a b", "echo []"},
		{"echo %%1 100%", "hi a", "echo %1 100%"},
		{"echo %x %", "hi a", "echo %x %"},
		{"echo \"%1\" %1", "hi a", "echo \"%1\" a"},
		{"echo \"a\\\"%1\" %1", "hi b", "echo \"a\\\"%1\" b"},
		{"echo a%{1b", "hi x", "echo ab"},
		{"echo %{1}%1", "hi \"two words\"", "echo two wordstwo words"},
		{"echo %12", "hi a", "echo "},
	};
	for (const auto &c : cases)
	{
		FCommandArgs args(c.Line);
		EXPECT_STREQ(C_ExpandAliasText(c.Text, args).GetChars(), c.Expanded) << c.Text;
	}
}

TEST_F(Aliases, RunWithTheirArguments)
{
	RunConsoleText("alias ta_a \"ta_record %1 %{2}; ta_record end\"");
	RunConsoleText("ta_a x y z");
	EXPECT_EQ(Lines, (std::vector<std::string>{"x y", "end"}));
	// The text is back after the run and may run again.
	EXPECT_STREQ(FindAlias("ta_a")->GetText(FConsoleAlias::UserText).GetChars(),
		"ta_record %1 %{2}; ta_record end");
	RunConsoleText("ta_a 1");
	EXPECT_EQ(Lines.back(), "end");
	EXPECT_EQ(Lines[2], "1");

	EXPECT_EQ(Printed([] { RunConsoleText("alias ta_record x"); }), "ta_record is a normal command\n");
	EXPECT_EQ(Printed([] { RunConsoleText("alias ta_record"); }), "ta_record is a normal command\n");
	EXPECT_EQ(FindAlias("ta_record"), nullptr);
	std::string listing = Printed([] { RunConsoleText("alias"); });
	EXPECT_EQ(listing.rfind("Current alias commands:\n", 0), 0u);
	// Each alias gives a line for each text, the game data's empty here.
	const size_t user = listing.find("ta_a : ta_record %1 %{2}; ta_record end\n");
	ASSERT_NE(user, std::string::npos) << listing;
	EXPECT_NE(listing.find("ta_a : \n", user), std::string::npos) << listing;
}

TEST_F(Aliases, RecurseRedefineAndRemoveThemselves)
{
	RunConsoleText("alias ta_r \"ta_record in; ta_r; ta_record out\"");
	EXPECT_EQ(Printed([] { RunConsoleText("ta_r"); }), "Alias ta_r tried to recurse.\n");
	EXPECT_EQ(Lines, (std::vector<std::string>{"in", "out"}));

	Lines.clear();
	RunConsoleText("alias ta_s \"alias ta_s \\\"ta_record new\\\"; ta_record old\"");
	RunConsoleText("ta_s");
	RunConsoleText("ta_s");
	EXPECT_EQ(Lines, (std::vector<std::string>{"old", "new"}));

	Lines.clear();
	RunConsoleText("alias ta_d \"alias ta_d; ta_record still running\"");
	RunConsoleText("ta_d");
	EXPECT_EQ(Lines, (std::vector<std::string>{"still running"}));
	EXPECT_EQ(C_FindCommand("ta_d"), nullptr);

	// Removed and defined again by its own text: the new text stays.
	RunConsoleText("alias ta_d \"alias ta_d; alias ta_d \\\"ta_record back\\\"\"");
	RunConsoleText("ta_d");
	RunConsoleText("ta_d");
	EXPECT_EQ(Lines.back(), "back");
}

TEST_F(Aliases, GameDataTextWinsAndIsNotTheSavedOne)
{
	RunConsoleText("alias ta_k \"ta_record user\"");
	KeyConfMode = true;
	RunConsoleText("alias ta_k \"ta_record game\"");
	KeyConfMode = false;
	RunConsoleText("ta_k");
	EXPECT_EQ(Lines, (std::vector<std::string>{"game"}));
	FConsoleAlias *alias = FindAlias("ta_k");
	EXPECT_STREQ(alias->GetText(FConsoleAlias::UserText).GetChars(), "ta_record user");
	// Once game data has a text, the user's redefinition goes there as well.
	RunConsoleText("alias ta_k \"ta_record later\"");
	EXPECT_STREQ(alias->GetText(FConsoleAlias::UserText).GetChars(), "ta_record user");
	EXPECT_STREQ(alias->GetText(FConsoleAlias::GameDataText).GetChars(), "ta_record later");

	// Saved aliases replace an alias and leave plain commands alone.
	C_CreateAlias("ta_k", "ta_record saved");
	alias = FindAlias("ta_k");
	ASSERT_NE(alias, nullptr);
	EXPECT_TRUE(alias->GetText(FConsoleAlias::GameDataText).IsEmpty());
	RunConsoleText("ta_k");
	EXPECT_EQ(Lines.back(), "saved");
	C_CreateAlias("ta_record", "echo no");
	EXPECT_EQ(FindAlias("ta_record"), nullptr);
}

// Defines aliases prefix0 .. prefix<count-1>, each running the next `calls`
// times, the last recording "leaf"; returns what running the first printed.
std::string RunAliasTree(const std::string &prefix, int count, int calls, bool fromGameData)
{
	KeyConfMode = fromGameData;
	for (int i = 0; i < count; ++i)
	{
		std::string text;
		for (int c = 0; c < calls; ++c)
			text += (c > 0 ? "; " : "") + (i + 1 < count ? prefix + std::to_string(i + 1) : "ta_record leaf");
		RunConsoleText("alias " + prefix + std::to_string(i) + " \"" + text + "\"");
	}
	KeyConfMode = false;
	const std::string printed = Printed([&] { RunConsoleText(prefix + "0; ta_record after"); });
	for (int i = 0; i < count; ++i)
		delete FindAlias((prefix + std::to_string(i)).c_str());
	return printed;
}

TEST_F(Aliases, StopAtTheirBudgetAndNestingDepth)
{
	const struct
	{
		int Count;
		int Calls;
		bool FromGameData;
		const char *Message;
		size_t Leaves;
	} cases[] = {
		// 2^13 runs of the last alias, within the depth, over the budget.
		{14, 2, false, "Alias ta_t13 not run: one command expanded more than 4096 aliases.\n", 4096},
		{14, 2, true, "Alias ta_t13 not run: one command expanded more than 4096 aliases.\n", 4096},
		// A chain one alias deeper than the bound never reaches its end.
		{MaxAliasNesting + 1, 1, false, "Alias ta_t16 not run: aliases nested more than 16 deep.\n", 0},
		{MaxAliasNesting + 1, 1, true, "Alias ta_t16 not run: aliases nested more than 16 deep.\n", 0},
		{MaxAliasNesting, 1, false, "", 1},
	};
	for (const auto &c : cases)
	{
		Lines.clear();
		const std::string printed = RunAliasTree("ta_t", c.Count, c.Calls, c.FromGameData);
		EXPECT_EQ(printed, c.Message) << c.Count << " x" << c.Calls;
		ASSERT_FALSE(Lines.empty());
		EXPECT_LE(Lines.size() - 1, c.Leaves) << c.Count << " x" << c.Calls;
		// The rest of the line runs, and the next line has its own budget.
		EXPECT_EQ(Lines.back(), "after");
	}
	Lines.clear();
	EXPECT_EQ(RunAliasTree("ta_t", 11, 2, false), "");
	EXPECT_EQ(Lines.size(), 2049u);
}

TEST_F(Aliases, GameDataTextCannotNamePathsOutside)
{
	FTempDir dir;
	const std::string outside = dir.Write("outside.cfg", "ta_record ran\n");

	KeyConfMode = true;
	RunConsoleText("alias ta_g \"exec " + outside + "\"");
	// What game data's alias defines is game data's too, and stays so.
	RunConsoleText("alias ta_g2 \"alias ta_g3 \\\"exec ../" + std::string("x.cfg") + "\\\"\"");
	KeyConfMode = false;

	std::string printed = Printed([] { RunConsoleText("ta_g"); });
	EXPECT_EQ(printed.rfind("exec: ", 0), 0u) << printed;
	EXPECT_NE(printed.find(outside), std::string::npos);
	EXPECT_TRUE(Lines.empty());

	RunConsoleText("ta_g2");
	FConsoleAlias *inner = FindAlias("ta_g3");
	ASSERT_NE(inner, nullptr);
	EXPECT_FALSE(inner->GetText(FConsoleAlias::GameDataText).IsEmpty());
	printed = Printed([] { RunConsoleText("ta_g3"); });
	EXPECT_EQ(printed.rfind("exec: ", 0), 0u) << printed;
	EXPECT_FALSE(C_IsGameDataOrigin());

	// The user's own alias may name any file.
	RunConsoleText("alias ta_u \"exec " + outside + "\"");
	RunConsoleText("ta_u");
	EXPECT_EQ(Lines, (std::vector<std::string>{"ran"}));
}
}  // namespace
