// decodump --native over the test family: the listing as states and labels,
// the stateless child's labels in its parent's table, and a name that is no
// native actor class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
// Runs the dump tool for one class, without passing it a config, and returns its exit status and
// both outputs.
FProgramResult RunNativeDump(const FTempDir &dir, const char *name)
{
	FProgramRun run;
	run.PassConfig = false;
	run.Args = {"--native", name};
	return RunProgram(QUORL_DECODUMP_PATH, dir, run);
}

TEST(NativeDeclarations, DecodumpPrintsTheListingOfANativeClass)
{
	FTempDir dir;
	const FProgramResult parent = RunNativeDump(dir, "NativeTestParent");
	ASSERT_EQ(parent.ExitStatus, 0) << parent.Err;
	// The pieces must appear in this order, but other lines may stand between them. In the FILL
	// states the duration is the state number less 16, so 52 lasts 36 and 59 lasts 43; a shifted
	// table shows up at once.
	const std::vector<std::string> pieces = {
		"class NativeTestParent : Actor ednum 23101\n",
		"  health 40 ",
		"  0: NTST A 10 A_Look -> 1\n  1: NTST B 10 A_Look -> 0\n"
		"  2: NTST C 4 A_Chase -> 3\n  3: NTST D 4 A_Chase -> 4\n  4: NTST C 4 A_Chase -> 5\n"
		"  5: NTST D 4 A_Chase -> 2\n  6: NTST E 10 -> 7\n  7: NTST F 8 bright -> 2\n"
		"  8: NTST G 3 -> 9\n  9: NTST G 3 A_Pain -> 2\n  10: NTST H 5 -> 11\n  11: NTST I 5 A_Scream -> 12\n"
		"  12: NTST J 5 -> 13\n  13: NTST K -1 -> stop\n  14: NTST L 700 -> 0\n  15: NTST M 0 -> 16\n"
		"  16: NTST N -1 -> stop\n  17: FILL A 1 -> 18\n",
		"  52: FILL J 36 -> 53\n",
		"  58: FILL P 42 -> 59\n  59: FILL Q 43 -> stop\n",
	};
	size_t at = 0;
	for (const std::string &piece : pieces)
	{
		// Each search starts where the last piece was found, which is what enforces the order.
		at = parent.Out.find(piece, at);
		ASSERT_NE(at, std::string::npos) << piece << "\nin:\n" << parent.Out;
	}
	for (const char *label : {"  Spawn -> 0\n", "  See -> 2\n", "  Missile -> 6\n", "  Pain -> 8\n", "  Death -> 10\n"})
		EXPECT_NE(parent.Out.find(label), std::string::npos) << label;

	const FProgramResult child = RunNativeDump(dir, "NativeTestChild");
	ASSERT_EQ(child.ExitStatus, 0) << child.Err;
	EXPECT_NE(child.Out.find("class NativeTestChild : NativeTestParent ednum 23102\n"), std::string::npos);
	EXPECT_EQ(child.Out.find(": NTST"), std::string::npos) << "the child owns no states";
	// Pain is the child's own choice, state 52 where the parent has 8, while See is still the
	// parent's 2. Both are written with the parent's name because the states belong to its table.
	EXPECT_NE(child.Out.find("  Pain -> NativeTestParent:52\n"), std::string::npos) << child.Out;
	EXPECT_NE(child.Out.find("  See -> NativeTestParent:2\n"), std::string::npos) << child.Out;
	// The parent's Missile label must not be passed on to the child.
	EXPECT_EQ(child.Out.find("Missile -> NativeTestParent"), std::string::npos) << child.Out;

	// A refused name gives exit status 1 and exactly this one line on the error output.
	for (const char *name : {"NoSuchClass", "Object"})
	{
		const FProgramResult refused = RunNativeDump(dir, name);
		EXPECT_EQ(refused.ExitStatus, 1) << name;
		EXPECT_EQ(refused.Err, std::string(name) + " is no native actor class\n");
	}
}
}  // namespace
