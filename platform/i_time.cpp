// Time in tics of 1/35 second, read from SDL's millisecond counter. There is
// no timer thread: callers ask for the time and spin for the next tic.
#include <SDL.h>
#include <cerrno>
#include <ctime>

#include "core/basictypes.h"
#include "platform/i_system.h"

namespace
{
uint32_t ReadSDLTicks() { return SDL_GetTicks(); }

FMillisecondSource MillisecondSource = ReadSDLTicks;
uint32_t TicStartTime;
uint32_t NextTicTime;
}  // namespace

int (*I_GetTimeTics)(bool remember) = I_GetTimeTicsSDL;
int (*I_WaitForTicTime)(int tics) = I_WaitForTicTimeSDL;

uint32_t I_GetMilliseconds() { return MillisecondSource(); }

void I_SetMillisecondSource(FMillisecondSource source)
{
	MillisecondSource = source != nullptr ? source : ReadSDLTicks;
}

int I_GetTimeTicsSDL(bool remember)
{
	const uint32_t now = I_GetMilliseconds();
	const int64_t tics = static_cast<int64_t>(now) * TICRATE / 1000;
	if (remember)
	{
		TicStartTime = now;
		NextTicTime = static_cast<uint32_t>((tics + 1) * 1000 / TICRATE);
	}
	return static_cast<int>(tics);
}

int I_WaitForTicTimeSDL(int tics)
{
	int now;
	while ((now = I_GetTimeTicsSDL(false)) <= tics)
	{
	}
	return now;
}

uint32_t I_GetTicFraction(uint32_t *nextTicTime)
{
	if (nextTicTime != nullptr)
		*nextTicTime = NextTicTime;
	if (NextTicTime == TicStartTime)
		return 65536;

	// In 64 bits: shifting the elapsed milliseconds in 32 bits would wrap after
	// 65.5 seconds without a remembered tic.
	const uint32_t elapsed = I_GetMilliseconds() - TicStartTime;
	const uint32_t length = NextTicTime - TicStartTime;
	const int64_t fraction = (static_cast<int64_t>(elapsed) << 16) / length;
	if (fraction <= 0)
		return 0;
	if (fraction < 65536)
		return static_cast<uint32_t>(fraction);
	return 65536;
}

void I_WaitSeventieths(int count)
{
	// nanosleep rather than usleep: usleep may refuse a second or more.
	const int64_t microseconds = static_cast<int64_t>(count) * 1000000 / 70;
	if (microseconds <= 0)
		return;
	timespec wait{static_cast<time_t>(microseconds / 1000000), static_cast<long>(microseconds % 1000000) * 1000};
	while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
	{
	}
}
