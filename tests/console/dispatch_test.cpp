// Command lines: splitting into arguments, dispatch of one line, command texts
// with semicolons and waits, the start-up deferral, command files, "+"
// arguments, the command table's chains and the game-data path check.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <strings.h>
#include <vector>

#include "console/c_alias.h"
#include "console/c_completion.h"
#include "console/c_cvars.h"
#include "console/c_dispatch.h"
#include "core/m_argv.h"
#include "core/namehash.h"
#include "game/d_files.h"
#include "game/g_game.h"
#include "tests/console/console_support.h"
#include "tests/support/capture.h"
#include "tests/support/scopedstate.h"
#include "tests/support/tempdir.h"

namespace
{
using FArgList = std::vector<std::string>;

// The tests send command lines down the routes the program has, such as single lines, texts with
// semicolons, files and "+" arguments, and check what arrives. The command td_record adds its
// arguments and key to Recorded, so the order and splitting of the calls can be compared
// afterwards. The CommandLines fixture empties that list and keeps the game in the full console,
// where commands run at once instead of being deferred. Commands, aliases and completion names are
// shared by the whole program, so tests take back what they define; "alias name" without a text
// removes an alias.
struct FRecordedCall
{
	FArgList Args;
	int Key;
};
std::vector<FRecordedCall> Recorded;

CONSOLE_COMMAND(td_record)
{
	// The arguments are copied as strings, so the record does not depend on args after the command
	// returns. Argument 0 is the command name as it was typed.
	FRecordedCall call{{}, key};
	for (int i = 0; i < args.ArgCount(); ++i)
		call.Args.push_back(args.Arg(i));
	Recorded.push_back(call);
}

CVAR(String, td_var, "two words", 0)
CVAR(Int, td_number, 1, 0)

FArgList SplitLine(const char *line)
{
	FCommandArgs args(line);
	FArgList result;
	for (int i = 0; i < args.ArgCount(); ++i)
		result.push_back(args.Arg(i));
	return result;
}

// Runs a command text from a private copy and checks the copy comes back as it
// was given.
void RunText(const std::string &text)
{
	std::vector<char> copy(text.begin(), text.end());
	copy.push_back('\0');
	C_RunCommandText(copy.data(), 0);
	// The runner may alter the text while splitting it, but has to undo that before it returns,
	// even when a wait stops it early.
	EXPECT_EQ(std::string(copy.data()), text);
}

class CommandLines : public ::testing::Test
{
protected:
	void SetUp() override
	{
		State.Hold(Game.GameState, GS_FullConsole);
		// State does not hold this flag, so it is cleared before and after each test, even one
		// that stops while the flag is set.
		KeyConfMode = false;
		Recorded.clear();
		// Another test changes this variable, and its space matters: a replaced $td_var must stay
		// one argument.
		td_var = "two words";
	}
	void TearDown() override { KeyConfMode = false; }

	FScopedState State;
};

TEST(CommandArgs, SplitsLikeTheConsole)
{
	// Spaces and control characters separate arguments, and a quote starts a new one even in the
	// middle of a word. Backslash escapes work only inside quotes, and only for a quote, a
	// backslash and \c, so \n stays as two characters. A $name is replaced only outside quotes, as
	// a whole word and in any case; an unknown name stays as it stands.
	const struct
	{
		const char *Line;
		FArgList Args;
	} cases[] = {
		{"", {}},
		{" \t\x01  ", {}},
		{"echo  a\tb", {"echo", "a", "b"}},
		{"echo \"a b\" c", {"echo", "a b", "c"}},
		{"echo \"say \\\"hi\\\"\"", {"echo", "say \"hi\""}},
		{"echo \"a\\\\b\" c\\\\d", {"echo", "a\\b", "c\\\\d"}},
		{"echo \"\\cG\\n\"", {"echo", "\x1cG\\n"}},
		{"echo ab\"cd ef\"gh", {"echo", "ab", "cd ef", "gh"}},
		{"echo \"\" x", {"echo", "", "x"}},
		{"echo \"open to the end", {"echo", "open to the end"}},
		{"echo $td_var", {"echo", "two words"}},
		{"echo $TD_NUMBER", {"echo", "1"}},
		{"echo $td_nosuch $", {"echo", "$td_nosuch", "$"}},
		{"echo \"$td_var\" $td_varx", {"echo", "$td_var", "$td_varx"}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(SplitLine(c.Line), c.Args) << "line: " << c.Line;
}

TEST_F(CommandLines, RunsCommandsButtonsAndVariables)
{
	// The name may be quoted and follow spaces, and the key passes through to the command
	// unchanged.
	C_RunCommand("  \"td_record\" a  b", 0x8005);
	C_RunCommand("TD_RECORD", 0);
	ASSERT_EQ(Recorded.size(), 2u);
	EXPECT_EQ(Recorded[0].Args, (FArgList{"td_record", "a", "b"}));
	EXPECT_EQ(Recorded[0].Key, 0x8005);
	EXPECT_EQ(Recorded[1].Args, (FArgList{"TD_RECORD"}));

	// A variable's name alone prints its value. With arguments it takes the first as the new value
	// and ignores the rest.
	EXPECT_EQ(Printed([] { C_RunCommand("td_var", 0); }), "\"td_var\" is \"two words\"\n");
	C_RunCommand("td_var \"new text\" ignored", 0);
	EXPECT_STREQ(*td_var, "new text");

	// The message shows at most 63 characters of an unknown word: the nine of "td_nosuch" and 54
	// of the q's.
	const std::string longWord(100, 'q');
	EXPECT_EQ(Printed([&] { C_RunCommand(("td_nosuch" + longWord + " x").c_str(), 0); }),
		"Unknown command \"" + ("td_nosuch" + longWord).substr(0, 63) + "\"\n");
	EXPECT_EQ(Printed([] { C_RunCommand("key jump attack mlook", 0); }),
		" 0x1eefa611\n 0x5622bf42\n 0xa2b62d8b\n");
}

TEST_F(CommandLines, ListsButtonsAndPlainCommands)
{
	RunText("alias td_recorder td_record");
	// The alias also matches the pattern but is not listed, so the count stays at 1.
	EXPECT_EQ(Printed([] { RunText("cmdlist td_rec*"); }), "td_record\n1 commands\n");
	// The ? stands for exactly one character, here the sign in front of a button's name.
	EXPECT_EQ(Printed([] { RunText("cmdlist ?jump"); }), "+jump\n-jump\n2 commands\n");
	RunText("alias td_recorder");
}

TEST_F(CommandLines, SplitsTextsAtSemicolonsOutsideQuotes)
{
	// Empty pieces between semicolons are skipped. A semicolon inside quotes belongs to the
	// argument, and an escaped quote does not end the quoted stretch.
	RunText("td_record a; td_record \"b;c\";;  ; td_record \"d\\\";e\" f;td_record g");
	ASSERT_EQ(Recorded.size(), 4u);
	EXPECT_EQ(Recorded[0].Args, (FArgList{"td_record", "a"}));
	EXPECT_EQ(Recorded[1].Args, (FArgList{"td_record", "b;c"}));
	EXPECT_EQ(Recorded[2].Args, (FArgList{"td_record", "d\";e", "f"}));
	EXPECT_EQ(Recorded[3].Args, (FArgList{"td_record", "g"}));
	// The quote right after an escaped one does end the stretch.
	Recorded.clear();
	RunText("td_record \"x\\\"\";td_record y");
	ASSERT_EQ(Recorded.size(), 2u);
	EXPECT_EQ(Recorded[1].Args, (FArgList{"td_record", "y"}));
}

TEST_F(CommandLines, WaitsHoldBackTheRest)
{
	// Waits of nothing or less are skipped; an upper-case WAIT is no wait.
	std::string printed = Printed([] { RunText("td_record 1; wait 0; wait -1; WAIT 5; td_record 2"); });
	EXPECT_EQ(printed, "Unknown command \"WAIT\"\n");
	ASSERT_EQ(Recorded.size(), 2u);

	Recorded.clear();
	// No tics pass in this test, so what follows a wait never runs. Each text waits for itself
	// alone: "3" runs although the rest of the first text is still held back.
	RunText("td_record 1; wait 5; td_record 2");
	RunText("td_record 3;wait;td_record 4");
	RunText("td_record 5; wait 0x2; td_record 6");
	RunText("td_record 7; wait");
	ASSERT_EQ(Recorded.size(), 4u);
	EXPECT_EQ(Recorded[0].Args[1], "1");
	EXPECT_EQ(Recorded[1].Args[1], "3");
	EXPECT_EQ(Recorded[2].Args[1], "5");
	EXPECT_EQ(Recorded[3].Args[1], "7");

	// KEYCONF lines know no wait: it is refused like any other word there.
	KeyConfMode = true;
	// The refused wait does not hold back the alias after it, which is defined at once.
	printed = Printed([] { RunText("wait 5; alias td_kc td_record"); });
	KeyConfMode = false;
	EXPECT_EQ(printed, "Invalid command for KEYCONF: wait 5\n");
	EXPECT_NE(C_FindCommand("td_kc"), nullptr);
	RunText("alias td_kc");
}

TEST_F(CommandLines, StartUpDefersAllButTheSetUpWords)
{
	// During start-up only words such as set and alias run at once; td_record has to wait.
	Game.GameState = GS_Startup;
	C_RunCommand("td_record deferred", 0);
	C_RunCommand("set td_number 7", 0);
	C_RunCommand("alias td_early \"td_record early\"", 0);
	EXPECT_TRUE(Recorded.empty());
	EXPECT_EQ(*td_number, 7);
	// An alias defined by an earlier start-up line exists for the later ones.
	EXPECT_NE(C_FindCommand("td_early"), nullptr);

	Game.GameState = GS_FullConsole;
	C_RunCommand("td_early", 0);
	// Just the alias has run. Changing the state by hand does not release the command that was
	// deferred.
	ASSERT_EQ(Recorded.size(), 1u);
	EXPECT_EQ(Recorded[0].Args, (FArgList{"td_record", "early"}));
	C_RunCommand("alias td_early", 0);
	td_number = 1;
}

TEST_F(CommandLines, RunsCommandFiles)
{
	FTempDir dir;
	// A line far longer than any line buffer stays one command line.
	const std::string tail(896, 'b');
	// The second td_record starts at offset 10 + 4084 = 4094. A reader that cut the line there
	// would record an extra call; read whole, the word is simply the end of the first argument.
	const std::string longLine = "td_record " + std::string(4084, 'a') + "td_record " + tail;
	ASSERT_EQ(longLine.size(), 5000u);
	// The // inside quotes is text, while the one right after c starts a comment whose stray quote
	// must not open an argument. The last line has no newline and still has to run.
	const std::string path = dir.Write("run.cfg",
		"td_record \"a//b\" c// comment \"d\n"
		"\n"
		"// only a comment\n"
		"td_record one; td_record two\n" +
		longLine + "\n" + "td_record last");

	EXPECT_EQ(C_RunConfigFile(path.c_str(), false), CONFIGFILE_Done);
	ASSERT_EQ(Recorded.size(), 5u);
	EXPECT_EQ(Recorded[0].Args, (FArgList{"td_record", "a//b", "c"}));
	EXPECT_EQ(Recorded[1].Args[1], "one");
	EXPECT_EQ(Recorded[2].Args[1], "two");
	EXPECT_EQ(Recorded[3].Args, (FArgList{"td_record", std::string(4084, 'a') + "td_record", tail}));
	EXPECT_EQ(Recorded[4].Args[1], "last");

	EXPECT_EQ(C_RunConfigFile(dir.File("missing.cfg").c_str(), false), CONFIGFILE_CannotOpen);
	// A directory opens but cannot be read to its end.
	EXPECT_EQ(C_RunConfigFile(dir.Path().c_str(), false), CONFIGFILE_Stopped);
	EXPECT_EQ(C_GetCommandFileState(), CFS_None);
}

TEST_F(CommandLines, ExecReportsEachFileAndStopsEndlessNesting)
{
	FTempDir dir;
	const std::string good = dir.Write("good.cfg", "td_record good\n");
	const std::string missing = dir.File("missing.cfg");
	// The file that runs prints nothing; only the missing one is reported.
	std::string printed = Printed([&] { C_RunCommand(("exec " + good + " " + missing).c_str(), 0); });
	EXPECT_EQ(printed, "Could not open \"" + missing + "\"\n");
	ASSERT_EQ(Recorded.size(), 1u);

	const std::string self = dir.File("self.cfg");
	// The file records one call and then runs itself again, until the nesting limit refuses to go
	// deeper.
	dir.Write("self.cfg", "td_record in\nexec " + self + "\n");
	printed = Printed([&] { EXPECT_EQ(C_RunConfigFile(self.c_str(), false), CONFIGFILE_Done); });
	EXPECT_EQ(printed, "Error parsing \"" + self + "\"\n");
	// One call comes from good.cfg and one from each nested run. Only the innermost exec fails, so
	// the error appears once and the outermost run still counts as done.
	EXPECT_EQ(Recorded.size(), 1u + MaxConfigFileNesting);
	EXPECT_EQ(C_GetCommandFileState(), CFS_None);
}

TEST_F(CommandLines, CommandFileStateAndPullin)
{
	FTempDir dir;
	EXPECT_EQ(Printed([] { C_RunCommand("pullin a.wad", 0); }),
		"This command is only valid from .cfg\nfiles and only when used at startup.\n");
	// After start-up a file may name the command, but the names are only listed and not loaded.
	// Without names it prints nothing.
	const std::string later = dir.Write("later.cfg", "pullin a.wad \"b c.wad\"\npullin\n");
	EXPECT_EQ(Printed([&] { C_RunConfigFile(later.c_str(), false); }), "Not loading: a.wad b c.wad\n");

	dir.Write("sub/near.wad", "");
	const std::string config = dir.File("sub/x.cfg");
	// A name is looked for beside the configuration file and keeps its own form when nothing is
	// there, or when the configuration path has no directory.
	EXPECT_EQ(std::string(C_PullinFilePath(config.c_str(), "near.wad").GetChars()), dir.File("sub/near.wad"));
	EXPECT_STREQ(C_PullinFilePath(config.c_str(), "far.wad").GetChars(), "far.wad");
	EXPECT_STREQ(C_PullinFilePath("x.cfg", "near.wad").GetChars(), "near.wad");
}

TEST_F(CommandLines, PlusArgumentsRunAsGroups)
{
	DArgs saved(ProgramArgs);
	// Words before the first "+" belong to no group, and -warp ends one. A lone "+" starts a group
	// without a command. "x;y" stays a single argument, and the alias puts its first argument in
	// place of %1.
	const char *argv[] = {"quorl", "td_loose", "+td_record", "a", "b c", "-warp", "1",
		"+td_record", "x;y", "+td_record", "+", "+alias", "td_plus", "td_record %1", "+td_plus", "p"};
	ProgramArgs.SetFromArgv(int(std::size(argv)), argv);
	C_RunPlusArguments();
	// Put back before the checks, because a failed ASSERT leaves the test at once.
	ProgramArgs.Assign(saved);

	ASSERT_EQ(Recorded.size(), 4u);
	EXPECT_EQ(Recorded[0].Args, (FArgList{"td_record", "a", "b c"}));
	EXPECT_EQ(Recorded[1].Args, (FArgList{"td_record", "x;y"}));
	EXPECT_EQ(Recorded[2].Args, (FArgList{"td_record"}));
	EXPECT_EQ(Recorded[3].Args, (FArgList{"td_record", "p"}));
	C_RunCommand("alias td_plus", 0);
}

TEST(CommandTable, ChainsKeepPrefixPairsApart)
{
	// Two names where one is a prefix of the other, in the same bucket, in
	// both orders of registration.
	const std::string shortName = "td_bind";
	std::string longName;
	for (char a = 'a'; a <= 'z' && longName.empty(); ++a)
		for (char b = 'a'; b <= 'z' && longName.empty(); ++b)
		{
			const std::string candidate = shortName + a + b;
			// The two names meet in one chain only if 251 is the table's number of buckets. The 26
			// * 26 = 676 candidates give ample chances for a match.
			if (MakeNameHash(candidate.c_str()) % 251 == MakeNameHash(shortName.c_str()) % 251)
				longName = candidate;
		}
	ASSERT_FALSE(longName.empty());

	for (bool shortFirst : {true, false})
	{
		auto *first = new FConsoleCommand((shortFirst ? shortName : longName).c_str(), nullptr);
		auto *second = new FConsoleCommand((shortFirst ? longName : shortName).c_str(), nullptr);
		FConsoleCommand *shortCommand = shortFirst ? first : second;
		FConsoleCommand *longCommand = shortFirst ? second : first;
		EXPECT_EQ(C_FindCommand(shortName.c_str()), shortCommand);
		EXPECT_EQ(C_FindCommand(longName.c_str()), longCommand);
		// The length of 7 stops at "td_bind", so the rest of the line plays no part in the match.
		EXPECT_EQ(C_FindCommandSpan((shortName + " rest").c_str(), shortName.size()), shortCommand);
		EXPECT_EQ(C_FindCommand("TD_BIND"), shortCommand);

		// A duplicate in any case stays out and leaves the original listed.
		FConsoleCommand *duplicate = nullptr;
		EXPECT_EQ(Printed([&] { duplicate = new FConsoleCommand("TD_Bind", nullptr); }),
			"FConsoleCommand c'tor: TD_Bind exists\n");
		EXPECT_FALSE(duplicate->IsRegistered());
		// Deleting a command that was never linked in must leave the chain and the original
		// untouched.
		delete duplicate;
		EXPECT_EQ(C_FindCommand(shortName.c_str()), shortCommand);

		delete first;
		delete second;
		EXPECT_EQ(C_FindCommand(shortName.c_str()), nullptr);
		EXPECT_EQ(C_FindCommand(longName.c_str()), nullptr);
	}
}

bool IsCompletion(const char *name)
{
	for (unsigned int i = 0; i < C_CompletionCount(); ++i)
	{
		if (strcasecmp(C_CompletionName(i), name) == 0)
			return true;
	}
	return false;
}

TEST(CompletionList, CountsSharedNamesAndStaysSorted)
{
	EXPECT_TRUE(IsCompletion("td_record"));
	EXPECT_TRUE(IsCompletion("+jump"));
	EXPECT_TRUE(IsCompletion("-moveup"));
	// Strictly ascending without regard to case also rules out the same name listed twice.
	for (unsigned int i = 1; i < C_CompletionCount(); ++i)
		EXPECT_LT(strcasecmp(C_CompletionName(i - 1), C_CompletionName(i)), 0) << C_CompletionName(i);

	C_AddCompletionName("td_shared");
	C_AddCompletionName("TD_SHARED");
	// The name was added twice, in different cases, so the first removal only lowers its count;
	// the second takes it off the list.
	C_RemoveCompletionName("td_shared");
	EXPECT_TRUE(IsCompletion("td_shared"));
	C_RemoveCompletionName("td_shared");
	EXPECT_FALSE(IsCompletion("td_shared"));
	// Removing a name that is not listed must do nothing.
	C_RemoveCompletionName("td_never_added");

	// A rejected duplicate going away leaves the name of the one that holds it.
	auto *duplicate = new FConsoleCommand("td_record", nullptr);
	delete duplicate;
	EXPECT_TRUE(IsCompletion("td_record"));
}

TEST_F(CommandLines, GameDataOriginRefusesPathsOutside)
{
	// A ".." is refused only as a whole part of the path, so "..x" and "a/..b/x" pass, while
	// "a/.." is refused although it would stay inside. A backslash separates parts as a slash
	// does, and neither may come first.
	const struct
	{
		const char *Path;
		bool Allowed;
	} cases[] = {
		{"autoexec.cfg", true}, {"sub/dir/x.cfg", true}, {"a/..b/x", true}, {"..x", true},
		{"/etc/passwd", false}, {"\\x.cfg", false}, {"..", false}, {"../x.cfg", false},
		{"a/../../x", false}, {"a\\..\\x", false}, {"a/..", false},
	};
	for (const auto &c : cases)
	{
		EXPECT_TRUE(C_GameDataMayUsePath("exec", c.Path)) << c.Path;
		// The scope ends with each pass, so the unrestricted check at the top of the next pass
		// again runs outside it.
		FGameDataOriginScope origin(true);
		std::string printed;
		bool allowed = false;
		printed = Printed([&] { allowed = C_GameDataMayUsePath("exec", c.Path); });
		EXPECT_EQ(allowed, c.Allowed) << c.Path;
		if (!c.Allowed)
		{
			// Searching backwards from position 0 can only match at the very start, so the refusal
			// must begin with the name of the command.
			EXPECT_EQ(printed.rfind("exec: ", 0), 0u) << printed;
		}
	}
	EXPECT_FALSE(C_IsGameDataOrigin());
}
}  // namespace
