// Two copies of the program playing one network game over 127.0.0.1: one
// hosts, one joins, both run the game loop and keep their tic numbers close,
// and the host notices when the joiner's process vanishes.
// Also the joiner's failures: no address given, and no host to answer.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/outputtext.h"
#include "tests/support/programrunner.h"
#include "tests/support/tempdir.h"

namespace
{

int RandomPort()
{
	std::random_device device;
	return std::uniform_int_distribution<int>(20000, 40000)(device);
}

struct FTicLog
{
	int RunTics = 0;
	int LastTic = -1;
	bool HasGet = false;
};

FTicLog ReadTicLog(const std::string &path)
{
	FTicLog log;
	for (const std::string &line : SplitLines(ReadFileText(path)))
	{
		if (line.rfind("run tic ", 0) == 0)
		{
			++log.RunTics;
			log.LastTic = atoi(line.c_str() + 8);
		}
		if (line.find(" get ") != std::string::npos)
			log.HasGet = true;
	}
	return log;
}

// The tics each side must have run before both are stopped.
constexpr int TicsToPlay = 100;

FProgramRun CopyRun(std::vector<std::string> args, FOutputWait stopWhen)
{
	FProgramRun run;
	run.Args = {"-frontend", "/nonexistent/menu"};
	run.Args.insert(run.Args.end(), args.begin(), args.end());
	run.StopWhen = std::move(stopWhen);
	return run;
}

}  // namespace

TEST(NetLoopback, HostAndJoinerPlayOneGame)
{
	FTempDir hostDir;
	FTempDir joinDir;
	InstallQuorl(hostDir);
	InstallQuorl(joinDir);
	const std::string port = std::to_string(RandomPort());
	// Both sides are stopped together, once both have played their tics, so
	// that neither runs on alone after the other has gone.
	const FOutputWait bothPlayed = [&](const std::string &, const std::string &) {
		return ReadTicLog(hostDir.File("debug0.txt")).RunTics >= TicsToPlay &&
		       ReadTicLog(joinDir.File("debug1.txt")).RunTics >= TicsToPlay;
	};

	FProgramResult host;
	std::thread hostThread(
		[&] { host = RunInstalledQuorl(hostDir, CopyRun({"-host", "2", "-port", port, "-debugfile"}, bothPlayed)); });
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const FProgramResult joiner =
		RunInstalledQuorl(joinDir, CopyRun({"-join", "127.0.0.1:" + port, "-debugfile"}, bothPlayed));
	hostThread.join();

	EXPECT_TRUE(HasLine(host.Out, "player 1 of 2 (2 nodes)")) << host.Out << host.Err;
	EXPECT_TRUE(HasLine(joiner.Out, "Console player number: 1")) << joiner.Out << joiner.Err;
	EXPECT_TRUE(HasLine(joiner.Out, "player 2 of 2 (2 nodes)")) << joiner.Out;
	EXPECT_TRUE(HasLine(host.Out, "D_TeskLoop: Game Loop Begin.")) << host.Out;
	EXPECT_TRUE(HasLine(joiner.Out, "D_TeskLoop: Game Loop Begin.")) << joiner.Out;

	const FTicLog hostLog = ReadTicLog(hostDir.File("debug0.txt"));
	const FTicLog joinLog = ReadTicLog(joinDir.File("debug1.txt"));
	EXPECT_GE(hostLog.RunTics, TicsToPlay);
	EXPECT_GE(joinLog.RunTics, TicsToPlay);
	EXPECT_TRUE(hostLog.HasGet);
	EXPECT_TRUE(joinLog.HasGet);
	EXPECT_LE(std::abs(hostLog.LastTic - joinLog.LastTic), 36);
}

// The joiner is killed without a word to the host once it has played for a
// moment: the host learns it from the refused datagrams that follow, and plays
// on alone.
TEST(NetLoopback, HostDropsAJoinerThatVanished)
{
	FTempDir hostDir;
	FTempDir joinDir;
	InstallQuorl(hostDir);
	InstallQuorl(joinDir);
	const std::string port = std::to_string(RandomPort());

	FProgramRun hostRun = CopyRun({"-host", "2", "-port", port},
		OutputHasAll({"The connection from Player was dropped.", "Player left the game"}));
	hostRun.RunOnSeconds = KeepsRunningSeconds;
	FProgramRun joinRun = CopyRun({"-join", "127.0.0.1:" + port}, OutputHas("D_TeskLoop: Game Loop Begin."));
	joinRun.RunOnSeconds = KeepsRunningSeconds;
	joinRun.StopSignal = SIGKILL;

	FProgramResult host;
	std::thread hostThread([&] { host = RunInstalledQuorl(hostDir, hostRun); });
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	const FProgramResult joiner = RunInstalledQuorl(joinDir, joinRun);
	hostThread.join();

	ASSERT_TRUE(HasLine(joiner.Out, "D_TeskLoop: Game Loop Begin.")) << joiner.Out << joiner.Err;
	EXPECT_EQ(joiner.Signal, SIGKILL);
	EXPECT_TRUE(HasLine(host.Out, "The connection from Player was dropped.")) << host.Out;
	EXPECT_TRUE(HasLine(host.Out, "Player left the game")) << host.Out;
	EXPECT_TRUE(host.Stopped) << host.Err;
}

TEST(NetLoopback, JoinWithoutAnAddressIsFatal)
{
	FTempDir dir;
	InstallQuorl(dir);
	const FProgramResult result = RunInstalledQuorl(dir, CopyRun({"-join"}, {}));
	EXPECT_EQ(result.ExitStatus, 255);
	EXPECT_NE(result.Err.find("You need to specify the host machine's address"), std::string::npos) << result.Err;
}

// A joiner whose host is not there keeps asking, without spinning, and quits
// cleanly when told to. The time it is watched while it asks is what the test
// measures.
TEST(NetLoopback, JoinerWithoutAHostWaitsQuietly)
{
	FTempDir dir;
	InstallQuorl(dir);
	FProgramRun run =
		CopyRun({"-join", "127.0.0.1:" + std::to_string(RandomPort())}, AnyOutputHas("Contacting host"));
	run.RunOnSeconds = 4.5;
	run.StopSignal = SIGTERM;
	const FProgramResult result = RunInstalledQuorl(dir, run);

	const std::string output = result.Out + result.Err;
	ASSERT_TRUE(result.Stopped) << output;
	EXPECT_EQ(result.ExitStatus, 0) << output;
	EXPECT_LT(result.CpuSeconds, 1.0) << output;
}
