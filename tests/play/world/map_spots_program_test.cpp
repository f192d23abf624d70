// The spawn-number listing as the program prints it: a class given a spawn
// number by a definition lump among the game's own, in ascending order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

TEST(MapSpotProgram, DumpSpawnablesListsTheNumberedClassesInOrder)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("decorate.txt", "ACTOR Probe 30000\n{\n SpawnID 200\n States\n {\n Spawn:\n  TNT1 A -1\n  Stop\n }\n}\n");
	FProgramRun run;
	run.Args = {"-file", "decorate.txt", "+dumpspawnables", "+quit"};
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	int previous = -1;
	bool probe = false;
	for (const std::string &line : SplitLines(result.Out))
	{
		const size_t space = line.find(' ');
		if (space == std::string::npos || space == 0 || line.find_first_not_of("0123456789") != space)
			continue;
		const int number = atoi(line.c_str());
		EXPECT_GT(number, previous) << line;
		previous = number;
		probe = probe || line == "200 Probe";
	}
	EXPECT_TRUE(probe) << result.Out;
}
