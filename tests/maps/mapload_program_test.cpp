// The program on the generated data: its first map loads with nodes and
// blockmap built and the program runs on; a map whose lines name a side past
// the end is refused with the lump's error, and the program runs on with the
// console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/mapwriter.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
std::string BesideProgram(const char *name)
{
	const std::string program = QuorlProgramPath();
	return program.substr(0, program.rfind('/') + 1) + name;
}

TEST(MapsProgram, TheFirstMapLoadsAndABrokenOneIsRefused)
{
	FTempDir dir;
	FMapFixture fixture = SquareRoomMap();
	fixture.Map.Linedefs[0].Front = 500;
	dir.Write("broken.wad", BuildMapWad("MAP01", fixture.Map));
	struct FCase
	{
		const char *Name;
		std::vector<std::string> Extra;
		const char *Expected;
		const char *Unexpected;
		const char *Last;  // the run is stopped a moment after this is shown
	} cases[] = {
		{"generated map", {}, "MAP01: ", "Map MAP01:", "nodes (built), blockmap built"},
		{"side past the end", {"-file", dir.File("broken.wad")}, "Map MAP01: LINEDEFS lump:", nullptr,
			"Map MAP01: LINEDEFS lump:"},
	};
	for (const FCase &c : cases)
	{
		FProgramRun run;
		run.Args = {"-iwad", BesideProgram("tesk2.wad")};
		run.Args.insert(run.Args.end(), c.Extra.begin(), c.Extra.end());
		run.Args.insert(run.Args.end(), {"+developer", "1", "+map", "MAP01"});
		run.StopWhen = AnyOutputHas(c.Last);
		run.RunOnSeconds = KeepsRunningSeconds;
		const FProgramResult result = RunQuorl(dir, run);
		const std::string output = result.Out + result.Err;
		EXPECT_TRUE(result.Stopped) << c.Name << "\n" << output;
		EXPECT_NE(output.find(c.Expected), std::string::npos) << c.Name << "\n" << output;
		if (c.Unexpected != nullptr)
		{
			EXPECT_EQ(output.find(c.Unexpected), std::string::npos) << c.Name;
			EXPECT_NE(output.find("nodes (built), blockmap built"), std::string::npos) << output;
		}
	}
}
}  // namespace
