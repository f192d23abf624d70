// decodump over the program's package and one add-on: the classes the add-on
// defines as their defaults, states and labels, and the script errors that
// end it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// Runs the decodump program in a temporary directory and compares its exit status, standard output
// and standard error with what is expected. A test installs the package first, then writes an
// add-on beside it and passes the file names on in load order. One case table drives the class and
// script error checks by searching for pieces of text. The colour test instead cuts the output
// into classes and lines, so that it can compare one class with another.
struct FDumpCase
{
	const char *Decorate;
	int ExitStatus;
	std::vector<std::string> Out;  // pieces standard output holds, in this order
	const char *Err;  // text standard error holds
};

FProgramResult RunDecodump(const FTempDir &dir, std::vector<std::string> files)
{
	FProgramRun run;
	run.PassConfig = false;
	run.Args = std::move(files);
	return RunProgram(QUORL_DECODUMP_PATH, dir, run);
}

TEST(Decodump, PrintsTheClassesAnAddOnDefinesOrItsScriptError)
{
	const FDumpCase cases[] = {
		{"ACTOR Thing1 3001\n{\n States\n {\n Spawn:\n  TROO AB 4\n  Loop\n Death:\n  TROO C 5 Bright A_Scream\n  Stop\n }\n}\n", 0,
		 {"class Thing1 : Actor ednum 3001\n  flags ",
		  "\n  health 1000 radius 20 height 16 speed 0 gravity 1 damage 0 style 02030201 alpha 1\n"
		  "  0: TROO A 4 -> 1\n  1: TROO B 4 -> 0\n  2: TROO C 5 bright A_Scream -> stop\n  Spawn -> 0\n  Death -> 2\n"},
		 ""},
		// The package defines the first game's player class, a player pawn.
		{"ACTOR Foo : TeskPlayer { player.jumpz 8 }", 0, {"class Foo : TeskPlayer"}, ""},
		{"ACTOR TeskPlayer : PlayerPawn {}", 1, {},
		 "Script error, \"DECORATE\" line 1:\nActor TeskPlayer is already defined.\n"},
		{"ACTOR None {}", 1, {}, "Script error, \"DECORATE\" line 1:\nInvalid actor name 'None'\n"},
		{"#include \"DECORATE\"", 1, {}, "Script error, \"DECORATE\" line 1:\nRecursive include of 'DECORATE'\n"},
		{"ACTOR Actor {}", 1, {}, "Script error, \"DECORATE\" line 1:\nActor Actor is already defined.\n"},
		{"ACTOR X\n{\n States\n {\n  TROO A 1\n  Loop\n }\n}\n", 1, {},
		 "Script error, \"DECORATE\" line 6:\nLOOP without a label\n"},
	};
	FTempDir dir;
	InstallQuorl(dir, EInstall::WithPackage);
	for (const FDumpCase &c : cases)
	{
		SCOPED_TRACE(c.Decorate);
		// Each case writes its lump under the same file name, so the install above is done once
		// for the whole table.
		dir.Write("a.wad", FWadWriter().Lump("DECORATE", c.Decorate).Build());
		const FProgramResult result = RunDecodump(dir, {"quorl.pk3", "a.wad"});
		EXPECT_EQ(result.ExitStatus, c.ExitStatus) << result.Err;
		size_t at = 0;
		for (const std::string &piece : c.Out)
		{
			// The search resumes where the last piece began, which is what makes the order of the
			// pieces count.
			at = result.Out.find(piece, at);
			// Stops the test here, since npos as the next starting point would make the later
			// pieces fail as well.
			ASSERT_NE(at, std::string::npos) << piece << " in\n" << result.Out;
		}
		EXPECT_NE(result.Err.find(c.Err), std::string::npos) << result.Err;
	}
}

// Over the game data, whose palette the blood tables are made on: equal
// translations and blood colours are shared, damage maps and drop lists
// print in their orders.
TEST(Decodump, PrintsSharedColoursDamageMapsAndDropItems)
{
	FTempDir dir;
	InstallQuorl(dir, EInstall::WithPackageAndGameData);
	dir.Write("decorate.txt",
	          "ACTOR Q1 { translation \"112:127=96:111\" damagefactor Fire, 0.5 painchance Fire, 40 "
	          "dropitem \"Q2\" dropitem \"Q3\", 128, 5 }\n"
	          "ACTOR Q2 { translation \"112:127=96:111\" bloodcolor 255 0 0 }\n"
	          "ACTOR Q3 { translation \"112:127=96:111\", \"16:31=32:47\" bloodcolor 255, 0, 0 }\n");
	const FProgramResult result = RunDecodump(dir, {"quorl.pk3", "tesk2.wad", "decorate.txt"});
	ASSERT_EQ(result.ExitStatus, 0) << result.Err;
	// The space after the name keeps Q1 from matching a longer name. For the last class the second
	// find gives npos, and substr then cuts at the end of the output.
	const auto classText = [&result](const char *name) {
		const size_t start = result.Out.find(std::string("class ") + name + " ");
		if (start == std::string::npos)
			return std::string();
		return result.Out.substr(start, result.Out.find("class ", start + 1) - start);
	};
	// Returns the line without its newline but with its two leading spaces. An absent key gives an
	// empty string.
	const auto lineOf = [](const std::string &text, const char *key) {
		const size_t start = text.find(std::string("\n  ") + key + " ");
		if (start == std::string::npos)
			return std::string();
		return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
	};
	const std::string q1 = classText("Q1"), q2 = classText("Q2"), q3 = classText("Q3");
	// Drop items print last defined first, and Q2, given without numbers, shows 255 and -1.
	EXPECT_NE(q1.find("\n  damagefactor Fire 0.5\n  painchance Fire 40\n  dropitem Q3 128 5\n  dropitem Q2 255 -1\n"),
	          std::string::npos)
	    << q1;
	// Checked first because two absent lines would compare equal below.
	EXPECT_NE(lineOf(q1, "translation"), "");
	EXPECT_EQ(lineOf(q1, "translation"), lineOf(q2, "translation"));
	EXPECT_NE(lineOf(q3, "translation"), lineOf(q1, "translation"));
	const std::string blood = lineOf(q2, "bloodcolor");
	EXPECT_EQ(blood, lineOf(q3, "bloodcolor"));
	// The length guards the substr calls below. The 01 counts only towards that length; the test
	// asks only that those two digits are not 00.
	ASSERT_EQ(blood.size(), std::string("  bloodcolor 01ff0000").size()) << blood;
	EXPECT_EQ(blood.substr(blood.size() - 6), "ff0000");
	EXPECT_NE(blood.substr(blood.size() - 8, 2), "00");

	dir.Write("decorate.txt", "ACTOR Q4 { translation \"0:300=1:2\" }\n");
	const FProgramResult refused = RunDecodump(dir, {"quorl.pk3", "tesk2.wad", "decorate.txt"});
	EXPECT_EQ(refused.ExitStatus, 1);
	EXPECT_NE(refused.Err.find("Translation index 300 out of range"), std::string::npos) << refused.Err;
}

TEST(Decodump, ThePackageAloneLoads)
{
	FTempDir dir;
	InstallQuorl(dir, EInstall::WithPackage);
	const FProgramResult result = RunDecodump(dir, {"quorl.pk3"});
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
}
}  // namespace
