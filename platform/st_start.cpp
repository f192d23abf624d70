// The start-up screen's base and the terminal screen: start-up progress is not
// shown on the terminal, so what remains is making the screen, deleting it and
// the network wait, which writes its progress to standard error and takes 'Q'
// from standard input to abort.
//
// The wait polls the network on a clock of its own rather than when standard
// input is quiet: a closed or exhausted standard input (a service, a pipe) is
// always "ready", and must neither spin the wait nor starve the poll.
#include "platform/st_start.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#include "core/refstring.h"
#include "platform/i_main.h"

FStartupScreen *StartupScreen;

void FStartupScreen::ShowStageText(const char *, int) {}

void ST_ShowEndScreenAndExit() { exit(0); }
void FStartupScreen::AddStartupLine(const char *) {}

namespace {

constexpr int NetPollIntervalMs = 500;

int64_t MonotonicMs()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

enum class EStdinKey
{
	None,    // nothing yet, or a byte that means nothing here
	Abort,   // 'Q' or 'q'
	Closed,  // end of file or an error: standard input is not read again
};

// Waits up to `timeoutMs` for standard input and takes one byte of it.
EStdinKey WaitForStdinKey(int timeoutMs)
{
	pollfd input = {STDIN_FILENO, POLLIN, 0};
	int ready = poll(&input, 1, timeoutMs);
	if (ready < 0)
		return errno == EINTR ? EStdinKey::None : EStdinKey::Closed;
	if (ready == 0)
		return EStdinKey::None;
	if (input.revents & POLLNVAL)
		return EStdinKey::Closed;

	unsigned char key;
	ssize_t got = read(STDIN_FILENO, &key, 1);
	if (got == 1)
		return key == 'Q' || key == 'q' ? EStdinKey::Abort : EStdinKey::None;
	if (got < 0 && (errno == EINTR || errno == EAGAIN))
		return EStdinKey::None;
	return EStdinKey::Closed;
}

// SDL makes SIGINT and SIGTERM into a quit event, and nothing else reads
// events during the wait. The event is only looked at, so the main loop still
// sees it; a queue that was never started answers -1, which is no request.
bool QuitRequested()
{
	return SDL_QuitRequested() > 0;
}

bool AbortNetWait()
{
	fputs("\nNetwork game synchronization aborted.", stderr);
	fflush(stderr);
	return false;
}

}  // namespace

// Deleting the screen in the middle of a network wait must not leave the
// terminal without echo.
FTTYStartupScreen::~FTTYStartupScreen()
{
	EndNetWait();
}

void FTTYStartupScreen::BeginNetWait(const char *message, int maximum)
{
	if (!NetWaitActive)
	{
		fputs("Press 'Q' to abort network game synchronization.", stderr);
		NetWaitActive = true;
		// Not a terminal (a pipe, /dev/null): there is nothing to change.
		if (tcgetattr(STDIN_FILENO, &SavedTerminal) == 0)
		{
			TerminalSaved = true;
			termios keys = SavedTerminal;
			keys.c_lflag &= ~tcflag_t(ICANON | ECHO);
			tcsetattr(STDIN_FILENO, TCSANOW, &keys);
		}
	}
	if (maximum == 1)
		fprintf(stderr, "\n%s.", message);
	else
		fprintf(stderr, "\n%s: ", message);
	fflush(stderr);

	NetWaitCount = 0;
	NetWaitMessage = message;
	NetWaitMaximum = maximum;
	UpdateNetWait(1);
}

void FTTYStartupScreen::UpdateNetWait(int count)
{
	if (count == 0)
		NetWaitCount++;
	else if (count > 0)
		NetWaitCount = count;

	if (NetWaitMaximum == 0)
	{
		static const char spinner[] = "|/-\\";
		fprintf(stderr, "\r%s: %c", NetWaitMessage, spinner[NetWaitCount % 4]);
	}
	else if (NetWaitMaximum >= 2)
	{
		fprintf(stderr, "\r%s: ", NetWaitMessage);
		for (int32_t i = 0; i < NetWaitCount; i++)
			fputc('.', stderr);
		fprintf(stderr, "%*c[%2d/%2d]", NetWaitMaximum - NetWaitCount + 1, ' ', NetWaitCount, NetWaitMaximum);
	}
	fflush(stderr);
}

void FTTYStartupScreen::ShowNetMessage(const char *format, ...)
{
	FRefString text;
	va_list args;
	va_start(args, format);
	text.PrintfV(format, args);
	va_end(args);
	fprintf(stderr, "\r%-40s\n", text.GetChars());
	fflush(stderr);
}

void FTTYStartupScreen::EndNetWait()
{
	if (!NetWaitActive)
		return;
	if (TerminalSaved)
		tcsetattr(STDIN_FILENO, TCSANOW, &SavedTerminal);
	TerminalSaved = false;
	NetWaitActive = false;
	fputc('\n', stdout);
	fflush(stdout);
}

bool FTTYStartupScreen::RunNetWait(bool (*poll)(void *userData), void *userData)
{
	bool readStdin = true;
	int64_t nextPoll = MonotonicMs() + NetPollIntervalMs;
	for (;;)
	{
		if (QuitRequested())
			return AbortNetWait();

		int64_t left = nextPoll - MonotonicMs();
		if (left > 0)
		{
			if (!readStdin)
			{
				::poll(nullptr, 0, int(left));
				continue;
			}
			EStdinKey key = WaitForStdinKey(int(left));
			if (key == EStdinKey::Abort)
				return AbortNetWait();
			if (key == EStdinKey::Closed)
				readStdin = false;
			continue;
		}

		if (poll(userData))
		{
			fputc('\n', stderr);
			fflush(stderr);
			return true;
		}
		nextPoll = MonotonicMs() + NetPollIntervalMs;
	}
}

FStartupScreen *ST_Init(int maxProgress)
{
	I_AtTerm(DeleteStartupScreen);
	return new FTTYStartupScreen(maxProgress);
}

void DeleteStartupScreen()
{
	delete StartupScreen;
	StartupScreen = nullptr;
}
