// Recoverable and fatal errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/c_print.h"
#include "platform/i_error.h"
#include "tests/support/tempdir.h"

// Covers the two ways an error travels: I_RaiseError throws an exception that holds the formatted
// text, while I_DieWithError and I_MemoryExhausted end the process with 255 and therefore run in a
// child under EXPECT_EXIT.
TEST(RecoverableError, KeepsAtMost1023Characters)
{
	const std::string longText(2000, 'x');
	try
	{
		I_RaiseError("%s", longText.c_str());
		FAIL() << "no exception";
	}
	catch (const CRecoverableError &error)
	{
		EXPECT_EQ(std::string(error.GetMessage()), longText.substr(0, 1023));
	}
}

TEST(RecoverableError, FormatsItsMessage)
{
	try
	{
		// Caught below as CTeskError, so the thrown object must be reachable through that type
		// too.
		I_RaiseError("Unable to open map '%s'\n", "MAP01");
	}
	catch (const CTeskError &error)
	{
		EXPECT_STREQ(error.GetMessage(), "Unable to open map 'MAP01'\n");
	}
}

TEST(FatalErrorDeathTest, EndsAnOpenLogWithTheReportAndSuppressesPrinting)
{
	// The child must see this test's directory, so it forks without re-running
	// the test (nothing here has started threads).
	GTEST_FLAG_SET(death_test_style, "fast");
	FTempDir dir;
	const std::string logPath = dir.File("log.txt");
	EXPECT_EXIT(
		{
			FILE *log = fopen(logPath.c_str(), "w");
			C_SetLogFile(log);
			fputs("earlier text\n", log);
			atexit([] { fprintf(stderr, "[suppressed=%d]", I_IsPrintSuppressed() ? 1 : 0); });
			I_DieWithError("broken %d", 42);
		},
		testing::ExitedWithCode(255), "^broken 42\n\\[suppressed=1\\]$");
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The child wrote this file and the parent reads it after the exit, so the earlier text and
	// the report must both have reached the disk. The atexit handler's mark shows that printing
	// was already suppressed by then.
	EXPECT_EQ(ReadFileText(logPath), "earlier text\n\n**** DIED WITH FATAL ERROR:\nbroken 42\n");
}

TEST(FatalErrorDeathTest, OutOfMemoryHandler)
{
	EXPECT_EXIT(I_MemoryExhausted(), testing::ExitedWithCode(255), "^Failed to allocate memory from system heap\n$");
}
