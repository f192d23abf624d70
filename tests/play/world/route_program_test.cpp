// The route demos as the program plays them: a copy of the program with the
// package, the game data and the two demos in a fresh directory times each
// demo without drawing; its developer messages name the specials set off,
// one per gate and in route order, and it ends with the timing line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

#ifndef QUORL_ROUTE_DEMO_DIR
#error "QUORL_ROUTE_DEMO_DIR names the directory of the route demos"
#endif

namespace
{
std::vector<std::string> ActivatedLines(const std::string &output)
{
	std::vector<std::string> lines;
	for (const std::string &line : SplitLines(output))
	{
		if (line.rfind("Line special ", 0) == 0 && line.find(" activated") != std::string::npos)
			lines.push_back(line);
	}
	return lines;
}
}  // namespace

TEST(RouteDemoProgram, TimesEachRouteWithItsGatesInOrder)
{
	struct Case
	{
		const char *Demo;
		std::vector<std::string> Lines;
	} const cases[] = {
		{"route03", {"Line special 12 activated", "Line special 206 activated", "Line special 25 activated",
			"Line special 112 activated"}},
		{"route04", {"Line special 14 activated", "Line special 62 activated", "Line special 25 activated",
			"Line special 112 activated"}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.Demo);
		FTempDir dir;
		InstallQuorl(dir);
		for (const char *demo : {"route03.lmp", "route04.lmp"})
			dir.Write(demo, ReadFileText(std::string(QUORL_ROUTE_DEMO_DIR) + "/" + demo));
		FProgramRun run;
		run.Args = {"+developer", "1", "-timedemo", c.Demo, "-nodraw"};
		run.TimeLimitSeconds = 120;
		const FProgramResult result = RunInstalledQuorl(dir, run);
		EXPECT_EQ(result.ExitStatus, 0) << result.Err;
		EXPECT_EQ(ActivatedLines(result.Out), c.Lines) << result.Out;
		EXPECT_NE(result.Err.find("timed "), std::string::npos) << result.Err;
		EXPECT_NE(result.Err.find(" gametics in "), std::string::npos) << result.Err;
	}
}
