// Playlists as the program runs them: a file entry not found is skipped
// forward to a lump of the generated data, and a missing playlist file leaves
// no playlist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
TEST(PlaylistProgram, EntriesPlayOrAreSkipped)
{
	struct FRun
	{
		const char *Name;
		const char *List;  // null for no playlist file
		std::vector<std::string> Printed;
	};
	const FRun runs[] = {
		{"a file not found", "a.mid\n# c\n  #EXTINF:1\nQSONG01\n", {"Song 2 of 2:\nQSONG01\n"}},
		{"no such playlist", nullptr, {"No playlist is playing.\n"}},
	};
	for (const FRun &run : runs)
	{
		SCOPED_TRACE(run.Name);
		FTempDir dir;
		InstallQuorl(dir);
		const std::string list = run.List ? dir.Write("p.m3u", run.List) : dir.File("none.m3u");
		FProgramRun program;
		program.Args = {"-frontend", "/nonexistent/menu", "+playlist " + list, "+playliststatus", "+quit"};
		program.TimeLimitSeconds = 20;
		program.StopWhen = OutputHasAll(run.Printed);
		const FProgramResult result = RunInstalledQuorl(dir, program);
		EXPECT_FALSE(result.TimedOut) << result.Out;
		for (const std::string &text : run.Printed)
			EXPECT_NE(result.Out.find(text), std::string::npos) << text << "\n" << result.Out;
	}
}
}  // namespace
