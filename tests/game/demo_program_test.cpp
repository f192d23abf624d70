// Demos as a user plays and records them: a copy of the program beside its
// package and game data, fed demo files written here byte by byte. A timed
// demo exits with its report, a played one ends and leaves the program
// running, a file of another kind is refused, the title cycle of a first-game
// IWAD plays its DEMO1, and a recording stopped by an interrupt is a
// well-formed file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include "tests/support/demowriter.h"
#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"
#include "tests/support/wadwriter.h"

namespace
{
// One player doing nothing for the given tics.
std::string IdleDemo(const std::string &map, int tics)
{
	std::string chunks = DemoHeaderChunk(521, 515, map, 0) + DemoUserInfoChunk(0);
	chunks += DemoChunk("VARS", std::string(1, '\0')) + DemoCompChunk(0);
	chunks += DemoChunk("BODY", std::string(size_t(tics), '\2') + '\7');
	return DemoForm(chunks);
}

FProgramResult RunCopy(const FTempDir &dir, std::vector<std::string> args, FOutputWait stopWhen = {})
{
	FProgramRun run;
	run.Args = std::move(args);
	if (stopWhen)
	{
		run.StopWhen = std::move(stopWhen);
		run.RunOnSeconds = KeepsRunningSeconds;
	}
	return RunInstalledQuorl(dir, run);
}

// Standard output holds first and, after it, then.
FOutputWait OutputHasInTurn(std::string first, std::string then)
{
	return [first = std::move(first), then = std::move(then)](const std::string &out, const std::string &) {
		const size_t at = out.find(first);
		return at != std::string::npos && out.find(then, at) != std::string::npos;
	};
}

// "timed N gametics in N realtics (N.N fps)", digits where N stands.
bool IsTimedReport(const std::string &line)
{
	unsigned gameTics = 0, realTics = 0;
	double fps = 0;
	char close = 0;
	int end = 0;
	if (sscanf(line.c_str(), "timed %u gametics in %u realtics (%lf fps%c%n", &gameTics, &realTics, &fps, &close,
	           &end) != 4)
		return false;
	if (close != ')' || size_t(end) != line.size())
		return false;
	// The rate is plain digits and a point, not any number sscanf accepts.
	const size_t open = line.find('(');
	const std::string rate = line.substr(open + 1, line.size() - open - 1 - std::string(" fps)").size());
	return rate.find_first_not_of("0123456789.") == std::string::npos;
}

bool HasReportBefore(const std::string &text, const std::string &next)
{
	const std::vector<std::string> lines = SplitLines(text);
	for (size_t i = 0; i + 1 < lines.size(); ++i)
		if (IsTimedReport(lines[i]) && lines[i + 1] == next)
			return true;
	return false;
}

TEST(DemoProgram, TimedDemoReportsAndExits)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("d.lmp", IdleDemo("MAP01", 350));
	const FProgramResult result = RunCopy(dir, {"-timedemo", "d", "-nodraw"});
	EXPECT_EQ(result.ExitStatus, 0) << result.Err;
	EXPECT_TRUE(HasReportBefore(result.Err, "(This is not really an error.)")) << result.Err;
}

// A benchmark script waits for the program: a timed demo that is refused
// ends it with a failure after the refusal.
TEST(DemoProgram, RefusedTimedDemoEndsTheProgramWithAFailure)
{
	const struct
	{
		const char *Name;
		const char *Contents;  // null for no file
		const char *Message;
	} cases[] = {
		{"nosuch", nullptr, "Couldn't read file nosuch.lmp"},
		{"bad", "This is not a demo.", "Cannot play non-Quorl demos."},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Name);
		FTempDir dir;
		InstallQuorl(dir);
		if (c.Contents != nullptr)
			dir.Write(std::string(c.Name) + ".lmp", c.Contents);
		const FProgramResult result =
			RunCopy(dir, {"-frontend", "/nonexistent/menu", "-timedemo", c.Name}, OutputHas(c.Message));
		EXPECT_FALSE(result.Stopped) << result.Out;
		EXPECT_EQ(result.ExitStatus, 1) << result.Err;
		EXPECT_NE(result.Out.find(c.Message), std::string::npos) << result.Out;
	}
}

TEST(DemoProgram, PlayedDemoEndsAndTheProgramKeepsRunning)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("d.lmp", IdleDemo("MAP01", 35));
	const FProgramResult result = RunCopy(dir, {"-playdemo", "d"}, OutputHasInTurn("Playing demo ", "Demo ended."));
	EXPECT_TRUE(result.Stopped) << result.Err;
	const size_t playing = result.Out.find("Playing demo ");
	ASSERT_NE(playing, std::string::npos) << result.Out;
	EXPECT_NE(result.Out.find("Demo ended.", playing), std::string::npos) << result.Out;
}

TEST(DemoProgram, FileOfAnotherKindIsRefusedAndTheProgramKeepsRunning)
{
	FTempDir dir;
	InstallQuorl(dir);
	dir.Write("bad.lmp", "This is not a demo.");
	const FProgramResult result = RunCopy(dir, {"-playdemo", "bad"}, OutputHas("Cannot play non-Quorl demos."));
	EXPECT_TRUE(result.Stopped) << result.Err;
	EXPECT_NE(result.Out.find("Cannot play non-Quorl demos."), std::string::npos) << result.Out;
}

// A first-game IWAD, told by its marker lumps, with its episode-one map, an
// empty title page and a demo of that map.
std::string FirstGameIwad()
{
	FWadWriter wad("IWAD");
	wad.Lump("E1M1");
	for (int episode = 2; episode <= 3; ++episode)
		for (int map = 1; map <= 9; ++map)
			wad.Lump("E" + std::to_string(episode) + "M" + std::to_string(map));
	for (const char *marker : {"DPHOOF", "BFGGA0", "HEADA1", "CYBRA1", "TITLEPIC"})
		wad.Lump(marker);
	wad.Lump("DEMO1", IdleDemo("E1M1", 35));
	return wad.Build();
}

TEST(TitleCycleProgram, PlaysTheFirstDemoAfterTheTitlePage)
{
	FTempDir dir;
	InstallQuorl(dir, EInstall::WithPackage);
	dir.Write("t8.wad", FirstGameIwad());
	FProgramRun run;
	run.Args = {"-iwad", "t8.wad"};
	run.StopWhen = OutputHas("Playing demo DEMO1");
	const FProgramResult result = RunInstalledQuorl(dir, run);
	EXPECT_NE(result.Out.find("Playing demo DEMO1"), std::string::npos) << result.Out << result.Err;
}

struct FChunk
{
	std::string Id;
	std::string Data;
	bool Padded = false;
};

// The chunks of a FORM of the given type; empty when any length overruns.
std::vector<FChunk> WalkForm(const std::string &file, const char *type)
{
	auto big32 = [&](size_t at) {
		uint32_t value = 0;
		for (size_t i = 0; i < 4; ++i)
			value = (value << 8) | uint8_t(file[at + i]);
		return value;
	};
	if (file.size() < 12 || file.compare(0, 4, "FORM") != 0 || file.compare(8, 4, type) != 0)
		return {};
	const size_t end = 8 + size_t(big32(4));
	if (end > file.size())
		return {};
	std::vector<FChunk> chunks;
	for (size_t at = 12; at < end;)
	{
		if (end - at < 8)
			return {};
		const size_t length = big32(at + 4);
		const size_t stored = length + (length & 1);
		if (stored > end - at - 8)
			return {};
		chunks.push_back({file.substr(at, 4), file.substr(at + 8, length), (length & 1) != 0});
		at += 8 + stored;
	}
	return chunks;
}

// One buffer holds the demo being played or the one being recorded: asking
// for both is refused at start-up, and the playback goes on unharmed.
TEST(DemoProgram, RecordingWhilePlayingBackIsRefusedAtStartUp)
{
	const struct
	{
		std::vector<std::string> Args;
		const char *Then;  // what the playback prints when it ends as it should
	} cases[] = {
		{{"-playdemo", "d", "-record", "r"}, "Demo ended."},
		{{"-record", "r", "-timedemo", "d", "-nodraw"}, "(This is not really an error.)"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.Args[0] + " " + c.Args[1] + " " + c.Args[2]);
		FTempDir dir;
		InstallQuorl(dir);
		dir.Write("d.lmp", IdleDemo("MAP01", 35));
		FProgramRun run;
		run.Args = c.Args;
		run.StopWhen = AnyOutputHas(c.Then);
		const FProgramResult result = RunInstalledQuorl(dir, run);
		EXPECT_NE(result.Out.find("Cannot record a demo while playing one back\n"), std::string::npos) << result.Out;
		EXPECT_NE((result.Out + result.Err).find(c.Then), std::string::npos) << result.Out << result.Err;
		EXPECT_EQ(result.Out.find("Demo is mangled!"), std::string::npos) << result.Out;
		EXPECT_EQ(result.Out.find("recorded"), std::string::npos) << result.Out;
		EXPECT_FALSE(std::filesystem::exists(dir.File("r.lmp")));
	}
}

// "+stop" runs before the recording begins; it must not end it at once.
TEST(DemoProgram, AStopBeforeTheRecordingBeganLeavesTheDemoItsTics)
{
	FTempDir dir;
	InstallQuorl(dir);
	const FProgramResult result =
		RunCopy(dir, {"-record", "r", "-warp", "1", "+stop"}, OutputHas("\034+MAP01"));
	ASSERT_TRUE(result.Stopped) << result.Out << result.Err;
	const std::vector<FChunk> chunks = WalkForm(ReadFileText(dir.File("r.lmp")), "QLEM");
	ASSERT_EQ(chunks.size(), 5u) << result.Out;
	std::string body = chunks[4].Data;
	uLongf inflated = 0;
	for (char byte : chunks[3].Data)
		inflated = (inflated << 8) | uint8_t(byte);
	if (inflated != 0)
	{
		body.assign(inflated, '\0');
		ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(body.data()), &inflated,
					  reinterpret_cast<const Bytef *>(chunks[4].Data.data()), uLong(chunks[4].Data.size())),
			Z_OK);
		body.resize(inflated);
	}
	// The program ran on for a second after the level began: many tics.
	EXPECT_GT(body.size(), 10u) << result.Out;
}

// The interrupt, sent once the level has run for a moment, makes the program
// quit through its exit functions, which finish the recording; the time limit
// only guards against a hang.
TEST(DemoProgram, RecordingEndedByAnInterruptIsComplete)
{
	FTempDir dir;
	InstallQuorl(dir);
	const FProgramResult result = RunCopy(dir, {"-record", "r", "-warp", "1"}, OutputHas("\034+MAP01"));
	ASSERT_TRUE(result.Stopped) << result.Out << result.Err;
	ASSERT_FALSE(result.TimedOut) << result.Err;

	const std::vector<FChunk> chunks = WalkForm(ReadFileText(dir.File("r.lmp")), "QLEM");
	std::vector<std::string> ids;
	for (const FChunk &chunk : chunks)
		ids.push_back(chunk.Id);
	ASSERT_EQ(ids, (std::vector<std::string>{"QLHD", "UINF", "VARS", "COMP", "BODY"})) << result.Out;
	EXPECT_EQ(chunks[0].Data.size(), 17u);
	EXPECT_EQ(chunks[0].Data.substr(0, 4), std::string("\x02\x09\x02\x03", 4));
	// COMP holds the inflated length of a packed body, 0 for a plain one.
	ASSERT_EQ(chunks[3].Data.size(), 4u);
	uLongf inflated = 0;
	for (char byte : chunks[3].Data)
		inflated = (inflated << 8) | uint8_t(byte);
	std::string body = chunks[4].Data;
	if (inflated != 0)
	{
		body.assign(inflated, '\0');
		ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(body.data()), &inflated,
					  reinterpret_cast<const Bytef *>(chunks[4].Data.data()), uLong(chunks[4].Data.size())),
			Z_OK);
		body.resize(inflated);
	}
	ASSERT_FALSE(body.empty());
	EXPECT_EQ(body.back(), '\7');
}
}  // namespace
