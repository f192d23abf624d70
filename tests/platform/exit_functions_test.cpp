// The exit-function list and the process entry's error handling.
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/i_error.h"
#include "platform/i_main.h"

namespace
{
// Exit functions form a last-in, first-out list that I_CallTermFunctions empties. Tests that stay
// in the process record the order in RunOrder, which they clear first. Those that end the process
// run in a child, whose memory is lost, so their functions leave marks on standard error and the
// expected pattern spells out the order. Main feeds a startup function through the real entry to
// show how exceptions and SDL failures become exit codes.
std::string RunOrder;

void TermA() { RunOrder += 'A'; }
void TermB() { RunOrder += 'B'; }
void TermC() { RunOrder += 'C'; }
void TermD() { RunOrder += 'D'; }
// Adds to the list while I_CallTermFunctions is working through it.
void TermBRegistersD()
{
	RunOrder += 'B';
	I_AddTermFunction(TermD, "TermD");
}

// Exit functions that leave a mark on standard error, for death tests.
void MarkA() { fputs("A", stderr); }
// The digit records whether printing was suppressed when the function ran.
void MarkC() { fprintf(stderr, "C%d", I_IsPrintSuppressed() ? 1 : 0); }
void FatalInExitFunction() { I_DieWithError("second fatal error"); }

// What the start-up driver's exit handler does: the exit functions run when
// the process exits, and a run that died ends with 255.
void RegisterExitHandler()
{
	atexit([] {
		I_CallTermFunctions();
		I_EndIfFatalError();
	});
}

int Main(void (*startup)())
{
	char name[] = "quorl";
	char *argv[] = {name, nullptr};
	return I_Main(1, argv, startup);
}

// Each N gives a separate function; registering one function repeatedly would be ignored and never
// fill the list.
template <int N> void NumberedTerm() {}

template <int... N> void RegisterNumbered(std::integer_sequence<int, N...>)
{
	(I_AddTermFunction(NumberedTerm<N>, "NumberedTerm"), ...);
}
}  // namespace

TEST(ExitFunctions, RunLastRegisteredFirstAndOnlyOnce)
{
	RunOrder.clear();
	I_AtTerm(TermA);
	I_AtTerm(TermB);
	// The repeat does not move A to the end: it keeps its first place and so runs last.
	I_AtTerm(TermA);  // already listed: ignored
	I_AtTerm(TermC);
	I_CallTermFunctions();
	EXPECT_EQ(RunOrder, "CBA");

	I_CallTermFunctions();  // the list is empty now
	EXPECT_EQ(RunOrder, "CBA");
}

TEST(ExitFunctions, OneRegisteredDuringTheRunRunsNext)
{
	RunOrder.clear();
	I_AtTerm(TermA);
	I_AtTerm(TermBRegistersD);
	I_AtTerm(TermC);
	// C runs, then B, which appends D behind A; D is now the last entry, so it runs before A.
	I_CallTermFunctions();
	EXPECT_EQ(RunOrder, "CBDA");
}

TEST(ExitFunctions, PopRemovesTheLastAndStopsAtEmpty)
{
	RunOrder.clear();
	I_AtTerm(TermA);
	I_AtTerm(TermB);
	I_PopTermFunction();
	I_PopTermFunction();
	// The list is already empty at this third call, which must do no harm: C can still be
	// registered and run.
	I_PopTermFunction();
	I_AtTerm(TermC);
	I_CallTermFunctions();
	EXPECT_EQ(RunOrder, "C");
}

// MAX_TERMS distinct functions fill the list exactly, so TermA is the one too many.
TEST(ExitFunctionsDeathTest, The65thIsFatal)
{
	EXPECT_EXIT(
		{
			RegisterNumbered(std::make_integer_sequence<int, MAX_TERMS>());
			I_AtTerm(TermA);
		},
		testing::ExitedWithCode(255), "Too many exit functions registered.\nIncrease MAX_TERMS in i_main");
}

// The marks come in reverse order of registration. "C1" shows printing suppressed by the first
// error, the second message is absent, and A proves that the list goes on past the function that
// failed.
TEST(ExitFunctionsDeathTest, FatalErrorInsideAnExitFunctionPrintsNothingAndCleanUpGoesOn)
{
	EXPECT_EXIT(
		{
			RegisterExitHandler();
			I_AtTerm(MarkA);
			I_AtTerm(FatalInExitFunction);
			I_AtTerm(MarkC);
			I_DieWithError("first %s", "fatal error");
		},
		testing::ExitedWithCode(255), "^first fatal error\nC1A$");
}

// No error came before this one, so its message is printed. The exit handler then turns the status
// 0 given to exit into 255.
TEST(ExitFunctionsDeathTest, FatalErrorDuringANormalQuitStillEndsWith255)
{
	EXPECT_EXIT(
		{
			RegisterExitHandler();
			I_AtTerm(MarkA);
			I_AtTerm(FatalInExitFunction);
			exit(0);
		},
		testing::ExitedWithCode(255), "^second fatal error\nA$");
}

TEST(ProgramEntryDeathTest, RecoverableErrorDuringStartupEndsWithItsMessage)
{
	EXPECT_EXIT(Main([] {
		RegisterExitHandler();
		I_AtTerm(MarkA);
		throw CRecoverableError("oops");
	}),
		testing::ExitedWithCode(255), "^oops\nA$");
}

TEST(ProgramEntryDeathTest, EmptyErrorMessagePrintsNothing)
{
	EXPECT_EXIT(Main([] { throw CRecoverableError(""); }), testing::ExitedWithCode(255), "^$");
}

TEST(ProgramEntryDeathTest, OtherExceptionRunsExitFunctionsThenAborts)
{
	// As from main(): nothing above catches what the entry lets through.
	auto asMain = []() noexcept {
		Main([] {
			I_AtTerm(MarkA);
			throw std::runtime_error("unexpected");
		});
	};
	EXPECT_EXIT(asMain(), testing::KilledBySignal(SIGABRT), "A");
}

// Main returns -1, and masking with 0xff makes it the exit status 255. The anchored pattern leaves
// no room for "started", so startup cannot have run.
TEST(ProgramEntryDeathTest, SDLFailureReturnsMinusOneBeforeStartup)
{
	EXPECT_EXIT(
		{
			setenv("SDL_VIDEODRIVER", "nosuch", 1);
			exit(Main([] { fputs("started", stderr); }) & 0xff);
		},
		testing::ExitedWithCode(255), "^Could not initialize SDL:\n[^\n]+\n$");
}

TEST(ProgramEntry, StartupReturningGivesZeroAndSetsTheProgramDirectory)
{
	// Static because a lambda that captures cannot become the plain function pointer Main takes.
	static bool started;
	started = false;
	EXPECT_EQ(Main([] { started = true; }), 0);
	EXPECT_TRUE(started);
	const std::string directory = ProgramDirectory;
	ASSERT_FALSE(directory.empty());
	EXPECT_EQ(directory.back(), '/');
	// Main ran in the test process rather than a child, so SDL is shut down here.
	SDL_Quit();
}

TEST(ProgramDirectory, FromArgv0)
{
	// These stand in for asking the system for the program's own path: one fails, the other
	// supplies a full path whose file name must be cut off.
	auto noSelfPath = [](char *, size_t) { return false; };
	auto selfPath = [](char *out, size_t size) {
		snprintf(out, size, "/opt/quorl/bin/quorl");
		return true;
	};
	struct Case
	{
		const char *Argv0;
		FSelfPathFunction SelfPath;
		const char *Expected;
	};
	const Case cases[] = {
		{"quorl", noSelfPath, "./"},              // found through PATH, own path unknown
		{"quorl", selfPath, "/opt/quorl/bin/"},   // found through PATH
		{"/no/such/dir/quorl", noSelfPath, "/no/such/dir/"},  // cannot be resolved: kept
		{"/usr/bin/../bin/env", noSelfPath, "/usr/bin/"},     // resolved
		{nullptr, noSelfPath, "./"},
	};
	for (const Case &c : cases)
	{
		char out[PATH_MAX];
		I_ComputeProgramDirectory(out, sizeof(out), c.Argv0, c.SelfPath);
		EXPECT_STREQ(out, c.Expected) << (c.Argv0 ? c.Argv0 : "(null)");
	}
}
