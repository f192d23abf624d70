// The music commands and the generated data's songs as the program runs
// them: names not found, the two songs switched and stopped, gebro's texts,
// and both maps starting their songs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{
// The package's texts of STSTR_MUS and STSTR_NOMUS.
const char *const MusicChanged = "Music changed\n";
const char *const NoMusic = "No such map: music unchanged\n";

struct FMusicRun
{
	const char *Name;
	std::vector<std::string> Args;
	std::vector<std::string> Printed;
	std::vector<std::string> NotPrinted;
};

TEST(MusicProgram, CommandsAndLevelsPlayTheSongs)
{
	const std::vector<FMusicRun> runs = {
		{"not found", {"+changemus QNOSUCH", "+quit"}, {"Music \"QNOSUCH\" not found\n"}, {}},
		{"both songs", {"+changemus QSONG01", "+changemus QSONG02 3", "+stopmus", "+quit"}, {}, {"not found"}},
		{"gebro past the maps", {"+gebro 150", "+quit"}, {NoMusic}, {MusicChanged}},
		{"gebro of the first map", {"+gebro 1", "+quit"}, {MusicChanged}, {NoMusic}},
		{"gebro of a map without a definition", {"+gebro 77", "+quit"}, {NoMusic}, {MusicChanged}},
		{"the first map", {"-warp", "1"}, {"\034+MAP01"}, {"not found", "Could not create music stream"}},
		{"the second map", {"-warp", "2"}, {"\034+MAP02"}, {"not found", "Could not create music stream"}},
	};
	for (const FMusicRun &run : runs)
	{
		SCOPED_TRACE(run.Name);
		FTempDir dir;
		InstallQuorl(dir);
		FProgramRun program;
		program.Args = run.Args;
		program.Args.insert(program.Args.begin(), {"-frontend", "/nonexistent/menu"});
		program.TimeLimitSeconds = 20;
		if (!run.Printed.empty())
			program.StopWhen = OutputHasAll(run.Printed);
		// A level keeps running: it ends when its song has had time to start.
		if (run.Args.front() == "-warp")
			program.RunOnSeconds = KeepsRunningSeconds;
		const FProgramResult result = RunInstalledQuorl(dir, program);
		EXPECT_FALSE(result.TimedOut) << result.Out;
		EXPECT_TRUE(result.Stopped || result.ExitStatus == 0) << result.Out << result.Err;
		for (const std::string &text : run.Printed)
			EXPECT_NE(result.Out.find(text), std::string::npos) << text << "\n" << result.Out;
		for (const std::string &text : run.NotPrinted)
			EXPECT_EQ(result.Out.find(text), std::string::npos) << text << "\n" << result.Out;
	}
}
}  // namespace
