// KEYCONF lumps: how their lines are cut into commands, and that only the
// key-configuration commands run from them.
#include <gtest/gtest.h>

#include <string>

#include "console/c_alias.h"
#include "console/c_dispatch.h"
#include "core/w_wad.h"
#include "game/d_files.h"
#include "game/g_game.h"
#include "tests/support/capture.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"
#include "tests/support/scopedstate.h"

namespace
{
// Gives null both when the name is unknown and when it belongs to a command that is no alias; that
// check also makes the cast below valid.
const char *GameDataAliasText(const char *name)
{
	FConsoleCommand *command = C_FindCommand(name);
	if (command == nullptr || !command->IsAlias())
		return nullptr;
	return static_cast<FConsoleAlias *>(command)->GetText(FConsoleAlias::GameDataText).GetChars();
}

TEST(KeyConf, LinesRunInKeyConfMode)
{
	FTempDir dir;
	// Two slashes inside quotes stay, a carriage return is dropped, a semicolon splits a line, and
	// the last line needs no newline. Both KEYCONF lumps run, but OTHER does not.
	const std::string path = dir.Write("keys.wad",
		FWadWriter()
			.Lump("KEYCONF",
				"alias kc_whole \"echo a // b\"\r\n"
				"// alias kc_never x\r\n"
				"alias kc_crlf y\r\n"
				"x\n"
				"wait\n")
			.Lump("OTHER", "alias kc_other z\n")
			.Lump("KEYCONF", "echo hi; alias kc_second z // comment\nalias kc_last w")
			.Build());
	FWadListNode *list = nullptr;
	W_AppendFileList(&list, path.c_str());
	W_InitMultipleFiles(&list);

	std::string printed;
	{
		FScopedState state;
		state.Hold(Game.GameState, GS_Startup);
		FOutputCapture out(1);
		D_ExecuteKeyConfLumps();
		printed = out.Finish();
	}

	EXPECT_FALSE(KeyConfMode);
	EXPECT_STREQ(GameDataAliasText("kc_whole"), "echo a // b");
	EXPECT_EQ(GameDataAliasText("kc_never"), nullptr);
	EXPECT_STREQ(GameDataAliasText("kc_crlf"), "y");
	EXPECT_EQ(GameDataAliasText("kc_other"), nullptr);
	EXPECT_STREQ(GameDataAliasText("kc_second"), "z");
	EXPECT_STREQ(GameDataAliasText("kc_last"), "w");
	// The line x is dropped without a message, and the refused echo does not stop the alias after
	// its semicolon.
	EXPECT_EQ(printed, "Invalid command for KEYCONF: wait\nInvalid command for KEYCONF: echo hi\n");

	// The aliases are in the global command table and would still be there for later tests.
	for (const char *name : {"kc_whole", "kc_crlf", "kc_second", "kc_last"})
		delete C_FindCommand(name);
	Wads.Clear();
}
}  // namespace
