// The main() of every test program. Death tests use the "threadsafe" style:
// SDL may have started threads by the time a test forks, and re-executing the
// test program is the only safe way to fork then.
//
// The files the engine keeps beside the program (configuration, savegames,
// screenshots) go to a directory of this run, never beside the test program
// or into the file system's root.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/i_main.h"

namespace
{
std::string RunDirectory;

void RemoveRunDirectory()
{
	std::error_code error;
	std::filesystem::remove_all(RunDirectory, error);
}

// The death tests' child processes share the directory of the run that
// started them; only that run removes it.
bool SetUpRunDirectory()
{
	if (const char *inherited = getenv("QUORL_TEST_RUN_DIR"))
	{
		snprintf(ProgramDirectory, sizeof(ProgramDirectory), "%s/", inherited);
		return true;
	}
	char pattern[] = "/tmp/quorl-run-XXXXXX";
	if (mkdtemp(pattern) == nullptr)
	{
		perror("mkdtemp");
		return false;
	}
	RunDirectory = pattern;
	setenv("QUORL_TEST_RUN_DIR", pattern, 1);
	snprintf(ProgramDirectory, sizeof(ProgramDirectory), "%s/", pattern);
	atexit(RemoveRunDirectory);
	return true;
}
}  // namespace

int main(int argc, char **argv)
{
	if (!SetUpRunDirectory())
		return 1;

	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	return RUN_ALL_TESTS();
}
