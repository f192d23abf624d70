// scandump run on small files, as from a shell: the string-mode words with and
// without C-like word rules, C-like tokens with kinds and values, and a script
// error written to standard error with status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
class ScannerDumpProgram : public ::testing::Test
{
protected:
	FTempDir Dir;

	// Writes the contents into the temporary directory and runs scandump on that file, with the
	// options placed before the file name.
	FProgramResult Dump(const std::string &file, const std::string &contents, const std::vector<std::string> &options)
	{
		Dir.Write(file, contents);
		FProgramRun run;
		run.PassConfig = false;
		run.Args = options;
		run.Args.push_back(file);
		return RunProgram(QUORL_SCANDUMP_PATH, Dir, run);
	}
};
}  // namespace

TEST_F(ScannerDumpProgram, StringModeWords)
{
	const FProgramResult plain = Dump("s.txt", "a=b;comment\n", {});
	EXPECT_EQ(plain.ExitStatus, 0) << plain.Err;
	// A semicolon starts a comment here, so the rest of the line is lost. With -ctokenstrings
	// below it is a word of its own and "comment" is read.
	EXPECT_EQ(plain.Out, JoinedLines({"1|a", "1|=", "1|b"}));

	const FProgramResult cWords = Dump("s.txt", "a=b;comment\n", {"-ctokenstrings"});
	EXPECT_EQ(cWords.ExitStatus, 0) << cWords.Err;
	EXPECT_EQ(cWords.Out, JoinedLines({"1|a", "1|=", "1|b", "1|;", "1|comment"}));

	const FProgramResult noEscapes = Dump("q.txt", "\"a\\\"b\"\n", {"-noescapes"});
	EXPECT_EQ(noEscapes.Out, JoinedLines({"1|a\\", "1|b", "2|\\n"}));
}

TEST_F(ScannerDumpProgram, CTokensWithKindsAndValues)
{
	// The longest operator wins, so >>>= stays whole. A leading 0 means octal, making 010 into 8,
	// and keywords match in any case but keep their spelling.
	const FProgramResult result = Dump("c.txt", "a>>>=b x...y\n1.5e3f 0x1Fu 010 While\n", {"-c"});
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_EQ(result.Out, JoinedLines({
		"1|identifier|a",
		"1|'>>>='|>>>=",
		"1|identifier|b",
		"1|identifier|x",
		"1|'...'|...",
		"1|identifier|y",
		"2|float constant|1.5e3f|1500",
		"2|integer constant|0x1Fu|31",
		"2|integer constant|010|8",
		"2|'while'|While",
	}));
}

TEST_F(ScannerDumpProgram, ScriptErrorGoesToStandardError)
{
	const FProgramResult result = Dump("e.txt", "ok\n$\n", {"-c"});
	EXPECT_EQ(result.ExitStatus, 1);
	// Tokens read before the error are still printed.
	EXPECT_EQ(result.Out, JoinedLines({"1|identifier|ok"}));
	EXPECT_EQ(result.Err, "Script error, \"e.txt\" line 2:\nUnexpected character: $ (ASCII 36)\n\n");

	// Line breaks inside a string constant are counted.
	const FProgramResult multiline = Dump("m.txt", "\"a\nb\" $\n", {"-c"});
	EXPECT_EQ(multiline.ExitStatus, 1);
	EXPECT_EQ(multiline.Out, JoinedLines({"2|string constant|a\\nb"}));
	EXPECT_EQ(multiline.Err.rfind("Script error, \"m.txt\" line 2:\n", 0), 0u) << multiline.Err;
}
