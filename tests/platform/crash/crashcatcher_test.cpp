// The crash catcher in a forked child: the log of a real fault, the title
// state, a signal sent from outside, a log that cannot be created, and which
// signals it takes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "core/m_argv.h"
#include "game/d_platformhooks.h"
#include "game/g_game.h"
#include "game/g_level.h"
#include "platform/i_crash.h"
#include "tests/support/tempdir.h"

namespace
{
// Tests that need a crash run a lambda in a forked child through RunChild: the lambda sets game
// state, calls Install and then faults or signals itself. The parent judges the outcome from the
// wait status, the captured standard error and the files left in the temporary directory. Globals
// changed in a child vanish with it, so they cannot disturb later tests. The tests at the end call
// the installer, the reason lookup and the report writer inside the test process itself, where
// signal handlers and the report callback have to be put back by hand.
void WriteToUnmappedPage()
{
	// Giving the page back leaves an address with nothing mapped there, and volatile keeps the
	// compiler from dropping the store.
	const long size = sysconf(_SC_PAGESIZE);
	void *page = mmap(nullptr, size_t(size), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	munmap(page, size_t(size));
	*static_cast<volatile char *>(page) = 1;
}

// Never cleared: each call keeps a frame of its own until the stack runs out.
volatile bool KeepRecursing = true;

int RecurseUntilTheStackRunsOut(int depth)
{
	// The volatile array makes each level consume at least 512 bytes of real stack.
	volatile char frame[512];
	frame[0] = char(depth);
	if (!KeepRecursing)
		return frame[0];
	// Adding frame[0] after the inner call returns keeps this from becoming a tail call, which
	// could loop forever without using more stack.
	return RecurseUntilTheStackRunsOut(depth + 1) + frame[0];
}

// Ended stays false if the child had to be killed at the time limit; Status means nothing then, so
// test Ended first.
struct FChildResult
{
	bool Ended = false;
	int Status = 0;
	std::string Stderr;
};

// Runs the body in a child whose working directory is dir and whose standard
// error goes to a file there; the child is killed after 10 s.
template <typename FBody>
FChildResult RunChild(const FTempDir &dir, FBody body)
{
	const std::string errPath = dir.File("stderr.txt");
	const pid_t child = fork();
	if (child == 0)
	{
		// Exit codes 90 (set-up failed) and 91 (the body returned) are both ordinary exits, so
		// DiedOf rejects them. _exit also skips destructors and atexit handlers, which belong to
		// the parent's copy of the test.
		if (chdir(dir.Path().c_str()) != 0 || freopen(errPath.c_str(), "w", stderr) == nullptr)
			_exit(90);
		body();
		_exit(91);
	}
	FChildResult result;
	// 200 polls of 50000 microseconds make the 10 s limit; WNOHANG lets a hung child be noticed
	// instead of blocking the test.
	for (int i = 0; i < 200 && !result.Ended; ++i)
	{
		if (waitpid(child, &result.Status, WNOHANG) == child)
			result.Ended = true;
		else
			usleep(50000);
	}
	if (!result.Ended)
	{
		// The killed child is still reaped, but its status is dropped and Ended stays false, so a
		// timeout cannot pass for the expected death.
		kill(child, SIGKILL);
		waitpid(child, nullptr, 0);
	}
	result.Stderr = ReadFileText(errPath);
	return result;
}

// Requires death by the signal itself: a catcher that wrote its log and then called exit would
// fail here.
bool DiedOf(const FChildResult &result, int signal)
{
	return result.Ended && WIFSIGNALED(result.Status) && WTERMSIG(result.Status) == signal;
}

void Install(const char *logPath)
{
	// The array is writable because the installer sets entries it refuses to 0. A relative logPath
	// lands in the child's working directory, which RunChild has already changed.
	static int signals[] = {SIGSEGV, SIGILL, SIGFPE, SIGBUS};
	D_InstallPlatformHooks();
	I_InstallCrashCatcher(4, signals, logPath, I_WriteCrashReport);
}

// Skips names that begin with a dot, which covers "." and "..". The order is whatever readdir
// gives, so sort before comparing more than one name.
std::vector<std::string> FileNames(const FTempDir &dir)
{
	std::vector<std::string> names;
	DIR *listing = opendir(dir.Path().c_str());
	while (dirent *entry = readdir(listing))
	{
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(listing);
	return names;
}

TEST(CrashCatcher, FaultInALevelWritesTheWholeLog)
{
	FTempDir dir;
	const FChildResult result = RunChild(dir, [] {
		const char *argv[] = {"quorl", "-warp", "fault"};
		ProgramArgs.SetFromArgv(3, const_cast<char **>(argv));
		Game.GameState = GS_Level;
		strcpy(LevelState.MapName, "MAP07");
		Install("quorl-crash.log");
		WriteToUnmappedPage();
	});
	EXPECT_TRUE(DiedOf(result, SIGSEGV)) << result.Status;
	EXPECT_NE(result.Stderr.find("*** Fatal Error ***\nAddress not mapped to object (signal 11)"), std::string::npos);

	const std::string log = ReadFileText(dir.File("quorl-crash.log"));
	// Fragments are searched for rather than the whole text, because the fault address and the
	// system and compiler details vary between runs and machines.
	for (const char *part : {"*** Fatal Error ***\nAddress not mapped to object (signal 11)\n", "Address: 0x",
	                         "System: ", "GCC version: ", "Quorl version 2.2.0 (r748) (Aug  9 2008)\n",
	                         "\nCommand line: quorl -warp fault\n", "\n\nCurrent map: MAP07"})
		EXPECT_NE(log.find(part), std::string::npos) << part << "\n" << log;
	// Only the log and the captured standard error are left.
	std::vector<std::string> names = FileNames(dir);
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"quorl-crash.log", "stderr.txt"}));
}

// A handler cannot run on a stack that is used up, so a log with its map line shows that the
// catcher works on a separate stack. The reason text is left unchecked.
TEST(CrashCatcher, StackRunOutStillWritesTheLog)
{
	FTempDir dir;
	const FChildResult result = RunChild(dir, [] {
		Game.GameState = GS_Level;
		strcpy(LevelState.MapName, "MAP03");
		Install("quorl-crash.log");
		RecurseUntilTheStackRunsOut(0);
	});
	EXPECT_TRUE(DiedOf(result, SIGSEGV)) << result.Status;
	const std::string log = ReadFileText(dir.File("quorl-crash.log"));
	EXPECT_NE(log.find("*** Fatal Error ***\n"), std::string::npos) << log;
	EXPECT_NE(log.find("\n\nCurrent map: MAP03"), std::string::npos) << log;
}

TEST(CrashCatcher, FaultOutsideALevelSaysSo)
{
	FTempDir dir;
	const FChildResult result = RunChild(dir, [] {
		Game.GameState = GS_TitlePages;
		Install("quorl-crash.log");
		WriteToUnmappedPage();
	});
	EXPECT_TRUE(DiedOf(result, SIGSEGV));
	const std::string log = ReadFileText(dir.File("quorl-crash.log"));
	EXPECT_NE(log.find("\n\nNot in a level.\n"), std::string::npos) << log;
	EXPECT_EQ(log.find("Current map"), std::string::npos);
}

// A signal sent with kill carries a sender instead of a fault address, even when a process sends
// it to itself. The catcher must then leave no log and no message, yet the process must still die
// of SIGSEGV.
TEST(CrashCatcher, SignalFromAnotherProcessWritesNothing)
{
	FTempDir dir;
	const FChildResult result = RunChild(dir, [] {
		Install("quorl-crash.log");
		kill(getpid(), SIGSEGV);
		// Should the handler return without ending the process, this holds the child until
		// RunChild kills it, and DiedOf fails.
		pause();
	});
	EXPECT_TRUE(DiedOf(result, SIGSEGV));
	EXPECT_EQ(result.Stderr, "");
	EXPECT_EQ(FileNames(dir), std::vector<std::string>{"stderr.txt"});
}

// The directory "missing" does not exist, so the log cannot be opened. The exact comparison also
// proves that no report text follows the message.
TEST(CrashCatcher, UncreatableLogOnlyReportsToStandardError)
{
	FTempDir dir;
	const FChildResult result = RunChild(dir, [] {
		Install("missing/quorl-crash.log");
		WriteToUnmappedPage();
	});
	EXPECT_TRUE(DiedOf(result, SIGSEGV));
	EXPECT_EQ(result.Stderr, "Could not create missing/quorl-crash.log following signal.\n");
}

TEST(CrashCatcher, AnExistingLogIsReplacedNotFollowed)
{
	FTempDir dir;
	const std::string target = dir.Write("precious.txt", "keep");
	// The log name starts out as a link to precious.txt. Writing through it would destroy "keep",
	// so the catcher has to put a new file in the link's place.
	ASSERT_EQ(symlink(target.c_str(), dir.File("quorl-crash.log").c_str()), 0);
	const FChildResult result = RunChild(dir, [] {
		Install("quorl-crash.log");
		WriteToUnmappedPage();
	});
	EXPECT_TRUE(DiedOf(result, SIGSEGV));
	EXPECT_EQ(ReadFileText(target), "keep");
	EXPECT_NE(ReadFileText(dir.File("quorl-crash.log")).find("signal 11"), std::string::npos);
}

TEST(CrashCatcher, OnlyTheFourFaultSignalsAreTaken)
{
	// The installer changes the handlers of the test process itself, so both are saved here and
	// restored below.
	struct sigaction saved[2];
	sigaction(SIGSEGV, nullptr, &saved[0]);
	sigaction(SIGINT, nullptr, &saved[1]);
	int signals[] = {SIGSEGV, SIGINT};
	// One refused signal makes the result -1 and zeroes its entry, while the accepted SIGSEGV
	// keeps its entry and is installed all the same.
	EXPECT_EQ(I_InstallCrashCatcher(2, signals, nullptr, nullptr), -1);
	EXPECT_EQ(signals[0], SIGSEGV);
	EXPECT_EQ(signals[1], 0);
	struct sigaction now;
	sigaction(SIGSEGV, nullptr, &now);
	// SA_SIGINFO hands the handler the fault's code. SA_RESETHAND with SA_NODEFER means that a
	// second fault inside the handler takes the default action and ends the process.
	EXPECT_EQ(now.sa_flags & (SA_SIGINFO | SA_NODEFER | SA_RESETHAND), SA_SIGINFO | SA_NODEFER | SA_RESETHAND);
	sigaction(SIGSEGV, &saved[0], nullptr);
	sigaction(SIGINT, &saved[1], nullptr);
	EXPECT_EQ(I_InstallCrashCatcher(0, nullptr, nullptr, nullptr), 0);
}

TEST(CrashCatcher, ReasonsBySignalAndCode)
{
	struct FCase
	{
		int Signal, Code;
		bool HasInfo;
		const char *Reason;
	};
	// A null reason stands for a code outside the signal's known ones, such as 0 and 3 for
	// SIGSEGV, or for a signal the catcher does not take. Without signal info SIGFPE still gets a
	// general text. EXPECT_STREQ accepts two null pointers as equal.
	const FCase cases[] = {
		{SIGSEGV, 2, true, "Invalid permissions for mapped object"},
		{SIGFPE, 8, true, "Subscript out of range"},
		{SIGILL, 1, true, "Illegal opcode"},
		{SIGBUS, 3, true, "Object specific hardware error"},
		{SIGBUS, 4, true, nullptr},
		{SIGSEGV, 0, true, nullptr},
		{SIGSEGV, 3, true, nullptr},
		{SIGFPE, 0, false, "FPU exception"},
		{SIGINT, 1, true, nullptr},
	};
	for (const FCase &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.Signal << "/" << c.Code);
		const char *reason = I_CrashReason(c.Signal, c.Code, c.HasInfo);
		EXPECT_STREQ(reason, c.Reason);
	}
}

TEST(CrashCatcher, ReportStaysInsideItsBuffer)
{
	const char *argv[] = {"quorl", "-file", "a-very-long-argument-that-does-not-fit"};
	ProgramArgs.SetFromArgv(3, const_cast<char **>(argv));
	char buffer[40];
	memset(buffer, 'x', sizeof(buffer));
	// The end pointer leaves 8 bytes of 'x' behind it as a guard. A report cut to 32 bytes still
	// ends in a newline at 30 and a null at 31, and the returned length counts that null.
	const int length = I_WriteCrashReport(buffer, buffer + 32);
	EXPECT_EQ(length, 32);
	EXPECT_EQ(buffer[30], '\n');
	EXPECT_EQ(buffer[31], '\0');
	EXPECT_EQ(buffer[32], 'x');
	// One byte cannot hold both the newline and the null, so nothing is reported.
	EXPECT_EQ(I_WriteCrashReport(buffer, buffer + 1), 0);
}
TEST(CrashCatcher, ReportEndsWithTheEngineLines)
{
	const char *argv[] = {"quorl"};
	ProgramArgs.SetFromArgv(1, const_cast<char **>(argv));
	char buffer[512];
	I_SetCrashReportLines([](FCrashTextSink &text) {
		text.Add("\n\nmap ");
		// AddN takes the first 4 characters, giving "E1M1".
		text.AddN("E1M1-and-more", 4);
		text.Add(" ");
		text.AddSigned(-42);
		text.Add(" 0x");
		text.AddHex(0xBEEF);
	});
	const int length = I_WriteCrashReport(buffer, buffer + sizeof(buffer));
	// The callback is global to the process; clearing it keeps these lines out of later reports,
	// as the second report below confirms.
	I_SetCrashReportLines(nullptr);
	ASSERT_GT(length, 0);
	const std::string report(buffer, size_t(length));
	EXPECT_NE(report.find("\nCommand line: quorl\n"), std::string::npos) << report;
	const std::string ending = "\n\nmap E1M1 -42 0xbeef\n";
	ASSERT_GE(report.size(), ending.size() + 1);
	// The length includes the closing null, hence the extra character in both the offset and the
	// expected text.
	EXPECT_EQ(report.substr(report.size() - ending.size() - 1), ending + '\0') << report;

	const int without = I_WriteCrashReport(buffer, buffer + sizeof(buffer));
	EXPECT_EQ(std::string(buffer, size_t(without)).find("map"), std::string::npos);
}
}  // namespace
