// Whole command lines through console_run, the harness that runs "+"
// arguments, thinker tics and the exit functions like the program's start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/console/console_run_support.h"
#include "tests/support/outputtext.h"

namespace
{
struct FRunCase
{
	std::vector<std::string> Args;
	std::vector<std::string> Expected;  // each appears exactly once
};
}  // namespace

TEST(ConsoleRun, RunsPlusArgumentsImmediately)
{
	// The arguments up to the next one with a '+' belong to one command. A number with a leading
	// zero is read as octal, so 012 is stored as 10. An alias gets its arguments as %1 or %{2},
	// and one that calls itself is stopped with a message.
	const FRunCase cases[] = {
		{{"+key", "jump", "attack", "mlook"}, {" 0x1eefa611\n", " 0x5622bf42\n", " 0xa2b62d8b\n"}},
		{{"+set", "msg1color", "012", "+get", "msg1color"}, {"\"msg1color\" is \"10\""}},
		{{"+set", "a", "1", "+cvarlist", "a"}, {" C* a : :1\n", "1 cvars"}},
		{{"+alias", "hi", "echo %1-%{2}", "+hi", "x", "y"}, {"x-y\n"}},
		{{"+alias", "r", "r", "+r"}, {"Alias r tried to recurse.\n"}},
	};
	for (const FRunCase &c : cases)
	{
		// A new directory for each case, so that no file left by one run can affect the next.
		FTempDir dir;
		const FProgramResult result = RunConsole(dir, c.Args);
		for (const std::string &expected : c.Expected)
			EXPECT_EQ(CountOf(result.Out, expected), 1) << c.Args[0] << " " << expected << "\n" << result.Out;
	}
}

TEST(ConsoleRun, CommandFiles)
{
	FTempDir dir;
	// The semicolon inside the quotes does not split the command, and the comment after it is not
	// printed.
	const std::string comment = dir.Write("x.cfg", "echo \"a;b\" // c\n");
	EXPECT_EQ(CountOf(RunConsole(dir, {"+exec", comment}).Out, "a;b\n"), 1);

	const std::string self = dir.File("s.cfg");
	// The file runs itself; this has to end in a single error and not in endless nesting.
	dir.Write("s.cfg", "exec " + self + "\n");
	EXPECT_EQ(CountOf(RunConsole(dir, {"+exec", self}).Out, "Error parsing"), 1);

	// Aliases that each run the next twice, and a long chain of them: both
	// stop at their bound with a message, and the file goes on.
	const struct
	{
		// Count is the length of the chain and Calls how often each alias names the next. With 41
		// and 2, an unbounded run would reach the last alias 2^40 times.
		int Count;
		int Calls;
	} trees[] = {{41, 2}, {2000, 1}};
	for (const auto &tree : trees)
	{
		std::string text;
		for (int i = 0; i < tree.Count; ++i)
		{
			const std::string next = "a" + std::to_string(i + 1);
			// The last alias prints "leaf"; the others name the next one once or twice, as in a0
			// "a1; a1".
			const std::string body = i + 1 == tree.Count ? "echo leaf" : tree.Calls == 2 ? next + "; " + next : next;
			text += "alias a" + std::to_string(i) + " \"" + body + "\"\n";
		}
		const std::string file = dir.Write("tree.cfg", text + "a0\necho done\n");
		const FProgramResult result = RunConsole(dir, {"+exec", file});
		// a0 to a15 make up the 16 levels allowed. The message appears only once even in the
		// doubled tree, so the first refusal also drops the branches still waiting.
		EXPECT_EQ(CountOf(result.Out, "Alias a16 not run: aliases nested more than 16 deep.\n"), 1)
			<< tree.Count << "\n" << result.Out;
		EXPECT_EQ(CountOf(result.Out, "leaf\n"), 0) << tree.Count;
		EXPECT_EQ(CountOf(result.Out, "done\n"), 1) << tree.Count;
	}

	// Where a line buffer of 4095 bytes would cut this line, "quit" begins.
	const std::string words = std::string(4089, 'a') + "quit " + std::string(901, 'b');
	const std::string longLine = dir.Write("long.cfg", "echo " + words + "\necho done\n");
	const FProgramResult result = RunConsole(dir, {"+exec", longLine});
	EXPECT_EQ(CountOf(result.Out, words + "\n"), 1);
	EXPECT_EQ(CountOf(result.Out, "done\n"), 1);
}

TEST(ConsoleRun, WaitHoldsTheRestBackForItsTics)
{
	FTempDir dir;
	const std::string file = dir.Write("w.cfg", "echo 1; wait 5; echo 2\n");
	// Six tics are too few for "wait 5" to let the second echo run; the next test shows that seven
	// are enough.
	const FProgramResult early = RunConsole(dir, {"-tics", "6", "+exec", file});
	EXPECT_EQ(CountOf(early.Out, "1\n"), 1) << early.Out;
	EXPECT_EQ(CountOf(early.Out, "2\n"), 0) << early.Out;
}

TEST(ConsoleRun, WaitRunsTheRestAfterItsTics)
{
	FTempDir dir;
	const std::string file = dir.Write("w.cfg", "echo 1; wait 5; echo 2\n");
	const FProgramResult late = RunConsole(dir, {"-tics", "7", "+exec", file});
	EXPECT_EQ(CountOf(late.Out, "1\n"), 1) << late.Out;
	EXPECT_EQ(CountOf(late.Out, "2\n"), 1) << late.Out;
}

TEST(ConsoleRun, StartupRunsHeldBackCommandsInItsThinkerTic)
{
	FTempDir dir;
	// The alias is called by a '+' argument of the same command line that defines it, and has to
	// run exactly once.
	const FProgramResult result = RunConsole(dir, {"-startup", "+alias", "hi", "echo yes", "+hi"});
	EXPECT_EQ(CountOf(result.Out, "yes\n"), 1) << result.Out;
}

TEST(ConsoleRun, LogHoldsTheSessionWithoutColourEscapes)
{
	FTempDir dir;
	const std::string log = dir.File("l.txt");
	// The first +logfile opens the log, and the last one, without a name, closes it.
	RunConsole(dir, {"+logfile", log, "+echo", "\\cGred", "+logfile"});

	const std::string text = ReadFileText(log);
	// Searching backwards from position 0 can only match at the very start of the text.
	EXPECT_EQ(text.rfind("Log started:", 0), 0u) << text;
	// Skips the line ends at the end of the file, so the last line with text is found however many
	// follow it.
	const size_t lastLine = text.find_last_not_of('\n');
	ASSERT_NE(lastLine, std::string::npos);
	const size_t lineStart = text.rfind('\n', lastLine);
	EXPECT_EQ(text.compare(lineStart + 1, 12, "Log stopped:"), 0) << text;
	// The colour letter G has to go together with its escape byte, leaving a line that reads just
	// "red".
	EXPECT_NE(text.find("\nred\n"), std::string::npos) << text;
	EXPECT_EQ(text.find('\x1C'), std::string::npos);
}

TEST(ConsoleRun, TerminalControlBytesNeverReachStandardOutput)
{
	FTempDir dir;
	// The argument holds the characters \x1b and not the byte itself. That byte must not appear in
	// the output, while the harmless rest of the sequence is still printed.
	const FProgramResult result = RunConsole(dir, {"+echo", "\\x1b[31mred"});
	EXPECT_EQ(result.Out.find('\x1B'), std::string::npos);
	EXPECT_NE(result.Out.find("[31mred\n"), std::string::npos) << result.Out;
}
