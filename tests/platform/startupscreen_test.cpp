// The terminal start-up screen's network wait: what it writes, how 'Q' and a
// quit request abort it, that it keeps polling whatever standard input does,
// and that the terminal gets its settings back.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/st_start.h"

namespace {

using Clock = std::chrono::steady_clock;

// Puts `fd` in place of standard input for one test and gives the old one
// back, closed or not.
class StdinSwap
{
public:
	StdinSwap() : Saved(dup(STDIN_FILENO)) {}
	~StdinSwap()
	{
		dup2(Saved, STDIN_FILENO);
		close(Saved);
	}
	void Use(int fd) { dup2(fd, STDIN_FILENO); }
	void Close() { close(STDIN_FILENO); }

private:
	int Saved;
};

// A pseudo-terminal as standard input, in the canonical, echoing mode a shell
// leaves it in; tests of other inputs put theirs over it.
class StartupScreen : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_EQ(openpty(&Master, &Slave, nullptr, nullptr, nullptr), 0);
		termios mode;
		ASSERT_EQ(tcgetattr(Slave, &mode), 0);
		mode.c_lflag |= ICANON | ECHO;
		ASSERT_EQ(tcsetattr(Slave, TCSANOW, &mode), 0);
		Original = mode;
		Stdin.Use(Slave);
	}
	void TearDown() override
	{
		close(Master);
		close(Slave);
	}

	tcflag_t LocalModes() const
	{
		termios mode;
		EXPECT_EQ(tcgetattr(Slave, &mode), 0);
		return mode.c_lflag & (ICANON | ECHO);
	}
	bool Restored() const { return LocalModes() == (Original.c_lflag & (ICANON | ECHO)); }

	int Master = -1;
	int Slave = -1;
	termios Original = {};
	StdinSwap Stdin;
};

bool NeverReady(void *calls)
{
	++*static_cast<int *>(calls);
	return false;
}

// Ready at the third call; keeps the time of each call.
bool ReadyAtThird(void *times)
{
	auto &calls = *static_cast<std::vector<Clock::time_point> *>(times);
	calls.push_back(Clock::now());
	return calls.size() == 3;
}

double ThreadCpuSeconds()
{
	rusage usage;
	getrusage(RUSAGE_THREAD, &usage);
	return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
		double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const char Prompt[] = "Press 'Q' to abort network game synchronization.";
const char Aborted[] = "\nNetwork game synchronization aborted.";

TEST_F(StartupScreen, ProgressLinesByMaximum)
{
	struct Case
	{
		int maximum;
		std::vector<int> updates;
		std::string shown;
	};
	const Case cases[] = {
		{4, {0}, "\nx: \rx: .    [ 1/ 4]\rx: ..   [ 2/ 4]"},
		{4, {3, -1}, "\nx: \rx: .    [ 1/ 4]\rx: ...  [ 3/ 4]\rx: ...  [ 3/ 4]"},
		{12, {0}, "\nx: \rx: .            [ 1/12]\rx: ..           [ 2/12]"},
		{0, {0, 0, 0}, "\nx: \rx: /\rx: -\rx: \\\rx: |"},
		{1, {0, 5}, "\nx."},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.maximum);
		FTTYStartupScreen screen(10);
		testing::internal::CaptureStderr();
		screen.BeginNetWait("x", c.maximum);
		for (int update : c.updates)
			screen.UpdateNetWait(update);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), Prompt + c.shown);
		testing::internal::CaptureStdout();
		screen.EndNetWait();
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
	}
}

TEST_F(StartupScreen, LaterWaitsAndMessages)
{
	FTTYStartupScreen screen(10);
	testing::internal::CaptureStderr();
	screen.BeginNetWait("a", 1);
	screen.ShowNetMessage("%s %d%%", "got", 50);
	screen.BeginNetWait("b", 1);
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		std::string(Prompt) + "\na.\r" + "got 50%" + std::string(33, ' ') + "\n\nb.");
	testing::internal::CaptureStdout();
	screen.EndNetWait();
	screen.EndNetWait();
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
}

TEST_F(StartupScreen, TerminalRestoredByEndAndByDelete)
{
	auto *screen = new FTTYStartupScreen(10);
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	screen->BeginNetWait("x", 2);
	EXPECT_EQ(LocalModes(), 0u);
	screen->BeginNetWait("y", 2);
	screen->EndNetWait();
	EXPECT_TRUE(Restored());

	screen->BeginNetWait("z", 2);
	EXPECT_EQ(LocalModes(), 0u);
	delete screen;
	EXPECT_TRUE(Restored());
	testing::internal::GetCapturedStdout();
	testing::internal::GetCapturedStderr();
}

TEST_F(StartupScreen, QAbortsAndLeavesTerminalUntilEnd)
{
	for (const char *typed : {"xq", "Q"})
	{
		SCOPED_TRACE(typed);
		FTTYStartupScreen screen(10);
		testing::internal::CaptureStderr();
		screen.BeginNetWait("x", 1);
		ASSERT_EQ(write(Master, typed, strlen(typed)), ssize_t(strlen(typed)));
		int calls = 0;
		EXPECT_FALSE(screen.RunNetWait(NeverReady, &calls));
		EXPECT_EQ(calls, 0);
		std::string shown = testing::internal::GetCapturedStderr();
		EXPECT_EQ(shown.substr(shown.size() - strlen(Aborted)), Aborted);
		EXPECT_EQ(LocalModes(), 0u);
		testing::internal::CaptureStdout();
		screen.EndNetWait();
		testing::internal::GetCapturedStdout();
		EXPECT_TRUE(Restored());
	}
}

// Standard input at end of file, closed, or never quiet: the poll runs about
// twice a second all the same, and the wait ends when it succeeds. An input
// that is gone is not read again, so the wait sleeps instead of spinning.
TEST_F(StartupScreen, PollsTwiceASecondWhateverStdinDoes)
{
	enum EInput { EndOfFile, Closed, Endless };
	for (EInput input : {EndOfFile, Closed, Endless})
	{
		SCOPED_TRACE(input);
		StdinSwap stdinSwap;
		testing::internal::CaptureStderr();
		int source = -1;
		if (input == Closed)
			stdinSwap.Close();
		else
		{
			source = open(input == EndOfFile ? "/dev/null" : "/dev/zero", O_RDONLY);
			ASSERT_GE(source, 0);
			stdinSwap.Use(source);
			close(source);
		}

		FTTYStartupScreen screen(10);
		std::vector<Clock::time_point> calls;
		Clock::time_point start = Clock::now();
		double cpuBefore = ThreadCpuSeconds();
		EXPECT_TRUE(screen.RunNetWait(ReadyAtThird, &calls));
		if (input != Endless)
		{
			EXPECT_LT(ThreadCpuSeconds() - cpuBefore, 0.2);
		}
		ASSERT_EQ(calls.size(), 3u);
		Clock::time_point previous = start;
		for (Clock::time_point call : calls)
		{
			double gap = std::chrono::duration<double>(call - previous).count();
			EXPECT_GT(gap, 0.4);
			EXPECT_LT(gap, 1.0);
			previous = call;
		}
		std::string shown = testing::internal::GetCapturedStderr();
		EXPECT_EQ(shown, "\n");
	}
}

// SIGINT and SIGTERM arrive as SDL's quit event; the wait takes it as 'Q' and
// leaves it for the main loop.
TEST_F(StartupScreen, QuitRequestAborts)
{
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
	SDL_Event quit = {};
	quit.type = SDL_QUIT;
	ASSERT_EQ(SDL_PushEvent(&quit), 0);

	int devNull = open("/dev/null", O_RDONLY);
	ASSERT_GE(devNull, 0);
	StdinSwap stdinSwap;
	stdinSwap.Use(devNull);
	close(devNull);

	FTTYStartupScreen screen(10);
	testing::internal::CaptureStderr();
	int calls = 0;
	EXPECT_FALSE(screen.RunNetWait(NeverReady, &calls));
	EXPECT_EQ(calls, 0);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), Aborted);
	EXPECT_GT(SDL_QuitRequested(), 0);
	SDL_Quit();
}

}  // namespace
