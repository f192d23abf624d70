// An add-on with an old-style pickup block: the program starts with it, and
// summoning its class on a level prints no error.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
TEST(OldDecorationProgram, APickupBlockLoadsAndItsClassIsSummoned)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("gem.wad", FWadWriter()
	                         .Lump("DECORATE", "pickup OldGem\n{\n Sprite TNT1\n Frames \"AB\"\n"
	                                           " PickupMessage \"A gem\"\n}\n")
	                         .Build());
	FProgramRun run;
	run.Args = {"-file", "gem.wad", "-warp", "1", "+summon", "OldGem"};
	run.StopWhen = OutputHas("\034+MAP01");
	run.RunOnSeconds = KeepsRunningSeconds;
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_TRUE(result.Stopped) << result.Err;
	const std::string all = result.Out + result.Err;
	EXPECT_EQ(all.find("Script error"), std::string::npos) << all;
	EXPECT_EQ(all.find("Unknown class"), std::string::npos) << all;
}
}  // namespace
